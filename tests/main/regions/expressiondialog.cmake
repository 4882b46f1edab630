# The new-expression dialog.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_expressiondialog GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/NewExpressionDialogTest.cpp
    LIBS Qt6::Test
)
