# The main window's plots over an opened demo session.
shell_add_test(test_main_shell_analyse
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TMainWindowAnalyseTest.cpp
    LIBS zarvo_demo_lib zarvo_sim_plate_stream
)
