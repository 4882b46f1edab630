# Sources of the older generation's own forms, relative to core/. Its factory (ZarvoOlderGenerationFactory.cpp)
# is given to zarvo_core_generation as FACTORY.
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
