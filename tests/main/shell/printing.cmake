# The main window's printouts driven below the print preview, on runs as quorla_report opens them.
shell_add_test(test_main_shell_printing
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TMainWindowPrintingTest.cpp
    LIBS quorla_report_runs zarvo_sim_plate_stream
)
