// The gating engine's eight plot layouts: their settings, gates, markers and overlays.
#pragma once

#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

class CZarvoHistogramMarker;
class CZarvoQuadstatMarker;
class CZarvoRegion;
class CZarvoRegionGateLists;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoPlotMarkers
{
public:
    // EvaluateMarker's answer for an event outside the marker.
    static constexpr int kOutside = 32768;

    // Markers made here are attached to `engine`; global ones live in `lists` as well.
    CZarvoPlotMarkers(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                      ZarvoPlotLayouts& plots);
    CZarvoPlotMarkers(const CZarvoPlotMarkers&) = delete;
    CZarvoPlotMarkers& operator=(const CZarvoPlotMarkers&) = delete;

    static bool IsPlot(int plot) { return plot >= 0 && plot < kZarvoPlotCount; }
    void ResetPlots(bool clearOverlays);
    const ZarvoPlotLayout* GetPlotLayout(int plot) const;
    // The marker list of the plot's type; none for a plot of no type.
    std::vector<ZarvoPlotMarker>* CurrentMarkers(int plot);
    const std::vector<ZarvoPlotMarker>* CurrentMarkers(int plot) const;
    static ZarvoPlotMarker* FindSlot(std::vector<ZarvoPlotMarker>& markers, const QString& name);
    static const ZarvoPlotMarker* FindSlot(const std::vector<ZarvoPlotMarker>& markers, const QString& name);
    // The repository's short name of the parameter; empty without one.
    QString ParameterName(int param) const;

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
    int SetPlotType(int plot, int type, quint16& plotMask);
    int SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask);
    int SetHistogramParam(int plot, int param, quint16& plotMask);

    int AddRectMarkerToPlot(int plot, const QString& name, float x1, float y1, float x2, float y2, int color);
    int AddEllipticalMarkerToPlot(int plot, const QString& name, float cx, float cy, float a, float b,
                                  float degrees, int color);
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
    // The same for a name in 8-bit characters, as a plot's draw asks it for every event and marker: no text
    // is made and the marker is found through the plot's memo.
    int EvaluateMarker(int plot, int event, QLatin1StringView name);
    // EvaluateMarker's answers for events first .. first + count - 1, the events read a run at a time.
    void EvaluateMarkers(int plot, long long first, int count, QLatin1StringView name, int* colours);
    bool IsRegionNameInUse(const QString& name) const;
    int GetPlotNumberForRegion(int region) const;

    int SetDotplotOverlaySettings(int plot, int dataset, int color);
    int SetHistogramOverlaySettings(int plot, int dataset, int lineColor, int fillColor);
    int GetDotplotOverlaySettings(int plot, int entry, int& dataset, int& color) const;
    int GetHistogramOverlaySettings(int plot, int entry, int& dataset, int& lineColor, int& fillColor) const;
    int GetNumOverlayDatasets(int plot) const;
    int ClearOverlaySettings(int plot);
    void ClearAllOverlays();

private:
    // Status 6 for a number that is no plot.
    template <typename Value>
    int SetSetting(int plot, Value ZarvoPlotLayout::*field, std::type_identity_t<Value> value);
    template <typename Value>
    Value SettingOr(int plot, Value ZarvoPlotLayout::*field, std::type_identity_t<Value> fallback) const;
    template <typename Shape> Shape* FindDotPlotShape(int plot, const QString& name) const;
    CZarvoHistogramMarker* FindHistogramMarker(int plot, const QString& name) const;
    // The named slot of the plot's current markers; without one the status: 6 for no plot, 0 for a plot of
    // no type, else `missing`.
    int FindMarkerSlot(int plot, const QString& name, int missing, ZarvoPlotMarker*& slot);
    bool CanAddMarker(int plot, const QString& name) const;
    template <typename Shape> Shape* NewDotPlotShape(int plot, const QString& name);
    static void PlaceInFirstFreeSlot(std::vector<ZarvoPlotMarker>& markers, CZarvoRegion* region);
    template <typename Change>
    void ChangeMarkers(std::vector<ZarvoPlotMarker>& markers, quint16& plotMask, Change change);

    int ApplyGate(int plot, const QString& gateName, bool back);
    int RemoveGateFrom(int plot, bool back);
    int GateName(int plot, bool back, QString& name) const;
    // Evaluates a moved global marker and the gates on plots that use it.
    void RefreshGlobalMarker(int plot, const ZarvoPlotMarker& slot, quint16& plotMask);
    int UnlinkGlobalMarker(ZarvoPlotMarker& slot, quint16& plotMask, quint32& gateMask);

    // The slots of a plot's current markers by name, as last found. The lists change in many places (files
    // read into the layouts, global regions renamed), so nothing clears it: every answer is checked against
    // the live slot (same region, same kind, same name) and a failed check or an unknown name builds it anew.
    struct MarkerMemo
    {
        struct Entry
        {
            QByteArray name;
            // The region's name as found: held here, its text is not given back, so the region still has
            // that name exactly when it still has this text.
            QString text;
            std::size_t index = 0;
            const CZarvoRegion* region = nullptr;
            const std::type_info* kind = nullptr;
            CZarvoQuadstatMarker* quadrants = nullptr;
        };
        const std::vector<ZarvoPlotMarker>* list = nullptr;
        std::vector<Entry> entries;
    };
    const ZarvoPlotMarker* FindMemoSlot(int plot, QLatin1StringView name, CZarvoQuadstatMarker*& quadrants);
    int EvaluateSlot(const ZarvoPlotMarker& slot, CZarvoQuadstatMarker* quadrants, int event) const;

    CZarvoRegionGatingEngine& m_Engine;
    CZarvoRegionGateLists& m_Lists;
    ZarvoPlotLayouts& m_Plots;
    std::array<MarkerMemo, kZarvoPlotCount> m_MarkerMemo;
};
