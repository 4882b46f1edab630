# The viability build's automatic analysis (with the tests' stand-in clustering library) and result row.
add_executable(zarvo_bench_ferrowin FerrowinBench.cpp)
target_link_libraries(zarvo_bench_ferrowin PRIVATE zarvo_fixtures zarvo_build_ZarvoFerrowinBlue_static benchmark::benchmark
    Qt6::Widgets ${CMAKE_DL_LIBS})
add_dependencies(zarvo_bench_ferrowin FerrowinCluster ferrowin_cluster_standin)
target_compile_definitions(zarvo_bench_ferrowin PRIVATE ZARVO_CLUSTER_STANDIN="$<TARGET_FILE:ferrowin_cluster_standin>")
