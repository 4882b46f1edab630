# The main window's printouts driven below the print preview, on runs as quorla_report opens them.
shell_add_test(test_main_shell_printing
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TMainWindowPrintingTest.cpp ${PROJECT_SOURCE_DIR}/tools/report/ReportRuns.cpp
    LIBS zarvo_sim_plate_stream
)
target_include_directories(test_main_shell_printing PRIVATE ${PROJECT_SOURCE_DIR}/tools/report)
