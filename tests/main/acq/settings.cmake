# Instrument settings files on the simulated instrument: saving, a failed save, reading back, retrieving.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_settings GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerSettingsTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)

# The saved file read by the independent FCS reader.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME tools_settings_file_py
        COMMAND ${Python3_EXECUTABLE} -m unittest -v test_settings_file
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
    set_tests_properties(tools_settings_file_py PROPERTIES
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;ZARVO_SETTINGS_TEST=$<TARGET_FILE:test_main_acq_settings>")
endif()
