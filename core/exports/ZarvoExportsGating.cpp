// Plots, markers, global and named regions, gates, overlays and statistics of the engine's region-
// gating engine. Gate definitions count regions from 1 here and from 0 inside the gating engine.
#include "exports/ZarvoExports.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/CZarvoTwoParameterRegion.h"

#include <array>
#include <cstring>

using namespace ZarvoExports;

namespace
{
// Engine and gating engine of a handle; both null when the handle is refused.
struct Target
{
    CZarvoAssayEngine* engine = nullptr;
    CZarvoRegionGatingEngine* gating = nullptr;
    explicit Target(ZarvoHandle handle)
    {
        engine = Engine(handle);
        gating = engine ? engine->GetRegionGatingEngine() : nullptr;
        if (!gating)
            engine = nullptr;
    }
    explicit operator bool() const { return gating != nullptr; }
    // Sets the data-modified flag when the operation succeeded.
    int Changed(int status) const
    {
        if (status == 0)
            engine->SetDataModifiedFlag(true);
        return status;
    }
};

template <typename Region> Region* FindRegionOf(const Target& target, const char* name)
{
    CZarvoRegion* region = nullptr;
    if (target.gating->FindRegion(FromC(name), region) != 0 || !region)
        return nullptr;
    return dynamic_cast<Region*>(region);
}

template <typename T> void Put(T* out, T value)
{
    if (out)
        *out = value;
}

// Runs a gating operation that reports the plots it touched: the mask is handed out whatever the
// outcome, the data marked modified only on success.
template <typename Operation>
int32_t WithPlotMask(ZarvoHandle engine, uint16_t* plotMask, Operation operation)
{
    Target t(engine);
    if (!t)
        return -1;
    quint16 mask = 0;
    const int status = operation(*t.gating, mask);
    Put(plotMask, mask);
    return t.Changed(status);
}

// The same for operations that also report the gates whose bits changed.
template <typename Operation>
int32_t WithPlotAndGateMasks(ZarvoHandle engine, uint16_t* plotMask, uint32_t* gateMask, Operation operation)
{
    Target t(engine);
    if (!t)
        return -1;
    quint16 plots = 0;
    quint32 gates = 0;
    const int status = operation(*t.gating, plots, gates);
    Put(plotMask, plots);
    Put(gateMask, gates);
    return t.Changed(status);
}

CZarvoGate* FindGateOf(const Target& target, const char* name)
{
    CZarvoGate* gate = nullptr;
    if (target.gating->FindGate(FromC(name), gate) != 0)
        return nullptr;
    return gate;
}

// A plot's gate or back gate by name; a plot without one leaves the buffer as it was.
int32_t GetPlotGateNameOf(ZarvoHandle engine, int32_t plot, bool back, char* buffer, int32_t size)
{
    Target t(engine);
    if (!t)
        return -1;
    QString name;
    const int status =
        back ? t.gating->GetPlotBackGateName(plot, name) : t.gating->GetPlotGateName(plot, name);
    if (status == 0 && !name.isEmpty() && !CopyOut(name, buffer, size))
        return -1;
    return status;
}

QString Renumbered(const QString& definition, bool up)
{
    QString text = definition;
    RenumberGateRegions(text, up);
    return text;
}

// A parameter number of the engine's active event repository.
bool IsParameter(ZarvoHandle engine, int32_t parameter)
{
    CZarvoAssayEngine* assay = Engine(engine);
    CZarvoEventRepository* repository = assay ? assay->GetActiveEventRepository() : nullptr;
    return repository && parameter >= 0 && parameter < repository->GetNumParameters();
}

// An event of the engine's active event repository.
bool IsEvent(ZarvoHandle engine, int32_t event)
{
    CZarvoAssayEngine* assay = Engine(engine);
    CZarvoEventRepository* repository = assay ? assay->GetActiveEventRepository() : nullptr;
    return repository && event >= 0 && event < repository->GetNumEvents();
}

bool IsPlot(int32_t plot)
{
    return plot >= 0 && plot < CZarvoRegionGatingEngine::kPlotCount;
}

void Fill(RegionStatistics& out, const ZarvoMarkerStats& in)
{
    out.count = in.count;
    out.percentTotal = in.percentOfTotal;
    out.percentGated = in.percentOfGated;
    out.xMean = in.xMean;
    out.yMean = in.yMean;
    out.xMedian = in.xMedian;
    out.yMedian = in.yMedian;
    out.xCV = in.xCV;
    out.yCV = in.yCV;
    out.xGeometricMean = in.xGeometricMean;
    out.yGeometricMean = in.yGeometricMean;
}

void Fill(RegionStatistics& out, const ZarvoQuadrantStats& in, int q)
{
    out.count = in.count[q];
    out.percentTotal = in.percentOfTotal[q];
    out.percentGated = in.percentOfGated[q];
    out.xMean = in.xMean[q];
    out.yMean = in.yMean[q];
    out.xMedian = in.xMedian[q];
    out.yMedian = in.yMedian[q];
    out.xCV = in.xCV[q];
    out.yCV = in.yCV[q];
    out.xGeometricMean = in.xGeometricMean[q];
    out.yGeometricMean = in.yGeometricMean[q];
}

// The two axis names of a two-parameter region of the given kind; both must fit or neither is copied.
template <typename Region>
int32_t GetAxisNames(ZarvoHandle engine, const char* region, char* xBuffer, char* yBuffer, int32_t xSize,
                     int32_t ySize)
{
    Target t(engine);
    if (!t)
        return -1;
    auto* found = FindRegionOf<Region>(t, region);
    if (!found)
        return -1;
    QString x, y;
    found->GetParamNames(x, y);
    if (!xBuffer || !yBuffer || xSize <= x.toLatin1().size() || ySize <= y.toLatin1().size())
        return -1;
    CopyOut(x, xBuffer, xSize);
    CopyOut(y, yBuffer, ySize);
    return 0;
}

int32_t SetAxisNames(ZarvoHandle engine, const char* region, const char* x, const char* y)
{
    Target t(engine);
    if (!t)
        return -1;
    auto* found = FindRegionOf<CZarvoTwoParameterRegion>(t, region);
    if (!found)
        return -1;
    t.engine->SetDataModifiedFlag(true);
    return found->SetParameters(FromC(x), FromC(y));
}
} // namespace

