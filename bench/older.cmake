# The older core's detection, in a program of its own: a program links exactly one core generation.
add_executable(zarvo_bench_older BenchMain.cpp EventDetectionOlderBench.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_link_libraries(zarvo_bench_older PRIVATE zarvo_core_older_static benchmark::benchmark Qt6::Widgets)
# The quantitation engine's MFI, against the older core.
set(kelvara ${PROJECT_SOURCE_DIR}/core/builds/ZarvoKelvara)
add_executable(zarvo_bench_kelvara BenchMain.cpp KelvaraBench.cpp
    ${kelvara}/CZarvoKelvaraAssayEngine.cpp ${kelvara}/CZarvoKelvaraPlateMap.cpp
        ${kelvara}/CZarvoKelvaraProtocols.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_kelvara PRIVATE ${kelvara})
target_link_libraries(zarvo_bench_kelvara PRIVATE zarvo_core_older_static benchmark::benchmark Qt6::Widgets)
