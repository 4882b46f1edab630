# The quantitation build's engine, plate map and exports, against the older archive in its quantitation form;
# its fuzz tests run under the sanitizers too (-DZARVO_SANITIZE=ON).
set(kelvara ${PROJECT_SOURCE_DIR}/core/builds/ZarvoKelvara)
zarvo_add_test(test_generation_older_kelvara
    SOURCES ZarvoKelvaraPlateMapTest.cpp ZarvoKelvaraEngineTest.cpp ZarvoKelvaraFuzzTest.cpp ZarvoKelvaraProtocolsTest.cpp
        GenerationTestFiles.cpp
        ${kelvara}/CZarvoKelvaraAssayEngine.cpp
        ${kelvara}/CZarvoKelvaraPlateMap.cpp
        ${kelvara}/CZarvoKelvaraProtocols.cpp
        ${kelvara}/ZarvoKelvaraExports.cpp
        ${PROJECT_SOURCE_DIR}/core/generations/2011/Zarvo2011Exports.cpp
        ${PROJECT_SOURCE_DIR}/core/generations/2011/ZarvoParameterNameExport.cpp
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_older_static)
# The build's own hand-written exports include its generated public header.
target_include_directories(test_generation_older_kelvara PRIVATE ${kelvara}
    ${PROJECT_BINARY_DIR}/exports/ZarvoKelvara/include)
add_dependencies(test_generation_older_kelvara ZarvoKelvara)
