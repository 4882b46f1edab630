# The proliferation build: its engine, step tables, result row and exports (the cytotoxicity engine writes
# the data sets that the proliferation engine also opens).
zarvo_add_test(test_builds_brastel
    SOURCES ZarvoBrastelTest.cpp
    LIBS zarvo_fixtures zarvo_build_ZarvoBrastelBlue_static zarvo_build_ZarvoFynloreBlue_static)
add_dependencies(test_builds_brastel ZarvoBrastelBlue)
target_compile_definitions(test_builds_brastel PRIVATE ZARVO_BRASTEL_STEPS="${CMAKE_CURRENT_SOURCE_DIR}/brastel_steps.txt")

# The build's own functions are in its dynamic symbols, and its public header works from C11.
add_test(NAME blue_build_exports_brastel
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/blue_exports_check.py
        $<TARGET_FILE:ZarvoBrastelBlue> ${CMAKE_CURRENT_SOURCE_DIR}/brastel_exports.txt)
add_executable(zarvo_brastel_c_host zarvo_brastel_c_host.c)
set_target_properties(zarvo_brastel_c_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(zarvo_brastel_c_host PRIVATE -Wpedantic -Werror)
target_link_libraries(zarvo_brastel_c_host PRIVATE ZarvoBrastelBlue)
zarvo_add_host_test(blue_build_c_host_brastel zarvo_brastel_c_host)
