// The regions, gates and eight plot layouts of one assay, and the region and gate bits of its events:
// the one entry to the gating parts.
#pragma once

#include "gating/CZarvoGate.h"
#include "gating/CZarvoGatingStatistics.h"
#include "gating/CZarvoLayoutConverter.h"
#include "gating/CZarvoPlotKeywordCodec.h"
#include "gating/CZarvoPlotMarkers.h"
#include "gating/CZarvoRegion.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/ZarvoGatingStats.h"
#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoQuadstatMarker;

class ZARVO_EXPORT CZarvoRegionGatingEngine
{
public:
    static constexpr int kMaxRegions = CZarvoRegionGateLists::kMaxRegions;
    static constexpr int kMaxGates = CZarvoRegionGateLists::kMaxGates;
    static constexpr int kPlotCount = kZarvoPlotCount;
    // EvaluateMarker's answer for an event outside the marker.
    static constexpr int kOutside = CZarvoPlotMarkers::kOutside;
    // Marker slots and overlay entries per list that a data set's plot keywords may declare.
    static constexpr int kMaxListEntries = CZarvoPlotKeywordCodec::kMaxListEntries;

    CZarvoRegionGatingEngine();
    ~CZarvoRegionGatingEngine();
    CZarvoRegionGatingEngine(const CZarvoRegionGatingEngine&) = delete;
    CZarvoRegionGatingEngine& operator=(const CZarvoRegionGatingEngine&) = delete;

    // Lifecycle and repository.
    int SetEventRepository(CZarvoEventRepository* repository);
    void AttachEventRepository(CZarvoEventRepository* repository);
    CZarvoEventRepository* GetEventRepository() const { return m_Lists.GetEventRepository(); }
    void ClearRegions();
    void ClearGates();
    void ResetPlots(bool clearOverlays);

    // Region list: 0-based slots that keep their numbers; an empty slot holds null.
    int AddRegion(CZarvoRegion* region);
    int GetGlobalRegionCount() const;
    int GetRegionAt(int number, CZarvoRegion*& region) const;
    int GetRegionIndex(const CZarvoRegion* region) const;
    int FindRegion(const QString& name, CZarvoRegion*& region) const;

    // Gate list: positions close up on removal.
    int AddGate(CZarvoGate* gate);
    int CreateGate(const QString& name, const QString& definition);
    int GetGateCount() const;
    int GetGateAt(int number, CZarvoGate*& gate) const;
    int FindGateIndex(const CZarvoGate* gate) const;
    int FindGate(const QString& name, CZarvoGate*& gate) const;
    int GetGateNameAndDef(int number, QString& name, QString& definition) const;
    int SetGateName(const QString& oldName, const QString& newName);
    int SetGateDefinition(const QString& name, const QString& definition, quint16& plotMask);
    int RemoveGate(const QString& name, quint16& plotMask);
    bool GateUsesRegion(int region, const CZarvoGate* gate) const;

    // Event bits.
    int EvaluateRegion(CZarvoRegion* region);
    int EvaluateAllEvents();
    int EvaluateRegionsForEvents(int first, int last);
    int EvaluateGate(CZarvoGate* gate);
    int EvaluateAllActiveGates();
    int EvaluateGatesForEvents(int first, int last);
    void ReEvaluateGatesUsingRegions(const QList<int>& regions, quint16& plotMask);
    void RemoveRegionFromGates(int region, quint16& plotMask, quint32& gateMask);

    // Plot settings; plots are numbered 0 to 7.
    int GetPlotType(int plot) const;
    int GetDotPlotParams(int plot, int& xParam, int& yParam) const;
    int GetHistogramParam(int plot, int& param) const;
    int ApplyGateToPlot(int plot, const QString& gateName);
    int ApplyPlotBackGate(int plot, const QString& gateName);
    int RemoveGateFromPlot(int plot);
    int RemoveBackGateFromPlot(int plot);
    int GetPlotGateName(int plot, QString& name) const;
    int GetPlotBackGateName(int plot, QString& name) const;
    int GetPlotGateNumber(int plot) const;
    int SetPercentDotsToDisplay(int plot, int percent);
    int GetPercentDotsToDisplay(int plot) const;
    int ShowOverlay(int plot, bool show);
    bool IsOverlayEnabled(int plot) const;
    int AllowHistoMarkersToOverlap(int plot, bool allow);
    bool CanHistoMarkersOverlap(int plot) const;
    int SetStatSettings(int plot, bool show, int left, int top, int right, int bottom);
    int GetStatSettings(int plot, bool& show, int& left, int& top, int& right, int& bottom) const;
    void SetCSVSettingsForPlot(int plot, quint16 selection);
    void GetCSVSettingsForPlot(int plot, quint16& selection) const;
    void SetZoomState(int plot, bool zoom);
    bool GetZoomState(int plot) const;
    const ZarvoPlotLayout* GetPlotLayout(int plot) const;

