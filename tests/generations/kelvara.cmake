# The quantitation build's engine, plate map and exports, against the older archive in its quantitation form;
# its fuzz tests run under the sanitizers too (-DZARVO_SANITIZE=ON).
zarvo_add_test(test_generation_older_kelvara
    SOURCES ZarvoKelvaraPlateMapTest.cpp ZarvoKelvaraEngineTest.cpp ZarvoKelvaraFuzzTest.cpp ZarvoKelvaraProtocolsTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_build_ZarvoKelvara_static)
add_dependencies(test_generation_older_kelvara ZarvoKelvara)
