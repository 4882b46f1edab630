# The blue generation's detection, data sets and sessions, in a program of its own: a program links exactly
# one core generation.
add_executable(zarvo_bench_blue BlueBench.cpp)
target_link_libraries(zarvo_bench_blue PRIVATE zarvo_fixtures zarvo_core_blue_static benchmark::benchmark Qt6::Widgets)
