// The proliferation row over 1,000,000 events (quadrant mode: 15 medians over both gate sets' gates), built
// once for the blue and once for the early proliferation build; for the early build also the 29 gates over
// 1,000,000 events and exporting a session of 96 data sets of 10,000 events to CSV.
#if ZARVO_BRASTEL_EARLY
#include "CZarvoBrastelAssayEngineTivan96.h"
using BrastelEngine = CZarvoBrastelAssayEngineTivan96;
#else
#include "CZarvoBrastelAssayEngine.h"
using BrastelEngine = CZarvoBrastelAssayEngine;
#endif

#include "base/CZarvoHandleRegistry.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

extern "C" int32_t ZarvoAssayEngine_ExportToCSVFile(ZarvoHandle, ZarvoHandle, const char*, intptr_t,
                                                     bool (*)(intptr_t, int32_t, int32_t));

namespace
{
// Resting, two generations and dead cells in decades of PM3 and PM2, the markers between them.
void Place(CZarvoRegionGatingEngine& gating)
{
    CZarvoRegion* region = nullptr;
    gating.GetRegionAt(0, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(200.0f, 0.0f, 4000.0f, 5.0f);
    gating.GetRegionAt(3, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(200.0f, 0.0f, 4000.0f, 5.0f);
    gating.GetRegionAt(1, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.5f);
    gating.GetRegionAt(2, region);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.5f);
    const float bounds[3][2] = {{700, 1500}, {350, 700}, {150, 350}};
    for (int m = 0; m < 3; ++m)
    {
        gating.GetRegionAt(4 + m, region);
        static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(bounds[m][0]);
        static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(bounds[m][1]);
    }
}

void Fill(CZarvoAssayEngine& engine, int events, unsigned seed)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    repository->ClearAllEvents();
    std::mt19937 random(seed);
    std::normal_distribution<float> spread(0.0f, 0.08f);
    const float green[4] = {3.0f, 2.7f, 2.4f, 3.0f};
    const float red[4] = {1.0f, 1.0f, 1.0f, 3.0f};
    for (int i = 0; i < events; ++i)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        const int population = i % 4;
        const float fsc = 2.8f + spread(random), pm3 = green[population] + spread(random),
                    pm2 = red[population] + spread(random);
        const float values[10] = {std::pow(10.0f, fsc), 6, std::pow(10.0f, pm3), 5, std::pow(10.0f, pm2), 5,
                                  static_cast<float>(i), fsc, pm3, pm2};
        std::copy(values, values + 10, row);
    }
    repository->SetNumReadingsProcessed(events * 20L);
    engine.GetRegionGatingEngine()->EvaluateAllEvents();
    engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
}

struct Rig
{
    Rig() : driver(4, 20000, 12)
    {
        driver.SettingsImage()[476] = 0;
        driver.Run().SetFlowConstant(0.1f);
        engine.Initialize(&driver);
        Place(*engine.GetRegionGatingEngine());
    }
    ~Rig() { engine.Shutdown(); }
    CTestInstrumentDriver driver;
    BrastelEngine engine;
};

void BM_BrastelRowQuadrants(benchmark::State& state)
{
    Rig rig;
    Fill(rig.engine, 1000000, 46);
    QTemporaryDir dir;
    CZarvoCSVFile file;
    file.Open(dir.filePath(QStringLiteral("rows.csv")), ZarvoAppend);
    rig.engine.WriteCSV(&file);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.engine.WriteCSV(&file));
    state.counters["events"] = rig.engine.GetActiveEventRepository()->GetNumEvents();
    file.close();
}
BENCHMARK(BM_BrastelRowQuadrants)->Unit(benchmark::kMillisecond)->Iterations(3);

#if ZARVO_BRASTEL_EARLY
void BM_BrastelTwentyNineGates(benchmark::State& state)
{
    Rig rig;
    Fill(rig.engine, 1000000, 47);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.engine.GetRegionGatingEngine()->EvaluateAllActiveGates());
}
BENCHMARK(BM_BrastelTwentyNineGates)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BrastelExport96Wells(benchmark::State& state)
{
    QTemporaryDir dir;
    auto rig = std::make_unique<Rig>();
    const ZarvoHandle engine = ZarvoExports::AdoptEngine(std::unique_ptr<CZarvoAssayEngine>(new BrastelEngine()),
        CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&rig->driver),
                                             CZarvoHandleRegistry::Kind::Driver));
    auto* brastel = static_cast<BrastelEngine*>(ZarvoExports::Engine(engine));
    Place(*brastel->GetRegionGatingEngine());
    CZarvoPersistenceEngine* files = brastel->GetPersistenceEngine();
    const QByteArray path = dir.filePath(QStringLiteral("plate.BRS.FCS")).toUtf8();
    CZarvoFCSSession* session = nullptr;
    files->OpenFCSSession(path.constData(), ZarvoAppend, session, false, false);
    for (int well = 0; well < 96; ++well)
    {
        brastel->SetSampleCounter(well + 1);
        Fill(*brastel, 10000, 100 + well);
        files->AppendFCSDataset(session, true);
    }
    const ZarvoHandle handle = CZarvoHandleRegistry::Instance().Add(session, CZarvoHandleRegistry::Kind::Session,
                                                                    engine);
    const QByteArray csv = dir.filePath(QStringLiteral("plate.BRS.CSV")).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZarvoAssayEngine_ExportToCSVFile(engine, handle, csv.constData(), 0, nullptr));
    files->CloseFCSSession(session, nullptr);
}
BENCHMARK(BM_BrastelExport96Wells)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif
} // namespace
