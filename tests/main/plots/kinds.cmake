# The heat and 3-D plot kinds: white plot areas but for the threshold line, tool bars, regions, stored type
# keys and the heat-map group binding.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_kinds GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotKindsTest.cpp
    LIBS Qt6::Test
)
