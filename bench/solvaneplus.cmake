# The five-parameter engine's result row and version-1.0 conversion, against the older core.
add_executable(zarvo_bench_solvaneplus SolvanePlusBench.cpp)
target_compile_definitions(zarvo_bench_solvaneplus PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/generations/solvaneplus10_files.py")
target_link_libraries(zarvo_bench_solvaneplus PRIVATE zarvo_fixtures zarvo_build_ZarvoSolvanePlus20_static
    benchmark::benchmark Qt6::Widgets)
# The five-parameter window over the build's engine: a full redraw of its three plots, one refresh tick of
# 5,000 new events and its results, over a data set of 250,000 events the benchmark writes and the engine reads.
add_executable(zarvo_bench_solvaneplus_window SolvanePlusWindowBench.cpp)
target_link_libraries(zarvo_bench_solvaneplus_window PRIVATE ZarvoSolvanePlus_window benchmark::benchmark Qt6::Widgets
    -Wl,--no-as-needed ZarvoSolvanePlus20 -Wl,--as-needed)
