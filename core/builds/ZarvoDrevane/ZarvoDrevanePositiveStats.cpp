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
    double xLogSum = 0.0;
    double yLogSum = 0.0;
    qint64 count = 0;
};

double Logarithm(const float* row, int logParameter, float value)
{
    if (logParameter >= 0)
        return row[logParameter];
    return value > 0.0f ? std::log10(double(value)) : 0.0;
}
} // namespace

namespace
{
// The marker's events sorted into populations on the linear partners of the plot's axes: the four
// quadrants, or the two populations positive on each line.
enum class Split
{
    Quadrants,
    Positive,
};

int ComputeLinearStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name, ZarvoQuadrantStats& stats,
                       long first, long last, Split split)
{
    if (plot < 0 || plot >= CZarvoRegionGatingEngine::kPlotCount || gating.GetPlotType(plot) != ZarvoDotPlot)
        return 6;
    const ZarvoPlotLayout* layout = gating.GetPlotLayout(plot);
    CZarvoQuadstatMarker* marker = layout ? FindQuadrantMarker(*layout, name) : nullptr;
    if (!marker)
        return 6;
    stats = ZarvoQuadrantStats();
    CZarvoEventRepository* repository = gating.GetEventRepository();
    if (!repository || !marker->HasLines())
        return 0;

    QString gateName;
    int gate = -1;
    CZarvoGate* found = nullptr;
    if (gating.GetPlotGateName(plot, gateName) == 0 && !gateName.isEmpty() &&
        gating.FindGate(gateName, found) == 0 && found)
        gate = gating.FindGateIndex(found);
    const int stored = repository->GetNumEvents();
    if (last == -1)
        last = stored - 1;
    const qint64 range = qint64(last) - qint64(first) + 1;

    int x = -1, y = -1;
    gating.GetDotPlotParams(plot, x, y);
    int xLog = -1, yLog = -1;
    if (const CZarvoEventRepository2011* r2011 = CZarvoEventRepository2011::Of(repository))
    {
        x = r2011->GetCorrespondingLinParam(x);
        y = r2011->GetCorrespondingLinParam(y);
        xLog = r2011->GetCorrespondingLogParam(x);
        yLog = r2011->GetCorrespondingLogParam(y);
    }
    const int columns = repository->GetNumParameters();
    if (x < 0 || y < 0 || x >= columns || y >= columns)
        return 0;
    if (xLog >= columns)
        xLog = -1;
    if (yLog >= columns)
        yLog = -1;

    const int count = split == Split::Quadrants ? 4 : 2;
    Population populations[4];
    qint64 gated = 0;
    if (first >= 0 && range > 0)
    {
        std::vector<quint8> quadrant(kZarvoEventChunk);
        ZarvoVisitEventRows(*repository, int(first), int(std::min<qint64>(last, stored - 1)),
                            [&](const ZarvoEventRows& rows) {
                                marker->QuadrantsOfRows(rows, quadrant.data());
                                for (int i = 0; i < rows.count; ++i)
                                {
                                    if (gate >= 0 && !repository->GetGateCondition(rows.first + i, gate))
                                        continue;
                                    ++gated;
                                    const int q = quadrant[std::size_t(i)] & 3;
                                    const float* row = rows.Row(i);
                                    for (int p = 0; p < count; ++p)
                                    {
                                        // Past line 1: quadrants 1 and 3; past line 2: 2 and 3.
                                        if (split == Split::Quadrants ? q != p : !(q & (p + 1)))
                                            continue;
                                        Population& pop = populations[p];
                                        ++pop.count;
                                        pop.x.Add(row[x]);
                                        pop.y.Add(row[y]);
                                        pop.xLogSum += Logarithm(row, xLog, row[x]);
                                        pop.yLogSum += Logarithm(row, yLog, row[y]);
                                    }
                                }
                            });
    }
    for (int p = 0; p < count; ++p)
    {
        Population& pop = populations[p];
        const qint64 n = pop.count;
        stats.count[p] = qint32(n);
        if (n == 0)
            continue;
        stats.xMean[p] = float(pop.x.Mean());
        stats.yMean[p] = float(pop.y.Mean());
        stats.xGeometricMean[p] = float(std::pow(10.0, pop.xLogSum / double(n)));
        stats.yGeometricMean[p] = float(std::pow(10.0, pop.yLogSum / double(n)));
        stats.xMedian[p] = float(pop.x.Median());
        stats.yMedian[p] = float(pop.y.Median());
        // A mean of 0 has no %CV: the accumulator gives 0 there.
        stats.xCV[p] = float(pop.x.CV());
        stats.yCV[p] = float(pop.y.CV());
        if (range != 0)
            stats.percentOfTotal[p] = float(double(n) / double(range) * 100.0);
        if (gate >= 0 && gated != 0)
            stats.percentOfGated[p] = float(double(n) / double(gated) * 100.0);
    }
    return 0;
}
} // namespace

int ComputeMarkerPositiveStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last)
{
    return ComputeLinearStats(gating, plot, name, stats, first, last, Split::Positive);
}

int ComputeLinearQuadrantStats(CZarvoRegionGatingEngine& gating, int plot, const QString& name,
                               ZarvoQuadrantStats& stats, long first, long last)
{
    return ComputeLinearStats(gating, plot, name, stats, first, last, Split::Quadrants);
}
