// The 2004 Zarvo25 build's worklist sequencer over a whole plate: 96 wells (mixer on, a quick clean every
// 12 samples) from the independent writer's file, against a loader that answers at once, with children
// that end on their first tick, on the manual clock through the protocol engine's timers; target <= 5 s wall.
#include "LegacyWorklistBenchHost.h"
#include "SequencerRunKit.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using namespace ZarvoLegacy;

// One-tick children in place of the engine's adjustment, sampling and quick clean.
using CBenchEngine = ZarvoLegacyTest::CStubbedEngine<CZarvoMultiDrevaneAssayEngineTivan96>;

using namespace ZarvoBenchWorklistHost;

void BM_Legacy25SequencerWholePlate(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo25);
    g_file = dir.filePath(QStringLiteral("plate.zwl")).toStdString();
    std::string wells;
    for (int w = 0; w < 96; ++w)
    {
        char name[8];
        std::snprintf(name, sizeof name, "%c%02d", 'A' + w / 12, w % 12 + 1);
        wells += std::string(wells.empty() ? "" : ", ") + "\"" + name + "\": {\"id\": \"S" + std::to_string(w) + "\"}";
    }
    // Assay 3 is MultiDrevane in the 2004 layout.
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25-json 2004 '" +
                                g_file + "' '{\"assay\": 3, \"quick_clean\": 12, \"wells\": {" + wells + "}}'";
    if (std::system(command.c_str()) != 0)
    {
        state.SkipWithError("the worklist cannot be written");
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
        return;
    }
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoLibraryContext::Instance().Reset();
    ZarvoLegacyTest::CTrayInstrument<> instrument;
    instrument.trayLoader.word = 0x01;
    {
        CBenchEngine engine;
        if (engine.Initialize(&instrument) != 0)
            state.SkipWithError("the engine cannot be initialized");
        for (const char* name : {"Adjust Settings Protocol", "Sampling Protocol", "Quick Clean Protocol"})
            engine.Replace(name, 1);
        Register(engine);
        CZarvoProtocol* sequencer = nullptr;
        engine.FindProtocol("Zarvo Sequencer", sequencer);
        CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
        for (auto _ : state)
        {
            if (!RunToEnd(protocols, sequencer, clock) || g_samples != 96)
            {
                state.SkipWithError("the run did not end after 96 samples");
                break;
            }
        }
        state.counters["samples"] = g_samples;
        engine.Shutdown();
    }
    CZarvoPersistenceEngine::ReleaseRawDataFile();
    CZarvoLibraryContext::Instance().Reset();
    ZarvoClock::SetSource(nullptr);
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    qunsetenv("ZARVO_ROOT");
}
BENCHMARK(BM_Legacy25SequencerWholePlate)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
