# Services the data model shares with its neighbours: the diagnostic trace, the parameter-name
# conversions of older files, the clamping validator and a run's threshold region.
zarvo_add_test(test_main_model_common GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ModelServicesTest.cpp
)
