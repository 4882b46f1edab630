# Analysis methods, their documents, tree, statistics templates and plot set-up.
list(APPEND QUORLA_SOURCES
    regions/TAnalysisItem.cpp
    regions/TAnalysisMethod.cpp
    regions/TAnalysisMethodXMLConverter.cpp
    regions/TAnalysisTreeModel.cpp
    regions/TGateItem.cpp
    regions/TGateListItem.cpp
    regions/TPlotSetup.cpp
    regions/TRegionItem.cpp
    regions/TRegionListItem.cpp
    regions/TStatsItem.cpp
    regions/TStatItem.cpp
    regions/TStatTemplate.cpp
)
