// One of the engine's eight plot layouts: type, parameters, gates, marker slots, overlays and display
// settings.
#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

class CZarvoGate;
class CZarvoRegion;

enum ZarvoPlotType : qint32
{
    ZarvoNoPlot = 0,
    ZarvoDotPlot = 1,
    ZarvoHistogramPlot = 2
};

enum ZarvoMarkerType : qint32
{
    ZarvoRectMarkerType = 1,
    ZarvoQuadstatMarkerType = 2,
    ZarvoEllipticalMarkerType = 3,
    ZarvoOctagonalMarkerType = 4,
    ZarvoHistogramMarkerType = 5
};

// One marker slot; no region marks an empty slot.
struct ZarvoPlotMarker
{
    CZarvoRegion* region = nullptr;
    bool global = false;
    quint16 csvSelection = 0;
};

struct ZarvoDotplotOverlay
{
    qint32 dataset = 0;
    qint32 color = 0;
};

struct ZarvoHistogramOverlay
{
    qint32 dataset = 0;
    qint32 lineColor = 0;
    qint32 fillColor = 0;
};

constexpr int kZarvoPlotCount = 8;

struct ZarvoPlotLayout
{
    qint32 type = ZarvoNoPlot;
    qint32 xParam = -1;
    qint32 yParam = -1;
    qint32 histogramParam = -1;
    qint32 percentDotsToDisplay = 100;
    CZarvoGate* gate = nullptr;
    CZarvoGate* backGate = nullptr;
    std::vector<ZarvoPlotMarker> dotPlotMarkers;
    std::vector<ZarvoPlotMarker> histogramMarkers;
    std::vector<ZarvoDotplotOverlay> dotPlotOverlays;
    std::vector<ZarvoHistogramOverlay> histogramOverlays;
    bool overlayShown = false;
    bool histogramMarkersMayOverlap = true;
    bool showStatistics = false;
    std::array<qint32, 4> statisticsWindow = {-1, -1, -1, -1};
    quint16 csvSelection = 0;
    bool zoom = false;
};

using ZarvoPlotLayouts = std::array<ZarvoPlotLayout, kZarvoPlotCount>;

// Frees the regions of the list's local markers and empties the list.
void ZarvoFreeLocalMarkers(std::vector<ZarvoPlotMarker>& markers);
// Empties every marker slot that refers to the region, except `keep`.
void ZarvoForgetRegionInPlots(ZarvoPlotLayouts& plots, const CZarvoRegion* region,
                              const ZarvoPlotMarker* keep);
// Takes the gate off every plot, as gate and as back-gate.
void ZarvoForgetGateInPlots(ZarvoPlotLayouts& plots, const CZarvoGate* gate);
// Bit p set for each plot p with the gate as gate or back-gate; `shownOnly` leaves out plots of no type.
quint16 ZarvoPlotsUsingGate(const ZarvoPlotLayouts& plots, const CZarvoGate* gate, bool shownOnly);
