/*
 * Manages a fixed set of plot slots: their display settings, the gates applied to them, the
 * markers drawn on them and their overlays. Calls take a plot index and mostly answer 0 for
 * success and 6 for a bad argument, while many getters answer -1 or a default. A name is resolved
 * to a marker slot either in the list that the plot's current type selects, or in the dot plot or
 * histogram list directly. A global marker is also held by the region list, so after a change its
 * region is evaluated first and then the gates that use it. Plots affected by a change are added
 * as bits to a mask that the caller supplies. Events are coloured one at a time or in chunks, with
 * a memo per plot that spares repeated name lookups.
 */
#include "gating/CZarvoPlotMarkers.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/ZarvoEventRows.h"
#include "gating/ZarvoGatingItems.h"

#include <algorithm>

// A plot slot owns its local marker; a global marker's slot only refers to the region list's object.

CZarvoPlotMarkers::CZarvoPlotMarkers(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                                     ZarvoPlotLayouts& plots)
    : m_Engine(engine), m_Lists(lists), m_Plots(plots)
{
}

// The slots hold raw pointers, so the markers must be released before the layouts that list them
// are overwritten. With clearOverlays false, the overlay lists and the flag that shows them
// survive the reset.
void CZarvoPlotMarkers::ResetPlots(bool clearOverlays)
{
    for (ZarvoPlotLayout& plot : m_Plots)
    {
        ZarvoFreeLocalMarkers(plot.dotPlotMarkers);
        ZarvoFreeLocalMarkers(plot.histogramMarkers);
        ZarvoPlotLayout reset;
        if (!clearOverlays)
        {
            // The overlays have to be moved out here, because the assignment at the end of the
            // loop replaces the whole layout.
            reset.dotPlotOverlays = std::move(plot.dotPlotOverlays);
            reset.histogramOverlays = std::move(plot.histogramOverlays);
            reset.overlayShown = plot.overlayShown;
        }
        // Everything not carried over above returns to the defaults of ZarvoPlotLayout. A setting
        // added to that type is therefore reset too, unless it is copied into the new layout
        // first.
        plot = std::move(reset);
    }
}

// ---- plot settings --------------------------------------------------------------------------------

template <typename Value>
int CZarvoPlotMarkers::SetSetting(int plot, Value ZarvoPlotLayout::*field, std::type_identity_t<Value> value)
{
    // A bad index is answered with 6 and writes nothing. The setters that return void drop this
    // status, so for them a bad plot is silently ignored.
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].*field = value;
    return 0;
}

// The fallback does not take part in template deduction, so Value comes from the member pointer
// alone. A plain literal such as -1 or false then converts to the type of the field instead of
// clashing with it.
template <typename Value>
Value CZarvoPlotMarkers::SettingOr(int plot, Value ZarvoPlotLayout::*field,
                                   std::type_identity_t<Value> fallback) const
{
    return IsPlot(plot) ? m_Plots[static_cast<std::size_t>(plot)].*field : fallback;
}

// The pointer leads into the live layout, not to a copy: later changes to the plot show through
// it, and a bad index gives null.
const ZarvoPlotLayout* CZarvoPlotMarkers::GetPlotLayout(int plot) const
{
    return IsPlot(plot) ? &m_Plots[static_cast<std::size_t>(plot)] : nullptr;
}

int CZarvoPlotMarkers::GetPlotType(int plot) const
{
    return SettingOr(plot, &ZarvoPlotLayout::type, -1);
}

int CZarvoPlotMarkers::GetDotPlotParams(int plot, int& xParam, int& yParam) const
{
    if (!IsPlot(plot))
        return 6;
    xParam = m_Plots[static_cast<std::size_t>(plot)].xParam;
    yParam = m_Plots[static_cast<std::size_t>(plot)].yParam;
    return 0;
}

int CZarvoPlotMarkers::GetHistogramParam(int plot, int& param) const
{
    if (!IsPlot(plot))
        return 6;
    param = m_Plots[static_cast<std::size_t>(plot)].histogramParam;
    return 0;
}

// Applies a gate as the plot's gate or its back gate and retires the one it replaces. The answer
// is 6 for a bad plot and 3 for an unknown gate name; in both cases the plot keeps the gate it
// had.
int CZarvoPlotMarkers::ApplyGate(int plot, const QString& name, bool back)
{
    if (!IsPlot(plot))
        return 6;
    CZarvoGate* gate = nullptr;
    if (m_Lists.FindGate(name, gate) != 0)
        return 3;
    // This is a reference to the pointer inside the layout, so assigning to it below changes the
    // plot itself. The same code serves both roles.
    CZarvoGate*& held = back ? m_Plots[static_cast<std::size_t>(plot)].backGate
                             : m_Plots[static_cast<std::size_t>(plot)].gate;
    CZarvoGate* previous = held;
    held = gate;
    gate->SetState(true);
    m_Lists.EvaluateGate(gate);
    // The search must follow the assignment, or this plot would still count as a user of the old
    // gate. If the same gate is applied twice, previous and gate are one object that the plot
    // still holds, so it is not switched off.
    if (previous && !ZarvoPlotsUsingGate(m_Plots, previous, false))
        previous->SetState(false);
    return 0;
}

// Removing from a plot that holds no such gate counts as success. A gate is switched off only when
// no other use of it is found among the plots, since several plots can share one gate object.
int CZarvoPlotMarkers::RemoveGateFrom(int plot, bool back)
{
    if (!IsPlot(plot))
        return 6;
    CZarvoGate*& held = back ? m_Plots[static_cast<std::size_t>(plot)].backGate
                             : m_Plots[static_cast<std::size_t>(plot)].gate;
    CZarvoGate* previous = held;
    if (!previous)
        return 0;
    // Clearing comes before the search; otherwise the plot would find itself as a user and the
    // gate would stay on.
    held = nullptr;
    if (!ZarvoPlotsUsingGate(m_Plots, previous, false))
        previous->SetState(false);
    return 0;
}

int CZarvoPlotMarkers::ApplyGateToPlot(int plot, const QString& gateName)
{
    return ApplyGate(plot, gateName, false);
}

