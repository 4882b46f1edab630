// The older generation's event detection on one second of a six-channel, 16-bit, 40 kHz stream with 5,000
// pulses, in plate-instrument reads, in each form and factor; the target is at most 20 ms per second of
// data, and no allocation once the first block has been detected.
#include "DetectionBenchSignal.h"
#include "events/CZarvoEventRepository.h"
#include "generations/older/CZarvoEventDetectionOlder.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace
{
std::atomic<long> g_allocations{0};
}

// Every allocation of this program is counted, so the benchmark can tell whether detection allocates.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
constexpr int kChannels = 6;
constexpr int kRate = 40000;
constexpr long kBlock = (16384 - 4) / kChannels;

// Arguments: form (0 quantitation, 1 five-parameter) and the cut-off preset (quantitation: 0 eight-fold,
// 1 four-fold, 3 two-fold).
void DetectOlderOneSecond(benchmark::State& state)
{
    std::vector<short> samples = MakeDetectionSecond(kChannels, kRate, 2007);
    SetZarvoOlderForm(state.range(0) == 1 ? EZarvoOlderForm::FiveParameter : EZarvoOlderForm::Quantitation);
    CTestInstrumentDriver driver(kChannels, kRate, 16);
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->Create(9, false) != 0)
            return 1;
        const char* names[] = {"FL5-P", "FL4-P", "FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
        for (int i = 0; i < 9; ++i)
            r->SetParameterName(i, QString("P%1").arg(i), names[i], i == 8, i == 7);
        return 0;
    };
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine does not start");
        return;
    }
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    detection->SetMasterChannel(kChannels - 1);
    detection->SetUpsamplingCutoffFrequency(static_cast<int>(state.range(1)));
    detection->SetMasterThreshold(200);
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200); // 1600 raw counts in units of eight
    long events = 0;
    long allocations = 0;
    for (auto _ : state)
    {
        repository->ClearAllEvents();
        repository->SetNumReadingsProcessed(0);
        detection->DetectEvents(samples.data(), kBlock);
        const long before = g_allocations.load();
        for (long at = kBlock; at < kRate; at += kBlock)
            detection->DetectEvents(samples.data() + at * kChannels, std::min(kBlock, kRate - at));
        allocations = g_allocations.load() - before;
        events = repository->GetNumEvents();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["allocations"] = static_cast<double>(allocations);
    engine.Shutdown();
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
}
} // namespace

BENCHMARK(DetectOlderOneSecond)
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
