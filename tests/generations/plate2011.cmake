# The 2011 plate run driver beside the core's, on the simulated plate instrument.
zarvo_add_test(test_generation_2011_plate
    SOURCES Zarvo2011PlateDriverTest.cpp
    LIBS zarvo_fixtures zarvo_core_2011_static zarvo_sim_plate_stream zarvo_sim_plate)
target_include_directories(test_generation_2011_plate PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/usb)
