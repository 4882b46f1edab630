# Helpers shared by every folder.

# zarvo_core_generation(<gen> SOURCES ... [VERSION a.b.c.d]): the core sources of one generation as a
# position-independent object library zarvo_core_<gen>, plus a static archive zarvo_core_<gen>_static of
# the same objects for programs and tests that link the core directly. VERSION is the four-part library
# version that GetZarvoDLLVersion reports (default 3.1.1.3).
function(zarvo_core_generation gen)
    cmake_parse_arguments(ARG "" "VERSION" "SOURCES" ${ARGN})
    if(NOT ARG_VERSION)
        set(ARG_VERSION 3.1.1.3)
    endif()
    if(NOT ARG_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
        message(FATAL_ERROR "zarvo_core_generation(${gen}): VERSION must be a.b.c.d, no leading zeros")
    endif()
    set(v_major ${CMAKE_MATCH_1})
    set(v_minor ${CMAKE_MATCH_2})
    set(v_release ${CMAKE_MATCH_3})
    set(v_build ${CMAKE_MATCH_4})
    foreach(part IN ITEMS ${v_major} ${v_minor} ${v_release} ${v_build})
        if(part GREATER 65535)
            message(FATAL_ERROR "zarvo_core_generation(${gen}): version parts are 16-bit numbers")
        endif()
    endforeach()
    add_library(zarvo_core_${gen} OBJECT ${ARG_SOURCES})
    target_include_directories(zarvo_core_${gen} PUBLIC ${PROJECT_SOURCE_DIR}/core ${PROJECT_SOURCE_DIR})
    target_compile_definitions(zarvo_core_${gen} PUBLIC ZARVO_BUILDING_CORE)
    target_compile_definitions(zarvo_core_${gen} PRIVATE
        ZARVO_LIBRARY_VERSION_MAJOR=${v_major}
        ZARVO_LIBRARY_VERSION_MINOR=${v_minor}
        ZARVO_LIBRARY_VERSION_RELEASE=${v_release}
        ZARVO_LIBRARY_VERSION_BUILD=${v_build})
    # Widgets: CreateQtApplication makes a GUI application object for hosts that are not Qt programs.
    target_link_libraries(zarvo_core_${gen} PUBLIC zarvo_platform Qt6::Core Qt6::Widgets Threads::Threads)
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
