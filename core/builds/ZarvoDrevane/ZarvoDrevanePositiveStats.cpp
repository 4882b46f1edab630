/*
 * Computes counts, means, medians, %CVs, geometric means and percentages for populations of stored
 * events, in one pass over the rows. The public functions check the plot, find the marker by name
 * and choose a Split; ComputeLinearStats then resolves gate, event range and columns, lets the
 * marker classify each chunk of rows, and adds each gated event to the populations it belongs to.
 * Callers do their checks before the record is reset, which is why a status of 6 leaves it
 * untouched.
 */
#include "ZarvoDrevanePositiveStats.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoEventRows.h"
#include "gating/ZarvoStatsAccumulator.h"
#include "generations/2011/CZarvoEventRepository2011.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The first slot that bears the name decides: if its region is of another type, the cast gives
// null and later slots are not tried.
CZarvoQuadstatMarker* FindQuadrantMarker(const ZarvoPlotLayout& layout, const QString& name)
{
    for (const ZarvoPlotMarker& slot : layout.dotPlotMarkers)
    {
        QString held;
        if (!slot.region || slot.region->GetName(held) != 0 || held != name)
            continue;
        return dynamic_cast<CZarvoQuadstatMarker*>(slot.region);
    }
    return nullptr;
}

// One population: the linear values by the accumulator, the logarithms summed apart (a stored
// logarithmic value where the parameter has one).
struct Population
{
    ZarvoStatsAccumulator x{true, false};
    ZarvoStatsAccumulator y{true, false};
    // Kept as a sum because the geometric mean is 10 to the mean logarithm: logarithms 1 and 3
    // average 2, which gives 100.
    double xLogSum = 0.0;
    double yLogSum = 0.0;
    qint64 count = 0;
};

// A value of 0 or less without a stored logarithm adds 0 but still counts in the divisor. So 100
// and 0 give (2 + 0) / 2 = 1, a geometric mean of 10.
double Logarithm(const float* row, int logParameter, float value)
{
    if (logParameter >= 0)
        return row[logParameter];
    return value > 0.0f ? std::log10(double(value)) : 0.0;
}
} // namespace

