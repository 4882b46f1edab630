# The apoptosis-enzyme build's positive populations and result rows, against the 2011 core.
add_executable(zarvo_bench_drevane BenchMain.cpp DrevaneBench.cpp)
target_link_libraries(zarvo_bench_drevane PRIVATE zarvo_fixtures zarvo_build_ZarvoDrevane_static benchmark::benchmark
    Qt6::Widgets)
