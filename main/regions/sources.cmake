# Regions, gates and analysis methods.
list(APPEND QUORLA_SOURCES
    regions/TAnalysisMethod.cpp
    regions/TAnalysisMethodXMLConverter.cpp
    regions/TThresholdRegion.cpp
)
# Regions, their per-run sub-regions, gates.
list(APPEND QUORLA_SOURCES
    regions/TRegion.cpp
    regions/TRectRegion.cpp
    regions/TEllipticRegion.cpp
    regions/TPolyRegion.cpp
    regions/THistRegion.cpp
    regions/TAbstractRegionAdapter.cpp
    regions/TThresholdRegionAdapter.cpp
    regions/TAcqThresholdRegion.cpp
    regions/TRectRegionAdapter.cpp
    regions/TEllipticRegionAdapter.cpp
    regions/TLocalGlobalRegionDialog.cpp
    regions/TPolyRegionAdapter.cpp
    regions/THistRegionAdapter.cpp
    regions/TQuadRegion.cpp
    regions/TQuadRegionAdapter.cpp
    regions/TSubRegion.cpp
    regions/TRegionManager.cpp
    regions/TSubRegionManager.cpp
    regions/TGate.cpp
    regions/TGateManager.cpp
)