namespace
{
// The plot's events sorted into populations on the linear partners of its axes: the four quadrants of a
// quadrant marker, the two populations positive on each of its lines, the events inside another marker, or
// every event of the plot.
enum class Split
{
    Quadrants,
    // The two populations overlap: an event past both lines counts in each, so their percentages
    // can add up to more than 100.
    Positive,
    Inside,
    All,
};

// Accepts a region of any type, unlike FindQuadrantMarker. The result points into the given vector
// and holds only as long as that vector is unchanged.
const ZarvoPlotMarker* FindSlot(const std::vector<ZarvoPlotMarker>& markers, const QString& name)
{
    for (const ZarvoPlotMarker& slot : markers)
    {
        QString held;
        if (slot.region && slot.region->GetName(held) == 0 && held == name)
            return &slot;
    }
    return nullptr;
}

// marker: the quadrant marker (Quadrants, Positive) or the region (Inside); none for All.
int ComputeLinearStats(CZarvoRegionGatingEngine& gating, int plot, CZarvoRegion* marker, bool histogram,
                       ZarvoQuadrantStats& stats, long first, long last, Split split)
{
    // Reset before any check, so the early returns below answer 0 with an all-zero record and not
    // with values from a previous call.
    stats = ZarvoQuadrantStats();
    auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(marker);
    CZarvoEventRepository* repository = gating.GetEventRepository();
    // The quadrant splits need a quadrant marker from the caller, since the cast result is used
    // here without a null test. For the other splits the test stops before reaching it.
    if (!repository || ((split == Split::Quadrants || split == Split::Positive) && !quadrants->HasLines()))
        return 0;

    QString gateName;
    // Stays -1 when the plot has no gate or its gate is not found; every event then passes and
    // percentOfGated stays 0.
    int gate = -1;
    CZarvoGate* found = nullptr;
    if (gating.GetPlotGateName(plot, gateName) == 0 && !gateName.isEmpty() &&
        gating.FindGate(gateName, found) == 0 && found)
        gate = gating.FindGateIndex(found);
    const int stored = repository->GetNumEvents();
    if (last == -1)
        last = stored - 1;
    // Both ends are included: 0 to 999 is 1000 events. With nothing stored, last becomes -1 and a
    // first of 0 gives 0, which skips the pass. Widening before the subtraction matters where long
    // has 32 bits.
    const qint64 range = qint64(last) - qint64(first) + 1;

    int x = -1, y = -1;
    if (histogram)
        x = gating.GetPlotLayout(plot)->histogramParam;
    else
        gating.GetDotPlotParams(plot, x, y);
    int xLog = -1, yLog = -1;
    if (const CZarvoEventRepository2011* r2011 = CZarvoEventRepository2011::Of(repository))
    {
        // The order matters: x becomes the linear column first, and the logarithmic partner is
        // then looked up from that column.
        x = r2011->GetCorrespondingLinParam(x);
        xLog = r2011->GetCorrespondingLogParam(x);
        if (!histogram)
        {
            y = r2011->GetCorrespondingLinParam(y);
            yLog = r2011->GetCorrespondingLogParam(y);
        }
    }
    const int columns = repository->GetNumParameters();
    // Every row is indexed by these columns without further checks, so an invalid one ends here
    // with zeros. A histogram has no y, which stays -1 and is not tested.
    if (x < 0 || x >= columns || (!histogram && (y < 0 || y >= columns)))
        return 0;
    // A logarithmic column outside the row is dropped, and Logarithm then computes the value from
    // the linear one.
    if (xLog >= columns)
        xLog = -1;
    if (yLog >= columns)
        yLog = -1;

    const int count = split == Split::Quadrants ? 4 : split == Split::Positive ? 2 : 1;
    Population populations[4];
    qint64 gated = 0;
    if (first >= 0 && range > 0)
    {
        // One byte per row of a chunk, reused for each chunk: a quadrant number or an inside flag.
        // For Split::All nothing fills it and membership ignores it.
        std::vector<quint8> bin(kZarvoEventChunk);
        ZarvoVisitEventRows(*repository, int(first), int(std::min<qint64>(last, stored - 1)),
                            [&](const ZarvoEventRows& rows) {
                                if (quadrants && split != Split::Inside)
                                    quadrants->QuadrantsOfRows(rows, bin.data());
                                else if (split == Split::Inside)
                                    marker->IsInsideRows(rows, bin.data());
                                for (int i = 0; i < rows.count; ++i)
                                {
                                    if (gate >= 0 && !repository->GetGateCondition(rows.first + i, gate))
                                        continue;
                                    // Counted before the membership test, so this is the number of
                                    // events that passed the gate, whichever population they fall
                                    // in. It is the divisor for percentOfGated.
                                    ++gated;
                                    const int q = bin[std::size_t(i)] & 3;
                                    const float* row = rows.Row(i);
                                    // For Positive, p + 1 is the bit tested in q: quadrant 3
                                    // matches both 1 and 2 and joins both populations, quadrant 0
                                    // joins neither.
                                    for (int p = 0; p < count; ++p)
                                    {
                                        // Past line 1: quadrants 1 and 3; past line 2: 2 and 3.
                                        const bool member = split == Split::Quadrants ? q == p
                                                            : split == Split::Positive ? (q & (p + 1)) != 0
                                                            : split == Split::Inside   ? bin[std::size_t(i)] != 0
                                                                                       : true;
                                        if (!member)
                                            continue;
                                        Population& pop = populations[p];
                                        ++pop.count;
                                        pop.x.Add(row[x]);
                                        pop.xLogSum += Logarithm(row, xLog, row[x]);
                                        if (!histogram)
                                        {
                                            pop.y.Add(row[y]);
                                            pop.yLogSum += Logarithm(row, yLog, row[y]);
                                        }
                                    }
                                }
                            });
    }
    for (int p = 0; p < count; ++p)
    {
        Population& pop = populations[p];
        const qint64 n = pop.count;
        stats.count[p] = qint32(n);
        // An empty population keeps the zeros from the reset, and the divisions by n below are
        // avoided.
        if (n == 0)
            continue;
        stats.xMean[p] = float(pop.x.Mean());
        stats.xGeometricMean[p] = float(std::pow(10.0, pop.xLogSum / double(n)));
        stats.xMedian[p] = float(pop.x.Median());
        // A mean of 0 has no %CV: the accumulator gives 0 there.
        stats.xCV[p] = float(pop.x.CV());
        if (!histogram)
        {
            stats.yMean[p] = float(pop.y.Mean());
            stats.yGeometricMean[p] = float(std::pow(10.0, pop.yLogSum / double(n)));
            stats.yMedian[p] = float(pop.y.Median());
            stats.yCV[p] = float(pop.y.CV());
        }
        if (split == Split::All)
        {
            // Every event of the plot: all of the gated ones, or all of the range.
            if (gate >= 0)
            {
                stats.percentOfGated[p] = 100.0f;
                if (range != 0)
                    stats.percentOfTotal[p] = float(double(n) * 100.0 / double(range));
            }
            else
                stats.percentOfTotal[p] = 100.0f;
            continue;
        }
        // With a range of 1000, 400 events in the gate and 100 in this population, the total share
        // is 10% and the gated share 25%.
        if (range != 0)
            stats.percentOfTotal[p] = float(double(n) / double(range) * 100.0);
        if (gate >= 0 && gated != 0)
            stats.percentOfGated[p] = float(double(n) / double(gated) * 100.0);
    }
    return 0;
}

// A quadrant marker of the named dot plot, or 6.
int QuadrantStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name, ZarvoQuadrantStats& stats,
                  long first, long last, Split split)
{
    // The index is checked first, as the plot is looked up by it in the same condition and below.
    if (plot < 0 || plot >= CZarvoRegionGatingEngine::kPlotCount || gating.GetPlotType(plot) != ZarvoDotPlot)
        return 6;
    const ZarvoPlotLayout* layout = gating.GetPlotLayout(plot);
    CZarvoQuadstatMarker* marker = layout ? FindQuadrantMarker(*layout, name) : nullptr;
    if (!marker)
        return 6;
    return ComputeLinearStats(gating, plot, marker, false, stats, first, last, split);
}

