# The statistics text editor.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_stats_textedit GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StatTextEditTest.cpp
    LIBS Qt6::Test
)
