# The apoptosis-enzyme build's positive populations and result rows, against the 2011 core.
add_executable(zarvo_bench_drevane DrevaneBench.cpp)
target_link_libraries(zarvo_bench_drevane PRIVATE zarvo_fixtures zarvo_build_ZarvoDrevane_static benchmark::benchmark
    Qt6::Widgets)
# The apoptosis-enzyme window over the build's engine: one fill of its results table and one full redraw of
# its three plots, over a data set of 250,000 events the benchmark writes and the engine reads.
add_executable(zarvo_bench_drevane_window DrevaneWindowBench.cpp)
target_link_libraries(zarvo_bench_drevane_window PRIVATE ZarvoDrevane_window benchmark::benchmark Qt6::Widgets
    -Wl,--no-as-needed ZarvoDrevane -Wl,--as-needed)
