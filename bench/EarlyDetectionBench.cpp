// The early detection on 10 s of four 12-bit channels at 20 kHz with 5,000 pulses (target at most 20 ms
// up-sampled, at least 100 M samples/s without), and its baseline measurement of 125,000 readings (at
// most 5 ms).
#include "generations/early/CZarvoEventDetectionEarly.h"

#include "events/CZarvoEventRepository.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// MakeRecording synthesises one interleaved recording, four samples to a frame, and Detector sets
// up an engine whose baselines and threshold suit it. The detection benchmark feeds the recording
// block by block and counts the events left in the repository; the baseline benchmark hands over
// its beginning in a single call.
constexpr int kChannels = 4;
constexpr long kFrames = 200000; // 10 s at 20 kHz
// Must divide kFrames, since each copy takes a full block: 200,000 / 12,500 = 16 blocks.
constexpr long kBlock = 12500;

std::vector<short> MakeRecording()
{
    std::mt19937 random(18101);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<double> v(size_t(kFrames) * kChannels, 200.0);
    for (double& x : v)
        x += noise(random);
    for (int pulse = 0; pulse < 5000; ++pulse)
    {
        // Centres lie 199,960 / 5,000 = 39.992 frames apart, from 20 to about 199,940, so the 8
        // frames to either side stay inside the recording.
        const double centre = 20.0 + pulse * (double(kFrames - 40) / 5000.0);
        for (long i = long(centre) - 8; i <= long(centre) + 8; ++i)
        {
            // A bell with a deviation of 2 frames, down to about 0.0003 of its height at 8 frames.
            // The peaks rise from 600 in channel 0 to 1,200 in channel 3.
            const double g = std::exp(-0.5 * std::pow((i - centre) / 2.0, 2.0));
            for (int c = 0; c < kChannels; ++c)
                v[size_t(i) * kChannels + size_t(c)] += g * (600.0 + 200.0 * c);
        }
    }
    std::vector<short> samples(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        samples[i] = short(std::lround(std::min(4095.0, v[i])));
    return samples;
}

struct Detector
{
    // Declared before the engine, so it outlives it; Shutdown runs before either is destroyed.
    CTestInstrumentDriver driver{kChannels, 20000, 12};
    CTestAssayEngine engine;
    CZarvoEventDetectionEarly* detection = nullptr;
    Detector()
    {
        engine.Initialize(&driver);
        engine.GetActiveEventRepository()->Create(kChannels, false);
        detection = dynamic_cast<CZarvoEventDetectionEarly*>(engine.GetEventDetectionEngine());
        detection->SetMasterChannel(3);
        detection->SetMasterThreshold(100);
        for (int c = 0; c < kChannels; ++c)
            detection->SetBaselineValue(c, 200);
    }
    ~Detector() { engine.Shutdown(); }
};
} // namespace

static void BM_EarlyDetectEvents(benchmark::State& state)
{
    const std::vector<short> recording = MakeRecording();
    Detector d;
    d.detection->EnableUpsampling(state.range(0) != 0);
    CZarvoEventRepository* repository = d.engine.GetActiveEventRepository();
    std::vector<short> block(size_t(kBlock) * kChannels);
    long events = 0;
    for (auto _ : state)
    {
        // Without this the events of all passes would pile up, and the counter would not be that
        // of one pass.
        repository->ClearAllEvents();
        for (long at = 0; at < kFrames; at += kBlock)
        {
            // The detection gets a copy, so the recording stays the same for each pass; the
            // copying is part of the time.
            std::copy(recording.begin() + at * kChannels, recording.begin() + (at + kBlock) * kChannels, block.begin());
            d.detection->DetectEvents(block.data(), kBlock);
        }
        events = repository->GetNumEvents();
    }
    state.counters["events"] = double(events);
    // The 800,000 samples of a pass are multiplied by the passes and divided by the time: 8 ms a
    // pass gives 100 M samples/s.
    state.counters["samples/s"] =
        benchmark::Counter(double(kFrames) * kChannels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EarlyDetectEvents)->ArgName("upsampled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_EarlyFindBaseline(benchmark::State& state)
{
    const std::vector<short> recording = MakeRecording();
    Detector d;
    for (auto _ : state)
        d.detection->FindBaseline(const_cast<short*>(recording.data()), 125000);
}
BENCHMARK(BM_EarlyFindBaseline)->Unit(benchmark::kMillisecond);
