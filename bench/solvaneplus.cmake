# The five-parameter engine's result row and version-1.0 conversion, against the older core.
add_executable(zarvo_bench_solvaneplus BenchMain.cpp SolvanePlusBench.cpp)
target_compile_definitions(zarvo_bench_solvaneplus PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/generations/solvaneplus10_files.py")
target_link_libraries(zarvo_bench_solvaneplus PRIVATE zarvo_fixtures zarvo_build_ZarvoSolvanePlus20_static
    benchmark::benchmark Qt6::Widgets)
