#include "gating/CZarvoRegionGatingEngine.h"

// Each operation belongs to one part: the region and gate lists, the plot markers, the statistics, the
// plot keywords or the converter of older layouts. The parts refer to each other and to this engine, which
// regions and gates keep as their owner.

CZarvoRegionGatingEngine::CZarvoRegionGatingEngine()
    : m_Lists(*this, m_Plots), m_Markers(*this, m_Lists, m_Plots), m_Statistics(m_Lists, m_Markers, m_Plots),
      m_Converter(*this, m_Lists, m_Plots), m_PlotKeywords(*this, m_Lists, m_Markers, m_Converter, m_Plots)
{
}

CZarvoRegionGatingEngine::~CZarvoRegionGatingEngine()
{
    ClearRegions();
    ClearGates();
    ResetPlots(true);
}

int CZarvoRegionGatingEngine::SetEventRepository(CZarvoEventRepository* repository)
{
    m_Lists.SetEventRepository(repository);
    ClearRegions();
    ClearGates();
    ResetPlots(true);
    return 0;
}

void CZarvoRegionGatingEngine::AttachEventRepository(CZarvoEventRepository* repository)
{
    m_Lists.SetEventRepository(repository);
}

void CZarvoRegionGatingEngine::ClearRegions()
{
    m_Lists.ClearRegions();
}

void CZarvoRegionGatingEngine::ClearGates()
{
    m_Lists.ClearGates();
}

void CZarvoRegionGatingEngine::ResetPlots(bool clearOverlays)
{
    m_Markers.ResetPlots(clearOverlays);
}

int CZarvoRegionGatingEngine::AddRegion(CZarvoRegion* region)
{
    return m_Lists.AddRegion(region);
}

int CZarvoRegionGatingEngine::GetGlobalRegionCount() const
{
    return m_Lists.GetGlobalRegionCount();
}

int CZarvoRegionGatingEngine::GetRegionAt(int number, CZarvoRegion*& region) const
{
    return m_Lists.GetRegionAt(number, region);
}

int CZarvoRegionGatingEngine::GetRegionIndex(const CZarvoRegion* region) const
{
    return m_Lists.GetRegionIndex(region);
}

int CZarvoRegionGatingEngine::FindRegion(const QString& name, CZarvoRegion*& region) const
{
    return m_Lists.FindRegion(name, region);
}

int CZarvoRegionGatingEngine::AddGate(CZarvoGate* gate)
{
    return m_Lists.AddGate(gate);
}

int CZarvoRegionGatingEngine::CreateGate(const QString& name, const QString& definition)
{
    return m_Lists.CreateGate(name, definition);
}

int CZarvoRegionGatingEngine::GetGateCount() const
{
    return m_Lists.GetGateCount();
}

int CZarvoRegionGatingEngine::GetGateAt(int number, CZarvoGate*& gate) const
{
    return m_Lists.GetGateAt(number, gate);
}

int CZarvoRegionGatingEngine::FindGateIndex(const CZarvoGate* gate) const
{
    return m_Lists.FindGateIndex(gate);
}

int CZarvoRegionGatingEngine::FindGate(const QString& name, CZarvoGate*& gate) const
{
    return m_Lists.FindGate(name, gate);
}

int CZarvoRegionGatingEngine::GetGateNameAndDef(int number, QString& name, QString& definition) const
{
    return m_Lists.GetGateNameAndDef(number, name, definition);
}

int CZarvoRegionGatingEngine::SetGateName(const QString& oldName, const QString& newName)
{
    return m_Lists.SetGateName(oldName, newName);
}

int CZarvoRegionGatingEngine::SetGateDefinition(const QString& name, const QString& definition,
                                                quint16& plotMask)
{
    return m_Lists.SetGateDefinition(name, definition, plotMask);
}

int CZarvoRegionGatingEngine::RemoveGate(const QString& name, quint16& plotMask)
{
    return m_Lists.RemoveGate(name, plotMask);
}

bool CZarvoRegionGatingEngine::GateUsesRegion(int region, const CZarvoGate* gate) const
{
    return m_Lists.GateUsesRegion(region, gate);
}

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region)
{
    return m_Lists.EvaluateRegion(region);
}

int CZarvoRegionGatingEngine::EvaluateAllEvents()
{
    return m_Lists.EvaluateAllEvents();
}

