#include "gating/CZarvoGatingStatistics.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoPlotMarkers.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/ZarvoEventRows.h"
#include "gating/ZarvoStatsAccumulator.h"

#include <algorithm>

// Every statistic walks the stored events of its range a chunk at a time, each chunk's rows fetched under
// one lock, and counts only the events that pass the plot's gate.

namespace
{
float percent(qint64 part, qint64 whole)
{
    return whole > 0 ? static_cast<float>(static_cast<double>(part) * 100.0 / static_cast<double>(whole))
                     : 0.0f;
}

// The x and y parameters whose values are gathered; one that is not a column of the rows is left out.
struct AxisColumns
{
    int x = -1;
    int y = -1;
    bool useX = false;
    bool useY = false;

    void Take(const ZarvoEventRows& rows)
    {
        useX = x >= 0 && x < rows.stride;
        useY = y >= 0 && y < rows.stride;
    }
    void Add(const float* row, ZarvoStatsAccumulator& xValues, ZarvoStatsAccumulator& yValues) const
    {
        if (useX)
            xValues.Add(row[x]);
        if (useY)
            yValues.Add(row[y]);
    }
};

struct EventRange
{
    int first = 0;
    int visitLast = -1; // last event that is stored and visited
    qint64 size = 0;    // requested range size, for the percentages
};

// A range that starts below 0 or ends before it starts counts nothing: its size would otherwise make
// negative percentages.
bool resolveRange(CZarvoEventRepository* repository, int first, int last, EventRange& range)
{
    range = EventRange();
    if (!repository)
        return false;
    const int stored = repository->GetNumEvents();
    if (last == -1)
        last = stored - 1;
    const qint64 size = qint64(last) - first + 1;
    if (first < 0 || size <= 0)
        return false;
    range.first = first;
    range.size = size;
    range.visitLast = std::min(last, stored - 1);
    return true;
}

// Each gated event goes to one bin, or to none; the values of a bin's events are gathered per axis.
constexpr quint8 kNoBin = 0xff;

struct Bins
{
    Bins(std::size_t count, const ZarvoStatsAccumulator& empty)
        : x(count, empty), y(count, empty), counts(count)
    {
    }

    std::vector<ZarvoStatsAccumulator> x;
    std::vector<ZarvoStatsAccumulator> y;
    std::vector<qint64> counts;
    qint64 gated = 0; // events the gate passed, in a bin or not
};

// classify(rows, bin) gives every event of a chunk its bin.
template <typename Classify>
void collectBins(CZarvoEventRepository& repository, const EventRange& range, int gate, AxisColumns axes,
                 Bins& bins, Classify classify)
{
    std::vector<quint8> binOf(kZarvoEventChunk);
    ZarvoVisitEventRows(repository, range.first, range.visitLast,
                        [&](const ZarvoEventRows& rows)
                        {
                            classify(rows, binOf.data());
                            axes.Take(rows);
                            for (int i = 0; i < rows.count; ++i)
                            {
                                if (gate >= 0 && !repository.GetGateCondition(rows.first + i, gate))
                                    continue;
                                ++bins.gated;
                                const quint8 bin = binOf[static_cast<std::size_t>(i)];
                                if (bin == kNoBin)
                                    continue;
                                ++bins.counts[bin];
                                axes.Add(rows.Row(i), bins.x[bin], bins.y[bin]);
                            }
                        });
}

// Statistics describe a parameter in its linear form: a logarithmic height ("-HLog", in decades) is
// summed through its linear counterpart ("-HLin") when the repository holds one. Which events count is
// still the plot's own parameter's affair (a marker on a logarithmic axis stands in decades).
int linearForm(const CZarvoEventRepository* repository, int parameter)
{
    QString longName, shortName;
    if (!repository || parameter < 0 || repository->GetParameterName(parameter, longName, shortName) != 0 ||
        !shortName.endsWith(QLatin1String("-HLog"), Qt::CaseInsensitive))
        return parameter;
    const int linear = repository->FindParameterNum(shortName.left(shortName.size() - 3) + QLatin1String("Lin"));
    return linear >= 0 ? linear : parameter;
}

// One statistic's walk over a plot's events: its axes (x alone on a histogram), its gate and the range.
struct PlotWalk
{
    CZarvoEventRepository* repository = nullptr;
    AxisColumns axes;
    int gate = -1;
    EventRange range;

