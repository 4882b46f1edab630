# The acquisition manager on the simulated instrument: set-up roads, the refresh tick and its count, clamps.
zarvo_add_test(test_main_acq_manager GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerTest.cpp
    LIBS zarvo_sim_plate_stream zarvo_rawgen_lib Qt6::Test
)
