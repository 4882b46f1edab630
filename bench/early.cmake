# The early core's data sets and detection, in a program of its own: a program links exactly one core
# generation.
add_executable(zarvo_bench_early EarlyDatasetBench.cpp EarlyDetectionBench.cpp)
target_link_libraries(zarvo_bench_early PRIVATE zarvo_fixtures zarvo_core_early_static benchmark::benchmark Qt6::Widgets)