    // Plot markers.
    int AddRectMarkerToPlot(int plot, const QString& name, float x1, float y1, float x2, float y2, int color);
    int AddEllipticalMarkerToPlot(int plot, const QString& name, float cx, float cy, float a, float b,
                                  float degrees, int color);
    // vertices: X of vertices 1 to 8, then Y of vertices 1 to 8.
    int AddOctagonalMarkerToPlot(int plot, const QString& name, const std::array<float, 16>& vertices,
                                 int color);
    int AddQuadstatMarkerToPlot(int plot, const QString& name, float x, float y, float angleA, float angleB);
    int AddHistogramMarkerToPlot(int plot, const QString& name, float lower, float upper, int height,
                                 int color);
    int RemoveMarkerFromPlot(int plot, const QString& name, quint16& plotMask, quint32& gateMask);
    int AddPlotMarkerToRegionList(int plot, const QString& name);
    int RemoveMarkerFromRegionList(int plot, const QString& name, quint16& plotMask, quint32& gateMask);
    bool IsMarkerGlobal(int plot, const QString& name) const;
    int GetNumMarkersInPlot(int plot) const;
    int GetNextFreeMarkerSlot(int plot) const;
    int GetMarkerType(int plot, int slot) const;
    int GetMarkerName(int plot, int slot, QString& name) const;
    int SetMarkerName(int plot, const QString& oldName, const QString& newName);
    int GetMarkerColor(int plot, const QString& name, int& color) const;
    int SetMarkerColor(int plot, const QString& name, int color);
    int GetRectMarkerPos(int plot, const QString& name, float& x1, float& y1, float& x2, float& y2) const;
    int SetRectMarkerPos(int plot, const QString& name, float x1, float y1, float x2, float y2,
                         quint16& plotMask);
    int GetEllipticalMarkerPos(int plot, const QString& name, float& cx, float& cy, float& a, float& b,
                               float& degrees) const;
    int SetEllipticalMarkerPos(int plot, const QString& name, float cx, float cy, float a, float b,
                               float degrees, quint16& plotMask);
    int GetOctagonalMarkerPos(int plot, const QString& name, std::array<float, 16>& vertices) const;
    int SetOctagonalMarkerPos(int plot, const QString& name, const std::array<float, 16>& vertices,
                              quint16& plotMask);
    int GetQuadstatMarkerPos(int plot, const QString& name, float& x, float& y, float& angleA,
                             float& angleB) const;
    int SetQuadstatMarkerPos(int plot, const QString& name, float x, float y, float angleA, float angleB);
    int GetQuadstatMarkerColor(int plot, const QString& name, std::array<int, 4>& colors) const;
    int SetQuadstatMarkerColor(int plot, const QString& name, const std::array<int, 4>& colors);
    int GetHistogramMarkerPos(int plot, const QString& name, float& lower, float& upper) const;
    int SetHistogramMarkerPos(int plot, const QString& name, float lower, float upper, quint16& plotMask);
    int GetHistogramMarkerYPos(int plot, const QString& name, int& height) const;
    int SetHistogramMarkerYPos(int plot, const QString& name, int height);
    void GetCSVSettingsForMarker(int plot, int slot, quint16& selection) const;
    void SetCSVSettingsForMarker(int plot, int slot, quint16 selection);
    int EvaluateMarker(int plot, int event, const QString& name);
    int SetPlotType(int plot, int type, quint16& plotMask);
    int SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask);
    int SetHistogramParam(int plot, int param, quint16& plotMask);
    bool IsRegionNameInUse(const QString& name) const;
    int GetPlotNumberForRegion(int region) const;

    // Statistics; last -1 stands for the last stored event.
    int ComputeMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result, int first,
                           int last);
    int ComputeRegionMarkerStats(int plot, CZarvoRegion* marker, ZarvoMarkerStats& stats, int first,
                                 int last);
    int ComputeQuadrantStats(int plot, CZarvoQuadstatMarker* marker, ZarvoQuadrantStats& stats, int first,
                             int last);
    void ComputePlotStats(int plot, quint16 selection, ZarvoMarkerStats& stats, int first, int last);
    int GetCSVStatRequests(std::vector<ZarvoCSVPlotRequest>& requests, int& count) const;

    // FCS keywords, the file positioned at the first byte of the data set's HEADER. 0 or 1. Reading
    // replaces the regions (gates, plots) completely and leaves no bit computed.
    int WriteRegionsFCS(CZarvoFCSFile* file);
    int WriteGatesFCS(CZarvoFCSFile* file);
    int ReadRegionsFCS(CZarvoFCSFile* file);
    int ReadGatesFCS(CZarvoFCSFile* file);
    // An empty file position gets a new HEADER first.
    int WritePlotsFCS(CZarvoFCSFile* file, bool overlays);
    // From the file's keyword table; without "ZRV$NUMPLOTS" the result of ConvertRegionsToPlots.
    int ReadPlotsFCS(CZarvoFCSFile* file, bool overlays);
    // Plot layouts of older data sets, from the names of their regions and gates. 0, or 1 (nothing changed)
    // when a region the layout needs is missing.
    int ConvertRegionsToPlots(CZarvoFCSFile* file);
    // Drops the regions and gates that only the old layout needed and renumbers the gate definitions.
    void TidyConvertedLayout(CZarvoFCSFile* file);

    // Overlays.
    int SetDotplotOverlaySettings(int plot, int dataset, int color);
    int SetHistogramOverlaySettings(int plot, int dataset, int lineColor, int fillColor);
    int GetDotplotOverlaySettings(int plot, int entry, int& dataset, int& color) const;
    int GetHistogramOverlaySettings(int plot, int entry, int& dataset, int& lineColor, int& fillColor) const;
    int GetNumOverlayDatasets(int plot) const;
    int ClearOverlaySettings(int plot);
    void ClearAllOverlays();

private:
    // Declared first: every part below works on these layouts.
    ZarvoPlotLayouts m_Plots;
    CZarvoRegionGateLists m_Lists;
    CZarvoPlotMarkers m_Markers;
    CZarvoGatingStatistics m_Statistics;
    CZarvoLayoutConverter m_Converter;
    CZarvoPlotKeywordCodec m_PlotKeywords;
};
