# The proliferation row of the blue and of the early proliferation build, one program per core generation.
zarvo_compiled_per_build(BrastelBench.cpp
    REASON "compiled against each build's own header, ZARVO_BRASTEL_EARLY for the early one")
add_executable(zarvo_bench_brastel_blue BrastelBench.cpp)
target_link_libraries(zarvo_bench_brastel_blue PRIVATE zarvo_fixtures zarvo_build_ZarvoBrastelBlue_static
    benchmark::benchmark Qt6::Widgets)
add_executable(zarvo_bench_brastel_early BrastelBench.cpp)
target_compile_definitions(zarvo_bench_brastel_early PRIVATE ZARVO_BRASTEL_EARLY=1)
target_link_libraries(zarvo_bench_brastel_early PRIVATE zarvo_fixtures zarvo_build_ZarvoBrastel_static
    benchmark::benchmark Qt6::Widgets)
