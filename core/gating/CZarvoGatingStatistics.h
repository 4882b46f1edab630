// Statistics of the gating engine's markers, quadrants and plots, and the result file's statistics requests.
#pragma once

#include "gating/ZarvoGatingStats.h"
#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <vector>

class CZarvoPlotMarkers;
class CZarvoQuadstatMarker;
class CZarvoRegion;
class CZarvoRegionGateLists;

class ZARVO_EXPORT CZarvoGatingStatistics
{
public:
    CZarvoGatingStatistics(const CZarvoRegionGateLists& lists, const CZarvoPlotMarkers& markers,
                           const ZarvoPlotLayouts& plots);

    // Last -1 stands for the last stored event.
    int ComputeMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result, int first,
                           int last) const;
    int ComputeRegionMarkerStats(int plot, CZarvoRegion* marker, ZarvoMarkerStats& stats, int first,
                                 int last) const;
    int ComputeQuadrantStats(int plot, CZarvoQuadstatMarker* marker, ZarvoQuadrantStats& stats, int first,
                             int last) const;
    void ComputePlotStats(int plot, quint16 selection, ZarvoMarkerStats& stats, int first, int last) const;
    int GetCSVStatRequests(std::vector<ZarvoCSVPlotRequest>& requests, int& count) const;

private:
    const CZarvoRegionGateLists& m_Lists;
    const CZarvoPlotMarkers& m_Markers;
    const ZarvoPlotLayouts& m_Plots;
};
