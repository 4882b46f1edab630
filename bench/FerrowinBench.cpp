// The viability build over 1,000,000 events: the automatic analysis with the stand-in clustering library
// (rows, cluster regions and gate re-evaluation) in at most 200 ms, one result row in at most 300 ms.
#include "CZarvoFerrowinClusteringAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kEvents = 1000000;

// Replaces only the library's path, by the one the build defines in ZARVO_CLUSTER_STANDIN; the
// rest is the engine as it ships.
struct Ferrowin : CZarvoFerrowinClusteringAssayEngine
{
    QString ClusterLibraryPath() const override { return QStringLiteral(ZARVO_CLUSTER_STANDIN); }
};

// Debris, live, apoptotic and dead events; every gate on and evaluated.
void Fill(CZarvoAssayEngine& engine)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    std::mt19937 random(47);
    std::uniform_real_distribution<float> decades(0.0f, 4.0f);
    for (int i = 0; i < kEvents; ++i)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        // These three come first because the even parameters below are computed from them: 0 and 6
        // from 7, 2 from 8, 4 from 9. A decade of 2 gives 100 there, and the odd ones are a
        // constant 5.
        for (int p = 7; p < 10; ++p)
            row[p] = decades(random);
        for (int p = 0; p < 7; ++p)
            row[p] = p % 2 ? 5.0f : std::pow(10.0f, row[7 + (p / 2) % 3]);
    }
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    // The gates are switched on before the evaluation below, which covers active gates only.
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        gate->SetState(true);
    }
    // Regions before gates, since a gate combines the results of its regions.
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();
}

// The body holds the timing loop, so starting the engine and filling it stay outside the
// measurement. If Initialize fails, the body is not run at all. The driver is declared before the
// engine so that it is destroyed after it.
template <class Body> void WithEngine(benchmark::State& state, Body body)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    Ferrowin engine;
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the stand-in clustering library did not load");
        return;
    }
    Fill(engine);
    body(engine);
    state.counters["events"] = engine.GetActiveEventRepository()->GetNumEvents();
    engine.Shutdown();
}

void BM_FerrowinPerformClustering(benchmark::State& state)
{
    WithEngine(state, [&](Ferrowin& engine) {
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.PerformClustering());
    });
}
BENCHMARK(BM_FerrowinPerformClustering)->Unit(benchmark::kMillisecond);

void BM_FerrowinRow(benchmark::State& state)
{
    WithEngine(state, [&](Ferrowin& engine) {
        engine.PerformClustering();
        QTemporaryDir dir;
        CZarvoCSVFile file;
        file.Open(dir.filePath(QStringLiteral("rows.csv")), ZarvoAppend);
        // One row is written ahead of the loop, so that work done only for the first row of a file
        // is not timed.
        engine.WriteCSV(&file);
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.WriteCSV(&file));
        file.close();
    });
}
BENCHMARK(BM_FerrowinRow)->Unit(benchmark::kMillisecond);
} // namespace
