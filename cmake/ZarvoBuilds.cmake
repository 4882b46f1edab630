# Helpers shared by every folder.

# zarvo_core_generation(<gen> SOURCES ...): the core sources of one generation as a position-independent
# object library zarvo_core_<gen>, plus a static archive zarvo_core_<gen>_static of the same objects for
# programs and tests that link the core directly.
function(zarvo_core_generation gen)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(zarvo_core_${gen} OBJECT ${ARG_SOURCES})
    target_include_directories(zarvo_core_${gen} PUBLIC ${PROJECT_SOURCE_DIR}/core ${PROJECT_SOURCE_DIR})
    target_compile_definitions(zarvo_core_${gen} PUBLIC ZARVO_BUILDING_CORE)
    target_link_libraries(zarvo_core_${gen} PUBLIC zarvo_platform Qt6::Core Threads::Threads)
    add_library(zarvo_core_${gen}_static STATIC $<TARGET_OBJECTS:zarvo_core_${gen}>)
    target_link_libraries(zarvo_core_${gen}_static PUBLIC zarvo_core_${gen})
endfunction()

# zarvo_add_test(<name> SOURCES ... LIBS ...): one GoogleTest program, each test its own CTest case.
function(zarvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE zarvo_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C")
endfunction()
