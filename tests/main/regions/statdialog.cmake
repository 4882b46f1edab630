# The dialog that creates several stats of one marker.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_statdialog GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NewStatDialogTest.cpp
    LIBS Qt6::Test
)
