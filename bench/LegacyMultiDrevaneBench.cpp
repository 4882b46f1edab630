// The apoptosis-enzyme engine: one 2,000-event sample acquired from a generated recording on the playback
// instrument, the adjustment before it untimed, on the manual clock, every event gated through the engine's
// regions and gates (target under 2 s wall). Its result row's benchmark stands with the other legacy rows
// (LegacyOrbanelBench.cpp).
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace ZarvoLegacy;

// Runs the protocol to its end on the manual clock, 100 ms a tick, answering its prompts; false when it
// does not end within the instrument time given.
bool RunToEnd(ZarvoLegacy::CZarvoAssayEngine& engine, ZarvoLegacy::CZarvoProtocol& protocol, CZarvoManualClock& clock,
              int limitMs)
{
    if (engine.GetProtocolEngine()->StartProtocol(&protocol, 0) != 0)
        return false;
    for (int ms = 0; ms < limitMs && protocol.GetStatus() == CZarvoProtocol::kRunning; ms += 100)
    {
        std::string description;
        protocol.GetStepDescription(description);
        if (description.rfind("MSG::", 0) == 0)
            protocol.NextStep();
        clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
    }
    return protocol.GetStatus() != CZarvoProtocol::kRunning;
}

void BM_LegacyMultiDrevaneSample2000Events(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    const QString recording = dir.filePath(QStringLiteral("zod.raw"));
    ZarvoRawGenerator::Options options;
    options.early = true;
    options.eventRate = ZarvoRawGenerator::kEarlyEventRate;
    options.pulses = 4000;
    options.populations = ZarvoRawGenerator::PopulationsNamed(QStringLiteral("zod"), true);
    options.header = ZarvoRawGenerator::Options::HeaderForm::None;
    QString error;
    if (!ZarvoRawGenerator::WriteFiles(options, recording, QString(), nullptr, &error))
    {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CZarvoLibraryContext::Instance().Reset();
    CZarvoManualClock clock(1000, 1700000000);
    ZarvoClock::SetSource(&clock);
    CZarvoTimerService::InstrumentMs();
    // The raw-data buffers a claim of the library makes.
    InitProcessBuffer();
    long long events = 0;
    {
        CZarvoInstrumentDriverDetached instrument;
        // After the driver: its construction empties the shared file name (the adjustment then measured no
        // baseline and the sample could not start).
        CZarvoRunDriverDetached::SetPlaybackFileName(recording.toStdString());
        instrument.Initialize();
        CZarvoMultiDrevaneAssayEngine engine;
        if (engine.Initialize(&instrument) != 0)
        {
            state.SkipWithError("the engine cannot be initialized");
            return;
        }
        CZarvoProtocol* adjust = nullptr;
        CZarvoProtocol* sampling = nullptr;
        engine.FindProtocol("Adjust Settings Protocol", adjust);
        engine.FindProtocol("Sampling Protocol", sampling);
        if (!adjust || !sampling || !RunToEnd(engine, *adjust, clock, 600000))
        {
            state.SkipWithError("the adjustment did not end");
            return;
        }
        for (auto _ : state)
        {
            engine.GetActiveEventRepository()->ClearAllEvents();
            engine.SetTerminationCount(2000, nullptr);
            if (!RunToEnd(engine, *sampling, clock, 200000))
            {
                state.SkipWithError("the sample did not end");
                return;
            }
            events += engine.GetActiveEventRepository()->GetNumEvents();
        }
        state.counters["events"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
        engine.Shutdown();
    }
    ZarvoClock::SetSource(nullptr);
    CZarvoPersistenceEngine::ReleaseRawDataFile();
    CZarvoLibraryContext::Instance().Reset();
    qunsetenv("ZARVO_ROOT");
}
BENCHMARK(BM_LegacyMultiDrevaneSample2000Events)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
