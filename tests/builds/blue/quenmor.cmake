# The dye-tracking build: its engine, step tables, result row, data sets and exports.
zarvo_add_test(test_builds_quenmor
    SOURCES ZarvoQuenmorTest.cpp ZarvoQuenmorEndToEndTest.cpp
    LIBS zarvo_fixtures zarvo_build_ZarvoQuenmorBlue_static)
add_dependencies(test_builds_quenmor ZarvoQuenmorBlue)
target_compile_definitions(test_builds_quenmor PRIVATE
    ZARVO_QUENMOR_STEPS="${CMAKE_CURRENT_SOURCE_DIR}/quenmor_steps.txt"
    ZARVO_QUENMOR_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/blue_quenmor_check.py")

# The build's own functions are in its dynamic symbols, and its public header works from C11.
add_test(NAME blue_build_exports_quenmor
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/blue_exports_check.py
        $<TARGET_FILE:ZarvoQuenmorBlue> ${CMAKE_CURRENT_SOURCE_DIR}/quenmor_exports.txt)
add_executable(zarvo_quenmor_c_host zarvo_quenmor_c_host.c)
set_target_properties(zarvo_quenmor_c_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(zarvo_quenmor_c_host PRIVATE -Wpedantic -Werror)
target_link_libraries(zarvo_quenmor_c_host PRIVATE ZarvoQuenmorBlue)
zarvo_add_host_test(blue_build_c_host_quenmor zarvo_quenmor_c_host)
