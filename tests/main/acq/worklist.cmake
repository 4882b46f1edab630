# The worklist run of the acquisition manager: the core worklist from the editor's marks, the start's
# question, pause, stop and the end, and a worklist run on the simulated plate instrument.
zarvo_add_test(test_main_acq_worklist GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerWorklistTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
# The session file read back by the independent reader.
target_compile_definitions(test_main_acq_worklist PRIVATE
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")
