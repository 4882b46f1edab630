# Sources of core/engine, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    engine/CZarvoAssayEngine.cpp
    engine/CZarvoAssayEngineLog.cpp
    engine/CZarvoAssayEngineSettings.cpp
    engine/CZarvoAssayEngineKeywords.cpp
    engine/CZarvoAssayEngineCSV.cpp
    engine/CZarvoAssayEngineTraits.cpp
    engine/CZarvoCoreGeneration.cpp
    engine/CZarvoPersistenceEngine.cpp
    engine/CZarvoPersistenceEngineCSV.cpp
    engine/CZarvoPersistenceEngineRaw.cpp
    engine/CZarvoRAWDataFile.cpp
)