extern "C"
{
    // ---- plots
    // ---------------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotType(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetPlotType(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetPlotType(ZarvoHandle engine, int32_t plot, int32_t type,
                                                      uint16_t* plotMask)
    {
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.SetPlotType(plot, type, mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetDotplotParams(ZarvoHandle engine, int32_t plot,
                                                           int32_t* xParameter, int32_t* yParameter)
    {
        Target t(engine);
        if (!t)
            return -1;
        int x = 0, y = 0;
        const int status = t.gating->GetDotPlotParams(plot, x, y);
        Put(xParameter, x);
        Put(yParameter, y);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetDotplotParams(ZarvoHandle engine, int32_t plot,
                                                           int32_t xParameter, int32_t yParameter,
                                                           uint16_t* plotMask)
    {
        if (!IsParameter(engine, xParameter) || !IsParameter(engine, yParameter))
            return -1;
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.SetDotPlotParams(plot, xParameter, yParameter, mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetHistoParam(ZarvoHandle engine, int32_t plot, int32_t* parameter)
    {
        Target t(engine);
        if (!t)
            return -1;
        int value = 0;
        const int status = t.gating->GetHistogramParam(plot, value);
        Put(parameter, value);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetHistoParam(ZarvoHandle engine, int32_t plot, int32_t parameter,
                                                        uint16_t* plotMask)
    {
        if (!IsParameter(engine, parameter))
            return -1;
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.SetHistogramParam(plot, parameter, mask); });
    }

    // The first number names the data set of the open session whose parameters are asked for.
    ZARVO_EXPORT bool ZarvoAssayEngine_DotplotParametersSupported(ZarvoHandle engine, int32_t plot,
                                                                  const char* xParameter,
                                                                  const char* yParameter)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        return assay && xParameter && yParameter &&
               assay->DotplotParametersSupported(plot, FromC(xParameter), FromC(yParameter));
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_HistogramParameterSupported(ZarvoHandle engine, int32_t plot,
                                                                   const char* parameter)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        return assay && parameter && assay->HistogramParameterSupported(plot, FromC(parameter));
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetNumMarkersInPlot(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetNumMarkersInPlot(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetNextFreeMarkerSlot(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetNextFreeMarkerSlot(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotNumberForRegion(ZarvoHandle engine, int32_t region)
    {
        Target t(engine);
        return t ? t.gating->GetPlotNumberForRegion(region) : -1;
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_GetZoomState(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t && t.gating->GetZoomState(plot);
    }

    ZARVO_EXPORT void ZarvoAssayEngine_SetZoomState(ZarvoHandle engine, int32_t plot, bool zoomed)
    {
        Target t(engine);
        if (!t || !IsPlot(plot))
            return;
        t.gating->SetZoomState(plot, zoomed);
        t.engine->SetDataModifiedFlag(true);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPercentDotsToDisplay(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetPercentDotsToDisplay(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetPercentDotsToDisplay(ZarvoHandle engine, int32_t plot,
                                                                  int32_t percent)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetPercentDotsToDisplay(plot, percent)) : -1;
    }

    // ---- markers
    // -------------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetDotplotMarkerType(ZarvoHandle engine, int32_t plot,
                                                               int32_t marker)
    {
        Target t(engine);
        return t ? t.gating->GetMarkerType(plot, marker) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetMarkerName(ZarvoHandle engine, int32_t plot, int32_t marker,
                                                        char* buffer, int32_t size)
    {
        Target t(engine);
        if (!t)
            return -1;
        QString name;
        const int status = t.gating->GetMarkerName(plot, marker, name);
        if (status == 0 && !CopyOut(name, buffer, size))
            return -1;
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetMarkerName(ZarvoHandle engine, int32_t plot, const char* oldName,
                                                        const char* newName)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetMarkerName(plot, FromC(oldName), FromC(newName))) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetMarkerColor(ZarvoHandle engine, int32_t plot, const char* name,
                                                         int32_t* color)
    {
        Target t(engine);
        if (!t)
            return -1;
        int value = 0;
        const int status = t.gating->GetMarkerColor(plot, FromC(name), value);
        Put(color, value);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetMarkerColor(ZarvoHandle engine, int32_t plot, const char* name,
                                                         int32_t color)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetMarkerColor(plot, FromC(name), color)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddHistogramMarkerToPlot(ZarvoHandle engine, int32_t plot,
                                                                   const char* name, float lower, float upper,
                                                                   int32_t height, int32_t color)
    {
        Target t(engine);
        return t ? t.Changed(
                       t.gating->AddHistogramMarkerToPlot(plot, FromC(name), lower, upper, height, color))
                 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetHistogramMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, float lower, float upper,
                                                                uint16_t* plotMask)
    {
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.SetHistogramMarkerPos(plot, FromC(name), lower, upper, mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetHistogramMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, float* lower, float* upper)
    {
        Target t(engine);
        if (!t)
            return -1;
        float l = 0.0f, u = 0.0f;
        const int status = t.gating->GetHistogramMarkerPos(plot, FromC(name), l, u);
        Put(lower, l);
        Put(upper, u);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetHistogramMarkerYPos(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, int32_t height)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetHistogramMarkerYPos(plot, FromC(name), height)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetHistogramMarkerYPos(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, int32_t* height)
    {
        Target t(engine);
        if (!t)
            return -1;
        int value = 0;
        const int status = t.gating->GetHistogramMarkerYPos(plot, FromC(name), value);
        Put(height, value);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddRectMarkerToPlot(ZarvoHandle engine, int32_t plot,
                                                              const char* name, float x1, float y1, float x2,
                                                              float y2, int32_t color)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->AddRectMarkerToPlot(plot, FromC(name), x1, y1, x2, y2, color)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetRectMarkerPos(ZarvoHandle engine, int32_t plot, const char* name,
                                                           float x1, float y1, float x2, float y2,
                                                           uint16_t* plotMask)
    {
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.SetRectMarkerPos(plot, FromC(name), x1, y1, x2, y2, mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetRectMarkerPos(ZarvoHandle engine, int32_t plot, const char* name,
                                                           float* x1, float* y1, float* x2, float* y2)
    {
        Target t(engine);
        if (!t)
            return -1;
        float a = 0, b = 0, c = 0, d = 0;
        const int status = t.gating->GetRectMarkerPos(plot, FromC(name), a, b, c, d);
        Put(x1, a);
        Put(y1, b);
        Put(x2, c);
        Put(y2, d);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddQuadstatMarkerToPlot(ZarvoHandle engine, int32_t plot,
                                                                  const char* name, float x, float y,
                                                                  float angleA, float angleB)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->AddQuadstatMarkerToPlot(plot, FromC(name), x, y, angleA, angleB)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetQuadstatMarkerPos(ZarvoHandle engine, int32_t plot,
                                                               const char* name, float x, float y,
                                                               float angleA, float angleB)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetQuadstatMarkerPos(plot, FromC(name), x, y, angleA, angleB)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetQuadstatMarkerPos(ZarvoHandle engine, int32_t plot,
                                                               const char* name, float* x, float* y,
                                                               float* angleA, float* angleB)
    {
        Target t(engine);
        if (!t)
            return -1;
        float a = 0, b = 0, c = 0, d = 0;
        const int status = t.gating->GetQuadstatMarkerPos(plot, FromC(name), a, b, c, d);
        Put(x, a);
        Put(y, b);
        Put(angleA, c);
        Put(angleB, d);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetQuadstatMarkerColor(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, int32_t* color1,
                                                                 int32_t* color2, int32_t* color3,
                                                                 int32_t* color4)
    {
        Target t(engine);
        if (!t)
            return -1;
        std::array<int, 4> colors{};
        const int status = t.gating->GetQuadstatMarkerColor(plot, FromC(name), colors);
        Put(color1, colors[0]);
        Put(color2, colors[1]);
        Put(color3, colors[2]);
        Put(color4, colors[3]);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetQuadstatMarkerColor(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, int32_t color1,
                                                                 int32_t color2, int32_t color3,
                                                                 int32_t color4)
    {
        Target t(engine);
        return t ? t.Changed(
                       t.gating->SetQuadstatMarkerColor(plot, FromC(name), {color1, color2, color3, color4}))
                 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddEllipticalMarkerToPlot(ZarvoHandle engine, int32_t plot,
                                                                    const char* name, float cx, float cy,
                                                                    float a, float b, float degrees,
                                                                    int32_t color)
    {
        Target t(engine);
        return t ? t.Changed(
                       t.gating->AddEllipticalMarkerToPlot(plot, FromC(name), cx, cy, a, b, degrees, color))
                 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetEllipticalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, float cx, float cy,
                                                                 float a, float b, float degrees,
                                                                 uint16_t* plotMask)
    {
        return WithPlotMask(
            engine, plotMask,
            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
            { return gating.SetEllipticalMarkerPos(plot, FromC(name), cx, cy, a, b, degrees, mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetEllipticalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, float* cx, float* cy,
                                                                 float* a, float* b, float* degrees)
    {
        Target t(engine);
        if (!t)
            return -1;
        float v[5] = {};
        const int status = t.gating->GetEllipticalMarkerPos(plot, FromC(name), v[0], v[1], v[2], v[3], v[4]);
        Put(cx, v[0]);
        Put(cy, v[1]);
        Put(a, v[2]);
        Put(b, v[3]);
        Put(degrees, v[4]);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddOctagonalMarkerToPlot(ZarvoHandle engine, int32_t plot,
                                                                   const char* name, const float* vertices,
                                                                   int32_t color)
    {
        Target t(engine);
        if (!t || !vertices)
            return -1;
        std::array<float, 16> corners{};
        std::memcpy(corners.data(), vertices, sizeof corners);
        return t.Changed(t.gating->AddOctagonalMarkerToPlot(plot, FromC(name), corners, color));
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetOctagonalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, const float* vertices,
                                                                uint16_t* plotMask)
    {
        if (!vertices)
            return -1;
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            {
                                std::array<float, 16> corners{};
                                std::memcpy(corners.data(), vertices, sizeof corners);
                                return gating.SetOctagonalMarkerPos(plot, FromC(name), corners, mask);
                            });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetOctagonalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, float* vertices)
    {
        Target t(engine);
        if (!t || !vertices)
            return -1;
        std::array<float, 16> corners{};
        const int status = t.gating->GetOctagonalMarkerPos(plot, FromC(name), corners);
        if (status == 0)
            std::memcpy(vertices, corners.data(), sizeof corners);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_RemoveMarkerFromPlot(ZarvoHandle engine, int32_t plot,
                                                               const char* name, uint16_t* plotMask,
                                                               uint32_t* gateMask)
    {
        return WithPlotAndGateMasks(engine, plotMask, gateMask,
                                    [&](CZarvoRegionGatingEngine& gating, quint16& plots, quint32& gates)
                                    { return gating.RemoveMarkerFromPlot(plot, FromC(name), plots, gates); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_RemoveMarkerFromRegionList(ZarvoHandle engine, int32_t plot,
                                                                     const char* name, uint16_t* plotMask,
                                                                     uint32_t* gateMask)
    {
        return WithPlotAndGateMasks(
            engine, plotMask, gateMask,
            [&](CZarvoRegionGatingEngine& gating, quint16& plots, quint32& gates)
            { return gating.RemoveMarkerFromRegionList(plot, FromC(name), plots, gates); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddPlotMarkerToRegionList(ZarvoHandle engine, int32_t plot,
                                                                    const char* name)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->AddPlotMarkerToRegionList(plot, FromC(name))) : -1;
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_IsMarkerGlobal(ZarvoHandle engine, int32_t plot, const char* name)
    {
        Target t(engine);
        return t && t.gating->IsMarkerGlobal(plot, FromC(name));
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_EvaluateMarker(ZarvoHandle engine, int32_t plot, int32_t event,
                                                         const char* name)
    {
        Target t(engine);
        return t && IsEvent(engine, event) ? t.gating->EvaluateMarker(plot, event, FromC(name)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AllowHistoMarkersToOverlap(ZarvoHandle engine, int32_t plot,
                                                                     bool allow)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->AllowHistoMarkersToOverlap(plot, allow)) : -1;
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_CanHistoMarkersOverlap(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t && t.gating->CanHistoMarkersOverlap(plot);
    }

    // ---- global and named regions
    // --------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGlobalRegionCount(ZarvoHandle engine)
    {
        Target t(engine);
        return t ? t.gating->GetGlobalRegionCount() : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGlobalRegionName(ZarvoHandle engine, int32_t region,
                                                              char* buffer, int32_t size)
    {
        Target t(engine);
        if (!t)
            return -1;
        CZarvoRegion* found = nullptr;
        if (t.gating->GetRegionAt(region, found) != 0 || !found)
            return 1;
        QString name;
        found->GetName(name);
        return CopyOut(name, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_FindRegionNumber(ZarvoHandle engine, const char* region)
    {
        Target t(engine);
        if (!t)
            return -1;
        CZarvoRegion* found = FindRegionOf<CZarvoRegion>(t, region);
        return found ? t.gating->GetRegionIndex(found) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetRegionState(ZarvoHandle engine, const char* region, bool active)
    {
        Target t(engine);
        if (!t)
            return -1;
        CZarvoRegion* found = FindRegionOf<CZarvoRegion>(t, region);
        if (!found)
            return -1;
        t.engine->SetDataModifiedFlag(true);
        return found->SetState(active);
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_GetRegionState(ZarvoHandle engine, const char* region)
    {
        Target t(engine);
        CZarvoRegion* found = t ? FindRegionOf<CZarvoRegion>(t, region) : nullptr;
        bool active = false;
        if (found)
            found->GetState(active);
        return active;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_CheckRectRegionParams(ZarvoHandle engine, const char* region,
                                                                bool* xLinear, bool* yLinear)
    {
        Put(xLinear, true);
        Put(yLinear, true);
        Target t(engine);
        if (!t)
            return -1;
        auto* found = FindRegionOf<CZarvoTwoParameterRegion>(t, region);
        if (!found)
            return -1;
        QString x, y;
        found->GetParamNames(x, y);
        Put(xLinear, !x.toUpper().contains(QLatin1String("LOG")));
        Put(yLinear, !y.toUpper().contains(QLatin1String("LOG")));
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetDotPlotParamNames(ZarvoHandle engine, const char* region,
                                                               char* xBuffer, char* yBuffer, int32_t xSize,
                                                               int32_t ySize)
    {
        return GetAxisNames<CZarvoTwoParameterRegion>(engine, region, xBuffer, yBuffer, xSize, ySize);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetRectParams(ZarvoHandle engine, const char* region, char* xBuffer,
                                                        char* yBuffer, int32_t xSize, int32_t ySize)
    {
        return GetAxisNames<CZarvoRectRegion>(engine, region, xBuffer, yBuffer, xSize, ySize);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetEllipticalRegionParams(ZarvoHandle engine, const char* region,
                                                                    char* xBuffer, char* yBuffer,
                                                                    int32_t xSize, int32_t ySize)
    {
        return GetAxisNames<CZarvoEllipticalRegion>(engine, region, xBuffer, yBuffer, xSize, ySize);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetOctagonalRegionParams(ZarvoHandle engine, const char* region,
                                                                   char* xBuffer, char* yBuffer,
                                                                   int32_t xSize, int32_t ySize)
    {
        return GetAxisNames<CZarvoOctagonalRegion>(engine, region, xBuffer, yBuffer, xSize, ySize);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetDotPlotParamNames(ZarvoHandle engine, const char* region,
                                                               const char* xParameter, const char* yParameter)
    {
        return SetAxisNames(engine, region, xParameter, yParameter);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ChangeEllipticalRegionParams(ZarvoHandle engine, const char* region,
                                                                       const char* xParameter,
                                                                       const char* yParameter)
    {
        return SetAxisNames(engine, region, xParameter, yParameter);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ChangeOctagonalRegionParams(ZarvoHandle engine, const char* region,
                                                                      const char* xParameter,
                                                                      const char* yParameter)
    {
        return SetAxisNames(engine, region, xParameter, yParameter);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetHistogramParam(ZarvoHandle engine, const char* region,
                                                            char* buffer, int32_t size)
    {
        Target t(engine);
        if (!t)
            return -1;
        auto* found = FindRegionOf<CZarvoHistogramMarker>(t, region);
        if (!found)
            return -1;
        QString name;
        found->GetParamName(name);
        return CopyOut(name, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ChangeHistogramParam(ZarvoHandle engine, const char* region,
                                                               const char* parameter)
    {
        Target t(engine);
        if (!t)
            return -1;
        auto* found = FindRegionOf<CZarvoHistogramMarker>(t, region);
        if (!found)
            return -1;
        found->SetParamByName(FromC(parameter));
        t.engine->SetDataModifiedFlag(true);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetEllipticalRegionSettings(ZarvoHandle engine, const char* region,
                                                                      float cx, float cy, float a, float b,
                                                                      float degrees)
    {
        Target t(engine);
        if (!t)
            return -1;
        auto* found = FindRegionOf<CZarvoEllipticalRegion>(t, region);
        if (!found || found->SetSettings(cx, cy, a, b, degrees) != 0)
            return -1;
        t.engine->SetDataModifiedFlag(true);
        return t.gating->EvaluateRegion(found);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetEllipticalRegionSettings(ZarvoHandle engine, const char* region,
                                                                      float* cx, float* cy, float* a,
                                                                      float* b, float* degrees)
    {
        for (float* out : {cx, cy, a, b, degrees})
            Put(out, 0.0f);
        Target t(engine);
        if (!t)
            return -1;
        auto* found = FindRegionOf<CZarvoEllipticalRegion>(t, region);
        if (!found)
            return -1;
        float v[5] = {};
        const int status = found->GetSettings(v[0], v[1], v[2], v[3], v[4]);
        Put(cx, v[0]);
        Put(cy, v[1]);
        Put(a, v[2]);
        Put(b, v[3]);
        Put(degrees, v[4]);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetOctagonalRegionSettings(ZarvoHandle engine, const char* region,
                                                                     const float* vertices)
    {
        Target t(engine);
        if (!t || !vertices)
            return -1;
        auto* found = FindRegionOf<CZarvoOctagonalRegion>(t, region);
        if (!found)
            return -1;
        for (int k = 1; k <= CZarvoOctagonalRegion::kVertices; ++k)
            if (found->SetVertex(k, vertices[k - 1], vertices[k - 1 + CZarvoOctagonalRegion::kVertices]) != 0)
                return -1;
        t.engine->SetDataModifiedFlag(true);
        return t.gating->EvaluateRegion(found);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetOctagonalRegionSettings(ZarvoHandle engine, const char* region,
                                                                     float* vertices)
    {
        Target t(engine);
        if (!t || !vertices)
            return -1;
        auto* found = FindRegionOf<CZarvoOctagonalRegion>(t, region);
        if (!found)
            return -1;
        for (int k = 1; k <= CZarvoOctagonalRegion::kVertices; ++k)
        {
            float x = 0.0f, y = 0.0f;
            if (found->GetVertex(k, x, y) != 0)
                return -1;
            vertices[k - 1] = x;
            vertices[k - 1 + CZarvoOctagonalRegion::kVertices] = y;
        }
        return 0;
    }

    // ---- gates
    // ---------------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateCount(ZarvoHandle engine)
    {
        Target t(engine);
        return t ? t.gating->GetGateCount() : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddGate(ZarvoHandle engine, const char* name,
                                                  const char* definition)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->CreateGate(FromC(name), Renumbered(FromC(definition), false))) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_RemoveGate(ZarvoHandle engine, const char* name, uint16_t* plotMask)
    {
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            { return gating.RemoveGate(FromC(name), mask); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetGateName(ZarvoHandle engine, const char* oldName,
                                                      const char* newName)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetGateName(FromC(oldName), FromC(newName))) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateNameAndDef(ZarvoHandle engine, int32_t gate,
                                                            char* nameBuffer, int32_t nameSize,
                                                            char* definitionBuffer, int32_t definitionSize)
    {
        Target t(engine);
        if (!t)
            return -1;
        QString name, definition;
        const int status = t.gating->GetGateNameAndDef(gate, name, definition);
        if (status != 0)
            return status;
        definition = Renumbered(definition, true);
        // Both texts or neither: a host must not pair a new name with an old definition.
        if (!nameBuffer || !definitionBuffer || nameSize <= name.toLatin1().size() ||
            definitionSize <= definition.toLatin1().size())
            return -1;
        CopyOut(name, nameBuffer, nameSize);
        CopyOut(definition, definitionBuffer, definitionSize);
        return 0;
    }

    // A definition that does not fit is not copied and answers -1, like a missing gate.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateDefinition(ZarvoHandle engine, const char* name,
                                                            char* buffer, int32_t size)
    {
        Target t(engine);
        if (!t)
            return -1;
        CZarvoGate* gate = FindGateOf(t, name);
        if (!gate)
            return -1;
        QString definition;
        gate->GetDefinition(definition);
        if (definition.isEmpty())
            return -1;
        definition = Renumbered(definition, true);
        if (!CopyOut(definition, buffer, size))
            return -1;
        return static_cast<int32_t>(definition.toLatin1().size());
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetGateDefinition(ZarvoHandle engine, const char* name,
                                                            const char* definition)
    {
        Target t(engine);
        if (!t)
            return -1;
        quint16 mask = 0;
        if (t.gating->SetGateDefinition(FromC(name), Renumbered(FromC(definition), false), mask) != 0)
            return -1;
        t.engine->SetDataModifiedFlag(true);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateColor(ZarvoHandle engine, const char* name)
    {
        Target t(engine);
        CZarvoGate* gate = t ? FindGateOf(t, name) : nullptr;
        if (!gate)
            return -1;
        int color = 0;
        gate->GetColor(color);
        return color;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetGateColor(ZarvoHandle engine, const char* name, int32_t color)
    {
        Target t(engine);
        CZarvoGate* gate = t ? FindGateOf(t, name) : nullptr;
        if (!gate)
            return -1;
        gate->SetColor(color);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ResetStateForAllGates(ZarvoHandle engine, bool active)
    {
        Target t(engine);
        if (!t)
            return -1;
        for (int i = 0; i < t.gating->GetGateCount(); ++i)
        {
            CZarvoGate* gate = nullptr;
            if (t.gating->GetGateAt(i, gate) == 0 && gate)
                gate->SetState(active);
        }
        t.engine->SetDataModifiedFlag(true);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ApplyGateToPlot(ZarvoHandle engine, int32_t plot, const char* gate)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->ApplyGateToPlot(plot, FromC(gate))) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                      int32_t size)
    {
        return GetPlotGateNameOf(engine, plot, false, buffer, size);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotGateNumber(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetPlotGateNumber(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_RemoveGateFromPlot(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->RemoveGateFromPlot(plot)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ApplyPlotBackGate(ZarvoHandle engine, int32_t plot,
                                                            const char* gate)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->ApplyPlotBackGate(plot, FromC(gate))) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotBackGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                          int32_t size)
    {
        return GetPlotGateNameOf(engine, plot, true, buffer, size);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_RemoveBackGateFromPlot(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->RemoveBackGateFromPlot(plot)) : -1;
    }

    // ---- overlays, statistics and CSV settings
    // -------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_LoadOverlayDataset(ZarvoHandle engine, int32_t plot,
                                                             int32_t dataset)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        return assay ? assay->LoadOverlayDataset(plot, dataset) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ClearOverlaySettings(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->ClearOverlaySettings(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetNumOverlayDatasets(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t ? t.gating->GetNumOverlayDatasets(plot) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetDotplotOverlaySettings(ZarvoHandle engine, int32_t plot,
                                                                    int32_t dataset, int32_t color)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetDotplotOverlaySettings(plot, dataset, color)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetDotplotOverlaySettings(ZarvoHandle engine, int32_t plot,
                                                                    int32_t overlay, int32_t* dataset,
                                                                    int32_t* color)
    {
        Target t(engine);
        if (!t)
            return -1;
        int d = 0, c = 0;
        const int status = t.gating->GetDotplotOverlaySettings(plot, overlay, d, c);
        Put(dataset, d);
        Put(color, c);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetHistogramOverlaySettings(ZarvoHandle engine, int32_t plot,
                                                                      int32_t dataset, int32_t lineColor,
                                                                      int32_t fillColor)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetHistogramOverlaySettings(plot, dataset, lineColor, fillColor)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetHistogramOverlaySettings(ZarvoHandle engine, int32_t plot,
                                                                      int32_t overlay, int32_t* dataset,
                                                                      int32_t* lineColor, int32_t* fillColor)
    {
        Target t(engine);
        if (!t)
            return -1;
        int d = 0, l = 0, f = 0;
        const int status = t.gating->GetHistogramOverlaySettings(plot, overlay, d, l, f);
        Put(dataset, d);
        Put(lineColor, l);
        Put(fillColor, f);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ShowOverlay(ZarvoHandle engine, int32_t plot, bool show)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->ShowOverlay(plot, show)) : -1;
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_IsOverlayEnabled(ZarvoHandle engine, int32_t plot)
    {
        Target t(engine);
        return t && t.gating->IsOverlayEnabled(plot);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetStatSettings(ZarvoHandle engine, int32_t plot, int32_t show,
                                                          int32_t left, int32_t top, int32_t right,
                                                          int32_t bottom)
    {
        Target t(engine);
        return t ? t.Changed(t.gating->SetStatSettings(plot, show != 0, left, top, right, bottom)) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetStatSettings(ZarvoHandle engine, int32_t plot, int32_t* show,
                                                          int32_t* left, int32_t* top, int32_t* right,
                                                          int32_t* bottom)
    {
        Target t(engine);
        if (!t)
            return -1;
        bool s = false;
        int l = 0, tp = 0, r = 0, b = 0;
        const int status = t.gating->GetStatSettings(plot, s, l, tp, r, b);
        Put(show, s ? 1 : 0);
        Put(left, l);
        Put(top, tp);
        Put(right, r);
        Put(bottom, b);
        return status;
    }

    ZARVO_EXPORT void ZarvoAssayEngine_SetCSVSettingsForMarker(ZarvoHandle engine, int32_t plot,
                                                               int32_t marker, uint16_t flags)
    {
        Target t(engine);
        QString name;
        if (!t || t.gating->GetMarkerName(plot, marker, name) != 0)
            return;
        t.gating->SetCSVSettingsForMarker(plot, marker, flags);
        t.engine->SetDataModifiedFlag(true);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCSVSettingsForMarker(ZarvoHandle engine, int32_t plot,
                                                                  int32_t marker, uint16_t* flags)
    {
        Target t(engine);
        if (!t)
            return -1;
        if (!IsPlot(plot))
            return 6;
        quint16 selection = 0;
        t.gating->GetCSVSettingsForMarker(plot, marker, selection);
        Put(flags, selection);
        return 0;
    }

    ZARVO_EXPORT void ZarvoAssayEngine_SetCSVSettingsForPlot(ZarvoHandle engine, int32_t plot, uint16_t flags)
    {
        Target t(engine);
        if (!t || !IsPlot(plot))
            return;
        t.gating->SetCSVSettingsForPlot(plot, flags);
        t.engine->SetDataModifiedFlag(true);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCSVSettingsForPlot(ZarvoHandle engine, int32_t plot,
                                                                uint16_t* flags)
    {
        Target t(engine);
        if (!t)
            return -1;
        if (!IsPlot(plot))
            return 6;
        quint16 selection = 0;
        t.gating->GetCSVSettingsForPlot(plot, selection);
        Put(flags, selection);
        return 0;
    }

    // A quadrant marker fills four records (lower left, lower right, upper left, upper right); the caller
    // passes room for four when it asks for one.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_ComputeStatsForMarker(ZarvoHandle engine, int32_t plot,
                                                                const char* name,
                                                                RegionStatistics* statistics, int32_t first,
                                                                int32_t last)
    {
        Target t(engine);
        if (!t || !statistics)
            return -1;
        const QString marker = FromC(name);
        if (marker.isEmpty())
        {
            ZarvoMarkerStats stats;
            t.gating->ComputePlotStats(plot, 0xFFFF, stats, first, last);
            Fill(*statistics, stats);
            return 0;
        }
        ZarvoMarkerStatsResult result;
        const int status = t.gating->ComputeMarkerStats(plot, marker, result, first, last);
        if (status != 0)
            return status;
        if (result.quadrants)
            for (int q = 0; q < 4; ++q)
                Fill(statistics[q], result.quadrant, q);
        else
            Fill(*statistics, result.single);
        return 0;
    }
}
