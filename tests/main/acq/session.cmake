# The session file of the acquisition manager: its names, an existing file by the user's rights, appending,
# methods and compensation from files, and closing, on the simulated instrument.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_session GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerSessionTest.cpp
    LIBS zarvo_session_test_files quorla_lib zarvo_sim_plate_stream Qt6::Test
)
target_include_directories(test_main_acq_session PRIVATE ${PROJECT_SOURCE_DIR}/tests/main/model)
