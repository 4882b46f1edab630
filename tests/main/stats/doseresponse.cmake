# The dose-response fit, the heat-map threshold panel, the dose-response set-up dialog and tab.
zarvo_add_test(test_main_stats_dose GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DoseResponseFitTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ThresholdPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/IC50SetupDialogTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/IC50FrameTest.cpp
    LIBS Qt6::Test
)
