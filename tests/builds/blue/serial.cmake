# The serial-checked builds: membrane-marker apoptosis and DNA content, their engines, step tables, result
# rows and exports against the blue generation.
zarvo_add_test(test_builds_serial
    SOURCES ZarvoTramoTest.cpp ZarvoOrbanelTest.cpp
    LIBS zarvo_fixtures zarvo_build_ZarvoTramoBlue_static zarvo_build_ZarvoOrbanelBlue_static)
add_dependencies(test_builds_serial ZarvoTramoBlue ZarvoOrbanelBlue)
target_compile_definitions(test_builds_serial PRIVATE
    ZARVO_TRAMO_STEPS="${CMAKE_CURRENT_SOURCE_DIR}/tramo_steps.txt"
    ZARVO_ORBANEL_STEPS="${CMAKE_CURRENT_SOURCE_DIR}/orbanel_steps.txt"
    ZARVO_TRAMO_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/blue_tramo_check.py"
    ZARVO_ORBANEL_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/blue_orbanel_check.py")

# Hosts bind the factories and the run-speed update by name.
foreach(build Tramo Orbanel)
    string(TOLOWER ${build} lower)
    add_test(NAME blue_build_exports_${lower}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/blue_exports_check.py
            $<TARGET_FILE:Zarvo${build}Blue> ${CMAKE_CURRENT_SOURCE_DIR}/${lower}_exports.txt)
endforeach()
