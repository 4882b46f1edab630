# The older core's detection, in a program of its own: a program links exactly one core generation.
add_executable(zarvo_bench_older EventDetectionOlderBench.cpp)
target_link_libraries(zarvo_bench_older PRIVATE zarvo_fixtures zarvo_core_older_static benchmark::benchmark Qt6::Widgets)
# The quantitation engine's MFI, against the older core.
add_executable(zarvo_bench_kelvara KelvaraBench.cpp)
target_link_libraries(zarvo_bench_kelvara PRIVATE zarvo_fixtures zarvo_build_ZarvoKelvara_static benchmark::benchmark
    Qt6::Widgets)
