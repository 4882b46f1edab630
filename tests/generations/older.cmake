# The older generation in each of its two forms: the generation suite again, the form set before any test
# runs; and the older forms' own tables, against the older archive.
foreach(form quant 5param)
    zarvo_add_test(test_generation_older_${form}
        SOURCES ZarvoGenerationSuite.cpp GenerationTestFiles.cpp GenerationOlderAnswers.cpp
        LIBS zarvo_fixtures zarvo_core_older_static)
    target_compile_definitions(test_generation_older_${form} PRIVATE ZARVO_TEST_GENERATION="older"
        ZARVO_TEST_GENERATION_2011=0 ZARVO_TEST_GENERATION_OLDER=1 ZARVO_TEST_OLDER_FORM="${form}")
endforeach()

zarvo_add_test(test_generation_older_forms
    SOURCES ZarvoOlderDetectionTest.cpp ZarvoOlderDriverSettingsTest.cpp ZarvoOlderFactoryTest.cpp
        GenerationTestFiles.cpp
    LIBS zarvo_fixtures zarvo_core_older_static)

# Mixing and plate cleaning, on the scripted instrument of the protocol tests.
zarvo_add_test(test_generation_older_protocols
    SOURCES ZarvoOlderProtocolsTest.cpp ${PROJECT_SOURCE_DIR}/tests/core/detached/ProtocolRigs.cpp
    LIBS zarvo_fixtures zarvo_core_older_static)
target_include_directories(test_generation_older_protocols PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/detached)

# The five-parameter gating keywords, with the gating tests' data-set files.
find_package(Python3 COMPONENTS Interpreter)
zarvo_add_test(test_generation_older_gating
    SOURCES ZarvoOlderGatingKeywordsTest.cpp
    LIBS zarvo_core_older_static)
target_include_directories(test_generation_older_gating PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/gating)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_generation_older_gating PRIVATE ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")
endif()

# Mutated recordings, keywords and data sets; run under the sanitizers too (-DZARVO_SANITIZE=ON).
zarvo_add_test(test_generation_older_fuzz
    SOURCES ZarvoOlderFuzzTest.cpp GenerationTestFiles.cpp
    LIBS zarvo_fixtures zarvo_core_older_static)
target_include_directories(test_generation_older_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/gating)

# Sessions of both forms, on the persistence tests' engine and folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_generation_older_sessions
    SOURCES ZarvoOlderSessionTest.cpp ZarvoOlderEngineBaseTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/core/persistence/PersistenceTestRig.cpp
    LIBS zarvo_fixtures zarvo_core_older_static Qt6::Test)
target_include_directories(test_generation_older_sessions PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/persistence)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_generation_older_sessions PRIVATE ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")
endif()

# The older plate run driver on the simulated plate instrument.
zarvo_add_test(test_generation_older_plate
    SOURCES ZarvoOlderPlateDriverTest.cpp
    LIBS zarvo_fixtures zarvo_core_older_static zarvo_sim_plate_stream zarvo_sim_plate)
target_include_directories(test_generation_older_plate PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/usb)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_generation_older_plate PRIVATE ZARVO_PYTHON="${Python3_EXECUTABLE}")
endif()

# The older simulated (playback) instrument.
zarvo_add_test(test_generation_older_playback
    SOURCES ZarvoOlderPlaybackTest.cpp
    LIBS zarvo_core_older_static zarvo_rawgen_lib)
