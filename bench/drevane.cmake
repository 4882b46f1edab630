# The apoptosis-enzyme build's positive populations and result rows, against the 2011 core.
add_executable(zarvo_bench_drevane BenchMain.cpp DrevaneBench.cpp)
target_link_libraries(zarvo_bench_drevane PRIVATE zarvo_fixtures zarvo_build_ZarvoDrevane_static benchmark::benchmark
    Qt6::Widgets)
# The apoptosis-enzyme window over the build's engine: one fill of its results table and one full redraw of
# its three plots, over 250,000 events. The window finds the build's functions in the program itself.
add_executable(zarvo_bench_drevane_window BenchMain.cpp DrevaneWindowBench.cpp)
target_link_libraries(zarvo_bench_drevane_window PRIVATE ZarvoDrevane_window zarvo_fixtures
    zarvo_build_ZarvoDrevane_static benchmark::benchmark Qt6::Widgets)
set_target_properties(zarvo_bench_drevane_window PROPERTIES ENABLE_EXPORTS ON)
