# Contour plots: binning, smoothing, the lines at each level, the smoothing pass and the settings box.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_contours GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ContourGridTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ContourPlotterTest.cpp
    LIBS Qt6::Test
)
