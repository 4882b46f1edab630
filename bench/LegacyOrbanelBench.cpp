// The legacy DNA-content engine's result row over 1,000,000 events: nine gates, the PM2 statistics of eight
// of them with their medians, as one sample's row is written (target: under 1.5 s).
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace ZarvoLegacy;

constexpr int kEvents = 1000000;

void BM_LegacyOrbanelRowMillionEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    CZarvoLibraryContext::Instance().Reset();
    CZarvoInstrumentDriverDetached instrument;
    instrument.Initialize();
    CZarvoOrbanelAssayEngine engine;
    if (engine.Initialize(&instrument) != 0)
    {
        state.SkipWithError("the engine cannot be initialized");
        return;
    }
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating->GetRegion(0, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(3.0f, 4095.0f, 4.0f, 0.0f);
    const float bounds[4][2] = {{250, 350}, {550, 650}, {350, 550}, {650, 1200}};
    for (int m = 0; m < 4; ++m)
    {
        gating->GetRegion(m + 1, region);
        static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(bounds[m][0]);
        static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(bounds[m][1]);
    }
    CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    std::mt19937 random(7);
    std::normal_distribution<float> g1(300.0f, 15.0f), g2(600.0f, 20.0f), s(450.0f, 80.0f);
    std::uniform_real_distribution<float> fsc(2.5f, 3.8f);
    for (int e = 0; e < kEvents; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (repository.CreateEventA(event) != 0)
        {
            state.SkipWithError("the repository is full");
            return;
        }
        event->SetParamValue(4, e % 3 == 0 ? g1(random) : e % 3 == 1 ? g2(random) : s(random));
        event->SetParamValue(7, fsc(random));
    }
    gating->EvaluateAllRegions();
    gating->EvaluateAllGates();
    int round = 0;
    for (auto _ : state)
    {
        CZarvoCSVFile* csv = nullptr;
        const std::string path = dir.filePath(QStringLiteral("r%1.csv").arg(round++)).toStdString();
        if (engine.GetPersistenceEngine()->OpenCSVFile(path, 1, csv) != 0 ||
            engine.GetPersistenceEngine()->AppendCSVDataset(csv) != 0)
        {
            state.SkipWithError("the row was not written");
            return;
        }
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
    }
    engine.Shutdown();
    CZarvoPersistenceEngine::ReleaseRawDataFile();
    CZarvoLibraryContext::Instance().Reset();
    qunsetenv("ZARVO_ROOT");
}
BENCHMARK(BM_LegacyOrbanelRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
