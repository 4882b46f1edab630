# The sample run of the acquisition manager: its rules, and samples stored on the simulated instrument.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_sample GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerSampleTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
