# The widget style and the colour picker.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_kit_style GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TDropStyleTest.cpp
    LIBS Qt6::Test
)
