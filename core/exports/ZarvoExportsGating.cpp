// Plots, markers, global and named regions, gates, overlays and statistics of the engine's region-
// gating engine, where they have logic of their own; the ones that only forward are generated. Gate
// definitions count regions from 1 here and from 0 inside the gating engine.
#include "exports/ZarvoExportsGating.h"
#include "gating/IZarvoHostMarkerStats.h"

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
// Runs a gating operation that reports the plots it touched: the mask is handed out whatever the
// outcome, the data marked modified only on success.
template <typename Operation>
int32_t WithPlotMask(ZarvoHandle engine, uint16_t* plotMask, Operation operation)
{
    // The handle is resolved once, and an unusable one ends the call before the operation runs, so
    // the host's mask is then left as it was.
    const GatingTarget t(engine);
    if (!t)
        return -1;
    // Starts at 0, so an operation that fails before it touches a plot hands out an empty mask
    // instead of a stale value.
    quint16 mask = 0;
    const int status = operation(*t.gating, mask);
    // This comes before the status is looked at, because a failed operation still has to report
    // its mask; Changed then marks the data only for status 0 and passes the status on.
    Put(plotMask, mask);
    return t.Changed(status);
}

// A text the gating engine fills for a plot: -1 when it does not fit, the gating engine's status otherwise.
// A plot without the text (an empty one, when empty is allowed) leaves the buffer as it was.
template <typename Get>
int32_t GetPlotText(ZarvoHandle engine, bool emptyAllowed, char* buffer, int32_t size, Get get)
{
    const GatingTarget t(engine);
    if (!t)
        return -1;
    // The text is fetched into a local first, so the host's buffer is written only after the
    // status and the length have been judged.
    QString text;
    const int status = get(*t.gating, text);
    // Only a status of 0 leads to a copy. With emptyAllowed set, an empty text skips CopyOut and
    // the call still answers 0; without it, an empty text is copied like any other and replaces
    // what the buffer held. A failed CopyOut turns the 0 into -1.
    if (status == 0 && !(emptyAllowed && text.isEmpty()) && !CopyOut(text, buffer, size))
        return -1;
    return status;
}

// One record from a marker's statistics, or from one quadrant's when at picks that quadrant's values.
template <typename Stats, typename At> void Fill(RegionStatistics& out, const Stats& in, At at)
{
    // Every field passes through at, so one template serves both shapes of statistics: with the
    // identity function in.count is a plain value, and with a picker for q = 2 it is an array
    // whose element 2 is taken. A field added to RegionStatistics needs its own line here, or it
    // keeps what the host's record held before.
    out.count = at(in.count);
    out.percentTotal = at(in.percentOfTotal);
    out.percentGated = at(in.percentOfGated);
    out.xMean = at(in.xMean);
    out.yMean = at(in.yMean);
    out.xMedian = at(in.xMedian);
    out.yMedian = at(in.yMedian);
    out.xCV = at(in.xCV);
    out.yCV = at(in.yCV);
    out.xGeometricMean = at(in.xGeometricMean);
    out.yGeometricMean = at(in.yGeometricMean);
}

// Both texts or neither: a host must not pair one region's or gate's first text with an older second.
int32_t CopyBoth(const QString& first, char* firstBuffer, int32_t firstSize, const QString& second,
                 char* secondBuffer, int32_t secondSize)
{
    // Both sizes are tested before either buffer is written, which is what makes the copy all or
    // nothing. The test is "less than or equal" to leave a byte for the terminator: a text of 5
    // characters needs a size of at least 6, and a size of 5 gives -1. Zero and negative sizes
    // fail even for an empty text.
    if (!firstBuffer || !secondBuffer || firstSize <= first.toLatin1().size() ||
        secondSize <= second.toLatin1().size())
        return -1;
    // The results of the two copies are not looked at, since null buffers and short sizes were
    // ruled out above.
    CopyOut(first, firstBuffer, firstSize);
    CopyOut(second, secondBuffer, secondSize);
    return 0;
}