// Copies population p out of the per-population arrays into the flat record used for a single
// marker or a whole plot.
ZarvoMarkerStats Entry(const ZarvoQuadrantStats& in, int p)
{
    ZarvoMarkerStats out;
    out.xMean = in.xMean[p];
    out.yMean = in.yMean[p];
    out.xMedian = in.xMedian[p];
    out.yMedian = in.yMedian[p];
    out.xCV = in.xCV[p];
    out.yCV = in.yCV[p];
    out.count = in.count[p];
    out.xGeometricMean = in.xGeometricMean[p];
    out.yGeometricMean = in.yGeometricMean[p];
    out.percentOfTotal = in.percentOfTotal[p];
    out.percentOfGated = in.percentOfGated[p];
    return out;
}
} // namespace

int ComputeLinearMarkerStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                             ZarvoMarkerStatsResult& result, long first, long last)
{
    if (plot < 0 || plot >= CZarvoRegionGatingEngine::kPlotCount)
        return 6;
    const int type = gating.GetPlotType(plot);
    const ZarvoPlotLayout* layout = gating.GetPlotLayout(plot);
    if (!layout || (type != ZarvoDotPlot && type != ZarvoHistogramPlot))
        return 6;
    const bool histogram = type == ZarvoHistogramPlot;
    ZarvoQuadrantStats stats;
    if (name.isEmpty())
    {
        // Without a name there is no marker to look up, so the result can be reset at once; the
        // whole plot is one population, entry 0.
        result = ZarvoMarkerStatsResult();
        ComputeLinearStats(gating, plot, nullptr, histogram, stats, first, last, Split::All);
        result.single = Entry(stats, 0);
        return 0;
    }
    const ZarvoPlotMarker* slot = FindSlot(histogram ? layout->histogramMarkers : layout->dotPlotMarkers, name);
    if (!slot)
        return 6;
    // Reset only once the slot is found, so an unknown name leaves the caller's result as it was.
    result = ZarvoMarkerStatsResult();
    if (auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(slot->region))
    {
        result.quadrants = true;
        // Written straight into the result's own quadrant record; the flag set above tells the
        // reader to use it and not the single entry.
        return ComputeLinearStats(gating, plot, quadrants, false, result.quadrant, first, last, Split::Quadrants);
    }
    // The status can be ignored, because ComputeLinearStats returns 0 on every path.
    ComputeLinearStats(gating, plot, slot->region, histogram, stats, first, last, Split::Inside);
    result.single = Entry(stats, 0);
    return 0;
}

int ComputeMarkerPositiveStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last)
{
    return QuadrantStats(gating, plot, name, stats, first, last, Split::Positive);
}

int ComputeLinearQuadrantStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last)
{
    return QuadrantStats(gating, plot, name, stats, first, last, Split::Quadrants);
}
