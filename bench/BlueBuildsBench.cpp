// The cytotoxicity, DNA-fragmentation, dye-tracking, membrane-marker apoptosis and DNA-content result rows
// over 1,000,000 events: one Fynlore row with every gate active in at most 1 s, one Marlo row in at most
// 300 ms, one Quenmor row in at most 500 ms, one Tramo and one Orbanel row in at most 300 ms each.
#include "CZarvoFynloreAssayEngine.h"
#include "CZarvoMarloAssayEngine.h"
#include "CZarvoOrbanelAssayEngine.h"
#include "CZarvoQuenmorAssayEngine.h"
#include "CZarvoTramoAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kEvents = 1000000;

// Events spread over every region, every gate on and evaluated.
void Fill(CZarvoAssayEngine& engine)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    repository->SetPoolSize(kEvents);
    engine.PrepareEventDetection();
    std::mt19937 random(46);
    std::uniform_real_distribution<float> decades(0.0f, 4.0f);
    std::uniform_real_distribution<float> linear(0.0f, 4000.0f);
    for (int i = 0; i < kEvents; ++i)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        for (int p = 0; p < 7; ++p)
            row[p] = linear(random);
        for (int p = 7; p < 10; ++p)
            row[p] = decades(random);
    }
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    gating->EvaluateAllEvents();
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        gate->SetState(true);
    }
    gating->EvaluateAllActiveGates();
}

template <class Engine> void Row(benchmark::State& state, void (*place)(CZarvoRegionGatingEngine&))
{
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    Engine engine;
    engine.Initialize(&driver);
    place(*engine.GetRegionGatingEngine());
    Fill(engine);
    QTemporaryDir dir;
    CZarvoCSVFile file;
    file.Open(dir.filePath(QStringLiteral("rows.csv")), ZarvoAppend);
    engine.WriteCSV(&file);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.WriteCSV(&file));
    state.counters["events"] = engine.GetActiveEventRepository()->GetNumEvents();
    file.close();
    engine.Shutdown();
}

void PlaceQuadrants(CZarvoRegionGatingEngine& gating)
{
    CZarvoRegion* region = nullptr;
    gating.GetRegionAt(0, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(0.5f, 0.5f, 3.5f, 3.5f);
    gating.GetRegionAt(1, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    gating.GetRegionAt(2, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(10.0f);
    gating.GetRegionAt(3, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(1.0f, 1.0f, 3.0f, 3.0f);
}

void BM_FynloreRowAllGates(benchmark::State& state)
{
    Row<CZarvoFynloreAssayEngine>(state, &PlaceQuadrants);
}
BENCHMARK(BM_FynloreRowAllGates)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every gate on: the gated statistics of both dyes over the first gating set.
void BM_QuenmorRowAllGates(benchmark::State& state)
{
    Row<CZarvoQuenmorAssayEngine>(state, &PlaceQuadrants);
}
BENCHMARK(BM_QuenmorRowAllGates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarloRow(benchmark::State& state)
{
    Row<CZarvoMarloAssayEngine>(state, [](CZarvoRegionGatingEngine& gating) {
        for (int k = 0; k < 3; ++k)
        {
            CZarvoRegion* region = nullptr;
            gating.GetRegionAt(k, region);
            static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(1000.0f * k);
            static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(1000.0f * k + 900.0f);
        }
        CZarvoRegion* region = nullptr;
        gating.GetRegionAt(4, region);
        static_cast<CZarvoRectRegion*>(region)->SetRect(500.0f, 1.0f, 3500.0f, 3.0f);
    });
}
BENCHMARK(BM_MarloRow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every gate on: the plain quadrant gates, outside excess debris, both cursors.
void BM_TramoRowAllGates(benchmark::State& state)
{
    Row<CZarvoTramoAssayEngine>(state, [](CZarvoRegionGatingEngine& gating) {
        CZarvoRegion* region = nullptr;
        gating.GetRegionAt(0, region);
        static_cast<CZarvoRectRegion*>(region)->SetRect(0.5f, 0.5f, 3.5f, 3.5f);
        for (int r = 1; r < 3; ++r)
        {
            gating.GetRegionAt(r, region);
            static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
            static_cast<CZarvoDotPlotMarker*>(region)->SetAngle(8.0f);
        }
    });
}
BENCHMARK(BM_TramoRowAllGates)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every gate on: both blocks of four markers and the events-of-interest rectangle.
void BM_OrbanelRowAllGates(benchmark::State& state)
{
    Row<CZarvoOrbanelAssayEngine>(state, [](CZarvoRegionGatingEngine& gating) {
        CZarvoRegion* region = nullptr;
        gating.GetRegionAt(0, region);
        static_cast<CZarvoRectRegion*>(region)->SetRect(0.5f, 500.0f, 3.5f, 3500.0f);
        for (int k = 1; k < 5; ++k)
        {
            gating.GetRegionAt(k, region);
            static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(800.0f * k - 700.0f);
            static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(800.0f * k);
        }
    });
}
BENCHMARK(BM_OrbanelRowAllGates)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
