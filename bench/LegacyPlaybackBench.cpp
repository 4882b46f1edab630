// The legacy playback instrument: one second of instrument time (two 38,480-sample blocks, ten engine
// ticks with detection, regions and gates) on the manual clock. "core_share" is the processor time one
// second of playback costs, as a share of one core (target: below 0.02).
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
class CBenchEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Bench";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "BEN";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
};

void BM_LegacyPlaybackSecond(benchmark::State& state)
{
    using namespace ZarvoLegacy;
    CZarvoLibraryContext::Instance().Reset();
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoTimerService::InstrumentMs();
    InitProcessBuffer();
    QTemporaryDir dir;
    const QString name = dir.filePath("pulses.raw");
    {
        // Ten blocks' worth: a 10-frame pulse every 100 frames on the master channel.
        std::vector<short> samples;
        for (int frame = 0; frame < CZarvoDetachedPlayback::kBlockSamples / 4 * 10; ++frame)
            for (int c = 0; c < 4; ++c)
                samples.push_back(short(c == 3 && frame % 100 >= 50 && frame % 100 < 60 ? 1000 : 100));
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    }
    CZarvoInstrumentDriverDetached instrument;
    // After the driver: its construction empties the shared file name (before, no block was ever played).
    CZarvoRunDriverDetached::SetPlaybackFileName(name.toStdString());
    CBenchEngine engine;
    engine.Initialize(&instrument);
    engine.GetEventDetectionEngine()->SetMasterChannel(3);
    engine.GetEventDetectionEngine()->SetBaselineValue(3, 100);
    engine.GetEventDetectionEngine()->SetMasterThreshold(50);
    instrument.Initialize();
    instrument.GetRunDriver()->EnableEventDetection(engine.GetEventDetectionEngine());
    long long events = 0;
    for (auto _ : state)
    {
        for (int tick = 0; tick < 10; ++tick)
        {
            clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
        }
        events += engine.GetActiveEventRepository()->GetNumEvents();
        state.PauseTiming();
        engine.GetActiveEventRepository()->ClearAllEvents();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(events);
    instrument.GetRunDriver()->Abort();
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
    CZarvoTimerService::InstrumentMs();
    ZarvoClock::SetSource(nullptr);
    // Each iteration is one second of instrument time.
    state.counters["core_share"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["events_per_s"] = double(events) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_LegacyPlaybackSecond)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
