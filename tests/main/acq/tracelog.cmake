# The diagnostic trace, its window and the main window's host of both.
zarvo_add_test(test_main_acq_tracelog GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TEventLogTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TEventLogHostTest.cpp
    LIBS quorla_lib
)
