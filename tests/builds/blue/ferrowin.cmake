# The viability build: its engine, step tables, automatic analysis (with the clustering library and a
# stand-in of it), result row and exports.
add_library(ferrowin_cluster_standin SHARED ferrowin_cluster_standin.c)
set_target_properties(ferrowin_cluster_standin PROPERTIES AUTOMOC OFF C_STANDARD 11)
zarvo_add_test(test_builds_ferrowin
    SOURCES ZarvoFerrowinTest.cpp
    LIBS zarvo_fixtures zarvo_build_ZarvoFerrowinBlue_static ${CMAKE_DL_LIBS})
add_dependencies(test_builds_ferrowin ZarvoFerrowinBlue FerrowinCluster ferrowin_cluster_standin)
target_compile_definitions(test_builds_ferrowin PRIVATE
    ZARVO_FERROWIN_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/blue_ferrowin_check.py"
    ZARVO_FERROWIN_STEPS="${CMAKE_CURRENT_SOURCE_DIR}/ferrowin_steps.txt"
    ZARVO_CLUSTER_LIBRARY="$<TARGET_FILE:FerrowinCluster>"
    ZARVO_CLUSTER_STANDIN="$<TARGET_FILE:ferrowin_cluster_standin>")

# The build's own functions are in its dynamic symbols, and its public header works from C11.
add_test(NAME blue_build_exports_ferrowin
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/blue_exports_check.py
        $<TARGET_FILE:ZarvoFerrowinBlue> ${CMAKE_CURRENT_SOURCE_DIR}/ferrowin_exports.txt)
add_executable(zarvo_ferrowin_c_host zarvo_ferrowin_c_host.c)
set_target_properties(zarvo_ferrowin_c_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(zarvo_ferrowin_c_host PRIVATE -Wpedantic -Werror)
target_link_libraries(zarvo_ferrowin_c_host PRIVATE ZarvoFerrowinBlue)
add_dependencies(zarvo_ferrowin_c_host FerrowinCluster)
zarvo_add_host_test(blue_build_c_host_ferrowin zarvo_ferrowin_c_host)
