# Histograms: counting, smoothing and drawing, the count scale, overlays drawn on top of each other, the
# overlay model and its "overlayModel" element, also mutated.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_histograms GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HistPlotterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OverlayModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OverlayXmlFuzzTest.cpp
    LIBS Qt6::Test
)
