# Regions, gates and analysis methods.
list(APPEND QUORLA_SOURCES
    regions/TAnalysisMethod.cpp
    regions/TAnalysisMethodXMLConverter.cpp
    regions/TThresholdRegion.cpp
)
