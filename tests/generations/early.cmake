# The generation suite against the early archive; its answers where they differ from the current core's
# are in GenerationEarlyAnswers.cpp.
zarvo_add_test(test_generation_early
    SOURCES ZarvoGenerationSuite.cpp GenerationEarlyAnswers.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_early_static)
target_compile_definitions(test_generation_early PRIVATE ZARVO_TEST_GENERATION="early"
    ZARVO_TEST_GENERATION_2011=0 ZARVO_TEST_GENERATION_EARLY=1)

# The early forms' own tables, against the early archive.
find_package(Python3 COMPONENTS Interpreter)
zarvo_add_test(test_generation_early_forms
    SOURCES ZarvoEarlyRepositoryTest.cpp ZarvoEarlyFcs20Test.cpp ZarvoEarlyFuzzTest.cpp ZarvoEarlyDriversTest.cpp
        ZarvoEarlyDetectionTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_early_static)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_generation_early_forms PRIVATE ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")
endif()

# The early step service, on the test instrument.
zarvo_add_test(test_generation_early_steps
    SOURCES ZarvoEarlyStepsTest.cpp
    LIBS zarvo_fixtures zarvo_core_early_static)

# The early builds' exports on the library's current detection and remembered driver.
zarvo_add_test(test_generation_early_exports
    SOURCES ZarvoEarlyExportsTest.cpp
    LIBS zarvo_fixtures zarvo_core_early_static)

# A library build of the early generation: the test build's engine with the early exports. The
# library-builds test loads it with every other build and checks its exported names.
set(test_build ${PROJECT_SOURCE_DIR}/tests/c_host/ZarvoTestBuild)
zarvo_library_build(ZarvoTestEarly
    GENERATION early
    SOURCES
        ${test_build}/CZarvoTestBuildEngine.cpp
        ${test_build}/CZarvoTestBuildSamplingProtocol.cpp
        ${test_build}/ZarvoTestBuildFactory.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/CZarvoTestEarlyBaselineProtocol.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ZarvoTestEarlyRegions.cpp
    TABLES ${test_build}/ZarvoTestBuild.tbl ${PROJECT_SOURCE_DIR}/core/generations/early/ZarvoEarly.tbl)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/early_alias/ZarvoTestBuild.h "#include \"ZarvoTestEarly.h\"\n")
target_include_directories(zarvo_build_ZarvoTestEarly_engine PRIVATE ${test_build} ${CMAKE_CURRENT_BINARY_DIR}/early_alias)
# Its engine adds the early baseline protocol and a region of each early kind.
target_compile_definitions(zarvo_build_ZarvoTestEarly_engine PRIVATE ZARVO_TEST_BUILD_EARLY=1)

# The early persistence engine's data sets and session log lines.
zarvo_add_test(test_generation_early_session
    SOURCES ZarvoEarlySessionTest.cpp
    LIBS zarvo_fixtures zarvo_core_early_static)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_generation_early_session PRIVATE ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")
endif()

# The early detection on a generated early recording, against the independent reference in Python.
if(Python3_Interpreter_FOUND)
    zarvo_add_test(test_generation_early_recording
        SOURCES ZarvoEarlyRecordingDetectionTest.cpp
        LIBS zarvo_fixtures zarvo_core_early_static zarvo_rawgen_lib)
    target_compile_definitions(test_generation_early_recording PRIVATE ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_EARLY_DETECT_REF="${PROJECT_SOURCE_DIR}/tests/tools/early_detect_ref.py")
endif()

# The early sequencer's mixing and abort, on the scripted instrument of the protocol tests.
zarvo_add_test(test_generation_early_mixing
    SOURCES ZarvoEarlyMixingTest.cpp
    LIBS zarvo_protocol_rigs zarvo_fixtures zarvo_core_early_static)

# The protocol trace tool on the early core.
zarvo_add_test(test_generation_early_trace
    SOURCES ZarvoEarlyTraceTest.cpp
    LIBS zarvo_protocol_trace_early_lib)
target_compile_definitions(test_generation_early_trace PRIVATE
    ZARVO_EARLY_TRACE_EXAMPLE="${PROJECT_SOURCE_DIR}/tools/protocol/examples/early_sampling.txt")

# The early test build run by the harness: baseline phase, add-peak call-back, baselines of a flat recording.
if(Python3_Interpreter_FOUND)
    add_test(NAME tools_run_early_py
        COMMAND ${Python3_EXECUTABLE} -m unittest -v test_run_early
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
    set_tests_properties(tools_run_early_py PROPERTIES
        PROCESSORS 4
        TIMEOUT 300
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;TZ=UTC;LC_ALL=C;ZARVO_RUN=$<TARGET_FILE:zarvo_run>;ZARVO_EARLY_LIB=$<TARGET_FILE:ZarvoTestEarly>")
endif()

# The early regions' and markers' keywords, with the gating tests' data-set files.
zarvo_add_test(test_generation_early_regions
    SOURCES ZarvoEarlyRegionsTest.cpp
    LIBS zarvo_core_early_static)
target_include_directories(test_generation_early_regions PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/gating)

# The early plate run driver on the simulated plate instrument.
zarvo_add_test(test_generation_early_plate
    SOURCES ZarvoEarlyPlateDriverTest.cpp
    LIBS zarvo_fixtures zarvo_core_early_static zarvo_sim_plate_stream zarvo_sim_plate)
target_include_directories(test_generation_early_plate PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/usb)

# The early single-tube run driver's status step on the simulated card.
zarvo_add_test(test_generation_early_tube
    SOURCES ZarvoEarlyTubeDriverTest.cpp
    LIBS zarvo_core_early_static)
target_include_directories(test_generation_early_tube PRIVATE ${PROJECT_SOURCE_DIR}/tests/core ${PROJECT_SOURCE_DIR}/tools)
target_compile_definitions(test_generation_early_tube PRIVATE ZARVO_SIM_CARD_DIR="$<TARGET_FILE_DIR:zarvo_sim_card>")
add_dependencies(test_generation_early_tube zarvo_sim_card)
