# The overlay dialog and its table of overlay rows.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_overlays GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OverlayDialogTest.cpp
    LIBS Qt6::Test
)
