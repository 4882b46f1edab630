// Plots, markers, global and named regions, gates, overlays and statistics of the engine's region-
// gating engine, where they have logic of their own; the ones that only forward are generated. Gate
// definitions count regions from 1 here and from 0 inside the gating engine.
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
    // ---- markers
    // -------------------------------------------------------------------------------------------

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

    // ---- global and named regions
    // --------------------------------------------------------------------------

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

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                      int32_t size)
    {
        return GetPlotGateNameOf(engine, plot, false, buffer, size);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotBackGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                          int32_t size)
    {
        return GetPlotGateNameOf(engine, plot, true, buffer, size);
    }

    // ---- overlays, statistics and CSV settings
    // -------------------------------------------------------------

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
