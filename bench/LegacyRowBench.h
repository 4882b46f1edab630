// The legacy engines' row benchmarks' common part: the engine set up on the playback instrument, its regions
// placed, a million events filled, then one sample's row written through the persistence engine per round.
#pragma once

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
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

// A plate expression engine's row (either edition, the parameters of its green and red signals by index):
// live, mid, late and dead cells a decade apart on the two fluorescence log parameters, nine in ten inside
// the rectangles (regions 0 and 3), the quadrant markers at 2 decades, the histogram marker from 100 to 4000.
inline void ZodRowBench(benchmark::State& state, ZarvoLegacy::CZarvoAssayEngine& engine, int green, int red,
                        int greenLog, int redLog, int events = kEvents)
{
    std::uniform_int_distribution<int> kind(0, 3);
    std::normal_distribution<float> spread(0.0f, 0.1f);
    std::uniform_real_distribution<float> fsc(2.1f, 4.0f);
    RowBench(
        state, engine,
        [](CZarvoRegionGatingEngine& gating)
        {
            CZarvoRegion* region = nullptr;
            for (int r : {0, 3})
            {
                gating.GetRegion(r, region);
                static_cast<CZarvoRectRegion*>(region)->SetRect(2.3f, 4.0f, 4.0f, 0.0f);
            }
            for (int r : {1, 2})
            {
                gating.GetRegion(r, region);
                static_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(2.0f);
            }
            gating.GetRegion(4, region);
            static_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(100.0f);
            static_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(4000.0f);
        },
        [&](CZarvoEvent& event, int, std::mt19937& random)
        {
            const int k = kind(random); // live, mid (green), late (both), dead (red)
            const float g = (k == 1 || k == 2 ? 2.5f : 1.5f) + spread(random);
            const float r = (k == 2 || k == 3 ? 2.5f : 1.5f) + spread(random);
            event.SetParamValue(green, std::pow(10.0f, g));
            event.SetParamValue(red, std::pow(10.0f, r));
            event.SetParamValue(greenLog, g);
            event.SetParamValue(redLog, r);
            event.SetParamValue(7, fsc(random));
        },
        events);
}
} // namespace ZarvoLegacyRowBench
