# Event iterators, analysed groups and their metrics.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_model_analysed GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TEventIteratorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TGroupMetricsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAnalysedGroupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAnalysedGroupTreeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAnalysedGroupExportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAnalysedGroupTablesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TDragPayloadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/THeatMapGroupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TPlotLayoutTemplateTest.cpp
    LIBS zarvo_session_test_files Qt6::Test
)
