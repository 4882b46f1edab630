# Vector copies: the device, its playback as SVG, PDF and bitmap checked by independent readers, failures
# reported, and the plot's copy on the clipboard.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_export GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EmfExportTest.cpp
    LIBS Qt6::Test
)
