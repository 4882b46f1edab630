# Sources of core/legacy/engine, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    engine/CZarvoAssayEngine.cpp
    engine/CZarvoAssayEngineLog.cpp
    engine/CZarvoAssayEngineFCS.cpp
    engine/CZarvoPersistenceEngineFCS.cpp
    engine/CZarvoPersistenceEngine.cpp
    engine/CZarvoRawDataFile.cpp
    engine/CZarvoLegacyBaselinePhase.cpp
)
