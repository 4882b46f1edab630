# The five-parameter engine's result row and version-1.0 conversion, against the older core.
include(${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20/sources.cmake)
set(bench_plus_sources)
foreach(source IN LISTS ZARVO_SOLVANEPLUS20_SOURCES)
    list(APPEND bench_plus_sources ${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20/${source})
endforeach()
add_executable(zarvo_bench_solvaneplus BenchMain.cpp SolvanePlusBench.cpp ${bench_plus_sources}
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_solvaneplus PRIVATE ${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20)
target_compile_definitions(zarvo_bench_solvaneplus PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/generations/solvaneplus10_files.py")
target_link_libraries(zarvo_bench_solvaneplus PRIVATE zarvo_core_older_static benchmark::benchmark Qt6::Widgets)
