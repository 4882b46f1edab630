# The event log dialogs.
zarvo_add_test(test_main_acq_eventlog GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TEventLogDialogTest.cpp
    LIBS quorla_lib zarvo_fixtures
)
