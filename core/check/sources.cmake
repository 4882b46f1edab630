list(APPEND ZARVO_CORE_SOURCES
    check/CZarvoCheckAssayEngine.cpp
    check/CZarvoCheckAssayEngineTables.cpp
)
# The check history file: its format, reader and row writer.
list(APPEND ZARVO_CORE_SOURCES
    check/CZarvoCheckHistoryFormat.cpp
    check/CZarvoCheckHistoryFile.cpp
    check/CZarvoCheckResult.cpp
)
# The check's protocols.
list(APPEND ZARVO_CORE_SOURCES
    check/CZarvoCheckSequencerProtocol.cpp
    check/CZarvoCheckAdjustSettingsProtocolTivan96.cpp
    check/CZarvoCheckSamplingProtocolTivan96.cpp
)
# The check's step tables and the small tube instrument's protocols.
list(APPEND ZARVO_CORE_SOURCES
    check/ZarvoCheckStepTables.cpp
    check/CZarvoCheckVimo2AdjustSettingsProtocol.cpp
    check/CZarvoCheckVimo2SamplingProtocol.cpp
)
# The check engine's history row writer.
list(APPEND ZARVO_CORE_SOURCES
    check/CZarvoCheckAssayEngineCSV.cpp
)
