# The worklist run of the acquisition manager: the core worklist from the editor's marks, the start's
# question, pause, stop and the end, and a worklist run on the simulated plate instrument.
zarvo_add_test(test_main_acq_worklist GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerWorklistTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
