# Work on plots: polygons drawn, regions and stat markers named and placed, menus under the access rights,
# zoom and pan gestures, corner labels and plot commands.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_interaction GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/InteractionTest.cpp
    LIBS Qt6::Test
)
