# The plot widget and the plotter base: layout, mapping, title, corner labels, axes from parameters, region
# editors under the mouse, context menu and tool bar.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_core GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotCoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlotterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlotPicturesTest.cpp
    LIBS Qt6::Test
)