// The two axis names of a two-parameter region of the given kind.
template <typename Region>
int32_t GetAxisNames(ZarvoHandle engine, const char* region, char* xBuffer, char* yBuffer, int32_t xSize,
                     int32_t ySize)
{
    // The template argument sets which kind of region is asked for, so the exports that read axis
    // names differ only in that type. The lambda captures by reference and therefore must run
    // before this call returns.
    return WithRegion<Region>(engine, region,
                              [&](const GatingTarget&, Region& found)
                              {
                                  QString x, y;
                                  found.GetParamNames(x, y);
                                  // A name that does not fit makes the whole call answer -1 with
                                  // both buffers unchanged, even if the other name would have
                                  // fitted.
                                  return CopyBoth(x, xBuffer, xSize, y, yBuffer, ySize);
                              });
}

int32_t SetAxisNames(ZarvoHandle engine, const char* region, const char* x, const char* y)
{
    // The lookup is for the common two-parameter type, so the dot plot, elliptical and octagonal
    // setters can all share this one path.
    return WithRegion<CZarvoTwoParameterRegion>(engine, region,
                                                [&](const GatingTarget& t, CZarvoTwoParameterRegion& found)
                                                {
                                                    // The data is marked before SetParameters runs, so
                                                    // the mark does not depend on the status that
                                                    // SetParameters returns to the host.
                                                    t.Modified();
                                                    return found.SetParameters(FromC(x), FromC(y));
                                                });
}

// A plot's selection of CSV columns; 6 for a plot the engine does not have.
template <typename Get> int32_t GetCSVSettings(ZarvoHandle engine, int32_t plot, uint16_t* flags, Get get)
{
    const GatingTarget t(engine);
    if (!t)
        return -1;
    // The handle is tested before the plot number, so a bad handle answers -1 even when the plot
    // is bad as well. In both cases the host's flags stay untouched.
    if (!IsPlot(plot))
        return 6;
    // The getter's lambda returns no status, so this 0 is what the host receives if the gating
    // engine leaves the selection alone.
    quint16 selection = 0;
    get(*t.gating, selection);
    Put(flags, selection);
    return 0;
}
} // namespace

namespace ZarvoExports
{
// Turns a host handle into the two pointers the exports work with. The pair is kept consistent:
// either both are set or both are null, so one test of the target is enough before either is used.
GatingTarget::GatingTarget(ZarvoHandle handle)
{
    engine = Engine(handle);
    gating = engine ? engine->GetRegionGatingEngine() : nullptr;
    // An engine without a gating engine counts as no target at all; dropping the engine pointer
    // here keeps the pair in step.
    if (!gating)
        engine = nullptr;
}

// Marks the data modified for status 0 only and returns the status unchanged, so an export can
// wrap a gating call in it and return the result in one expression.
int GatingTarget::Changed(int status) const
{
    if (status == 0)
        Modified();
    return status;
}

// Can be const because the mark goes to the engine pointed to, not to this target. It uses the
// engine without a test, so the target must have been checked first.
void GatingTarget::Modified() const
{
    SetModified(engine);
}

// Used after a region's shape has changed, so that its evaluation follows the new outline. The
// mark is set first and stands whatever EvaluateRegion answers; that answer becomes the export's
// status.
int GatingTarget::Reevaluate(CZarvoRegion& region) const
{
    Modified();
    return gating->EvaluateRegion(&region);
}

// Folds the gating engine's status into the pointer: any status other than 0 gives null, even if
// the search had written to region. Callers then have a single condition to test.
CZarvoRegion* GatingTarget::FindRegion(const char* name) const
{
    CZarvoRegion* region = nullptr;
    if (gating->FindRegion(FromC(name), region) != 0)
        return nullptr;
    return region;
}

// Works like FindRegion but takes a QString, so a host's text has to be converted before the call.
CZarvoGate* GatingTarget::FindGate(const QString& name) const
{
    CZarvoGate* gate = nullptr;
    if (gating->FindGate(name, gate) != 0)
        return nullptr;
    return gate;
}
} // namespace ZarvoExports

