# The heat-map statistics CSV of the plate and the report's table palette.
zarvo_add_test(test_main_stats_heatmap GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HeatmapCsvTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TablePaletteTest.cpp
    LIBS Qt6::Test
)
