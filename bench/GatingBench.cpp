// Gating over 1,000,000 events: 16 regions of mixed kinds (target: under 150 ms), 32 gates (under
// 100 ms), plot statistics with medians (under 150 ms); and the statistics a results box asks for, ten
// markers and All Events over 250,000 of them (under 60 ms); the markers' test of every event of a draw.
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
constexpr int kEvents = 1000000;

// A repository of a million events in two populations, with 16 global regions of every shape.
struct GatingSetup
{
    CZarvoEventRepository repository{false};
    CZarvoRegionGatingEngine engine;
    bool ready = false;

    GatingSetup()
    {
        if (repository.SetPoolSize(kEvents) != 0 || repository.Create(4, false) != 0)
            return;
        const char* names[] = {"FSC", "SSC", "FL1", "FL2"};
        for (int p = 0; p < 4; ++p)
            repository.SetParameterName(p, names[p], names[p], false, false);
        std::mt19937 random(42);
        std::normal_distribution<float> small(300, 60), large(700, 90);
        float* row = nullptr;
        for (int e = 0; e < kEvents; ++e)
        {
            if (repository.CreateEventA(row) != 0)
                return;
            std::normal_distribution<float>& population = (e % 3) ? small : large;
            for (int p = 0; p < 4; ++p)
                row[p] = population(random);
        }
        engine.SetEventRepository(&repository);
        for (int i = 0; i < 4; ++i)
        {
            auto* rect = new CZarvoRectRegion;
            rect->SetEngineAndParameters(&engine, "FSC", "SSC");
            rect->SetRect(100.0f + 50 * i, 100, 500.0f + 50 * i, 600);
            engine.AddRegion(rect);
            auto* ellipse = new CZarvoEllipticalRegion;
            ellipse->SetEngineAndParameters(&engine, "FL1", "FL2");
            ellipse->SetSettings(300.0f + 100 * i, 400, 150, 80, 20.0f * i);
            engine.AddRegion(ellipse);
            auto* octagon = new CZarvoOctagonalRegion;
            octagon->SetEngineAndParameters(&engine, "FSC", "FL1");
            const float x[8] = {200, 400, 500, 500, 400, 200, 100, 100};
            const float y[8] = {500, 500, 400, 200, 100, 100, 200, 400};
            for (int k = 0; k < 8; ++k)
                octagon->SetVertex(k + 1, x[k] + 60 * i, y[k] + 40 * i);
            engine.AddRegion(octagon);
        }
        for (int i = 0; i < 2; ++i)
        {
            auto* histogram = new CZarvoHistogramMarker;
            histogram->SetEngineAndParameters(&engine, "FL2");
            histogram->SetLowerBound(200.0f + 300 * i);
            histogram->SetUpperBound(500.0f + 300 * i);
            engine.AddRegion(histogram);
            auto* line = new CZarvoDotPlotMarker;
            line->SetEngineAndParameters(&engine, "SSC", "FL1");
            line->SetAngle(15.0f * (i + 1));
            line->SetIntercept(250);
            engine.AddRegion(line);
        }
        ready = engine.GetGlobalRegionCount() == 16 && engine.EvaluateAllEvents() == 0;
    }
};

GatingSetup& Setup()
{
    static GatingSetup setup;
    return setup;
}

void EvaluateSixteenRegions(benchmark::State& state)
{
    GatingSetup& setup = Setup();
    if (!setup.ready)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.engine.EvaluateAllEvents());
}

void EvaluateThirtyTwoGates(benchmark::State& state)
{
    GatingSetup& setup = Setup();
    CZarvoRegionGatingEngine& engine = setup.engine;
    if (!setup.ready)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    engine.ClearGates();
    const char* shapes[] = {"R{1} AND R{2}", "R{1} OR NOT R{2}", "NOT R{1} AND (R{2} OR R{3})",
                            "R{1} AND R{2} AND NOT R{3} OR R{4}"};
    for (int g = 0; g < 32; ++g)
    {
        QString definition = shapes[g % 4];
        for (int k = 1; k <= 4; ++k)
            definition.replace(QString("{%1}").arg(k), QString::number((g + 5 * k) % 16));
        if (engine.CreateGate(QString("G%1").arg(g), definition) != 0)
        {
            state.SkipWithError("gate refused");
            return;
        }
        CZarvoGate* gate = nullptr;
        engine.GetGateAt(g, gate);
        gate->SetState(true);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.EvaluateAllActiveGates());
    // The gate words are written bit by bit, so the share of passing bits drives the time.
    int passing = 0;
    for (int e = 0; e < kEvents; e += 101)
        for (int g = 0; g < 32; ++g)
            passing += setup.repository.GetGateCondition(e, g);
    state.counters["passing bits/event"] = passing / double((kEvents + 100) / 101);
}

