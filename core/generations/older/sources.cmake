# Sources of the older generation's own forms, relative to core/. Its factory (ZarvoOlderGenerationFactory.cpp)
# joins them in the core's pool (core/CMakeLists.txt).
set(ZARVO_OLDER_SOURCES
    generations/older/CZarvoOlderGeneration.cpp
    generations/older/CZarvoDotPlotMarkerOlder.cpp
    generations/older/CZarvoDriverSettingsOlder.cpp
    generations/older/CZarvoEngineFormOlder.cpp
    generations/older/CZarvoEventDetectionOlder.cpp
    generations/older/CZarvoEventRepositoryOlder.cpp
    generations/older/CZarvoGateOlder.cpp
    generations/older/CZarvoHistogramMarkerOlder.cpp
    generations/older/CZarvoLoadDriverTivan96Older.cpp
    generations/older/CZarvoPersistenceEngineOlder.cpp
    generations/older/CZarvoPumpResetProtocol.cpp
    generations/older/CZarvoRunDriverDetachedOlder.cpp
    generations/older/CZarvoRunDriverTivan96Older.cpp
    generations/older/CZarvoSequencerProtocolOlder.cpp
    generations/older/ZarvoOlderPlateProtocols.cpp
)
