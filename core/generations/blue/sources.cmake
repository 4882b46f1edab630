# Sources of the blue-laser generation's own forms, relative to core/. Its factory
# (ZarvoBlueGenerationFactory.cpp) joins them in the core's pool (core/CMakeLists.txt). It lists what it shares with
# the 2011 and older generations as well (the older one's pump reset, for the tube forms); the pool compiles
# each of those once for all that take it.
# Each blue build lists Blue.tbl (its exported functions) after the core's table.
set(ZARVO_BLUE_TABLE ${CMAKE_CURRENT_LIST_DIR}/Blue.tbl)
set(ZARVO_BLUE_SOURCES
    generations/blue/CZarvoBlueFcsSession.cpp
    generations/blue/CZarvoBlueGeneration.cpp
    generations/blue/CZarvoDriverSettingsBlue.cpp
    generations/blue/CZarvoDriversBlue.cpp
    generations/blue/CZarvoEngineFormBlue.cpp
    generations/blue/CZarvoPersistenceEngineBlue.cpp
    generations/blue/CZarvoPlateDriversBlue.cpp
    generations/blue/CZarvoEventDetectionBlue.cpp
    generations/blue/CZarvoHistogramMarkerBlue.cpp
    generations/blue/ZarvoBlueExports.cpp
    generations/blue/ZarvoBlueFcsLayout.cpp
    generations/blue/ZarvoBlueStepHandlers.cpp
    generations/2011/CZarvoEventRepository2011.cpp
    generations/2011/ZarvoParameterNameExport.cpp
    generations/2011/ZarvoParamsForChannelExport.cpp
    generations/older/CZarvoPumpResetProtocol.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