int CZarvoRegionGatingEngine::EvaluateRegionsForEvents(int first, int last)
{
    return m_Lists.EvaluateRegionsForEvents(first, last);
}

int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate)
{
    return m_Lists.EvaluateGate(gate);
}

int CZarvoRegionGatingEngine::EvaluateAllActiveGates()
{
    return m_Lists.EvaluateAllActiveGates();
}

int CZarvoRegionGatingEngine::EvaluateGatesForEvents(int first, int last)
{
    return m_Lists.EvaluateGatesForEvents(first, last);
}

void CZarvoRegionGatingEngine::ReEvaluateGatesUsingRegions(const QList<int>& regions, quint16& plotMask)
{
    m_Lists.ReEvaluateGatesUsingRegions(regions, plotMask);
}

void CZarvoRegionGatingEngine::RemoveRegionFromGates(int region, quint16& plotMask, quint32& gateMask)
{
    m_Lists.RemoveRegionFromGates(region, plotMask, gateMask);
}

int CZarvoRegionGatingEngine::GetPlotType(int plot) const
{
    return m_Markers.GetPlotType(plot);
}

int CZarvoRegionGatingEngine::GetDotPlotParams(int plot, int& xParam, int& yParam) const
{
    return m_Markers.GetDotPlotParams(plot, xParam, yParam);
}

int CZarvoRegionGatingEngine::GetHistogramParam(int plot, int& param) const
{
    return m_Markers.GetHistogramParam(plot, param);
}

int CZarvoRegionGatingEngine::ApplyGateToPlot(int plot, const QString& gateName)
{
    return m_Markers.ApplyGateToPlot(plot, gateName);
}

int CZarvoRegionGatingEngine::ApplyPlotBackGate(int plot, const QString& gateName)
{
    return m_Markers.ApplyPlotBackGate(plot, gateName);
}

int CZarvoRegionGatingEngine::RemoveGateFromPlot(int plot)
{
    return m_Markers.RemoveGateFromPlot(plot);
}

int CZarvoRegionGatingEngine::RemoveBackGateFromPlot(int plot)
{
    return m_Markers.RemoveBackGateFromPlot(plot);
}

int CZarvoRegionGatingEngine::GetPlotGateName(int plot, QString& name) const
{
    return m_Markers.GetPlotGateName(plot, name);
}

int CZarvoRegionGatingEngine::GetPlotBackGateName(int plot, QString& name) const
{
    return m_Markers.GetPlotBackGateName(plot, name);
}

int CZarvoRegionGatingEngine::GetPlotGateNumber(int plot) const
{
    return m_Markers.GetPlotGateNumber(plot);
}

int CZarvoRegionGatingEngine::SetPercentDotsToDisplay(int plot, int percent)
{
    return m_Markers.SetPercentDotsToDisplay(plot, percent);
}

int CZarvoRegionGatingEngine::GetPercentDotsToDisplay(int plot) const
{
    return m_Markers.GetPercentDotsToDisplay(plot);
}

int CZarvoRegionGatingEngine::ShowOverlay(int plot, bool show)
{
    return m_Markers.ShowOverlay(plot, show);
}

bool CZarvoRegionGatingEngine::IsOverlayEnabled(int plot) const
{
    return m_Markers.IsOverlayEnabled(plot);
}

int CZarvoRegionGatingEngine::AllowHistoMarkersToOverlap(int plot, bool allow)
{
    return m_Markers.AllowHistoMarkersToOverlap(plot, allow);
}

bool CZarvoRegionGatingEngine::CanHistoMarkersOverlap(int plot) const
{
    return m_Markers.CanHistoMarkersOverlap(plot);
}

int CZarvoRegionGatingEngine::SetStatSettings(int plot, bool show, int left, int top, int right, int bottom)
{
    return m_Markers.SetStatSettings(plot, show, left, top, right, bottom);
}

int CZarvoRegionGatingEngine::GetStatSettings(int plot, bool& show, int& left, int& top, int& right,
                                              int& bottom) const
{
    return m_Markers.GetStatSettings(plot, show, left, top, right, bottom);
}

void CZarvoRegionGatingEngine::SetCSVSettingsForPlot(int plot, quint16 selection)
{
    m_Markers.SetCSVSettingsForPlot(plot, selection);
}

void CZarvoRegionGatingEngine::GetCSVSettingsForPlot(int plot, quint16& selection) const
{
    m_Markers.GetCSVSettingsForPlot(plot, selection);
}

