# The protocol commands of the acquisition manager and the position dialog they ask with.
zarvo_add_test(test_main_acq_commands GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerCommandsTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
