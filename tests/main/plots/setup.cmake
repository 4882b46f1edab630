# The plot set-up and its layout types, and the built-in workspace layouts embedded in the program.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_setup GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotSetupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BasicLayoutsTest.cpp
    LIBS Qt6::Test
)

# The generated layout files read independently of the program.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME plots_basic_layouts_py
        COMMAND ${Python3_EXECUTABLE} -m unittest -v test_basic_layouts
        WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(plots_basic_layouts_py PROPERTIES
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;QUORLA_BASIC_LAYOUTS_DIR=${QUORLA_BASIC_LAYOUTS_DIR}")
endif()