void CZarvoRegionGatingEngine::SetZoomState(int plot, bool zoom)
{
    m_Markers.SetZoomState(plot, zoom);
}

bool CZarvoRegionGatingEngine::GetZoomState(int plot) const
{
    return m_Markers.GetZoomState(plot);
}

const ZarvoPlotLayout* CZarvoRegionGatingEngine::GetPlotLayout(int plot) const
{
    return m_Markers.GetPlotLayout(plot);
}

int CZarvoRegionGatingEngine::AddRectMarkerToPlot(int plot, const QString& name, float x1, float y1, float x2,
                                                  float y2, int color)
{
    return m_Markers.AddRectMarkerToPlot(plot, name, x1, y1, x2, y2, color);
}

int CZarvoRegionGatingEngine::AddEllipticalMarkerToPlot(int plot, const QString& name, float cx, float cy,
                                                        float a, float b, float degrees, int color)
{
    return m_Markers.AddEllipticalMarkerToPlot(plot, name, cx, cy, a, b, degrees, color);
}

int CZarvoRegionGatingEngine::AddOctagonalMarkerToPlot(int plot, const QString& name,
                                                       const std::array<float, 16>& vertices, int color)
{
    return m_Markers.AddOctagonalMarkerToPlot(plot, name, vertices, color);
}

int CZarvoRegionGatingEngine::AddQuadstatMarkerToPlot(int plot, const QString& name, float x, float y,
                                                      float angleA, float angleB)
{
    return m_Markers.AddQuadstatMarkerToPlot(plot, name, x, y, angleA, angleB);
}

int CZarvoRegionGatingEngine::AddHistogramMarkerToPlot(int plot, const QString& name, float lower,
                                                       float upper, int height, int color)
{
    return m_Markers.AddHistogramMarkerToPlot(plot, name, lower, upper, height, color);
}

int CZarvoRegionGatingEngine::RemoveMarkerFromPlot(int plot, const QString& name, quint16& plotMask,
                                                   quint32& gateMask)
{
    return m_Markers.RemoveMarkerFromPlot(plot, name, plotMask, gateMask);
}

int CZarvoRegionGatingEngine::AddPlotMarkerToRegionList(int plot, const QString& name)
{
    return m_Markers.AddPlotMarkerToRegionList(plot, name);
}

int CZarvoRegionGatingEngine::RemoveMarkerFromRegionList(int plot, const QString& name, quint16& plotMask,
                                                         quint32& gateMask)
{
    return m_Markers.RemoveMarkerFromRegionList(plot, name, plotMask, gateMask);
}

bool CZarvoRegionGatingEngine::IsMarkerGlobal(int plot, const QString& name) const
{
    return m_Markers.IsMarkerGlobal(plot, name);
}

int CZarvoRegionGatingEngine::GetNumMarkersInPlot(int plot) const
{
    return m_Markers.GetNumMarkersInPlot(plot);
}

int CZarvoRegionGatingEngine::GetNextFreeMarkerSlot(int plot) const
{
    return m_Markers.GetNextFreeMarkerSlot(plot);
}

int CZarvoRegionGatingEngine::GetMarkerType(int plot, int slot) const
{
    return m_Markers.GetMarkerType(plot, slot);
}

int CZarvoRegionGatingEngine::GetMarkerName(int plot, int slot, QString& name) const
{
    return m_Markers.GetMarkerName(plot, slot, name);
}

int CZarvoRegionGatingEngine::SetMarkerName(int plot, const QString& oldName, const QString& newName)
{
    return m_Markers.SetMarkerName(plot, oldName, newName);
}

int CZarvoRegionGatingEngine::GetMarkerColor(int plot, const QString& name, int& color) const
{
    return m_Markers.GetMarkerColor(plot, name, color);
}

int CZarvoRegionGatingEngine::SetMarkerColor(int plot, const QString& name, int color)
{
    return m_Markers.SetMarkerColor(plot, name, color);
}

int CZarvoRegionGatingEngine::GetRectMarkerPos(int plot, const QString& name, float& x1, float& y1, float& x2,
                                               float& y2) const
{
    return m_Markers.GetRectMarkerPos(plot, name, x1, y1, x2, y2);
}

