# The table whose header labels are renamed in place.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_stats_headers GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditableHeadersTest.cpp
    LIBS Qt6::Test
)
