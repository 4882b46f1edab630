# The serial-checked builds: membrane-marker apoptosis and DNA content, their engines, step tables, result
# rows and exports against the blue generation.
set(tramo ${PROJECT_SOURCE_DIR}/core/builds/ZarvoTramoBlue)
set(orbanel ${PROJECT_SOURCE_DIR}/core/builds/ZarvoOrbanelBlue)
zarvo_add_test(test_builds_serial
    SOURCES ZarvoTramoTest.cpp ZarvoOrbanelTest.cpp
        ${tramo}/CZarvoTramoAssayEngine.cpp ${tramo}/CZarvoTramoResultCsv.cpp ${tramo}/ZarvoTramoSteps.cpp
        ${tramo}/ZarvoTramoBlueExports.cpp
        ${orbanel}/CZarvoOrbanelAssayEngine.cpp ${orbanel}/CZarvoOrbanelResultCsv.cpp ${orbanel}/ZarvoOrbanelSteps.cpp
        ${orbanel}/ZarvoOrbanelBlueExports.cpp
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_blue_static)
target_include_directories(test_builds_serial PRIVATE ${tramo} ${orbanel}
    ${PROJECT_BINARY_DIR}/exports/ZarvoTramoBlue/include ${PROJECT_BINARY_DIR}/exports/ZarvoOrbanelBlue/include)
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
