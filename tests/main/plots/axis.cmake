# Plot axes: the axis value object, the tick step and the tick and label layout.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_axis GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotAxisTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AxisLayoutTest.cpp
    LIBS Qt6::Test
)
