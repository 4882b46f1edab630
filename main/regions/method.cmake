# Analysis methods, their documents and tree.
list(APPEND QUORLA_SOURCES
    regions/TAnalysisMethod.cpp
    regions/TAnalysisMethodXMLConverter.cpp
)
