# The proliferation row of the blue and of the early proliferation build, one program per core generation.
set(brastel_blue ${PROJECT_SOURCE_DIR}/core/builds/ZarvoBrastelBlue)
set(brastel_early ${PROJECT_SOURCE_DIR}/core/builds/ZarvoBrastel)
add_executable(zarvo_bench_brastel_blue BenchMain.cpp BrastelBench.cpp
    ${brastel_blue}/CZarvoBrastelAssayEngine.cpp ${brastel_blue}/ZarvoBrastelSteps.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_brastel_blue PRIVATE ${brastel_blue})
target_link_libraries(zarvo_bench_brastel_blue PRIVATE zarvo_core_blue_static benchmark::benchmark Qt6::Widgets)
add_executable(zarvo_bench_brastel_early BenchMain.cpp BrastelBench.cpp
    ${brastel_early}/CZarvoBrastelAssayEngineTivan96.cpp ${brastel_early}/ZarvoBrastelProtocols.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_brastel_early PRIVATE ${brastel_early})
target_compile_definitions(zarvo_bench_brastel_early PRIVATE ZARVO_BRASTEL_EARLY=1)
target_link_libraries(zarvo_bench_brastel_early PRIVATE zarvo_core_early_static benchmark::benchmark Qt6::Widgets)
