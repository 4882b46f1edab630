# Corner labels: their editor dialog, and the compiled-in icons and cursors of the plotter.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_labels GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotQuadLabelEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlotIconsTest.cpp
    LIBS Qt6::Test
)
