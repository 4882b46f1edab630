# The plate map: its model, cell painting and view.
zarvo_add_test(test_main_stats_plate GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlateModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlateViewTest.cpp
    LIBS Qt6::Test
)
