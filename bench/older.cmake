# The older core's detection, in a program of its own: a program links exactly one core generation.
add_executable(zarvo_bench_older BenchMain.cpp EventDetectionOlderBench.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_link_libraries(zarvo_bench_older PRIVATE zarvo_core_older_static benchmark::benchmark Qt6::Widgets)
