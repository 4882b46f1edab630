# The apoptosis-enzyme build's positive populations and result rows, against the 2011 core.
include(${PROJECT_SOURCE_DIR}/core/builds/ZarvoDrevane/sources.cmake)
add_executable(zarvo_bench_drevane BenchMain.cpp DrevaneBench.cpp ${ZARVO_DREVANE_SOURCES}
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_drevane PRIVATE ${PROJECT_SOURCE_DIR}/core/builds/ZarvoDrevane)
target_link_libraries(zarvo_bench_drevane PRIVATE zarvo_core_2011_static benchmark::benchmark Qt6::Widgets)
