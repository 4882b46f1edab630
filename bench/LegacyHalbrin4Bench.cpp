// The CD3/CD4 worklist sequencer over a whole plate: 96 wells of 2 replicates each (mixer on, a quick clean
// every 12 samples) against a loader that answers at once and children that end after a few ticks, on the
// manual clock through the protocol engine's timers; target under 2 s wall.
#include "LegacyWorklistBenchHost.h"
#include "SequencerRunKit.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4SequencerProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using namespace ZarvoLegacy;

// Children that end on their first tick in place of the engine's adjustment, sampling and quick clean.
using CBenchEngine = ZarvoLegacyTest::CStubbedEngine<CZarvoHalbrin4AssayEngineTivan96>;

using namespace ZarvoBenchWorklistHost;

void BM_LegacyHalbrin4SequencerWholePlate(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    g_file = dir.filePath(QStringLiteral("plate.zwl")).toStdString();
    std::string wells;
    for (int w = 0; w < 96; ++w)
    {
        char name[8];
        std::snprintf(name, sizeof name, "%c%02d", 'A' + w / 12, w % 12 + 1);
        wells += std::string(wells.empty() ? "" : ", ") + "\"" + name + "\": {\"id\": \"S" + std::to_string(w) +
                 "\", \"lot\": \"L\", \"expiry\": \"E\", \"replicates\": 2, \"reagent\": \"" +
                 (w % 2 ? "CD8" : "CD4") + "\"}";
    }
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-halbrin4 '" + g_file +
                                "' '{\"quick_clean\": 12, \"wells\": {" + wells + "}}'";
    if (std::system(command.c_str()) != 0)
    {
        state.SkipWithError("the worklist cannot be written");
        return;
    }
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoLibraryContext::Instance().Reset();
    ZarvoLegacyTest::CTrayInstrument<> instrument;
    instrument.trayLoader.word = 0x01;
    CBenchEngine engine;
    if (engine.Initialize(&instrument) != 0)
    {
        state.SkipWithError("the engine cannot be initialized");
        return;
    }
    for (const char* name : {"Adjust Settings Protocol", "Sampling Protocol", "Quick Clean Protocol"})
        engine.Replace(name, 1);
    Register(engine);
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Zarvo Sequencer", found);
    auto* sequencer = dynamic_cast<CZarvoHalbrin4SequencerProtocol*>(found);
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    int samples = 0;
    for (auto _ : state)
    {
        if (!RunToEnd(protocols, sequencer, clock))
        {
            state.SkipWithError("the run did not end");
            break;
        }
        samples = sequencer->SampleCount();
    }
    state.counters["samples"] = samples;
    engine.Shutdown();
    CZarvoPersistenceEngine::ReleaseRawDataFile();
    CZarvoLibraryContext::Instance().Reset();
    ZarvoClock::SetSource(nullptr);
    qunsetenv("ZARVO_ROOT");
}
BENCHMARK(BM_LegacyHalbrin4SequencerWholePlate)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
