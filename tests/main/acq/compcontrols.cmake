# The compensation panel and the acquisition manager's lock on it; the automated compensation is checked against numpy and skips without Python.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_compcontrols GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqCompControlsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAcqCompPanelLockTest.cpp
    LIBS quorla_lib zarvo_fixtures zarvo_sim_plate_stream Qt6::Test
)
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_main_acq_compcontrols PRIVATE
        ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_SPILLOVER_INVERSE="${PROJECT_SOURCE_DIR}/tests/tools/spillover_inverse.py")
endif()
