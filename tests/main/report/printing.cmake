# Tests of printing: the print helpers, the print preview.
target_sources(test_main_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TPrintHelperTest.cpp)
# The plot kind's copies.
target_sources(test_main_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TWidgetCreatorPlotTest.cpp)
