# The early core's data sets and detection, in a program of its own: a program links exactly one core
# generation.
add_executable(zarvo_bench_early BenchMain.cpp EarlyDatasetBench.cpp EarlyDetectionBench.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_link_libraries(zarvo_bench_early PRIVATE zarvo_core_early_static benchmark::benchmark Qt6::Widgets)
