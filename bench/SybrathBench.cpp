// The mitochondrial-potential result row over 1,000,000 events with the counting gate on, in at most
// 600 ms; built once for the blue-laser engine and once for the early plate engine.
#ifdef ZARVO_BENCH_SYBRATH_PLATE
#include "CZarvoSybrathAssayEngineTivan96.h"
using Engine = CZarvoSybrathAssayEngineTivan96;
#else
#include "CZarvoSybrathAssayEngine.h"
using Engine = CZarvoSybrathAssayEngine;
#endif

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kEvents = 1000000;

void BM_SybrathRow(benchmark::State& state)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    // Written before Initialize(), so that the value is in place when the engine starts.
    driver.SettingsImage()[476] = 0;
    Engine engine;
    engine.Initialize(&driver);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating->GetRegionAt(0, region);
    // The cast is unchecked: region 0 has to be a rectangle, and regions 1 to 3 below have to be
    // dot plot markers.
    static_cast<CZarvoRectRegion*>(region)->SetRect(0.5f, 0.5f, 3.5f, 3.5f);
    for (int r = 1; r <= 3; ++r)
    {
        gating->GetRegionAt(r, region);
        static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    }
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // Set ahead of the fill, so that the pool is sized for the full million events.
    repository->SetPoolSize(kEvents);
    // A fixed seed gives the same events in each run, which keeps timings comparable.
    std::mt19937 random(48);
    std::uniform_real_distribution<float> linear(0.0f, 4000.0f);
    std::uniform_real_distribution<float> decades(0.0f, 4.0f);
    for (int i = 0; i < kEvents; ++i)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        // Columns 0 to 5 get linear values up to 4000, columns 6 to 9 logarithmic ones up to 4
        // decades.
        for (int p = 0; p < 6; ++p)
            row[p] = linear(random);
        for (int p = 6; p < 10; ++p)
            row[p] = decades(random);
    }
    // Gating runs once, after the regions are set and the events filled, and stays out of the
    // timing.
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();
    QTemporaryDir dir;
    CZarvoCSVFile file;
    file.Open(dir.filePath(QStringLiteral("rows.csv")), ZarvoAppend);
    // An untimed first write keeps one-time costs out of the loop, which goes on adding to the
    // same open file.
    engine.WriteCSV(&file);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.WriteCSV(&file));
    state.counters["events"] = repository->GetNumEvents();
    file.close();
    engine.Shutdown();
}

BENCHMARK(BM_SybrathRow)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
