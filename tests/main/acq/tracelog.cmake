# The diagnostic trace and its window.
zarvo_add_test(test_main_acq_tracelog GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TEventLogTest.cpp
    LIBS quorla_lib
)
