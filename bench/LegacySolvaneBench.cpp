// The single-pair expression row over 1,000,000 events, as one sample's row is written, with the gates of the
// FSC vs PM1 dot plot on (3, 4 and 6): PM1 statistics over R0 and R0 AND R3, PM2 over R0 AND R3 and
// R0 AND R3 AND R4, each with its median. Target: under 150 ms.
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
using namespace ZarvoLegacy;

void BM_LegacySolvaneRowMillionEvents(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    CZarvoLibraryContext::Instance().Reset();
    CZarvoInstrumentDriverDetached instrument;
    instrument.Initialize();
    CZarvoSolvaneAssayEngine engine;
    if (engine.Initialize(&instrument) != 0)
    {
        state.SkipWithError("the engine cannot be initialized");
        return;
    }
    ZarvoLegacy::CZarvoRegionGatingEngine& gating = *engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    gating.GetRegion(0, region);
    static_cast<CZarvoRectRegion*>(region)->SetRect(3.0f, 4.0f, 4.0f, 0.0f);
    for (int m = 3; m < 5; ++m)
    {
        gating.GetRegion(m, region);
        static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(100.0f);
        static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(4095.0f);
    }
    for (int g = 0; g < 15; ++g)
    {
        CZarvoGate* gate = nullptr;
        gating.GetGate(g, gate);
        gate->SetState(g == 3 || g == 4 || g == 6 ? 1 : 0);
    }
    ZarvoLegacy::CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> fsc(2.5f, 3.8f);
    std::lognormal_distribution<float> negative(std::log(25.0f), 0.25f), positive(std::log(400.0f), 0.25f);
    std::bernoulli_distribution pm1On(0.4), pm2On(0.3);
    for (int e = 0; e < 1000000; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (repository.CreateEventA(event) != 0)
        {
            state.SkipWithError("the repository is full");
            return;
        }
        const float pm1 = pm1On(random) ? positive(random) : negative(random);
        const float pm2 = pm2On(random) ? positive(random) : negative(random);
        event->SetParamValue(2, pm1);
        event->SetParamValue(4, pm2);
        event->SetParamValue(7, fsc(random));
        event->SetParamValue(8, std::log10(pm1));
        event->SetParamValue(9, std::log10(pm2));
    }
    gating.EvaluateAllRegions();
    gating.EvaluateAllGates();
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
BENCHMARK(BM_LegacySolvaneRowMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
