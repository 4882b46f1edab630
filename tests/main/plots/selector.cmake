# The parameter selector: its rows, placement, closing and signal.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_selector GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParameterSelectorTest.cpp
    LIBS Qt6::Test
)
