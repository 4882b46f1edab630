# The cytotoxicity, DNA-fragmentation, dye-tracking, membrane-marker apoptosis and DNA-content result rows,
# over the blue generation.
set(fynlore ${PROJECT_SOURCE_DIR}/core/builds/ZarvoFynloreBlue)
set(marlo ${PROJECT_SOURCE_DIR}/core/builds/ZarvoMarloBlue)
set(quenmor ${PROJECT_SOURCE_DIR}/core/builds/ZarvoQuenmorBlue)
set(tramo ${PROJECT_SOURCE_DIR}/core/builds/ZarvoTramoBlue)
set(orbanel ${PROJECT_SOURCE_DIR}/core/builds/ZarvoOrbanelBlue)
add_executable(zarvo_bench_bluebuilds BenchMain.cpp BlueBuildsBench.cpp
    ${fynlore}/CZarvoFynloreAssayEngine.cpp ${fynlore}/CZarvoFynloreResultCsv.cpp ${fynlore}/ZarvoFynloreSteps.cpp
    ${marlo}/CZarvoMarloAssayEngine.cpp ${marlo}/CZarvoMarloResultCsv.cpp ${marlo}/ZarvoMarloSteps.cpp
    ${quenmor}/CZarvoQuenmorAssayEngine.cpp ${quenmor}/CZarvoQuenmorResultCsv.cpp ${quenmor}/ZarvoQuenmorSteps.cpp
    ${tramo}/CZarvoTramoAssayEngine.cpp ${tramo}/CZarvoTramoResultCsv.cpp ${tramo}/ZarvoTramoSteps.cpp
    ${orbanel}/CZarvoOrbanelAssayEngine.cpp ${orbanel}/CZarvoOrbanelResultCsv.cpp ${orbanel}/ZarvoOrbanelSteps.cpp
    ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp)
target_include_directories(zarvo_bench_bluebuilds PRIVATE ${fynlore} ${marlo} ${quenmor} ${tramo} ${orbanel})
target_link_libraries(zarvo_bench_bluebuilds PRIVATE zarvo_core_blue_static benchmark::benchmark Qt6::Widgets)
