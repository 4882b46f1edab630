# Object trees: items, model and view; well locations; group and run items.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_kit_tree GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TObjectTreeModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TObjectTreeViewTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TWellLocationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TGroupItemTest.cpp
    LIBS Qt6::Test
)
