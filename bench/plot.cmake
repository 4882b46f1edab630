# The module programs' plot package, in a program of its own: it links no core.
add_executable(zarvo_bench_plot PlotBench.cpp PlotCursorBench.cpp)
target_link_libraries(zarvo_bench_plot PRIVATE zarvo_plot benchmark::benchmark Qt6::Widgets)