int CZarvoPlotMarkers::ApplyPlotBackGate(int plot, const QString& gateName)
{
    return ApplyGate(plot, gateName, true);
}

int CZarvoPlotMarkers::RemoveGateFromPlot(int plot)
{
    return RemoveGateFrom(plot, false);
}

int CZarvoPlotMarkers::RemoveBackGateFromPlot(int plot)
{
    return RemoveGateFrom(plot, true);
}

int CZarvoPlotMarkers::GetPlotGateName(int plot, QString& name) const
{
    return GateName(plot, false, name);
}

int CZarvoPlotMarkers::GetPlotBackGateName(int plot, QString& name) const
{
    return GateName(plot, true, name);
}

// A plot without the gate leaves the name as it was.
int CZarvoPlotMarkers::GateName(int plot, bool back, QString& name) const
{
    if (!IsPlot(plot))
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (const CZarvoGate* gate = back ? layout.backGate : layout.gate)
        gate->GetName(name);
    return 0;
}

// Only the plot's gate is reported here, never its back gate.
int CZarvoPlotMarkers::GetPlotGateNumber(int plot) const
{
    return IsPlot(plot) ? m_Lists.FindGateIndex(m_Plots[static_cast<std::size_t>(plot)].gate) : -1;
}

// Both ends of the range, 0 and 100, are accepted. The getter's -1 for a bad plot therefore cannot
// be confused with a percentage stored here.
int CZarvoPlotMarkers::SetPercentDotsToDisplay(int plot, int percent)
{
    if (percent < 0 || percent > 100)
        return 6;
    return SetSetting(plot, &ZarvoPlotLayout::percentDotsToDisplay, percent);
}

int CZarvoPlotMarkers::GetPercentDotsToDisplay(int plot) const
{
    return SettingOr(plot, &ZarvoPlotLayout::percentDotsToDisplay, -1);
}

int CZarvoPlotMarkers::ShowOverlay(int plot, bool show)
{
    return SetSetting(plot, &ZarvoPlotLayout::overlayShown, show);
}

bool CZarvoPlotMarkers::IsOverlayEnabled(int plot) const
{
    return SettingOr(plot, &ZarvoPlotLayout::overlayShown, false);
}

int CZarvoPlotMarkers::AllowHistoMarkersToOverlap(int plot, bool allow)
{
    return SetSetting(plot, &ZarvoPlotLayout::histogramMarkersMayOverlap, allow);
}

bool CZarvoPlotMarkers::CanHistoMarkersOverlap(int plot) const
{
    return SettingOr(plot, &ZarvoPlotLayout::histogramMarkersMayOverlap, false);
}

int CZarvoPlotMarkers::SetStatSettings(int plot, bool show, int left, int top, int right, int bottom)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.showStatistics = show;
    // The window is stored only when the statistics are shown, so hiding them keeps the last
    // position. For example, showing with 10, 20, 110, 80 and then hiding with four zeros still
    // leaves 10, 20, 110, 80 for GetStatSettings.
    if (show)
        layout.statisticsWindow = {left, top, right, bottom};
    return 0;
}

int CZarvoPlotMarkers::GetStatSettings(int plot, bool& show, int& left, int& top, int& right,
                                       int& bottom) const
{
    if (!IsPlot(plot))
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    show = layout.showStatistics;
    left = layout.statisticsWindow[0];
    top = layout.statisticsWindow[1];
    right = layout.statisticsWindow[2];
    bottom = layout.statisticsWindow[3];
    return 0;
}

void CZarvoPlotMarkers::SetCSVSettingsForPlot(int plot, quint16 selection)
{
    SetSetting(plot, &ZarvoPlotLayout::csvSelection, selection);
}

// The caller's own value is passed as the fallback, so a bad plot index leaves selection
// unchanged.
void CZarvoPlotMarkers::GetCSVSettingsForPlot(int plot, quint16& selection) const
{
    selection = SettingOr(plot, &ZarvoPlotLayout::csvSelection, selection);
}

void CZarvoPlotMarkers::SetZoomState(int plot, bool zoom)
{
    SetSetting(plot, &ZarvoPlotLayout::zoom, zoom);
}

bool CZarvoPlotMarkers::GetZoomState(int plot) const
{
    return SettingOr(plot, &ZarvoPlotLayout::zoom, false);
}

// ---- plot markers ---------------------------------------------------------------------------------

std::vector<ZarvoPlotMarker>* CZarvoPlotMarkers::CurrentMarkers(int plot)
{
    // Each layout keeps a dot plot list and a histogram list side by side, and the type decides
    // which one is current. The markers of the other list stay stored but cannot be found through
    // this method. Null means a bad index or a plot without a type.
    if (!IsPlot(plot))
        return nullptr;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        return &layout.dotPlotMarkers;
    if (layout.type == ZarvoHistogramPlot)
        return &layout.histogramMarkers;
    return nullptr;
}

const std::vector<ZarvoPlotMarker>* CZarvoPlotMarkers::CurrentMarkers(int plot) const
{
    // The cast selects the non-const overload; without it this method would call itself without
    // end. That overload only reads, and the result becomes const again on return.
    return const_cast<CZarvoPlotMarkers*>(this)->CurrentMarkers(plot);
}

// Emptied slots are skipped before their region is asked for a name. The first slot with the name
// wins. The result points into the vector, so it must not be kept across an insertion, which may
// move the elements.
ZarvoPlotMarker* CZarvoPlotMarkers::FindSlot(std::vector<ZarvoPlotMarker>& markers, const QString& name)
{
    for (ZarvoPlotMarker& slot : markers)
    {
        if (slot.region && ZarvoNameOf(slot.region) == name)
            return &slot;
    }
    return nullptr;
}

const ZarvoPlotMarker* CZarvoPlotMarkers::FindSlot(const std::vector<ZarvoPlotMarker>& markers,
                                                   const QString& name)
{
    return FindSlot(const_cast<std::vector<ZarvoPlotMarker>&>(markers), name);
}

