// The legacy library's detection and gating: DetectEvents on 10 s of four 12-bit channels at 20 kHz with
// 5,000 pulses (at least 30 M frames/s, up-sampled at least 4 M input frames/s), FindBaseline of 125,000
// frames (under 5 ms), 7 regions and 11 gates over 1,000,000 events (under 150 ms), a 10-operand truth
// table (under 0.2 ms), the pool's growth from 200,000 to 1,000,000 events (under 100 ms in all) and the
// cluster test (at least 300 M events/s).
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
constexpr int kChannels = 4;
constexpr int kFrames = 200000; // 10 s at 20 kHz
constexpr int kBlock = 12500;   // the pool's 50,000-sample buffers

const std::vector<short>& Recording()
{
    // Built once and shared by the detection and baseline benchmarks. The fixed seed makes every
    // pass work on the same recording.
    static const std::vector<short> samples = []
    {
        std::mt19937 random(18101);
        std::normal_distribution<double> noise(0.0, 2.0);
        // The sum of baseline, noise and pulses is kept in doubles and rounded once at the end, so
        // small contributions are not lost.
        std::vector<double> v(size_t(kFrames) * kChannels, 200.0);
        for (double& x : v)
            x += noise(random);
        for (int pulse = 0; pulse < 5000; ++pulse)
        {
            // Centres are 199,960 / 5,000 = 39.992 frames apart, so they drift against the frame
            // grid and the peaks do not all fall on a sample. They run from 20 to about 199,940,
            // which leaves room for the 8 frames on either side.
            const double centre = 20.0 + pulse * (double(kFrames - 40) / 5000.0);
            for (int i = int(centre) - 8; i <= int(centre) + 8; ++i)
            {
                // A Gaussian with a sigma of 2 frames. Cutting it at 8 frames, or 4 sigma, loses
                // nothing visible: exp(-8) of the tallest pulse, 1,200 counts, is 0.4.
                const double g = std::exp(-0.5 * std::pow((i - centre) / 2.0, 2.0));
                for (int c = 0; c < kChannels; ++c)
                    v[size_t(i) * kChannels + size_t(c)] += g * (600.0 + 200.0 * c);
            }
        }
        std::vector<short> out(v.size());
        // Rounded to the nearest count and limited to the 12-bit maximum. Peaks reach about 1,400,
        // so the limit does not flatten them.
        for (size_t i = 0; i < v.size(); ++i)
            out[i] = short(std::lround(std::min(4095.0, v[i])));
        return out;
    }();
    return samples;
}

class Listener : public IZarvoEventListener
{
public:
    // Receives the measured values of a pulse and stores them in the event the detection passes
    // in; the unnamed float is left out.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
};

void Name(CZarvoEventRepository& repository)
{
    // The parameter count is set before the names, which are given by index.
    repository.Create(kLegacyParameterCount);
    for (int n = 0; n < kLegacyParameterCount; ++n)
        repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
}

