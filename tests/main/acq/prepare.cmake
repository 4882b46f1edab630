# The dialog that prepares a session of acquisition, with the test as its owner.
zarvo_add_test(test_main_acq_prepare GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqPrepareDialogTest.cpp
    LIBS quorla_lib
)
