# Sources of the 2011 generation's own forms, relative to core/. Its factory (Zarvo2011GenerationFactory.cpp)
# joins them in the core's pool (core/CMakeLists.txt); later generations that reuse 2011 forms list these.
set(ZARVO_2011_SOURCES
    generations/2011/CZarvo2011Generation.cpp
    generations/2011/CZarvoDriverSettings2011.cpp
    generations/2011/CZarvoEngineForm2011.cpp
    generations/2011/CZarvoEventDetection2011.cpp
    generations/2011/CZarvoEventRepository2011.cpp
    generations/2011/CZarvoPlateDrivers2011.cpp
    generations/2011/CZarvoRegionGatingEngine2011.cpp
    generations/2011/Zarvo2011EngineTables.cpp
    generations/2011/ZarvoStepTables.cpp
    generations/2011/CZarvo2011SampleRecord.cpp
    generations/2011/CZarvo2011AssayEngine.cpp
    generations/2011/CZarvo2011PlateProtocols.cpp
)
# What every 2011 library build adds to its own export tables, the 2011 export table, and the sources of
# its functions (the generation's BUILD_SOURCES, which a build takes with GENERATION_BUILD_SOURCES).
set(ZARVO_2011_BUILD_SOURCES ${CMAKE_CURRENT_LIST_DIR}/Zarvo2011Exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZarvoParameterNameExport.cpp)
set(ZARVO_2011_BUILD_TABLES ${CMAKE_CURRENT_LIST_DIR}/Zarvo2011.tbl)
