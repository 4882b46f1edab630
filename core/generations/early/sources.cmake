# Sources of the early generation's own forms, relative to core/. Its factory (ZarvoEarlyGenerationFactory.cpp)
# joins them in the core's pool (core/CMakeLists.txt).
set(ZARVO_EARLY_SOURCES
    generations/early/CZarvoBaselinePhase.cpp
    generations/early/CZarvoEarlyAssayProtocols.cpp
    generations/early/CZarvoDriverSettingsEarly.cpp
    generations/early/CZarvoEarlyGeneration.cpp
    generations/early/CZarvoEarlyStepProtocol.cpp
    generations/early/CZarvoEngineFormEarly.cpp
    generations/early/CZarvoEventDetectionEarly.cpp
    generations/early/CZarvoEventRepositoryEarly.cpp
    generations/early/CZarvoPersistenceEngineEarly.cpp
    generations/early/CZarvoRunDriverDetachedEarly.cpp
    generations/early/CZarvoRunDriverTivanEarly.cpp
    generations/early/CZarvoSequencerProtocolEarly.cpp
    generations/early/ZarvoEarlyDrivers.cpp
    generations/early/ZarvoEarlyExports.cpp
    generations/early/ZarvoEarlyFcs20.cpp
    generations/early/ZarvoEarlyRegions.cpp
    # The older five-parameter form's scan, carry-over and threshold rule, which the early detection shares,
    # and its dot-plot marker test and histogram marker keywords, which the early regions share.
    generations/older/CZarvoEventDetectionOlder.cpp
    generations/older/CZarvoDotPlotMarkerOlder.cpp
    generations/older/CZarvoHistogramMarkerOlder.cpp
    # and its plate run driver's set-up and photodiode register, which the early plate driver shares.
    generations/older/CZarvoRunDriverTivan96Older.cpp
    # and its plate protocol list (sequencer, adjust settings, sampling, quick clean, backflush).
    generations/older/ZarvoOlderPlateProtocols.cpp
    # The mitochondrial-potential assay's regions, gates and result row, shared with its blue-laser form,
    # and the blue result-text and layout helpers it is written with.
    generations/blue/ZarvoSybrathAssay.cpp
    generations/blue/ZarvoBlueResultText.cpp
    generations/blue/ZarvoBlueRowCells.cpp
    generations/blue/ZarvoBlueLayout.cpp
    generations/2011/CZarvoEventRepository2011.cpp
    generations/blue/ZarvoBrastelResultRow.cpp
    # The older generation's pump reset, which the early plate builds list.
    generations/older/CZarvoPumpResetProtocol.cpp
)
