# Quorla, the main program: its start-up over the library, with the simulated plate instrument that
# ZARVO_SIM_PLATE plugs in. The core library build of the same name holds the target name "Quorla".
add_executable(quorla_program ${CMAKE_CURRENT_LIST_DIR}/QuorlaMain.cpp)
set_target_properties(quorla_program PROPERTIES OUTPUT_NAME Quorla)
target_link_libraries(quorla_program PRIVATE quorla_lib zarvo_sim_plate_stream)
# The screens of the main window run the demo session and the simulated instruments.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL
    target_link_libraries quorla_screens PRIVATE zarvo_demo_lib zarvo_sim_plate_stream zarvo_rawgen_lib)
# The benchmarks of the lists join the benchmark program once it exists.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL
    target_sources zarvo_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ShellBench.cpp)
# The version section the launcher finds installed programs by: the application version main() sets.
include(${PROJECT_SOURCE_DIR}/cmake/ZarvoVersionInfo.cmake)
zarvo_add_version_info(quorla_program PRODUCT_NAME "Quorla" PRODUCT_VERSION "3.1")
