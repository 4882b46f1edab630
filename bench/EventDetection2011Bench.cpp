// The 2011 event detection on one second of an eight-channel, 16-bit, 40 kHz stream with 5,000 pulses,
// in plate-instrument reads; the target is at most 20 ms per second of data.
#include "DetectionBenchSignal.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/CZarvoEventDetection2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kChannels = 8;
constexpr int kRate = 40000;
constexpr long kBlock = 1170;

void Detect2011OneSecond(benchmark::State& state)
{
    std::vector<short> samples = MakeDetectionSecond(kChannels, kRate, 2011);
    CTestInstrumentDriver driver(kChannels, kRate, 16);
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->Create(7, false) != 0)
            return 1;
        const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
        for (int i = 0; i < 7; ++i)
            r->SetParameterName(i, QString("P%1").arg(i), names[i], i == 6, i == 5);
        return 0;
    };
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine does not start");
        return;
    }
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    detection->SetMasterChannel(0);
    detection->SetMasterThreshold(200);
    detection->SetChannelForAreaWidthCalc(static_cast<int>(state.range(0)));
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200); // 1600 raw counts in units of eight
    long events = 0;
    for (auto _ : state)
    {
        repository->ClearAllEvents();
        repository->SetNumReadingsProcessed(0);
        for (long at = 0; at < kRate; at += kBlock)
            detection->DetectEvents(samples.data() + at * kChannels, std::min(kBlock, kRate - at));
        events = repository->GetNumEvents();
    }
    state.counters["events"] = static_cast<double>(events);
    engine.Shutdown();
}
} // namespace

// Argument: the area/width channel (-1 none, 0 the master, 4 another channel).
BENCHMARK(Detect2011OneSecond)->Arg(-1)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
