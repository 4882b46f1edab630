# Tests of the item inspector.
target_sources(test_main_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TTemplateItemInspectorTest.cpp)
