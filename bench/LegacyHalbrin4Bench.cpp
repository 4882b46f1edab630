// The CD3/CD4 worklist sequencer over a whole plate: 96 wells of 2 replicates each (mixer on, a quick clean
// every 12 samples) against a loader that answers at once and children that end after a few ticks, on the
// manual clock through the protocol engine's timers; target under 2 s wall.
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

std::string g_file;
bool FileName(intptr_t, char* buffer, int size)
{
    if (int(g_file.size()) >= size)
        return false;
    std::strcpy(buffer, g_file.c_str());
    return true;
}
bool NewSession(intptr_t, intptr_t* session, intptr_t* csv)
{
    *session = *csv = 0;
    return true;
}
void SampleInfo(intptr_t, int, const char*, int, bool, float, float) {}
bool LoadSample(intptr_t)
{
    return true;
}
void PauseText(intptr_t, int) {}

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
    engine.RegisterLoadSampleMsgCallback(reinterpret_cast<ZarvoEngineCallback>(&LoadSample));
    engine.RegisterGetWorklistFileNameCallback(reinterpret_cast<ZarvoEngineCallback>(&FileName));
    engine.RegisterStartNewSessionCallback(reinterpret_cast<ZarvoEngineCallback>(&NewSession));
    engine.RegisterSetSampleInfoCallback(reinterpret_cast<ZarvoEngineCallback>(&SampleInfo));
    engine.RegisterSetPauseResumeBtnTextCallback(reinterpret_cast<ZarvoEngineCallback>(&PauseText));
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Zarvo Sequencer", found);
    auto* sequencer = dynamic_cast<CZarvoHalbrin4SequencerProtocol*>(found);
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    int samples = 0;
    for (auto _ : state)
    {
        if (!sequencer || protocols->StartProtocol(sequencer) != 0)
        {
            state.SkipWithError("the sequencer does not start");
            break;
        }
        for (int ticks = 0; ticks < 200000 && protocols->IsServiced(sequencer); ++ticks)
        {
            clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
            if (sequencer->GetStatus() == CZarvoProtocol::kSuspended)
                protocols->ResumeProtocol(sequencer);
        }
        samples = sequencer->SampleCount();
        if (protocols->IsServiced(sequencer))
            state.SkipWithError("the run did not end");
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
