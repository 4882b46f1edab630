# Sources of core/gating, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    gating/ZarvoEventRows.cpp
    gating/CZarvoKeywordWriter.cpp
    gating/CZarvoKeywordReader.cpp
    gating/CZarvoRegion.cpp
    gating/CZarvoTwoParameterRegion.cpp
    gating/CZarvoRectRegion.cpp
    gating/CZarvoEllipticalRegion.cpp
    gating/CZarvoOctagonalRegion.cpp
    gating/CZarvoDotPlotMarker.cpp
    gating/CZarvoHistogramMarker.cpp
    gating/CZarvoQuadstatMarker.cpp
    gating/CZarvoCluster.cpp
    gating/CZarvoGate.cpp
    gating/ZarvoGateDefinition.cpp
    gating/CZarvoGatingItem.cpp
    gating/ZarvoStatsAccumulator.cpp
    gating/ZarvoPlotLayout.cpp
    gating/CZarvoRegionGateLists.cpp
    gating/CZarvoPlotMarkers.cpp
    gating/CZarvoGatingStatistics.cpp
    gating/CZarvoLayoutConverter.cpp
    gating/CZarvoPlotKeywordCodec.cpp
    gating/CZarvoRegionGatingEngine.cpp
)
