# Instrument settings files on the simulated instrument: saving, a failed save, reading back, retrieving.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_settings GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerSettingsTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
