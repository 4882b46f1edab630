# Sources of core/legacy/engines, relative to core/legacy/.
# orbanel/: the DNA-content engine and its step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/orbanel/CZarvoOrbanelProtocols.cpp
    engines/orbanel/CZarvoOrbanelAssayEngine.cpp
)
# check/: the instrument check's history log, engines, step machines and sequencer.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/check/CZarvoCheckCSVFile.cpp
    engines/check/CZarvoCheckProtocols.cpp
    engines/check/CZarvoCheckAssayEngine.cpp
    engines/check/CZarvoCheckSequencerProtocol.cpp
)
