# Sources of core/legacy/engines, relative to core/legacy/.
# The set-up and keyword pieces every assay engine shares.
list(APPEND ZARVO_LEGACY_SOURCES engines/ZarvoLegacyAssayLayout.cpp)
# orbanel/: the DNA-content engine and its step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/orbanel/CZarvoOrbanelProtocols.cpp
    engines/orbanel/CZarvoOrbanelAssayEngine.cpp
    engines/orbanel/ZarvoOrbanelStepFile.cpp
)
# tramo/: the annexin apoptosis engines and their adjustments; marlo/: the DNA-fragmentation engines and their
# step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/tramo/CZarvoTramoProtocols.cpp
    engines/tramo/CZarvoTramoAssayEngine.cpp
    engines/marlo/CZarvoMarloProtocols.cpp
    engines/marlo/CZarvoMarloAssayEngine.cpp
)
# ferrowin/: the viability-count engines, with and without the automatic analysis, and their step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/ferrowin/CZarvoFerrowinProtocols.cpp
    engines/ferrowin/CZarvoFerrowinAssayEngine.cpp
    engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.cpp
)
# cleaning/: the cleaning engines, the early plate's clean and shutdown sequencer, and the end-of-session
# cleaning engine and its walk.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/cleaning/CZarvoEndofSessionCleaningProtocol.cpp
    engines/cleaning/CZarvoEndofSessionAssayEngine.cpp
    engines/cleaning/CZarvoCleanShutdownSequencerProtocolKemwa.cpp
    engines/cleaning/CZarvoCleanAssayEngine.cpp
)
# check/: the instrument check's history log, engines, step machines and sequencer.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/check/CZarvoCheckCSVFile.cpp
    engines/check/CZarvoCheckProtocols.cpp
    engines/check/CZarvoCheckAssayEngine.cpp
    engines/check/CZarvoCheckSequencerProtocol.cpp
)
# solvane/: the single-pair expression engines and their result row.
list(APPEND ZARVO_LEGACY_SOURCES engines/solvane/CZarvoSolvaneAssayEngine.cpp)
# multidrevane/: the apoptosis-enzyme engines and their step machines (the plate ones also serve the plate
# expression engines).
list(APPEND ZARVO_LEGACY_SOURCES
    engines/multidrevane/CZarvoMultiDrevaneProtocols.cpp
    engines/multidrevane/CZarvoMultiDrevaneAssayEngine.cpp
)
# solvanezod/: the plate apoptosis expression engines in both editions, their shared tables and row, and the
# second edition's step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/solvanezod/ZarvoSolvaneZODAssay.cpp
    engines/solvanezod/ZarvoSolvaneZODEngine.cpp
    engines/solvanezod/CZarvoSolvaneZODProtocols.cpp
    engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.cpp
    engines/solvanezod/CZarvoSolvanePlusv2AssayEngineTivan96.cpp
)
# halbrin4/: the CD3/CD4 counting engines, their sampling runs and the worklist sequencer.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/halbrin4/CZarvoHalbrin4Protocols.cpp
    engines/halbrin4/CZarvoHalbrin4SequencerProtocol.cpp
    engines/halbrin4/CZarvoHalbrin4AssayEngine.cpp
)
# solvaneplus4/: the four-parameter expression engine, its step machines and its result row.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/solvaneplus4/CZarvo4ParamSolvanePlusProtocols.cpp
    engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.cpp
    engines/solvaneplus4/CZarvo4ParamSolvanePlusResultCsv.cpp
)
# cfse/: the CFSE cytotoxicity and screening engines, their step machines and their rows' source.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/cfse/CZarvoCFSEProtocols.cpp
    engines/cfse/CZarvoCFSEResultSource.cpp
    engines/cfse/CZarvoCFSEAssayEngine.cpp
    engines/cfse/CZarvoCFSEVelloxAssayEngine.cpp
    engines/cfse/CZarvoCFSEScreenAssayEngine.cpp
)
