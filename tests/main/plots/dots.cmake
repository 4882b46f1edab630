# Dot plots: the pixel and colour of each event, shares, pools, gates and the settings box.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_dots GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DotPlotterTest.cpp
    LIBS Qt6::Test
)
