# The pie legend of heat-map sectors and the display manager around it.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_legend GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PieLegendTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DisplayManagerTest.cpp
    LIBS Qt6::Test
)