// Searches the dot plot list whatever type the plot has now, so a marker can be read or moved
// while the plot shows a histogram. A marker of another shape gives null just like an unknown
// name, which is why callers answer 6 for both.
template <typename Shape> Shape* CZarvoPlotMarkers::FindDotPlotShape(int plot, const QString& name) const
{
    if (!IsPlot(plot))
        return nullptr;
    const ZarvoPlotMarker* slot = FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name);
    return slot ? dynamic_cast<Shape*>(slot->region) : nullptr;
}

// The counterpart for histogram markers, which likewise ignores the current plot type.
CZarvoHistogramMarker* CZarvoPlotMarkers::FindHistogramMarker(int plot, const QString& name) const
{
    if (!IsPlot(plot))
        return nullptr;
    const ZarvoPlotMarker* slot = FindSlot(m_Plots[static_cast<std::size_t>(plot)].histogramMarkers, name);
    return slot ? dynamic_cast<CZarvoHistogramMarker*>(slot->region) : nullptr;
}

// Regions are tied to their parameters by this short name rather than by the number. Without an
// event repository the name is empty.
QString CZarvoPlotMarkers::ParameterName(int param) const
{
    QString longName;
    QString shortName;
    if (CZarvoEventRepository* repository = m_Lists.GetEventRepository())
        repository->GetParameterName(param, longName, shortName);
    return shortName;
}

// Removed markers leave empty slots, and these are filled before the list grows, so the other
// markers keep their index. With slots A, empty, C, a new marker takes index 1; with A, B, C it is
// appended at index 3. The whole slot is overwritten, so a new marker starts as local with no
// setting left from the previous one.
void CZarvoPlotMarkers::PlaceInFirstFreeSlot(std::vector<ZarvoPlotMarker>& markers, CZarvoRegion* region)
{
    const auto empty = std::find_if(markers.begin(), markers.end(),
                                    [](const ZarvoPlotMarker& slot) { return !slot.region; });
    const ZarvoPlotMarker slot{region, false, 0};
    if (empty != markers.end())
        *empty = slot;
    else
        markers.push_back(slot);
}

// A name the region rule refuses would leave the marker nameless and so unreachable by every
// operation that takes a name: it is refused like a name in use.
bool CZarvoPlotMarkers::CanAddMarker(int plot, const QString& name) const
{
    return IsPlot(plot) && CZarvoRegion::IsValidName(name) && !IsRegionNameInUse(name);
}

// Attached to the engine with the plot's axes, named and active.
template <typename Shape> Shape* CZarvoPlotMarkers::NewDotPlotShape(int plot, const QString& name)
{
    // The index is used unchecked and the result of SetName is ignored, so CanAddMarker must have
    // accepted both plot and name first.
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    // The caller owns this object until a slot takes it, and a caller that gives up before then
    // has to delete it.
    auto* region = new Shape;
    region->SetEngineAndParameters(&m_Engine, ParameterName(layout.xParam), ParameterName(layout.yParam));
    region->SetName(name);
    region->SetState(true);
    return region;
}

// The marker goes into the dot plot list even if the plot currently has another type. It starts
// out local: no gate is evaluated and no plot is flagged until AddPlotMarkerToRegionList makes it
// global or it is moved.
int CZarvoPlotMarkers::AddRectMarkerToPlot(int plot, const QString& name, float x1, float y1, float x2,
                                           float y2, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    auto* region = NewDotPlotShape<CZarvoRectRegion>(plot, name);
    region->SetRect(x1, y1, x2, y2);
    region->SetColor(color);
    PlaceInFirstFreeSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, region);
    return 0;
}

int CZarvoPlotMarkers::AddEllipticalMarkerToPlot(int plot, const QString& name, float cx, float cy, float a,
                                                 float b, float degrees, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    auto* region = NewDotPlotShape<CZarvoEllipticalRegion>(plot, name);
    region->SetSettings(cx, cy, a, b, degrees);
    region->SetColor(color);
    PlaceInFirstFreeSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, region);
    return 0;
}

int CZarvoPlotMarkers::AddOctagonalMarkerToPlot(int plot, const QString& name,
                                                const std::array<float, 16>& vertices, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    auto* region = NewDotPlotShape<CZarvoOctagonalRegion>(plot, name);
    // The array holds the eight x values first and then the eight y values, while vertices are
    // numbered from 1. For k = 2, vertex 3 is set from vertices[2] and vertices[10].
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->SetVertex(k + 1, vertices[static_cast<std::size_t>(k)],
                          vertices[static_cast<std::size_t>(k + 8)]);
    region->SetColor(color);
    PlaceInFirstFreeSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, region);
    return 0;
}

// An arm angle the lines refuse is refused here too, rather than leaving a marker at a position that
// was never applied.
int CZarvoPlotMarkers::AddQuadstatMarkerToPlot(int plot, const QString& name, float x, float y, float angleA,
                                               float angleB)
{
    if (!CanAddMarker(plot, name))
        return 6;
    auto* region = NewDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (region->SetCentre(x, y, angleA, angleB) != 0)
    {
        // No slot holds the region yet, so this is the only place that can free it.
        delete region;
        return 6;
    }
    PlaceInFirstFreeSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, region);
    return 0;
}

int CZarvoPlotMarkers::AddHistogramMarkerToPlot(int plot, const QString& name, float lower, float upper,
                                                int height, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    // Built directly instead of through NewDotPlotShape, because a histogram marker has a single
    // parameter and goes into the other list.
    auto* region = new CZarvoHistogramMarker;
    region->SetEngineAndParameters(&m_Engine, ParameterName(layout.histogramParam));
    region->SetName(name);
    region->SetState(true);
    region->SetLowerBound(lower);
    region->SetUpperBound(upper);
    region->SetLabelHeight(height);
    region->SetColor(color);
    PlaceInFirstFreeSlot(layout.histogramMarkers, region);
    return 0;
}