// Runs the same recording with the same settings for both detection benchmarks, so the difference
// between their times is the cost of up-sampling.
void Detect(benchmark::State& state, bool upsample)
{
    const std::vector<short>& samples = Recording();
    CZarvoEventRepository repository;
    Name(repository);
    Listener listener;
    // Declared last because it is given the addresses of the repository and the listener; both
    // outlive it.
    CZarvoEventDetection detection;
    detection.Initialize(&repository, kChannels, kChannels, 5000, 12, &listener);
    detection.SetMasterChannel(3);
    detection.SetMasterThreshold(100);
    detection.EnableUpsampling(upsample);
    // The baselines are given the level the recording was made with, which keeps FindBaseline out
    // of this measurement.
    for (int c = 0; c < kChannels; ++c)
        detection.SetBaselineValue(c, 200);
    for (auto _ : state)
    {
        // Every pass starts from an empty repository, so the count after the loop is that of one
        // pass and the pool does not keep growing.
        repository.ClearAllEvents();
        // 16 blocks in order through one detector. The offset is multiplied by the channel count
        // because the samples of a frame lie side by side.
        for (int first = 0; first < kFrames; first += kBlock)
            detection.DetectEvents(samples.data() + size_t(first) * kChannels, kBlock);
        benchmark::DoNotOptimize(repository.GetNumEvents());
    }
    state.counters["events"] = repository.GetNumEvents();
    // The library multiplies this by the iterations and divides by the time: 200,000 frames in 5
    // ms shows as 40 M/s. With up-sampling it still counts input frames.
    state.counters["frames_per_s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LegacyDetectEvents(benchmark::State& state)
{
    Detect(state, false);
}
BENCHMARK(BM_LegacyDetectEvents)->Unit(benchmark::kMillisecond);

void BM_LegacyDetectEventsUpsampled(benchmark::State& state)
{
    Detect(state, true);
}
BENCHMARK(BM_LegacyDetectEventsUpsampled)->Unit(benchmark::kMillisecond);

void BM_LegacyFindBaseline(benchmark::State& state)
{
    const std::vector<short>& samples = Recording();
    CZarvoEventRepository repository;
    Name(repository);
    Listener listener;
    CZarvoEventDetection detection;
    detection.Initialize(&repository, kChannels, kChannels, 5000, 12, &listener);
    for (auto _ : state)
    {
        // The count is in frames: 125,000 of the recording's 200,000, or 500,000 samples.
        detection.FindBaseline(samples.data(), 125000);
        benchmark::DoNotOptimize(detection.GetBaselineValue(3));
    }
}
BENCHMARK(BM_LegacyFindBaseline)->Unit(benchmark::kMillisecond);

constexpr int kEvents = 1000000;

// The data the gating and cluster benchmarks work on, set up in full by the constructor. The
// repository is declared before the engine that points to it, so it is destroyed after it.
struct Gated
{
    CZarvoEventRepository repository;
    CZarvoRegionGatingEngine engine;
    std::vector<std::int32_t> labels;
    Gated()
    {
        Name(repository);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> linear(0.0f, 4095.0f), log(0.0f, 3.6f);
        for (int i = 0; i < kEvents; ++i)
        {
            CZarvoEvent* event = nullptr;
            repository.CreateEventA(event);
            // Parameters 0 to 6 get values on the linear 12-bit scale, 7 to 9 on the logarithmic
            // one, whose 3.6 is close to log10(4095).
            for (int n = 0; n < 7; ++n)
                event->SetParamValue(n, linear(random));
            for (int n = 7; n < 10; ++n)
                event->SetParamValue(n, log(random));
        }
        // The table is brought to its full size here, before its address goes to the clusters;
        // resizing it later could move it. Labels repeat 0, 1, 2, 3, a quarter of the events each.
        labels.resize(kEvents);
        for (int i = 0; i < kEvents; ++i)
            labels[size_t(i)] = i % 4;
        engine.SetEventRepository(&repository);
        auto* rect = new CZarvoRectRegion;
        rect->Create(&engine, "FSCLogMax", "PM1LogMax");
        rect->SetRect(0.5f, 0.5f, 3.0f, 3.0f);
        engine.AddRegion(rect);
        // The third marker has a linear x parameter, hence an intercept of 2,000 where the others
        // have 1.5 and 1.2.
        for (const auto& [x, y, at, degrees] : {std::tuple{"PM1LogMax", "PM2LogMax", 1.5f, 10.0f},
                                                std::tuple{"PM2LogMax", "PM1LogMax", 1.2f, -15.0f},
                                                std::tuple{"FSCMax", "PM1LogMax", 2000.0f, 30.0f}})
        {
            auto* marker = new CZarvoDotPlotMarker;
            marker->Create(&engine, x, y);
            marker->SetXIntercept(at);
            marker->SetRotation(degrees);
            engine.AddRegion(marker);
        }
        auto* histogram = new CZarvoHistogramMarker;
        histogram->Create(&engine, "PM2Max");
        histogram->SetLowerBound(100);
        histogram->SetUpperBound(3000);
        engine.AddRegion(histogram);
        // These come after the rectangle, three dot plot markers and the histogram marker, which
        // makes them R5 and R6. BM_LegacyClusterTest relies on that position.
        for (int k = 1; k <= 2; ++k)
        {
            auto* cluster = new CZarvoCluster;
            cluster->Create(&engine, k);
            cluster->SetLabelTable(labels.data(), kEvents);
            engine.AddRegion(cluster);
        }
        // The definitions refer to R0 to R6, so all seven regions are added before the first gate
        // is defined.
        for (const char* definition :
             {"R0", "R0 AND (NOT R1)", "R0 AND R1", "R0 AND (NOT R1) AND (NOT R2)", "R0 AND R1 AND (NOT R2)",
              "R0 AND R1 AND R2", "R5", "R6", "R5 OR R6", "NOT (R3 OR R4 OR R5 OR R6)", "(R1 AND R2) OR (R3 AND R4)"})
        {
            auto* gate = new CZarvoGate;
            gate->Create(&engine);
            gate->SetDefinition(definition);
            engine.AddGate(gate);
        }
    }
};

void BM_LegacyGating7Regions11Gates(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count.
    // Being static, the million events are made only once, and before the timed loop.
    static Gated gated;
    for (auto _ : state)
    {
        // The whole list in one sweep, regions before the gates that combine them. The end index
        // is included, hence the - 1.
        gated.engine.EvaluateRegionsForEvents(0, kEvents - 1);
        gated.engine.EvaluateGatesForEvents(0, kEvents - 1);
    }
    state.counters["events_per_s"] = benchmark::Counter(double(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LegacyGating7Regions11Gates)->Unit(benchmark::kMillisecond);

// As the engines evaluate: regions, then gates, after each batch of new events (10,000 here), so a batch's
// events are still in the cache for the gates.
void BM_LegacyGating7Regions11GatesInBatches(benchmark::State& state)
{
    static Gated gated;
    constexpr int kBatch = 10000;
    for (auto _ : state)
        for (int first = 0; first < kEvents; first += kBatch)
        {
            // The last index is included: the final batch starts at 990,000 and ends at 999,999.
            // The min would shorten that batch if the batch size did not divide the event count.
            const int last = std::min(kEvents, first + kBatch) - 1;
            gated.engine.EvaluateRegionsForEvents(first, last);
            gated.engine.EvaluateGatesForEvents(first, last);
        }
    state.counters["events_per_s"] = benchmark::Counter(double(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LegacyGating7Regions11GatesInBatches)->Unit(benchmark::kMillisecond);

void BM_LegacyTruthTable10Operands(benchmark::State& state)
{
    CZarvoEventRepository repository;
    Name(repository);
    CZarvoRegionGatingEngine engine;
    engine.SetEventRepository(&repository);
    // The markers get no parameter or bounds because no event is evaluated; they are there so that
    // R0 to R9 exist when the definition is read.
    for (int i = 0; i < 10; ++i)
        engine.AddRegion(new CZarvoHistogramMarker);
    CZarvoGate gate;
    gate.Create(&engine);
    // Each pass sets the definition again, and ten operands mean 2^10 = 1,024 combinations of
    // inside and outside.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            gate.SetDefinition("(R0 AND R1) OR (NOT R2 AND R3) OR (R4 AND (R5 OR R6)) AND NOT (R7 OR R8 OR R9)"));
}
BENCHMARK(BM_LegacyTruthTable10Operands)->Unit(benchmark::kMicrosecond);

void BM_LegacyPoolGrowthTo1M(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The pool is filled to its initial capacity with the timer stopped, so the timed loop
        // starts with the event that first needs more room.
        state.PauseTiming();
        auto repository = std::make_unique<CZarvoEventRepository>();
        Name(*repository);
        CZarvoEvent* event = nullptr;
        for (int i = 0; i < CZarvoEventRepository::kInitialCapacity; ++i)
            repository->CreateEventA(event);
        state.ResumeTiming();
        // Continues at the capacity, not at 0, so the time covers growth and the events added up
        // to one million.
        for (int i = CZarvoEventRepository::kInitialCapacity; i < kEvents; ++i)
            repository->CreateEventA(event);
        benchmark::DoNotOptimize(repository->GetCapacity());
        // Freeing a million events is kept out of the time, and the next pass starts with a new
        // pool.
        state.PauseTiming();
        repository.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LegacyPoolGrowthTo1M)->Unit(benchmark::kMillisecond);

void BM_LegacyClusterTest(benchmark::State& state)
{
    static Gated gated;
    CZarvoRegion* region = nullptr;
    // Index 5 is the first of the two clusters that Gated adds.
    gated.engine.GetRegion(5, region);
    for (auto _ : state)
    {
        int inside = 0;
        // The event pointer may be null only because a cluster looks its label up by index; the
        // other kinds of region need the event's values. Adding up the results keeps the calls
        // from being dropped as unused.
        for (int i = 0; i < kEvents; ++i)
            inside += region->IsEventInside(nullptr, i);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["events_per_s"] = benchmark::Counter(double(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LegacyClusterTest)->Unit(benchmark::kMillisecond);
} // namespace