    // False when the range counts nothing.
    bool Begin(const CZarvoRegionGateLists& lists, const ZarvoPlotLayout& layout, bool histogram, int first,
               int last)
    {
        repository = lists.GetEventRepository();
        axes.x = linearForm(repository, histogram ? layout.histogramParam : layout.xParam);
        axes.y = histogram ? -1 : linearForm(repository, layout.yParam);
        gate = lists.FindGateIndex(layout.gate);
        return resolveRange(repository, first, last, range);
    }
    template <typename Classify> void Collect(Bins& bins, Classify classify) const
    {
        collectBins(*repository, range, gate, axes, bins, classify);
    }
};

void setAxis(ZarvoStatsAccumulator& values, float& mean, float& median, float& cv, float& geometricMean)
{
    mean = static_cast<float>(values.Mean());
    median = static_cast<float>(values.Median());
    cv = static_cast<float>(values.CV());
    geometricMean = static_cast<float>(values.GeometricMean());
}
} // namespace

CZarvoGatingStatistics::CZarvoGatingStatistics(const CZarvoRegionGateLists& lists,
                                               const CZarvoPlotMarkers& markers,
                                               const ZarvoPlotLayouts& plots)
    : m_Lists(lists), m_Markers(markers), m_Plots(plots)
{
}

int CZarvoGatingStatistics::ComputeMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result,
                                               int first, int last) const
{
    result = ZarvoMarkerStatsResult();
    const std::vector<ZarvoPlotMarker>* markers = m_Markers.CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? CZarvoPlotMarkers::FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    if (auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(slot->region))
    {
        result.quadrants = true;
        return ComputeQuadrantStats(plot, quadrants, result.quadrant, first, last);
    }
    return ComputeRegionMarkerStats(plot, slot->region, result.single, first, last);
}

// Marker membership is the marker's own test, not its region bit: a local marker has no bit, and an
// inactive global one has every bit set.
int CZarvoGatingStatistics::ComputeRegionMarkerStats(int plot, CZarvoRegion* marker, ZarvoMarkerStats& stats,
                                                     int first, int last) const
{
    stats = ZarvoMarkerStats();
    if (!CZarvoPlotMarkers::IsPlot(plot) || !marker)
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    const bool histogram = dynamic_cast<CZarvoHistogramMarker*>(marker) != nullptr;
    PlotWalk walk;
    if (!walk.Begin(m_Lists, layout, histogram, first, last))
        return 0;

    Bins inside(1, ZarvoStatsAccumulator(true, true));
    walk.Collect(inside,
                 [&](const ZarvoEventRows& rows, quint8* bin)
                 {
                     marker->IsInsideRows(rows, bin);
                     for (int i = 0; i < rows.count; ++i)
                         bin[i] = bin[i] ? 0 : kNoBin;
                 });

    const qint64 count = inside.counts[0];
    stats.percentOfTotal = percent(count, walk.range.size);
    if (walk.gate >= 0)
        stats.percentOfGated = percent(count, inside.gated);
    if (count == 0)
        return 0;
    stats.count = static_cast<qint32>(count);
    setAxis(inside.x[0], stats.xMean, stats.xMedian, stats.xCV, stats.xGeometricMean);
    if (!histogram)
        setAxis(inside.y[0], stats.yMean, stats.yMedian, stats.yCV, stats.yGeometricMean);
    return 0;
}

// Events are sorted by the quadrant they fall in, not by its colour: quadrants of one colour stay apart.
int CZarvoGatingStatistics::ComputeQuadrantStats(int plot, CZarvoQuadstatMarker* marker,
                                                 ZarvoQuadrantStats& stats, int first, int last) const
{
    stats = ZarvoQuadrantStats();
    if (!CZarvoPlotMarkers::IsPlot(plot) || !marker || !marker->HasLines())
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    PlotWalk walk;
    if (!walk.Begin(m_Lists, layout, false, first, last))
        return 0;

    Bins quadrants(4, ZarvoStatsAccumulator(true, true));
    walk.Collect(quadrants,
                 [&](const ZarvoEventRows& rows, quint8* bin)
                 {
                     marker->QuadrantsOfRows(rows, bin);
                     for (int i = 0; i < rows.count; ++i)
                         bin[i] &= 3u;
                 });

    for (std::size_t q = 0; q < 4; ++q)
    {
        const qint64 count = quadrants.counts[q];
        if (count == 0)
            continue;
        stats.count[q] = static_cast<qint32>(count);
        setAxis(quadrants.x[q], stats.xMean[q], stats.xMedian[q], stats.xCV[q], stats.xGeometricMean[q]);
        setAxis(quadrants.y[q], stats.yMean[q], stats.yMedian[q], stats.yCV[q], stats.yGeometricMean[q]);
        stats.percentOfTotal[q] = percent(count, walk.range.size);
        if (walk.gate >= 0)
            stats.percentOfGated[q] = percent(count, quadrants.gated);
    }
    return 0;
}