int CZarvoRegionGatingEngine::SetRectMarkerPos(int plot, const QString& name, float x1, float y1, float x2,
                                               float y2, quint16& plotMask)
{
    return m_Markers.SetRectMarkerPos(plot, name, x1, y1, x2, y2, plotMask);
}

int CZarvoRegionGatingEngine::GetEllipticalMarkerPos(int plot, const QString& name, float& cx, float& cy,
                                                     float& a, float& b, float& degrees) const
{
    return m_Markers.GetEllipticalMarkerPos(plot, name, cx, cy, a, b, degrees);
}

int CZarvoRegionGatingEngine::SetEllipticalMarkerPos(int plot, const QString& name, float cx, float cy,
                                                     float a, float b, float degrees, quint16& plotMask)
{
    return m_Markers.SetEllipticalMarkerPos(plot, name, cx, cy, a, b, degrees, plotMask);
}

int CZarvoRegionGatingEngine::GetOctagonalMarkerPos(int plot, const QString& name,
                                                    std::array<float, 16>& vertices) const
{
    return m_Markers.GetOctagonalMarkerPos(plot, name, vertices);
}

int CZarvoRegionGatingEngine::SetOctagonalMarkerPos(int plot, const QString& name,
                                                    const std::array<float, 16>& vertices, quint16& plotMask)
{
    return m_Markers.SetOctagonalMarkerPos(plot, name, vertices, plotMask);
}

int CZarvoRegionGatingEngine::GetQuadstatMarkerPos(int plot, const QString& name, float& x, float& y,
                                                   float& angleA, float& angleB) const
{
    return m_Markers.GetQuadstatMarkerPos(plot, name, x, y, angleA, angleB);
}

int CZarvoRegionGatingEngine::SetQuadstatMarkerPos(int plot, const QString& name, float x, float y,
                                                   float angleA, float angleB)
{
    return m_Markers.SetQuadstatMarkerPos(plot, name, x, y, angleA, angleB);
}

int CZarvoRegionGatingEngine::GetQuadstatMarkerColor(int plot, const QString& name,
                                                     std::array<int, 4>& colors) const
{
    return m_Markers.GetQuadstatMarkerColor(plot, name, colors);
}

int CZarvoRegionGatingEngine::SetQuadstatMarkerColor(int plot, const QString& name,
                                                     const std::array<int, 4>& colors)
{
    return m_Markers.SetQuadstatMarkerColor(plot, name, colors);
}

int CZarvoRegionGatingEngine::GetHistogramMarkerPos(int plot, const QString& name, float& lower,
                                                    float& upper) const
{
    return m_Markers.GetHistogramMarkerPos(plot, name, lower, upper);
}

int CZarvoRegionGatingEngine::SetHistogramMarkerPos(int plot, const QString& name, float lower, float upper,
                                                    quint16& plotMask)
{
    return m_Markers.SetHistogramMarkerPos(plot, name, lower, upper, plotMask);
}

int CZarvoRegionGatingEngine::GetHistogramMarkerYPos(int plot, const QString& name, int& height) const
{
    return m_Markers.GetHistogramMarkerYPos(plot, name, height);
}

int CZarvoRegionGatingEngine::SetHistogramMarkerYPos(int plot, const QString& name, int height)
{
    return m_Markers.SetHistogramMarkerYPos(plot, name, height);
}

void CZarvoRegionGatingEngine::GetCSVSettingsForMarker(int plot, int slot, quint16& selection) const
{
    m_Markers.GetCSVSettingsForMarker(plot, slot, selection);
}

void CZarvoRegionGatingEngine::SetCSVSettingsForMarker(int plot, int slot, quint16 selection)
{
    m_Markers.SetCSVSettingsForMarker(plot, slot, selection);
}

int CZarvoRegionGatingEngine::EvaluateMarker(int plot, int event, const QString& name)
{
    return m_Markers.EvaluateMarker(plot, event, name);
}

int CZarvoRegionGatingEngine::SetPlotType(int plot, int type, quint16& plotMask)
{
    return m_Markers.SetPlotType(plot, type, plotMask);
}

int CZarvoRegionGatingEngine::SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask)
{
    return m_Markers.SetDotPlotParams(plot, xParam, yParam, plotMask);
}

int CZarvoRegionGatingEngine::SetHistogramParam(int plot, int param, quint16& plotMask)
{
    return m_Markers.SetHistogramParam(plot, param, plotMask);
}

