# The current-run and group statistics panels, their set-up dialogs, printing and the group CSV export.
zarvo_add_test(test_main_stats_panels GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StatPanelsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GroupStatsCsvTest.cpp
    LIBS Qt6::Test
)
target_compile_definitions(test_main_stats_panels PRIVATE
    QUORLA_GROUP_CSV_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/check_group_csv.py")