// Takes a global marker's region out of the gates and the region list. Other plots that listed the same
// global region lose it: the slot that stays becomes its only owner.
int CZarvoPlotMarkers::UnlinkGlobalMarker(ZarvoPlotMarker& slot, quint16& plotMask, quint32& gateMask)
{
    // The number has to be read while the region is still in the list, as the gates are cleaned up
    // by that number. The gates are therefore handled before the region is released.
    const int number = m_Lists.GetRegionIndex(slot.region);
    if (number >= 0)
    {
        m_Lists.RemoveRegionFromGates(number, plotMask, gateMask);
        m_Lists.ReleaseRegion(number);
    }
    // The slot itself is passed along so that it keeps its pointer while other slots drop theirs.
    // The region is not deleted and the slot's global flag is not changed here; both are left to
    // the caller.
    ZarvoForgetRegionInPlots(m_Plots, slot.region, &slot);
    return number;
}

// Callers must test the slot, not the status. A plot without a type answers 0 with a null slot, so
// there is nothing to do and no error. A bad plot answers 6, and an unknown name answers whatever
// code the caller passed as missing.
int CZarvoPlotMarkers::FindMarkerSlot(int plot, const QString& name, int missing, ZarvoPlotMarker*& slot)
{
    slot = nullptr;
    if (!IsPlot(plot))
        return 6;
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return 0;
    slot = FindSlot(*markers, name);
    return slot ? 0 : missing;
}

int CZarvoPlotMarkers::RemoveMarkerFromPlot(int plot, const QString& name, quint16& plotMask,
                                            quint32& gateMask)
{
    ZarvoPlotMarker* slot = nullptr;
    if (const int status = FindMarkerSlot(plot, name, 3, slot); !slot)
        return status;
    // A global region is still known to gates, the region list and perhaps other plots, so these
    // must let go of it before it is deleted.
    if (slot->global)
        UnlinkGlobalMarker(*slot, plotMask, gateMask);
    // The slot is emptied but not erased from the vector, which keeps the indexes of the markers
    // behind it valid. PlaceInFirstFreeSlot will use it again.
    delete slot->region;
    *slot = ZarvoPlotMarker();
    // Each plot has one bit: plot 3 adds the value 8. Bits are only ever added, so the caller has
    // to start with a mask it has set, and can collect several operations in it.
    plotMask |= quint16(1u << plot);
    return 0;
}

// Makes a local marker global; one that is global already is a success. The answer 1 means that
// the region list already has a region of this name or did not accept this one, and the marker
// then stays local.
int CZarvoPlotMarkers::AddPlotMarkerToRegionList(int plot, const QString& name)
{
    ZarvoPlotMarker* slot = nullptr;
    if (const int status = FindMarkerSlot(plot, name, 6, slot); !slot)
        return status;
    if (slot->global)
        return 0;
    CZarvoRegion* existing = nullptr;
    if (m_Lists.FindRegion(name, existing) == 0)
        return 1;
    if (m_Lists.AddRegion(slot->region) != 0)
        return 1;
    // From here on EvaluateSlot reads the condition stored for the region instead of testing the
    // event itself, so the region has to be evaluated right away for that condition to be filled.
    slot->global = true;
    m_Lists.EvaluateRegion(slot->region);
    return 0;
}

// The marker stays in this plot as a local one with its shape unchanged. Only gates and other
// plots lose it, so the plot's own bit is not added to the mask here.
int CZarvoPlotMarkers::RemoveMarkerFromRegionList(int plot, const QString& name, quint16& plotMask,
                                                  quint32& gateMask)
{
    ZarvoPlotMarker* slot = nullptr;
    if (const int status = FindMarkerSlot(plot, name, 3, slot); !slot)
        return status;
    if (!slot->global)
        return 0;
    UnlinkGlobalMarker(*slot, plotMask, gateMask);
    // Clearing the flag makes this slot the owner, so a later removal deletes the region without
    // looking at the region list.
    slot->global = false;
    return 0;
}

bool CZarvoPlotMarkers::IsMarkerGlobal(int plot, const QString& name) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    return slot && slot->global;
}

// This is the length of the slot list, including emptied slots, and so the limit for slot indexes
// rather than the number of markers. After three additions and one removal it is still 3.
int CZarvoPlotMarkers::GetNumMarkersInPlot(int plot) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    return markers ? static_cast<int>(markers->size()) : -1;
}

int CZarvoPlotMarkers::GetNextFreeMarkerSlot(int plot) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return -1;
    const auto empty = std::find_if(markers->begin(), markers->end(),
                                    [](const ZarvoPlotMarker& slot) { return !slot.region; });
    // With no empty slot this equals the size of the list, which is the index the next appended
    // marker will get.
    return static_cast<int>(empty - markers->begin());
}

// Looks only at the dot plot list, so histogram markers have no type here. An emptied slot holds a
// null region, for which every cast gives null, and it ends at -1 like an index out of range.
int CZarvoPlotMarkers::GetMarkerType(int plot, int slot) const
{
    if (!IsPlot(plot))
        return -1;
    const std::vector<ZarvoPlotMarker>& markers = m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers;
    if (slot < 0 || slot >= static_cast<int>(markers.size()))
        return -1;
    const CZarvoRegion* region = markers[static_cast<std::size_t>(slot)].region;
    if (dynamic_cast<const CZarvoRectRegion*>(region))
        return ZarvoRectMarkerType;
    if (dynamic_cast<const CZarvoQuadstatMarker*>(region))
        return ZarvoQuadstatMarkerType;
    if (dynamic_cast<const CZarvoEllipticalRegion*>(region))
        return ZarvoEllipticalMarkerType;
    if (dynamic_cast<const CZarvoOctagonalRegion*>(region))
        return ZarvoOctagonalMarkerType;
    return -1;
}

int CZarvoPlotMarkers::GetMarkerName(int plot, int slot, QString& name) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers || slot < 0 || slot >= static_cast<int>(markers->size()) ||
        !(*markers)[static_cast<std::size_t>(slot)].region)
        return 6;
    (*markers)[static_cast<std::size_t>(slot)].region->GetName(name);
    return 0;
}

