# The older generation in each of its two forms: the generation suite again, compiled once for the
# generation, the form set before any test runs (GenerationOlderAnswers.cpp is compiled per form: it sets
# the form its program names); and the older forms' own tables, against the older archive.
zarvo_add_test_helper(zarvo_generation_suite_older SOURCES ZarvoGenerationSuite.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures)
target_compile_definitions(zarvo_generation_suite_older PRIVATE ZARVO_TEST_GENERATION="older"
    ZARVO_TEST_GENERATION_2011=0 ZARVO_TEST_GENERATION_OLDER=1)
foreach(form quant 5param)
    zarvo_add_test(test_generation_older_${form}
        SOURCES GenerationOlderAnswers.cpp
        LIBS zarvo_generation_suite_older zarvo_generation_test_files zarvo_fixtures zarvo_core_older_static)
    target_compile_definitions(test_generation_older_${form} PRIVATE ZARVO_TEST_OLDER_FORM="${form}")
endforeach()

zarvo_add_test(test_generation_older_forms
    SOURCES ZarvoOlderDetectionTest.cpp ZarvoOlderDriverSettingsTest.cpp ZarvoOlderFactoryTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_older_static)

# Mixing and plate cleaning, on the scripted instrument of the protocol tests.
zarvo_add_test(test_generation_older_protocols
    SOURCES ZarvoOlderProtocolsTest.cpp
    LIBS zarvo_protocol_rigs zarvo_fixtures zarvo_core_older_static)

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
    SOURCES ZarvoOlderFuzzTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_older_static)
target_include_directories(test_generation_older_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/gating)

# Sessions of both forms, on the persistence tests' engine and folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_generation_older_sessions
    SOURCES ZarvoOlderSessionTest.cpp ZarvoOlderEngineBaseTest.cpp
    LIBS zarvo_persistence_test_rig zarvo_fixtures zarvo_core_older_static Qt6::Test)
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
