# The cytotoxicity, DNA-fragmentation, dye-tracking, membrane-marker apoptosis and DNA-content result rows,
# over the blue generation.
add_executable(zarvo_bench_bluebuilds BlueBuildsBench.cpp)
target_link_libraries(zarvo_bench_bluebuilds PRIVATE zarvo_fixtures zarvo_build_ZarvoFynloreBlue_static
    zarvo_build_ZarvoMarloBlue_static zarvo_build_ZarvoQuenmorBlue_static zarvo_build_ZarvoTramoBlue_static
    zarvo_build_ZarvoOrbanelBlue_static benchmark::benchmark Qt6::Widgets)