void ComputePlotStatsWithMedians(benchmark::State& state)
{
    GatingSetup& setup = Setup();
    CZarvoRegionGatingEngine& engine = setup.engine;
    if (!setup.ready)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    quint16 plots = 0;
    engine.SetDotPlotParams(0, 0, 1, plots);
    engine.SetPlotType(0, ZarvoDotPlot, plots);
    ZarvoMarkerStats stats;
    for (auto _ : state)
    {
        engine.ComputePlotStats(0, 0x1ff, stats, 0, -1);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["count"] = stats.count;
}

// Plot `plot` made an FSC/SSC dot plot holding ten rectangle markers "<prefix>1" .. "<prefix>10", the k-th
// (from 0) given by `marker` as x1, y1, x2, y2 and colour; false, with the benchmark skipped, on a failure.
struct RectMarker
{
    float x1, y1, x2, y2;
    int colour;
};
template <class Marker>
bool DotPlotWithTenRectangles(benchmark::State& state, int plot, const char* prefix, Marker marker)
{
    GatingSetup& setup = Setup();
    CZarvoRegionGatingEngine& engine = setup.engine;
    if (!setup.ready)
    {
        state.SkipWithError("set-up failed");
        return false;
    }
    quint16 plots = 0;
    engine.SetDotPlotParams(plot, 0, 1, plots);
    engine.SetPlotType(plot, ZarvoDotPlot, plots);
    if (engine.GetNumMarkersInPlot(plot) == 0)
        for (int k = 0; k < 10; ++k)
        {
            const RectMarker m = marker(k);
            if (engine.AddRectMarkerToPlot(plot, QString("%1%2").arg(prefix).arg(k + 1), m.x1, m.y1, m.x2, m.y2,
                                           m.colour) != 0)
            {
                state.SkipWithError("marker refused");
                return false;
            }
        }
    return true;
}

// The engine's share of a results box rebuild: the statistics of ten rectangle markers of a dot plot and
// of all its events, over the first 250,000 events as the box asks (all fields, medians included).
void ResultsBoxStatisticsOfTenMarkers(benchmark::State& state)
{
    constexpr int kPlot = 1;
    if (!DotPlotWithTenRectangles(state, kPlot, "B.M", [](int k) {
            return RectMarker{150.0f + 40 * k, 150, 450.0f + 40 * k, 800, 0xff};
        }))
        return;
    CZarvoRegionGatingEngine& engine = Setup().engine;
    constexpr int kLast = 250000 - 1;
    ZarvoMarkerStatsResult result;
    ZarvoMarkerStats all;
    qint64 counted = 0;
    for (auto _ : state)
    {
        counted = 0;
        for (int k = 0; k < 10; ++k)
        {
            engine.ComputeMarkerStats(kPlot, QString("B.M%1").arg(k + 1), result, 0, kLast);
            counted += result.single.count;
        }
        engine.ComputePlotStats(kPlot, 0x1ff, all, 0, kLast);
        benchmark::DoNotOptimize(all);
    }
    state.counters["events in markers"] = double(counted);
}

// The engine's share of a dot plot's draw with ten markers: each event asked of the markers by their 8-bit
// names from the last one back until one holds it, as the window asks, over 250,000 events.
void MarkerColoursOfADrawWithTenMarkers(benchmark::State& state)
{
    constexpr int kPlot = 2;
    if (!DotPlotWithTenRectangles(state, kPlot, "D.M", [](int k) {
            return RectMarker{100.0f * k, 200, 100.0f * (k + 1), 800, 0x10000 * k + 255};
        }))
        return;
    CZarvoRegionGatingEngine& engine = Setup().engine;
    std::vector<QByteArray> names;
    for (int k = 0; k < 10; ++k)
        names.push_back(QStringLiteral("D.M%1").arg(k + 1).toLatin1());
    // 1: each name made a text and looked up by it, as the exported call did before its memo.
    const bool byText = state.range(0) == 1;
    qint64 inside = 0;
    for (auto _ : state)
    {
        inside = 0;
        for (int e = 0; e < 250000; ++e)
            for (auto name = names.rbegin(); name != names.rend(); ++name)
                if ((byText ? engine.EvaluateMarker(kPlot, e, QString::fromLatin1(*name))
                            : engine.EvaluateMarker(kPlot, e, QLatin1StringView(*name))) != CZarvoRegionGatingEngine::kOutside)
                {
                    ++inside;
                    break;
                }
    }
    state.counters["events in markers"] = double(inside);
}
} // namespace

BENCHMARK(MarkerColoursOfADrawWithTenMarkers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ResultsBoxStatisticsOfTenMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluateSixteenRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluateThirtyTwoGates)->Unit(benchmark::kMillisecond);
BENCHMARK(ComputePlotStatsWithMedians)->Unit(benchmark::kMillisecond);