void CZarvoGatingStatistics::ComputePlotStats(int plot, quint16 selection, ZarvoMarkerStats& stats, int first,
                                              int last) const
{
    stats = ZarvoMarkerStats();
    if (!CZarvoPlotMarkers::IsPlot(plot))
        return;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    const bool histogram = layout.type == ZarvoHistogramPlot;
    PlotWalk walk;
    if (!walk.Begin(m_Lists, layout, histogram, first, last))
        return;
    const EventRange& range = walk.range;

    // Values are kept only for medians and logarithms taken only for geometric means.
    const bool medians = selection & ZarvoStatMedian;
    const bool geometric = selection & ZarvoStatGeometricMean;
    Bins all(1, ZarvoStatsAccumulator(medians, geometric));
    ZarvoStatsAccumulator& x = all.x[0];
    ZarvoStatsAccumulator& y = all.y[0];
    const qint64 visits = range.visitLast >= range.first ? qint64(range.visitLast) - range.first + 1 : 0;
    x.Reserve(visits);
    if (!histogram)
        y.Reserve(visits);
    walk.Collect(all,
                 [](const ZarvoEventRows& rows, quint8* bin) { std::fill_n(bin, rows.count, quint8(0)); });
    const qint64 count = all.gated;
    if (count == 0)
        return;
    if (selection & ZarvoStatCount)
        stats.count = static_cast<qint32>(count);
    if (selection & ZarvoStatMean)
    {
        stats.xMean = static_cast<float>(x.Mean());
        stats.yMean = static_cast<float>(y.Mean());
    }
    if (medians)
    {
        stats.xMedian = static_cast<float>(x.Median());
        stats.yMedian = static_cast<float>(y.Median());
    }
    if (selection & ZarvoStatCV)
    {
        stats.xCV = static_cast<float>(x.CV());
        stats.yCV = static_cast<float>(y.CV());
    }
    if (geometric)
    {
        stats.xGeometricMean = static_cast<float>(x.GeometricMean());
        stats.yGeometricMean = static_cast<float>(y.GeometricMean());
    }
    if (walk.gate >= 0)
    {
        stats.percentOfGated = 100.0f;
        stats.percentOfTotal = percent(count, range.size);
    }
    else
        stats.percentOfTotal = 100.0f;
}

int CZarvoGatingStatistics::GetCSVStatRequests(std::vector<ZarvoCSVPlotRequest>& requests, int& count) const
{
    requests.clear();
    for (int p = 0; p < kZarvoPlotCount; ++p)
    {
        const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(p)];
        if (layout.type != ZarvoDotPlot && layout.type != ZarvoHistogramPlot)
            continue;
        const bool dots = layout.type == ZarvoDotPlot;
        const std::vector<ZarvoPlotMarker>& markers = dots ? layout.dotPlotMarkers : layout.histogramMarkers;
        ZarvoCSVPlotRequest request;
        request.plot = p;
        request.plotType = layout.type;
        request.selection = layout.csvSelection;
        for (int s = 0; s < static_cast<int>(markers.size()); ++s)
        {
            const ZarvoPlotMarker& slot = markers[static_cast<std::size_t>(s)];
            if (!slot.region || slot.csvSelection == 0)
                continue;
            request.markers.push_back(
                {s, dots ? m_Markers.GetMarkerType(p, s) : ZarvoHistogramMarkerType, slot.csvSelection});
        }
        if (request.selection != 0 || !request.markers.empty())
            requests.push_back(std::move(request));
    }
    count = static_cast<int>(requests.size());
    return 0;
}
