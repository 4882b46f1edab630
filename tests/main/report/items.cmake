# Tests of the report item kinds.
target_sources(test_main_report PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorTableEditingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TRTFPaletteTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorPlateTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorTextEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportItemsLayoutTest.cpp
)
