# The blue-laser generation: the generation suite on its archive, and its own forms' tables.
zarvo_add_test(test_generation_blue
    SOURCES ZarvoGenerationSuite.cpp GenerationTestFiles.cpp GenerationBlueAnswers.cpp
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_blue_static)
target_compile_definitions(test_generation_blue PRIVATE ZARVO_TEST_GENERATION="blue" ZARVO_TEST_GENERATION_2011=0
    ZARVO_TEST_GENERATION_BLUE=1)

zarvo_add_test(test_generation_blue_forms
    SOURCES ZarvoBlueDetectionTest.cpp ZarvoBlueEngineBaseTest.cpp ZarvoBlueStepHandlersTest.cpp ZarvoBlueFcsTest.cpp
        ZarvoBlueDriversTest.cpp
        GenerationTestFiles.cpp
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_blue_static)
target_compile_definitions(test_generation_blue_forms PRIVATE
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")

# The blue plate forms over the simulated plate instrument.
zarvo_add_test(test_generation_blue_plate
    SOURCES ZarvoBluePlateTest.cpp ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_sim_plate zarvo_core_blue_static)
target_include_directories(test_generation_blue_plate PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/usb)