// The answer is 6 for an unknown marker or a name the region refuses, and 1 for a name in use. The
// marker itself takes part in that check, so renaming "P1.M1" to "P1.M1" answers 1.
int CZarvoPlotMarkers::SetMarkerName(int plot, const QString& oldName, const QString& newName)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    ZarvoPlotMarker* slot = markers ? FindSlot(*markers, oldName) : nullptr;
    if (!slot)
        return 6;
    if (IsRegionNameInUse(newName))
        return 1;
    return slot->region->SetName(newName) == 0 ? 0 : 6;
}

int CZarvoPlotMarkers::GetMarkerColor(int plot, const QString& name, int& color) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    slot->region->GetColor(color);
    return 0;
}

int CZarvoPlotMarkers::SetMarkerColor(int plot, const QString& name, int color)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    slot->region->SetColor(color);
    return 0;
}

// Call this after the shape has been changed. The region is evaluated before the gates, because
// they combine the conditions of their regions. A local marker has no stored condition and no
// gates, so for it only the plot is flagged.
void CZarvoPlotMarkers::RefreshGlobalMarker(int plot, const ZarvoPlotMarker& slot, quint16& plotMask)
{
    if (slot.global)
    {
        m_Lists.EvaluateRegion(slot.region);
        m_Lists.ReEvaluateGatesUsingRegions({m_Lists.GetRegionIndex(slot.region)}, plotMask);
    }
    plotMask |= quint16(1u << plot);
}

int CZarvoPlotMarkers::GetRectMarkerPos(int plot, const QString& name, float& x1, float& y1, float& x2,
                                        float& y2) const
{
    const CZarvoRectRegion* region = FindDotPlotShape<CZarvoRectRegion>(plot, name);
    if (!region)
        return 6;
    return region->GetRect(x1, y1, x2, y2);
}

int CZarvoPlotMarkers::SetRectMarkerPos(int plot, const QString& name, float x1, float y1, float x2, float y2,
                                        quint16& plotMask)
{
    CZarvoRectRegion* region = FindDotPlotShape<CZarvoRectRegion>(plot, name);
    if (!region)
        return 6;
    region->SetRect(x1, y1, x2, y2);
    // The slot is looked up again because RefreshGlobalMarker needs its global flag, not just the
    // region. The result can be dereferenced because the same name was found in the same list just
    // above and nothing has renamed or removed it since.
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name),
                        plotMask);
    return 0;
}

int CZarvoPlotMarkers::GetEllipticalMarkerPos(int plot, const QString& name, float& cx, float& cy, float& a,
                                              float& b, float& degrees) const
{
    const CZarvoEllipticalRegion* region = FindDotPlotShape<CZarvoEllipticalRegion>(plot, name);
    if (!region)
        return 6;
    return region->GetSettings(cx, cy, a, b, degrees);
}

int CZarvoPlotMarkers::SetEllipticalMarkerPos(int plot, const QString& name, float cx, float cy, float a,
                                              float b, float degrees, quint16& plotMask)
{
    CZarvoEllipticalRegion* region = FindDotPlotShape<CZarvoEllipticalRegion>(plot, name);
    if (!region)
        return 6;
    region->SetSettings(cx, cy, a, b, degrees);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name),
                        plotMask);
    return 0;
}

int CZarvoPlotMarkers::GetOctagonalMarkerPos(int plot, const QString& name,
                                             std::array<float, 16>& vertices) const
{
    const CZarvoOctagonalRegion* region = FindDotPlotShape<CZarvoOctagonalRegion>(plot, name);
    if (!region)
        return 6;
    // Uses the same layout as SetOctagonalMarkerPos, x values in 0 to 7 and y values in 8 to 15,
    // so the array can be handed straight back to it.
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->GetVertex(k + 1, vertices[static_cast<std::size_t>(k)],
                          vertices[static_cast<std::size_t>(k + 8)]);
    return 0;
}

int CZarvoPlotMarkers::SetOctagonalMarkerPos(int plot, const QString& name,
                                             const std::array<float, 16>& vertices, quint16& plotMask)
{
    CZarvoOctagonalRegion* region = FindDotPlotShape<CZarvoOctagonalRegion>(plot, name);
    if (!region)
        return 6;
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->SetVertex(k + 1, vertices[static_cast<std::size_t>(k)],
                          vertices[static_cast<std::size_t>(k + 8)]);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name),
                        plotMask);
    return 0;
}

int CZarvoPlotMarkers::GetQuadstatMarkerPos(int plot, const QString& name, float& x, float& y, float& angleA,
                                            float& angleB) const
{
    const CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    // Every failure of the marker is reported as 6, whatever code it used itself.
    return region->GetCentre(x, y, angleA, angleB) == 0 ? 0 : 6;
}

int CZarvoPlotMarkers::SetQuadstatMarkerPos(int plot, const QString& name, float x, float y, float angleA,
                                            float angleB)
{
    CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    return region->SetCentre(x, y, angleA, angleB) == 0 ? 0 : 6;
}

int CZarvoPlotMarkers::GetQuadstatMarkerColor(int plot, const QString& name, std::array<int, 4>& colors) const
{
    const CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        colors[static_cast<std::size_t>(q)] = region->GetQuadrantColor(q);
    return 0;
}

int CZarvoPlotMarkers::SetQuadstatMarkerColor(int plot, const QString& name, const std::array<int, 4>& colors)
{
    CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        region->SetQuadrantColor(q, colors[static_cast<std::size_t>(q)]);
    return 0;
}

int CZarvoPlotMarkers::GetHistogramMarkerPos(int plot, const QString& name, float& lower, float& upper) const
{
    const CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    lower = region->GetLowerBound();
    upper = region->GetUpperBound();
    return 0;
}

int CZarvoPlotMarkers::SetHistogramMarkerPos(int plot, const QString& name, float lower, float upper,
                                             quint16& plotMask)
{
    CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    region->SetLowerBound(lower);
    region->SetUpperBound(upper);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].histogramMarkers, name),
                        plotMask);
    return 0;
}

int CZarvoPlotMarkers::GetHistogramMarkerYPos(int plot, const QString& name, int& height) const
{
    const CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    height = region->GetLabelHeight();
    return 0;
}

