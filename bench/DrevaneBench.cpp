// The apoptosis-enzyme build: the positive populations of a quadrant marker over 1,000,000 events (target:
// at most 150 ms) and one result CSV row of a data set of 1,000,000 events (target: at most 300 ms), both
// on a gated plot.
#include "CZarvoDrevaneAssayEngine.h"
#include "ZarvoDrevanePositiveStats.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
constexpr int kEvents = 1000000;

// A six-channel engine with a million events of three populations, the gate "Plot 1" from a rectangle on
// plot 0 applied to plot 1 and the quadrant marker on plot 1. Null when it cannot be set up.
struct Rig
{
    CTestInstrumentDriver driver{6, 40000, 12};
    CZarvoDrevaneAssayEngine engine;

    bool Prepare()
    {
        if (engine.Initialize(&driver) != 0)
            return false;
        CZarvoEventRepository* repository = engine.GetActiveEventRepository();
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        std::mt19937 random(140);
        std::lognormal_distribution<float> live(std::log(30.0f), 0.3f), bright(std::log(900.0f), 0.3f);
        for (int e = 0; e < kEvents; ++e)
        {
            float* row = nullptr;
            if (repository->CreateEventA(row) != 0)
                return false;
            const int kind = e % 10; // 5 live, 3 apoptotic, 2 dead
            const float ylw = kind < 5 ? live(random) : bright(random);
            const float red = kind < 8 ? live(random) : bright(random);
            row[5] = 3.0f + 0.1f * float(kind % 3);
            row[7] = ylw;
            row[8] = red;
            row[2] = std::log10(ylw);
            row[3] = std::log10(red);
        }
        quint16 mask = 0;
        return gating->SetPlotType(0, ZarvoDotPlot, mask) == 0 && gating->SetDotPlotParams(0, 5, 2, mask) == 0 &&
               gating->SetPlotType(1, ZarvoDotPlot, mask) == 0 && gating->SetDotPlotParams(1, 2, 3, mask) == 0 &&
               gating->AddRectMarkerToPlot(0, "GR", 3.05f, 0.0f, 4.0f, 4.0f, 255) == 0 &&
               gating->AddPlotMarkerToRegionList(0, "GR") == 0 && gating->CreateGate("Plot 1", "GR") == 0 &&
               gating->ApplyGateToPlot(1, "Plot 1") == 0 && gating->AddQuadstatMarkerToPlot(1, "Q1", 100, 100, 0, 0) == 0 &&
               gating->EvaluateAllEvents() == 0;
    }
    ~Rig() { engine.Shutdown(); }
};

void BM_DrevaneComputeMarkerPositiveStats(benchmark::State& state)
{
    auto rig = std::make_unique<Rig>();
    if (!rig->Prepare())
    {
        state.SkipWithError("the engine could not be set up");
        return;
    }
    ZarvoQuadrantStats stats;
    for (auto _ : state)
    {
        if (ComputeMarkerPositiveStats(*rig->engine.GetRegionGatingEngine(), 1, "Q1", stats, 0, -1) != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(stats);
    }
    state.counters["positive"] = stats.count[0];
}
BENCHMARK(BM_DrevaneComputeMarkerPositiveStats)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrevaneCSVRow(benchmark::State& state)
{
    auto rig = std::make_unique<Rig>();
    QTemporaryDir dir;
    CZarvoCSVFile file;
    if (!rig->Prepare() || file.Open(dir.filePath("r.csv"), ZarvoCreate) != 0)
    {
        state.SkipWithError("the engine or file could not be set up");
        return;
    }
    for (auto _ : state)
        if (rig->engine.WriteCSV(&file) != 0)
            state.SkipWithError("no row");
}
BENCHMARK(BM_DrevaneCSVRow)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
