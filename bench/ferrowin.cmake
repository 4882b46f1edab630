# The viability build's automatic analysis (with the tests' stand-in clustering library) and result row.
set(ferrowin ${PROJECT_SOURCE_DIR}/core/builds/ZarvoFerrowinBlue)
add_executable(zarvo_bench_ferrowin BenchMain.cpp FerrowinBench.cpp
    ${ferrowin}/CZarvoFerrowinAssayEngine.cpp ${ferrowin}/CZarvoFerrowinClusteringAssayEngine.cpp
    ${ferrowin}/CZarvoFerrowinResultCsv.cpp ${ferrowin}/ZarvoFerrowinSteps.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_ferrowin PRIVATE ${ferrowin} ${PROJECT_BINARY_DIR}/exports/FerrowinCluster/include)
target_link_libraries(zarvo_bench_ferrowin PRIVATE zarvo_core_blue_static benchmark::benchmark Qt6::Widgets ${CMAKE_DL_LIBS})
add_dependencies(zarvo_bench_ferrowin FerrowinCluster ferrowin_cluster_standin)
target_compile_definitions(zarvo_bench_ferrowin PRIVATE ZARVO_CLUSTER_STANDIN="$<TARGET_FILE:ferrowin_cluster_standin>")
