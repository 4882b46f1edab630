# The gate and region lists, the required-parameter editor and the local/global question.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_lists GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/GateListTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegionListTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RequiredParamEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocalGlobalDialogTest.cpp
    LIBS Qt6::Test
)
