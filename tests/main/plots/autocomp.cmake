# Automatic compensation mode: the built-in methods, entering and leaving, fitting to the channels.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_autocomp GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutoCompTest.cpp
    LIBS Qt6::Test
)