// C linkage keeps the exported names unmangled, which also means that two exports cannot share a
// name with different parameters. Texts cross this border as character buffers with their sizes,
// not as QString.
extern "C"
{
    // ---- markers
    // -------------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetMarkerName(ZarvoHandle engine, int32_t plot, int32_t marker,
                                                        char* buffer, int32_t size)
    {
        // Empty names are not treated as missing here: with false, a marker whose name is empty
        // still has that empty text copied over the buffer's old content.
        return GetPlotText(engine, false, buffer, size, [&](CZarvoRegionGatingEngine& gating, QString& name)
                           { return gating.GetMarkerName(plot, marker, name); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetQuadstatMarkerColor(ZarvoHandle engine, int32_t plot,
                                                                 const char* name, int32_t* color1,
                                                                 int32_t* color2, int32_t* color3,
                                                                 int32_t* color4)
    {
        const GatingTarget t(engine);
        if (!t)
            return -1;
        // Zeroed because the colours are handed out below whatever the status is; a lookup that
        // fails without writing gives the host four zeros.
        std::array<int, 4> colors{};
        const int status = t.gating->GetQuadstatMarkerColor(plot, FromC(name), colors);
        // The four outputs follow the order of the array, so color1 is element 0 and color4 is
        // element 3. The host has to read the status to know whether they mean anything.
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
        const GatingTarget t(engine);
        // The pointer can be tested for null but not for length: the host must supply all 16
        // floats, as the copy below reads every one of them.
        if (!t || !vertices)
            return -1;
        std::array<float, 16> corners{};
        std::memcpy(corners.data(), vertices, sizeof corners);
        // A marker the gating engine refuses returns its status without marking the data modified.
        return t.Changed(t.gating->AddOctagonalMarkerToPlot(plot, FromC(name), corners, color));
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetOctagonalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, const float* vertices,
                                                                uint16_t* plotMask)
    {
        // Tested before the handle is resolved, so missing corners answer -1 without writing the
        // plot mask.
        if (!vertices)
            return -1;
        return WithPlotMask(engine, plotMask,
                            [&](CZarvoRegionGatingEngine& gating, quint16& mask)
                            {
                                // The copy is made inside the operation, so the host's array is
                                // read only once the engine and its gating engine are known to
                                // exist.
                                std::array<float, 16> corners{};
                                std::memcpy(corners.data(), vertices, sizeof corners);
                                return gating.SetOctagonalMarkerPos(plot, FromC(name), corners, mask);
                            });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetOctagonalMarkerPos(ZarvoHandle engine, int32_t plot,
                                                                const char* name, float* vertices)
    {
        const GatingTarget t(engine);
        if (!t || !vertices)
            return -1;
        std::array<float, 16> corners{};
        // The corners are read into a local and reach the host only with status 0, so after a
        // failure its array still holds the previous position.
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
        const GatingTarget t(engine);
        if (!t)
            return -1;
        CZarvoRegion* found = nullptr;
        // Answers 1 when there is no region at this index, which keeps that case apart from -1 for
        // an unusable handle or a buffer that is too small. The null test covers a status of 0
        // that came without a region.
        if (t.gating->GetRegionAt(region, found) != 0 || !found)
            return 1;
        QString name;
        found->GetName(name);
        return CopyOut(name, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_FindRegionNumber(ZarvoHandle engine, const char* region)
    {
        // The gating engine's own index is returned as it is, without the renumbering that gate
        // definitions get.
        return WithRegion<CZarvoRegion>(engine, region, [](const GatingTarget& t, CZarvoRegion& found)
                                        { return t.gating->GetRegionIndex(&found); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetRegionState(ZarvoHandle engine, const char* region, bool active)
    {
        return WithRegion<CZarvoRegion>(engine, region,
                                        [&](const GatingTarget& t, CZarvoRegion& found)
                                        {
                                            // Set before SetState is called, so the mark does not
                                            // wait for the status, which goes to the host
                                            // unchanged.
                                            t.Modified();
                                            return found.SetState(active);
                                        });
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_GetRegionState(ZarvoHandle engine, const char* region)
    {
        // This default is also the answer for a failed lookup: the status of WithRegion is
        // dropped, so the host cannot tell an unknown region or a bad handle from an inactive
        // region.
        bool active = false;
        WithRegion<CZarvoRegion>(engine, region,
                                 [&](const GatingTarget&, CZarvoRegion& found) { return found.GetState(active); });
        return active;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_CheckRectRegionParams(ZarvoHandle engine, const char* region,
                                                                bool* xLinear, bool* yLinear)
    {
        // Both answers are set before the lookup, so a host that ignores the status reads linear
        // axes for a region that is not found.
        Put(xLinear, true);
        Put(yLinear, true);
        // Any two-parameter region is accepted here, not just a rectangular one.
        return WithRegion<CZarvoTwoParameterRegion>(engine, region,
                                                    [&](const GatingTarget&, CZarvoTwoParameterRegion& found)
                                                    {
                                                        QString x, y;
                                                        found.GetParamNames(x, y);
                                                        // The scale is read from the parameter's name alone.
                                                        // Upper-casing makes the search ignore case:
                                                        // "FL1-Log" becomes "FL1-LOG", contains "LOG" and
                                                        // gives false, while "FSC-Lin" gives true. The
                                                        // letters count anywhere in the name.
                                                        Put(xLinear, !x.toUpper().contains(QLatin1String("LOG")));
                                                        Put(yLinear, !y.toUpper().contains(QLatin1String("LOG")));
                                                        return 0;
                                                    });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetDotPlotParamNames(ZarvoHandle engine, const char* region,
                                                               char* xBuffer, char* yBuffer, int32_t xSize,
                                                               int32_t ySize)
    {
        // Asks for the general two-parameter type, so it is the widest of the four axis name
        // getters; the three that follow each ask for one shape.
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
        // Both names are set in one call on the region, and the region's status is returned as it
        // is.
        return SetAxisNames(engine, region, xParameter, yParameter);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ChangeEllipticalRegionParams(ZarvoHandle engine, const char* region,
                                                                       const char* xParameter,
                                                                       const char* yParameter)
    {
        // The region is looked up as a two-parameter region in general, so its being an ellipse is
        // not a condition of this call.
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
        // Histogram markers have one parameter instead of two, so they need their own lookup type
        // and cannot go through GetAxisNames.
        return WithRegion<CZarvoHistogramMarker>(engine, region,
                                                 [&](const GatingTarget&, CZarvoHistogramMarker& found)
                                                 {
                                                     QString name;
                                                     found.GetParamName(name);
                                                     return CopyOut(name, buffer, size) ? 0 : -1;
                                                 });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ChangeHistogramParam(ZarvoHandle engine, const char* region,
                                                               const char* parameter)
    {
        return WithRegion<CZarvoHistogramMarker>(engine, region,
                                                 [&](const GatingTarget& t, CZarvoHistogramMarker& found)
                                                 {
                                                     // The lambda answers 0 in every case, so the host
                                                     // learns from it that the marker was found, not
                                                     // whether the parameter name was recognised.
                                                     found.SetParamByName(FromC(parameter));
                                                     t.Modified();
                                                     return 0;
                                                 });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetEllipticalRegionSettings(ZarvoHandle engine, const char* region,
                                                                      float cx, float cy, float a, float b,
                                                                      float degrees)
    {
        // Settings the region refuses are reported as -1, whatever its own status was, with no
        // mark and no evaluation. Accepted ones go to Reevaluate, so the host then gets the status
        // of EvaluateRegion and a value other than 0 can come from either step.
        return WithRegion<CZarvoEllipticalRegion>(
            engine, region,
            [&](const GatingTarget& t, CZarvoEllipticalRegion& found)
            { return found.SetSettings(cx, cy, a, b, degrees) != 0 ? -1 : t.Reevaluate(found); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetEllipticalRegionSettings(ZarvoHandle engine, const char* region,
                                                                      float* cx, float* cy, float* a,
                                                                      float* b, float* degrees)
    {
        // Cleared before the lookup, so the host finds zeros instead of old settings when the
        // handle or the region is not found.
        for (float* out : {cx, cy, a, b, degrees})
            Put(out, 0.0f);
        return WithRegion<CZarvoEllipticalRegion>(engine, region,
                                                  [&](const GatingTarget&, CZarvoEllipticalRegion& found)
                                                  {
                                                      // Holds centre x, centre y, a, b and degrees in that
                                                      // order, the same order in which the setter takes
                                                      // them. The values are handed out before the status
                                                      // is returned, so they reach the host even when it
                                                      // is not 0.
                                                      float v[5] = {};
                                                      const int status =
                                                          found.GetSettings(v[0], v[1], v[2], v[3], v[4]);
                                                      Put(cx, v[0]);
                                                      Put(cy, v[1]);
                                                      Put(a, v[2]);
                                                      Put(b, v[3]);
                                                      Put(degrees, v[4]);
                                                      return status;
                                                  });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetOctagonalRegionSettings(ZarvoHandle engine, const char* region,
                                                                     const float* vertices)
    {
        if (!vertices)
            return -1;
        return WithRegion<CZarvoOctagonalRegion>(
            engine, region,
            [&](const GatingTarget& t, CZarvoOctagonalRegion& found)
            {
                // Vertices count from 1 while the array counts from 0 and holds all x values
                // before all y values. Vertex 1 takes x from vertices[0] and y from
                // vertices[kVertices]; the last takes x from vertices[kVertices - 1] and y from
                // vertices[2 * kVertices - 1]. The host must therefore pass twice kVertices
                // floats.
                for (int k = 1; k <= CZarvoOctagonalRegion::kVertices; ++k)
                    if (found.SetVertex(k, vertices[k - 1], vertices[k - 1 + CZarvoOctagonalRegion::kVertices]) !=
                        0)
                        return -1;
                // Reached only when every vertex was accepted, so the region is evaluated once on
                // the complete new outline and not after each corner.
                return t.Reevaluate(found);
            });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetOctagonalRegionSettings(ZarvoHandle engine, const char* region,
                                                                     float* vertices)
    {
        if (!vertices)
            return -1;
        return WithRegion<CZarvoOctagonalRegion>(engine, region,
                                                 [&](const GatingTarget&, CZarvoOctagonalRegion& found)
                                                 {
                                                     // Uses the same layout as the setter, x values first
                                                     // and then y values, so an array filled here can be
                                                     // passed back to it unchanged.
                                                     for (int k = 1; k <= CZarvoOctagonalRegion::kVertices; ++k)
                                                     {
                                                         float x = 0.0f, y = 0.0f;
                                                         if (found.GetVertex(k, x, y) != 0)
                                                             return -1;
                                                         // Each corner goes straight into the host's array,
                                                         // unlike in the marker getter, so the array should
                                                         // be used only when the call answers 0.
                                                         vertices[k - 1] = x;
                                                         vertices[k - 1 + CZarvoOctagonalRegion::kVertices] = y;
                                                     }
                                                     return 0;
                                                 });
    }

    // ---- gates
    // ---------------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateNameAndDef(ZarvoHandle engine, int32_t gate,
                                                            char* nameBuffer, int32_t nameSize,
                                                            char* definitionBuffer, int32_t definitionSize)
    {
        const GatingTarget t(engine);
        if (!t)
            return -1;
        QString name, definition;
        // A status other than 0 is returned before either buffer is touched.
        const int status = t.gating->GetGateNameAndDef(gate, name, definition);
        if (status != 0)
            return status;
        // The definition is renumbered before CopyBoth measures it, because the text can grow:
        // region 9 inside the gating engine is region 10 for the host, one character more.
        // Measuring the inner text could let a buffer pass that is one byte short.
        return CopyBoth(name, nameBuffer, nameSize, Renumbered(definition, true), definitionBuffer,
                        definitionSize);
    }

    // A definition that does not fit is not copied and answers -1, like a missing gate.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateDefinition(ZarvoHandle engine, const char* name,
                                                            char* buffer, int32_t size)
    {
        return WithGate(engine, name,
                        [&](const GatingTarget&, CZarvoGate& gate)
                        {
                            QString definition;
                            gate.GetDefinition(definition);
                            // A gate without a definition also answers -1, so the host sees no
                            // difference between it and a gate that does not exist.
                            if (definition.isEmpty())
                                return -1;
                            return CopyOutLength(Renumbered(definition, true), buffer, size);
                        });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetGateDefinition(ZarvoHandle engine, const char* name,
                                                            const char* definition)
    {
        const GatingTarget t(engine);
        if (!t)
            return -1;
        // Needed only because SetGateDefinition reports the touched plots through it; this export
        // has no parameter to hand it out, so the value is dropped.
        quint16 mask = 0;
        // The false turns the numbering the other way from the getters, from the host's 1 to the
        // gating engine's 0: region 1 in the host's text becomes region 0. Every failure is folded
        // into -1, so the gating engine's own status does not reach the host.
        if (t.gating->SetGateDefinition(FromC(name), Renumbered(FromC(definition), false), mask) != 0)
            return -1;
        t.Modified();
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetGateColor(ZarvoHandle engine, const char* name)
    {
        // The colour itself is the return value, so it shares the range of results with the answer
        // for a failed lookup and there is no separate status.
        return WithGate(engine, name,
                        [](const GatingTarget&, CZarvoGate& gate)
                        {
                            int color = 0;
                            gate.GetColor(color);
                            return color;
                        });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetGateColor(ZarvoHandle engine, const char* name, int32_t color)
    {
        return WithGate(engine, name,
                        [&](const GatingTarget&, CZarvoGate& gate)
                        {
                            gate.SetColor(color);
                            return 0;
                        });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ResetStateForAllGates(ZarvoHandle engine, bool active)
    {
        const GatingTarget t(engine);
        if (!t)
            return -1;
        // Gates are visited by index from 0, with the count read again on each pass. One that
        // cannot be fetched is skipped and does not stop the others or change the result.
        for (int i = 0; i < t.gating->GetGateCount(); ++i)
        {
            CZarvoGate* gate = nullptr;
            if (t.gating->GetGateAt(i, gate) == 0 && gate)
                gate->SetState(active);
        }
        // One mark covers the whole loop, and it is set even when there are no gates.
        t.Modified();
        return 0;
    }

    // A plot without a gate or back gate leaves the buffer as it was.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                      int32_t size)
    {
        // With true, a plot that has no gate still answers 0. A host that needs to notice this
        // must clear its buffer before the call.
        return GetPlotText(engine, true, buffer, size, [&](CZarvoRegionGatingEngine& gating, QString& name)
                           { return gating.GetPlotGateName(plot, name); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetPlotBackGate(ZarvoHandle engine, int32_t plot, char* buffer,
                                                          int32_t size)
    {
        // Follows the same rule as the plot gate: 0 with an unchanged buffer means that there is
        // no back gate.
        return GetPlotText(engine, true, buffer, size, [&](CZarvoRegionGatingEngine& gating, QString& name)
                           { return gating.GetPlotBackGateName(plot, name); });
    }

    // ---- overlays, statistics and CSV settings
    // -------------------------------------------------------------

    ZARVO_EXPORT void ZarvoAssayEngine_SetCSVSettingsForMarker(ZarvoHandle engine, int32_t plot,
                                                               int32_t marker, uint16_t flags)
    {
        const GatingTarget t(engine);
        // The name is fetched only to find out whether the marker exists; its text is not used. As
        // the function returns nothing, a bad handle or an unknown marker is passed over silently,
        // with no settings changed and no mark set.
        QString name;
        if (!t || t.gating->GetMarkerName(plot, marker, name) != 0)
            return;
        t.gating->SetCSVSettingsForMarker(plot, marker, flags);
        t.Modified();
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCSVSettingsForMarker(ZarvoHandle engine, int32_t plot,
                                                                  int32_t marker, uint16_t* flags)
    {
        // Only the handle and the plot are checked on this path. The marker number goes to the
        // gating engine unchecked, and the call answers 0 whatever it finds there.
        return GetCSVSettings(engine, plot, flags, [&](CZarvoRegionGatingEngine& gating, quint16& selection)
                              { gating.GetCSVSettingsForMarker(plot, marker, selection); });
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCSVSettingsForPlot(ZarvoHandle engine, int32_t plot,
                                                                uint16_t* flags)
    {
        // Differs from the marker version only in the call inside the lambda, so both give the
        // same answers for a bad handle or plot.
        return GetCSVSettings(engine, plot, flags, [&](CZarvoRegionGatingEngine& gating, quint16& selection)
                              { gating.GetCSVSettingsForPlot(plot, selection); });
    }

    // A quadrant marker fills four records (lower left, lower right, upper left, upper right); the caller
    // passes room for four when it asks for one.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_ComputeStatsForMarker(ZarvoHandle engine, int32_t plot,
                                                                const char* name,
                                                                RegionStatistics* statistics, int32_t first,
                                                                int32_t last)
    {
        const GatingTarget t(engine);
        if (!t || !statistics)
            return -1;
        // The identity picker for Fill, used wherever the statistics hold one value per field and
        // not four.
        const auto whole = [](auto value) { return value; };
        const QString marker = FromC(name);
        // An engine that also implements IZarvoHostMarkerStats computes the figures itself, and
        // its answer is final: there is no falling back to the gating engine. The test comes
        // before the one for an empty name, so such an engine receives empty names too.
        if (auto* own = dynamic_cast<IZarvoHostMarkerStats*>(t.engine))
        {
            ZarvoMarkerStatsResult result;
            // On failure the status is returned before Fill runs, so the host's records keep their
            // earlier content.
            const int status = own->ComputeHostMarkerStats(plot, marker, result, first, last);
            if (status != 0)
                return status;
            // The result says which shape it holds, and only that part is read. For quadrants, q
            // picks the same element of every array: q = 1 fills statistics[1] with the lower
            // right values. A single result writes just the first record and leaves any others
            // alone.
            if (result.quadrants)
                for (int q = 0; q < 4; ++q)
                    Fill(statistics[q], result.quadrant, [q](const auto& values) { return values[q]; });
            else
                Fill(*statistics, result.single, whole);
            return 0;
        }
        // An empty name asks for the plot as a whole. This always fills exactly one record and
        // answers 0, as no status is taken from ComputePlotStats.
        if (marker.isEmpty())
        {
            ZarvoMarkerStats stats;
            t.gating->ComputePlotStats(plot, 0xFFFF, stats, first, last);
            Fill(*statistics, stats, whole);
            return 0;
        }
        ZarvoMarkerStatsResult result;
        // Reached only with a marker name and an engine without statistics of its own. A failure
        // again returns before any record is written.
        const int status = t.gating->ComputeMarkerStats(plot, marker, result, first, last);
        if (status != 0)
            return status;
        // Repeats the split into four records or one, so a host sees the same layout whichever
        // engine did the computing.
        if (result.quadrants)
            for (int q = 0; q < 4; ++q)
                Fill(statistics[q], result.quadrant, [q](const auto& values) { return values[q]; });
        else
            Fill(*statistics, result.single, whole);
        return 0;
    }
}
