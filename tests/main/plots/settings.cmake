# The plot settings record: its element, reading, gate links, copies and capture.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_settings GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlotSettingsTest.cpp
    LIBS Qt6::Test
)
