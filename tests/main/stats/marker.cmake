# The stat marker input dialog and the statistics table's delegate.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_stats_marker GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatMarkerTest.cpp
    LIBS Qt6::Test
)
