# The widget style and the colour picker.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_kit_style GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TDropStyleTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/QtColorTriangleTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TColorPickerTest.cpp
    LIBS Qt6::Test
)

# Points of the colour triangle for the independent barycentric check in tests/tools.
add_executable(triangle_colour_points ${CMAKE_CURRENT_LIST_DIR}/TriangleColourPoints.cpp)
target_link_libraries(triangle_colour_points PRIVATE quorla_lib)
add_test(NAME kit_style_triangle_barycentric_py
    COMMAND /usr/bin/python3 -m unittest -v test_triangle_barycentric
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
set_tests_properties(kit_style_triangle_barycentric_py PROPERTIES
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;QT_QPA_PLATFORM=offscreen;ZARVO_TRIANGLE_POINTS=$<TARGET_FILE:triangle_colour_points>")