int CZarvoPlotMarkers::SetHistogramMarkerYPos(int plot, const QString& name, int height)
{
    CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    region->SetLabelHeight(height);
    return 0;
}

// Addressed by slot index, not by name. An index out of range, or a plot without a type, leaves
// the caller's value as it was.
void CZarvoPlotMarkers::GetCSVSettingsForMarker(int plot, int slot, quint16& selection) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (markers && slot >= 0 && slot < static_cast<int>(markers->size()))
        selection = (*markers)[static_cast<std::size_t>(slot)].csvSelection;
}

void CZarvoPlotMarkers::SetCSVSettingsForMarker(int plot, int slot, quint16 selection)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    // An emptied slot accepts a selection too, but placing a new marker there overwrites it.
    if (markers && slot >= 0 && slot < static_cast<int>(markers->size()))
        (*markers)[static_cast<std::size_t>(slot)].csvSelection = selection;
}

// The answer is -1 when no such marker exists, kOutside when the event is not in it, and otherwise
// a colour. This overload walks the list and casts the region on each call.
int CZarvoPlotMarkers::EvaluateMarker(int plot, int event, const QString& name)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return -1;
    return EvaluateSlot(*slot, dynamic_cast<CZarvoQuadstatMarker*>(slot->region), event);
}

// Meant for repeated calls with an 8-bit name: the slot and the quadrant cast come from the memo,
// so a hit needs no string conversion.
int CZarvoPlotMarkers::EvaluateMarker(int plot, int event, QLatin1StringView name)
{
    CZarvoQuadstatMarker* quadrants = nullptr;
    const ZarvoPlotMarker* slot = FindMemoSlot(plot, name, quadrants);
    return slot ? EvaluateSlot(*slot, quadrants, event) : -1;
}

// Fills count entries of colours, one for each event from first on, with the same values that
// EvaluateMarker gives event by event. The marker is resolved once for the whole range. The array
// must have room for count entries.
void CZarvoPlotMarkers::EvaluateMarkers(int plot, long long first, int count, QLatin1StringView name, int* colours)
{
    CZarvoQuadstatMarker* quadrants = nullptr;
    const ZarvoPlotMarker* slot = FindMemoSlot(plot, name, quadrants);
    CZarvoEventRepository* repository = m_Lists.GetEventRepository();
    // Without a repository the number of events is 0, so every entry becomes -1 below and the null
    // pointer is never used.
    const long long events = repository ? repository->GetNumEvents() : 0;
    int color = 0;
    if (slot)
        slot->region->GetColor(color);
    std::vector<quint8> flags;
    for (int i = 0; i < count;)
    {
        const long long event = first + i;
        // An unknown marker or an event outside the data gets -1, one entry at a time, until a
        // valid event begins or the range ends. The sum is kept in 64 bits, so it can be compared
        // before it is narrowed to int.
        if (!slot || event < 0 || event >= events)
        {
            colours[i++] = -1;
            continue;
        }
        // A run ends at the end of the request, at the last event or at the chunk size, whichever
        // comes first. With first = 95, count = 10, 100 events and a chunk of at least 5, the run
        // is 5, and the other five entries become -1.
        const int run = static_cast<int>(std::min<long long>({count - i, events - event, kZarvoEventChunk}));
        ZarvoEventRows rows;
        // A global marker is answered from its stored condition, so the raw rows are not needed.
        // The same event-by-event path serves as the fallback when the rows cannot be fetched.
        if (slot->global || !ZarvoFetchEventRows(*repository, static_cast<int>(event), run, rows))
        {
            for (int k = 0; k < run; ++k)
                colours[i + k] = EvaluateSlot(*slot, quadrants, static_cast<int>(event) + k);
        }
        else
        {
            // The buffer lives outside the loop, so its memory is used again by the following
            // chunks.
            flags.resize(static_cast<std::size_t>(run));
            if (quadrants)
            {
                // For a quadrant marker the flags hold quadrant numbers, not yes or no. If the
                // rows cannot be sorted into quadrants, the whole run becomes -1.
                const bool lines = quadrants->QuadrantsOfRows(rows, flags.data());
                for (int k = 0; k < run; ++k)
                    colours[i + k] = lines ? quadrants->GetQuadrantColor(flags[static_cast<std::size_t>(k)]) : -1;
            }
            else
            {
                slot->region->IsInsideRows(rows, flags.data());
                for (int k = 0; k < run; ++k)
                    colours[i + k] = flags[static_cast<std::size_t>(k)] ? color : kOutside;
            }
        }
        i += run;
    }
}