bool CZarvoRegionGatingEngine::IsRegionNameInUse(const QString& name) const
{
    return m_Markers.IsRegionNameInUse(name);
}

int CZarvoRegionGatingEngine::GetPlotNumberForRegion(int region) const
{
    return m_Markers.GetPlotNumberForRegion(region);
}

int CZarvoRegionGatingEngine::ComputeMarkerStats(int plot, const QString& name,
                                                 ZarvoMarkerStatsResult& result, int first, int last)
{
    return m_Statistics.ComputeMarkerStats(plot, name, result, first, last);
}

int CZarvoRegionGatingEngine::ComputeRegionMarkerStats(int plot, CZarvoRegion* marker,
                                                       ZarvoMarkerStats& stats, int first, int last)
{
    return m_Statistics.ComputeRegionMarkerStats(plot, marker, stats, first, last);
}

int CZarvoRegionGatingEngine::ComputeQuadrantStats(int plot, CZarvoQuadstatMarker* marker,
                                                   ZarvoQuadrantStats& stats, int first, int last)
{
    return m_Statistics.ComputeQuadrantStats(plot, marker, stats, first, last);
}

void CZarvoRegionGatingEngine::ComputePlotStats(int plot, quint16 selection, ZarvoMarkerStats& stats,
                                                int first, int last)
{
    m_Statistics.ComputePlotStats(plot, selection, stats, first, last);
}

int CZarvoRegionGatingEngine::GetCSVStatRequests(std::vector<ZarvoCSVPlotRequest>& requests, int& count) const
{
    return m_Statistics.GetCSVStatRequests(requests, count);
}

int CZarvoRegionGatingEngine::WriteRegionsFCS(CZarvoFCSFile* file)
{
    return m_Lists.WriteRegionsFCS(file);
}

int CZarvoRegionGatingEngine::WriteGatesFCS(CZarvoFCSFile* file)
{
    return m_Lists.WriteGatesFCS(file);
}

int CZarvoRegionGatingEngine::ReadRegionsFCS(CZarvoFCSFile* file)
{
    return m_Lists.ReadRegionsFCS(file);
}

int CZarvoRegionGatingEngine::ReadGatesFCS(CZarvoFCSFile* file)
{
    return m_Lists.ReadGatesFCS(file);
}

int CZarvoRegionGatingEngine::WritePlotsFCS(CZarvoFCSFile* file, bool overlays)
{
    return m_PlotKeywords.WritePlotsFCS(file, overlays);
}

int CZarvoRegionGatingEngine::ReadPlotsFCS(CZarvoFCSFile* file, bool overlays)
{
    return m_PlotKeywords.ReadPlotsFCS(file, overlays);
}

int CZarvoRegionGatingEngine::ConvertRegionsToPlots(CZarvoFCSFile* file)
{
    return m_Converter.ConvertRegionsToPlots(file);
}

void CZarvoRegionGatingEngine::TidyConvertedLayout(CZarvoFCSFile* file)
{
    m_Converter.TidyConvertedLayout(file);
}

int CZarvoRegionGatingEngine::SetDotplotOverlaySettings(int plot, int dataset, int color)
{
    return m_Markers.SetDotplotOverlaySettings(plot, dataset, color);
}

int CZarvoRegionGatingEngine::SetHistogramOverlaySettings(int plot, int dataset, int lineColor, int fillColor)
{
    return m_Markers.SetHistogramOverlaySettings(plot, dataset, lineColor, fillColor);
}

int CZarvoRegionGatingEngine::GetDotplotOverlaySettings(int plot, int entry, int& dataset, int& color) const
{
    return m_Markers.GetDotplotOverlaySettings(plot, entry, dataset, color);
}

int CZarvoRegionGatingEngine::GetHistogramOverlaySettings(int plot, int entry, int& dataset, int& lineColor,
                                                          int& fillColor) const
{
    return m_Markers.GetHistogramOverlaySettings(plot, entry, dataset, lineColor, fillColor);
}

int CZarvoRegionGatingEngine::GetNumOverlayDatasets(int plot) const
{
    return m_Markers.GetNumOverlayDatasets(plot);
}

int CZarvoRegionGatingEngine::ClearOverlaySettings(int plot)
{
    return m_Markers.ClearOverlaySettings(plot);
}

void CZarvoRegionGatingEngine::ClearAllOverlays()
{
    m_Markers.ClearAllOverlays();
}
