// The legacy engines' row benchmarks' common part: the engine set up on the playback instrument, its regions
// placed, a million events filled, then one sample's row written through the persistence engine per round.
#pragma once

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <random>

namespace ZarvoLegacyRowBench
{
using namespace ZarvoLegacy;

constexpr int kEvents = 1000000;

// Sets the engine up, places its regions, fills the repository with one event a call of fill and times the
// row.
inline void RowBench(benchmark::State& state, ZarvoLegacy::CZarvoAssayEngine& engine,
                     const std::function<void(CZarvoRegionGatingEngine&)>& place,
                     const std::function<void(CZarvoEvent&, int, std::mt19937&)>& fill, int events = kEvents)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    CZarvoLibraryContext::Instance().Reset();
    CZarvoInstrumentDriverDetached instrument;
    instrument.Initialize();
    if (engine.Initialize(&instrument) != 0)
    {
        state.SkipWithError("the engine cannot be initialized");
        return;
    }
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    place(*gating);
    CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    std::mt19937 random(7);
    for (int e = 0; e < events; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (repository.CreateEventA(event) != 0)
        {
            state.SkipWithError("the repository is full");
            return;
        }
        fill(*event, e, random);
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
} // namespace ZarvoLegacyRowBench