namespace
{
// Names of a plot mostly differ in their last character ("P1.M1" .. "P1.M10"): it is compared first.
bool SameName(const QByteArray& known, QLatin1StringView asked)
{
    // The lengths are compared first, which rejects "P1.M1" against "P1.M10" at once. The test for
    // n == 0 is needed because the last character is read at n - 1.
    const qsizetype n = asked.size();
    if (known.size() != n)
        return false;
    if (n == 0)
        return true;
    const char* a = known.constData();
    const char* b = asked.data();
    if (a[n - 1] != b[n - 1])
        return false;
    // Stops before the last character, which has already been compared.
    for (qsizetype i = 0; i < n - 1; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

// Finds the slot of a name through a memo of the plot's list, in at most two passes. The first
// uses the memo as it stands; if the name is absent or its entry is stale, the memo is rebuilt and
// searched once more. A name that does not exist therefore costs a rebuild on each call. When null
// is returned, quadrants is left as the caller set it.
const ZarvoPlotMarker* CZarvoPlotMarkers::FindMemoSlot(int plot, QLatin1StringView name,
                                                       CZarvoQuadstatMarker*& quadrants)
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return nullptr;
    // There is one memo per plot, and it remembers which list it was built from. After a change
    // between dot plot and histogram the list differs, and the memo is rebuilt.
    MarkerMemo& memo = m_MarkerMemo[static_cast<std::size_t>(plot)];
    // The region is looked at only while its slot still holds it, so a deleted one is never touched.
    auto holds = [markers](const MarkerMemo::Entry& entry)
    {
        // The order of the tests matters: index, then pointer, then the object itself. A new
        // region can get the address of a deleted one, so the class is compared too, or the cached
        // cast could be wrong. The names are compared by buffer address: the entry shares the
        // string's buffer and keeps it alive, so a renamed region has another address. A differing
        // address with equal text costs only a rebuild.
        return entry.index < markers->size() && (*markers)[entry.index].region == entry.region &&
               typeid(*entry.region) == *entry.kind && entry.region->Name().constData() == entry.text.constData();
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        if (memo.list == markers)
        {
            for (const MarkerMemo::Entry& entry : memo.entries)
            {
                if (!SameName(entry.name, name))
                    continue;
                // A name occurs once in the memo, so searching on is pointless; leaving the loop
                // leads to the rebuild.
                if (!holds(entry))
                    break;
                quadrants = entry.quadrants;
                return &(*markers)[entry.index];
            }
        }
        if (pass == 1)
            break;
        // As FindSlot: the first slot of a name is the one answered.
        memo.list = markers;
        memo.entries.clear();
        for (std::size_t i = 0; i < markers->size(); ++i)
        {
            CZarvoRegion* region = (*markers)[i].region;
            if (!region)
                continue;
            const QString& text = region->Name();
            // This conversion loses characters outside Latin-1. Converting back and comparing
            // below shows whether the name survived it; if not, it is left out, so it cannot pass
            // for another name.
            const QByteArray latin = text.toLatin1();
            const bool taken = std::any_of(memo.entries.begin(), memo.entries.end(),
                                           [&latin](const MarkerMemo::Entry& entry) { return entry.name == latin; });
            // A name of other characters is never asked in 8 bits.
            if (taken || QString::fromLatin1(latin) != text)
                continue;
            // The class and the quadrant cast are recorded now so that later hits need no
            // dynamic_cast. The copy of the text is what holds the shared buffer for the address
            // comparison above.
            memo.entries.push_back(
                {latin, text, i, region, &typeid(*region), dynamic_cast<CZarvoQuadstatMarker*>(region)});
        }
    }
    return nullptr;
}

// Chooses one of three ways: a global marker reads the condition stored for its region, a quadrant
// marker answers for itself, and any other tests the event against its shape. The global test
// comes first, so a global quadrant marker answers with its single colour. Without a repository a
// global marker counts as outside.
int CZarvoPlotMarkers::EvaluateSlot(const ZarvoPlotMarker& slot, CZarvoQuadstatMarker* quadrants, int event) const
{
    bool inside = false;
    if (slot.global)
    {
        CZarvoEventRepository* repository = m_Lists.GetEventRepository();
        inside = repository && repository->GetRegionCondition(event, m_Lists.GetRegionIndex(slot.region));
    }
    else if (quadrants)
        return quadrants->Evaluate(event);
    else
        inside = slot.region->IsInside(event);
    int color = 0;
    slot.region->GetColor(color);
    return inside ? color : kOutside;
}

// Applies `change` to each marker of the list that it takes (it answers true); the global ones among them
// are evaluated again, then the gates of shown plots that use them.
template <typename Change>
void CZarvoPlotMarkers::ChangeMarkers(std::vector<ZarvoPlotMarker>& markers, quint16& plotMask, Change change)
{
    // The gates are handled once, after the loop, so a gate that uses several of the changed
    // regions sees them all up to date.
    QList<int> changed;
    for (ZarvoPlotMarker& slot : markers)
    {
        // The order matters: empty slots are skipped first, then the change is applied to local
        // and global markers alike, and only then are local ones dropped, as they have no stored
        // condition to refresh. The change must not add or remove slots while the list is being
        // walked.
        if (!slot.region || !change(slot) || !slot.global)
            continue;
        m_Lists.EvaluateRegion(slot.region);
        changed.append(m_Lists.GetRegionIndex(slot.region));
    }
    if (!changed.isEmpty())
        m_Lists.ReEvaluateGatesUsingRegions(changed, plotMask);
}

// Only types 0 to 2 exist; another value would make every marker operation of the plot fail silently.
// The global markers of the type left are switched off, those of the type taken on switched on.
int CZarvoPlotMarkers::SetPlotType(int plot, int type, quint16& plotMask)
{
    if (!IsPlot(plot) || type < ZarvoNoPlot || type > ZarvoHistogramPlot)
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    // CurrentMarkers follows layout.type, so the old list has to be processed before the new type
    // is stored and the new list after it. With a valid plot and a type other than ZarvoNoPlot it
    // cannot return null, which allows the direct dereference in both places.
    if (layout.type != ZarvoNoPlot)
    {
        ChangeMarkers(*CurrentMarkers(plot), plotMask,
                      [](ZarvoPlotMarker& slot)
                      {
                          slot.csvSelection = 0;
                          if (slot.global)
                              slot.region->SetState(false);
                          return true;
                      });
        // The CSV selections belong to the view being left: the plot's own is cleared here and
        // those of its markers above. Setting the type a plot already has clears them as well.
        layout.csvSelection = 0;
    }
    layout.type = type;
    if (type != ZarvoNoPlot)
    {
        ChangeMarkers(*CurrentMarkers(plot), plotMask,
                      [](ZarvoPlotMarker& slot)
                      {
                          if (slot.global)
                              slot.region->SetState(true);
                          return slot.global;
                      });
        // The plot's own bit is added only when it ends up with a type. Switching to no plot adds
        // just the bits that come from gates.
        plotMask |= quint16(1u << plot);
    }
    return 0;
}

int CZarvoPlotMarkers::SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.xParam = xParam;
    layout.yParam = yParam;
    // The new parameters are kept even when there are no markers to update, but then the plot is
    // not flagged in the mask. A list that holds only emptied slots does not count as empty here.
    if (layout.dotPlotMarkers.empty())
        return 0;
    const QString xName = ParameterName(xParam);
    const QString yName = ParameterName(yParam);
    ChangeMarkers(layout.dotPlotMarkers, plotMask,
                  [&](ZarvoPlotMarker& slot)
                  {
                      // Existing markers keep their coordinates and are tied to the new parameters
                      // by name. A region of another kind answers false, so it is neither changed
                      // nor evaluated again.
                      auto* region = dynamic_cast<CZarvoTwoParameterRegion*>(slot.region);
                      if (region)
                          region->SetParameters(xName, yName);
                      return region != nullptr;
                  });
    plotMask |= quint16(1u << plot);
    return 0;
}

int CZarvoPlotMarkers::SetHistogramParam(int plot, int param, quint16& plotMask)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.histogramParam = param;
    if (layout.histogramMarkers.empty())
        return 0;
    const QString name = ParameterName(param);
    ChangeMarkers(layout.histogramMarkers, plotMask,
                  [&](ZarvoPlotMarker& slot)
                  {
                      // Works like the dot plot case, but with one parameter; the markers keep
                      // their bounds, which now apply to the new parameter.
                      auto* region = dynamic_cast<CZarvoHistogramMarker*>(slot.region);
                      if (region)
                          region->SetParamByName(name);
                      return region != nullptr;
                  });
    plotMask |= quint16(1u << plot);
    return 0;
}

