# The instrument settings table, its view and its panel.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_settings_table GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TInstrumentSettingsModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TInstrumentSettingsPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TInstrumentSettingsAcqTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
target_compile_definitions(test_main_acq_settings_table PRIVATE
    QUORLA_SETTINGS_CSV_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/check_settings_csv.py")
