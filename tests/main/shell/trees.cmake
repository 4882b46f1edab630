# The lists of the analysis workspace, the exports of an analysed group and the parameter name dialog.
shell_add_test(test_main_shell_trees
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TShellTreesTest.cpp
    LIBS zarvo_session_test_files zarvo_demo_lib
)
target_include_directories(test_main_shell_trees PRIVATE ${PROJECT_SOURCE_DIR}/tests/main/model
    ${PROJECT_SOURCE_DIR}/tools)