// Names are shared by the region list and all plots, so both have to be searched: a local marker
// is not in the region list, and a region need not be in any plot. Both lists of each plot are
// searched, whatever its current type.
bool CZarvoPlotMarkers::IsRegionNameInUse(const QString& name) const
{
    CZarvoRegion* region = nullptr;
    if (m_Lists.FindRegion(name, region) == 0)
        return true;
    for (const ZarvoPlotLayout& plot : m_Plots)
    {
        if (FindSlot(plot.dotPlotMarkers, name) || FindSlot(plot.histogramMarkers, name))
            return true;
    }
    return false;
}

int CZarvoPlotMarkers::GetPlotNumberForRegion(int number) const
{
    CZarvoRegion* region = nullptr;
    if (m_Lists.GetRegionAt(number, region) != 0 || !region)
        return -1;
    // The class of the region tells which of a plot's two lists can hold it, so the plot's current
    // type plays no part.
    const bool histogram = dynamic_cast<CZarvoHistogramMarker*>(region) != nullptr;
    for (int p = 0; p < kZarvoPlotCount; ++p)
    {
        const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
        const std::vector<ZarvoPlotMarker>& markers = histogram ? plot.histogramMarkers : plot.dotPlotMarkers;
        // Slots are compared by pointer, not by name. If several plots list the same region the
        // lowest number is answered, for example 2 when plots 2 and 5 hold it.
        if (std::any_of(markers.begin(), markers.end(),
                        [region](const ZarvoPlotMarker& slot) { return slot.region == region; }))
            return p;
    }
    return -1;
}

// ---- overlays -------------------------------------------------------------------------------------

int CZarvoPlotMarkers::SetDotplotOverlaySettings(int plot, int dataset, int color)
{
    if (!IsPlot(plot))
        return 6;
    // Adds an entry and never replaces one: setting the same dataset twice gives two overlays. To
    // start afresh, call ClearOverlaySettings first.
    m_Plots[static_cast<std::size_t>(plot)].dotPlotOverlays.push_back({dataset, color});
    return 0;
}

int CZarvoPlotMarkers::SetHistogramOverlaySettings(int plot, int dataset, int lineColor, int fillColor)
{
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].histogramOverlays.push_back({dataset, lineColor, fillColor});
    return 0;
}

// Entries are numbered from 0 in the order they were added. This reads the dot plot overlays
// whatever the plot's type, whereas GetNumOverlayDatasets counts those of the current type, so the
// two match only while the plot is a dot plot.
int CZarvoPlotMarkers::GetDotplotOverlaySettings(int plot, int entry, int& dataset, int& color) const
{
    if (!IsPlot(plot))
        return 6;
    const auto& overlays = m_Plots[static_cast<std::size_t>(plot)].dotPlotOverlays;
    if (entry < 0 || entry >= static_cast<int>(overlays.size()))
        return 6;
    dataset = overlays[static_cast<std::size_t>(entry)].dataset;
    color = overlays[static_cast<std::size_t>(entry)].color;
    return 0;
}

int CZarvoPlotMarkers::GetHistogramOverlaySettings(int plot, int entry, int& dataset, int& lineColor,
                                                   int& fillColor) const
{
    if (!IsPlot(plot))
        return 6;
    const auto& overlays = m_Plots[static_cast<std::size_t>(plot)].histogramOverlays;
    if (entry < 0 || entry >= static_cast<int>(overlays.size()))
        return 6;
    dataset = overlays[static_cast<std::size_t>(entry)].dataset;
    lineColor = overlays[static_cast<std::size_t>(entry)].lineColor;
    fillColor = overlays[static_cast<std::size_t>(entry)].fillColor;
    return 0;
}

// A bad plot gives -1, but a plot without a type gives 0 even if overlays are stored for it.
int CZarvoPlotMarkers::GetNumOverlayDatasets(int plot) const
{
    if (!IsPlot(plot))
        return -1;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        return static_cast<int>(layout.dotPlotOverlays.size());
    if (layout.type == ZarvoHistogramPlot)
        return static_cast<int>(layout.histogramOverlays.size());
    return 0;
}

// Clears only the overlays of the current type and leaves the other list and the shown flag alone.
// On a plot without a type nothing is cleared, and the answer is still 0.
int CZarvoPlotMarkers::ClearOverlaySettings(int plot)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        layout.dotPlotOverlays.clear();
    else if (layout.type == ZarvoHistogramPlot)
        layout.histogramOverlays.clear();
    return 0;
}

// Unlike ClearOverlaySettings, this empties both lists of every plot and also switches the
// overlays off.
void CZarvoPlotMarkers::ClearAllOverlays()
{
    for (ZarvoPlotLayout& layout : m_Plots)
    {
        layout.dotPlotOverlays.clear();
        layout.histogramOverlays.clear();
        layout.overlayShown = false;
    }
}
