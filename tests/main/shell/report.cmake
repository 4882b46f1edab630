# The main window's report workspace.
target_sources(test_main_shell_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TMainWindowReportTest.cpp)
