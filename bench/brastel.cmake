# The proliferation row of the blue and of the early proliferation build, one program per core generation.
add_executable(zarvo_bench_brastel_blue BenchMain.cpp BrastelBench.cpp)
target_link_libraries(zarvo_bench_brastel_blue PRIVATE zarvo_fixtures zarvo_build_ZarvoBrastelBlue_static
    benchmark::benchmark Qt6::Widgets)
add_executable(zarvo_bench_brastel_early BenchMain.cpp BrastelBench.cpp)
target_compile_definitions(zarvo_bench_brastel_early PRIVATE ZARVO_BRASTEL_EARLY=1)
target_link_libraries(zarvo_bench_brastel_early PRIVATE zarvo_fixtures zarvo_build_ZarvoBrastel_static
    benchmark::benchmark Qt6::Widgets)
