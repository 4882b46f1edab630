# The blue-laser generation: the generation suite on its archive, and its own forms' tables.
zarvo_add_test(test_generation_blue
    SOURCES ZarvoGenerationSuite.cpp GenerationBlueAnswers.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_blue_static)
target_compile_definitions(test_generation_blue PRIVATE ZARVO_TEST_GENERATION="blue" ZARVO_TEST_GENERATION_2011=0
    ZARVO_TEST_GENERATION_BLUE=1)

zarvo_add_test(test_generation_blue_forms
    SOURCES ZarvoBlueDetectionTest.cpp ZarvoBlueEngineBaseTest.cpp ZarvoBlueStepHandlersTest.cpp ZarvoBlueFcsTest.cpp
        ZarvoBluePersistenceTest.cpp
        ZarvoBlueDriversTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_core_blue_static)
target_compile_definitions(test_generation_blue_forms PRIVATE
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")

# The blue plate forms over the simulated plate instrument.
zarvo_add_test(test_generation_blue_plate
    SOURCES ZarvoBluePlateTest.cpp
    LIBS zarvo_sim_plate zarvo_fixtures zarvo_core_blue_static)
target_include_directories(test_generation_blue_plate PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/usb)

# The test build of the blue generation: the test engine with the blue exports, loaded by its tests and
# run by zarvo_run.
set(test_build ${PROJECT_SOURCE_DIR}/tests/c_host/ZarvoTestBuild)
include(${PROJECT_SOURCE_DIR}/core/generations/blue/sources.cmake)
zarvo_library_build(ZarvoTestBlue
    GENERATION blue
    SOURCES
        ${test_build}/CZarvoTestBuildEngine.cpp
        ${test_build}/CZarvoTestBuildSamplingProtocol.cpp
        ${test_build}/ZarvoTestBuildFactory.cpp
    TABLES ${test_build}/ZarvoTestBuild.tbl ${ZARVO_BLUE_TABLE})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/blue_alias/ZarvoTestBuild.h "#include \"ZarvoTestBlue.h\"\n")
target_include_directories(zarvo_build_ZarvoTestBlue_engine PRIVATE ${test_build} ${CMAKE_CURRENT_BINARY_DIR}/blue_alias)
# Its peaks carry the blue builds' names (FS-P, FL1-P, ...).
target_compile_definitions(zarvo_build_ZarvoTestBlue_engine PRIVATE ZARVO_TEST_BUILD_BLUE)

zarvo_add_test(test_generation_blue_build
    SOURCES ZarvoTestBlueBuildTest.cpp
    LIBS Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(test_generation_blue_build ZarvoTestBlue)
target_compile_definitions(test_generation_blue_build PRIVATE ZARVO_TEST_BLUE_LIB="$<TARGET_FILE:ZarvoTestBlue>"
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")

# The blue readers under the address and undefined-behaviour sanitizers, compiled from their sources so
# that the rest of the suite keeps its normal build.
set(blue_fuzz_sources
    ${PROJECT_SOURCE_DIR}/core/generations/blue/ZarvoBlueFcsLayout.cpp
    ${PROJECT_SOURCE_DIR}/core/generations/blue/CZarvoBlueFcsSession.cpp
    ${PROJECT_SOURCE_DIR}/core/generations/2011/CZarvoEventRepository2011.cpp
    ${PROJECT_SOURCE_DIR}/core/events/CZarvoEventRepository.cpp
    ${PROJECT_SOURCE_DIR}/core/files/CZarvoFCSFile.cpp
    ${PROJECT_SOURCE_DIR}/core/files/CZarvoCSVFile.cpp
    ${PROJECT_SOURCE_DIR}/core/gating/CZarvoKeywordWriter.cpp
    ${PROJECT_SOURCE_DIR}/core/base/CZarvoUtility.cpp)
add_executable(test_generation_blue_fuzz ZarvoBlueFcsFuzzTest.cpp ${blue_fuzz_sources})
target_include_directories(test_generation_blue_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/core ${PROJECT_SOURCE_DIR})
target_compile_definitions(test_generation_blue_fuzz PRIVATE ZARVO_BUILDING_CORE)
target_compile_options(test_generation_blue_fuzz PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
target_link_options(test_generation_blue_fuzz PRIVATE -fsanitize=address,undefined)
target_link_libraries(test_generation_blue_fuzz PRIVATE zarvo_sanitized_fcs zarvo_platform Qt6::Core GTest::gtest
    GTest::gtest_main)
gtest_discover_tests(test_generation_blue_fuzz DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C")
