// Legacy event detection and the event repository: the scan's edge cases, the carry-over, the up-sampler,
// the baselines, the peak routine's numbers and the pool's growth.
#include "legacy/events/CZarvoDither.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyParameters.h"

#include "generations/early/ZarvoPeakValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
struct Seen
{
    std::vector<float> linear;
    std::vector<float> logarithm;
    float width = 0;
    float time = 0;
};

class Listener : public IZarvoEventListener
{
public:
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        events.push_back({{linear, linear + channels}, {logarithm, logarithm + channels}, width, time});
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
    void AddLogEntry(int type, const std::string& text) override { logs.emplace_back(type, text); }
    std::vector<Seen> events;
    std::vector<std::pair<int, std::string>> logs;
};

// A repository whose pool cannot grow past a limit, as when memory runs out.
class LimitedRepository : public CZarvoEventRepository
{
public:
    explicit LimitedRepository(long long limit) { SetCapacityLimit(limit); }
};

// What a detection holds before Initialize: its name and version, 12 bits, at least 3 samples a pulse, no
// channels, master 0 at threshold 0.
TEST(LegacyDetectionDefaults, AFreshDetectionHoldsItsDefaults)
{
    const CZarvoEventDetection detection;
    std::string text;
    EXPECT_EQ(detection.GetAlgorithmName(text), 0);
    EXPECT_EQ(text, "Zarvo Default Event Detection Algorithm");
    EXPECT_EQ(detection.GetAlgorithmVersion(text), 0);
    EXPECT_EQ(text, "0.1");
    EXPECT_EQ(detection.GetBitsPerSample(), 12);
    EXPECT_EQ(detection.GetMinConsecutiveSamples(), 3);
    EXPECT_EQ(detection.GetEventRepository(), nullptr);
    EXPECT_EQ(detection.GetNumChannels(), 0);
    EXPECT_EQ(detection.GetNumColors(), 0);
    EXPECT_EQ(detection.GetMasterChannel(), 0);
    EXPECT_EQ(detection.GetMasterThreshold(), 0);
    EXPECT_FALSE(detection.IsUpsamplingEnabled());
    EXPECT_FALSE(detection.IsStopped());
}

class LegacyDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override { Init(12); }
    void Init(int bits)
    {
        detection.Shutdown();
        ASSERT_EQ(repository.Create(kLegacyParameterCount), 0);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        ASSERT_EQ(detection.Initialize(&repository, 4, 4, 5000, bits, &listener), 0);
        detection.SetMasterChannel(kFscChannel);
    }
    // Four channels: the master carries the trace, the others a flat 100.
    static std::vector<short> Frames(const std::vector<int>& master)
    {
        std::vector<short> out;
        for (int v : master)
            for (int c = 0; c < 4; ++c)
                out.push_back(short(c == kFscChannel ? v : 100));
        return out;
    }
    void Detect(const std::vector<short>& frames)
    {
        ASSERT_EQ(detection.DetectEvents(frames.data(), int(frames.size() / 4)), 0);
    }

    CZarvoEventRepository repository;
    Listener listener;
    CZarvoEventDetection detection;
};
} // namespace

TEST_F(LegacyDetectionTest, TheScanOpensAboveTheLevelAndNeedsTheMinimumLength)
{
    struct Case
    {
        std::vector<int> trace;
        int events;
        float width; // entries / channels of the one event
        float time;  // the master maximum's frame + 1
    };
    // Threshold 50 over baseline 100: the level is 150, and only entries above it open an event.
    const Case cases[] = {
        {{100, 151, 200, 151, 150, 100}, 1, 3, 3},      // frames 1 .. 4 less the closing frame's master
        {{100, 151, 200, 150, 100}, 0, 0, 0},           // three frames but the closing one: too short
        {{100, 150, 151, 200, 151, 150, 100}, 1, 4, 4}, // a frame at the level opens it a frame early
        {{100, 150, 150, 150, 150, 100}, 0, 0, 0},      // at the level is not above it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace.size());
        repository.ClearAllEvents();
        listener.events.clear();
        detection.SetBaselineValue(kFscChannel, 100);
        ASSERT_EQ(detection.SetMasterThreshold(50), 0);
        Detect(Frames(c.trace));
        ASSERT_EQ(repository.GetNumEvents(), c.events);
        if (c.events)
        {
            EXPECT_EQ(listener.events[0].width, c.width);
            EXPECT_EQ(listener.events[0].time, c.time);
            EXPECT_EQ(listener.events[0].linear[kFscChannel], 100.0f);
        }
        EXPECT_EQ(repository.GetNumReadingsProcessed(), int(c.trace.size()));
    }
}

TEST_F(LegacyDetectionTest, MinimumSamplesAndThresholdsOutOfRangeAreRefused)
{
    struct Case
    {
        int value;
        int minimum; // SetMinConsecutiveSamples
        int threshold; // SetMasterThreshold
    };
    for (const Case& c : {Case{0, 6, 0}, Case{1, 0, 0}, Case{5, 0, 0}, Case{6, 6, 0}, Case{-1, 6, 0},
                          Case{4095, 6, 0}, Case{4096, 6, 6}, Case{-2, 6, 6}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detection.SetMinConsecutiveSamples(c.value), c.minimum);
        EXPECT_EQ(detection.SetMasterThreshold(c.value), c.threshold);
    }
    EXPECT_EQ(detection.GetMinConsecutiveSamples(), 5);
    detection.SetMasterThreshold(-1);
    EXPECT_EQ(detection.GetMasterThreshold(), 0);
}

TEST_F(LegacyDetectionTest, SixteenBitThresholdsAreStoredTimesEight)
{
    Init(16);
    ASSERT_EQ(detection.SetMasterThreshold(100), 0);
    EXPECT_EQ(detection.GetMasterThreshold(), 100);
    // Stored as 800: a master at 800 is at the level, one at 801 above it.
    detection.SetBaselineValue(kFscChannel, 0);
    Detect(Frames({0, 800, 800, 800, 800, 0, 801, 801, 801, 801, 0}));
    ASSERT_EQ(repository.GetNumEvents(), 1);
    // 16-bit heights: the logarithm is of the height / 8.
    EXPECT_FLOAT_EQ(listener.events[0].logarithm[kFscChannel], float(std::log10(801.0 / 8)));
}

TEST_F(LegacyDetectionTest, AnEventAcrossBuffersIsCompletedAndKeepsItsFirstFrame)
{
    detection.SetBaselineValue(kFscChannel, 100);
    detection.SetMasterThreshold(50);
    std::vector<int> trace(40, 100);
    for (int f = 17; f < 25; ++f)
        trace[size_t(f)] = 300 + f;
    const std::vector<short> all = Frames(trace);
    Detect(all);
    ASSERT_EQ(listener.events.size(), 1u);
    const Seen whole = listener.events[0];

    for (int cut : {18, 20, 24})
    {
        SCOPED_TRACE(cut);
        repository.ClearAllEvents();
        listener.events.clear();
        Detect(std::vector<short>(all.begin(), all.begin() + cut * 4));
        EXPECT_EQ(repository.GetNumEvents(), 0);
        Detect(std::vector<short>(all.begin() + cut * 4, all.end()));
        ASSERT_EQ(listener.events.size(), 1u);
        EXPECT_EQ(listener.events[0].time, whole.time);
        EXPECT_EQ(listener.events[0].width, whole.width);
        EXPECT_EQ(listener.events[0].linear, whole.linear);
        EXPECT_EQ(repository.GetNumReadingsProcessed(), 40);
    }
}

TEST_F(LegacyDetectionTest, OverLongEventsAreDroppedWithTheirTails)
{
    detection.SetBaselineValue(kFscChannel, 100);
    detection.SetMasterThreshold(50);
    struct Case
    {
        int firstLength; // the first buffer's frames; the event runs from frame 10 to its end
        int tail;        // frames it goes on into the second buffer
    };
    // Carried, then too long when it ends; too long to carry, its tail then ignored.
    for (const Case& c : {Case{4000, 2010}, Case{6000, 100}})
    {
        SCOPED_TRACE(c.firstLength);
        repository.ClearAllEvents();
        listener.events.clear();
        std::vector<int> first(size_t(c.firstLength), 100), second(4000, 100);
        for (int f = 10; f < c.firstLength; ++f)
            first[size_t(f)] = 400;
        for (int f = 0; f < c.tail; ++f)
            second[size_t(f)] = 400;
        for (int f = 3000; f < 3005; ++f)
            second[size_t(f)] = 500;
        Detect(Frames(first));
        Detect(Frames(second));
        ASSERT_EQ(listener.events.size(), 1u);
        EXPECT_EQ(listener.events[0].linear[kFscChannel], 400.0f);
        EXPECT_EQ(listener.events[0].time, float(c.firstLength + 3000 + 1));
    }
}

TEST_F(LegacyDetectionTest, UpsampledEventsAreTimedInReadingsAndNotClosedByTheFirstBuffersEnd)
{
    detection.EnableUpsampling(true);
    detection.SetBaselineValue(kFscChannel, 100);
    detection.SetMasterThreshold(50);
    // A flat trace up-samples to 100 x 16384 in every phase: nothing at the buffer's end falls to 0.
    std::vector<int> trace(64, 100);
    for (int f = 60; f < 64; ++f)
        trace[size_t(f)] = 1000;
    Detect(Frames(trace));
    EXPECT_EQ(repository.GetNumEvents(), 0);
    std::vector<int> next(64, 100);
    for (int f = 0; f < 3; ++f)
        next[size_t(f)] = 1000;
    Detect(Frames(next));
    ASSERT_EQ(listener.events.size(), 1u);
    // Readings 60 to 66 above, timed in readings (not up-sampled frames) four readings late: the
    // kernel's delay.
    EXPECT_NEAR(listener.events[0].time, 67.0f, 4.0f);
    // The plateau's height, with the interpolation's ringing on a step (about a tenth) on top.
    EXPECT_GE(listener.events[0].linear[kFscChannel], 900.0f);
    EXPECT_LE(listener.events[0].linear[kFscChannel], 900.0f * 1.15f);
    EXPECT_NEAR(listener.events[0].width, 8 * 7, 16);
    // A carried part's last fraction of a reading is not counted.
    EXPECT_NEAR(repository.GetNumReadingsProcessed(), 128, 1);
}

TEST_F(LegacyDetectionTest, TheUpsamplerKeepsTheSamplesAndInterpolatesBetweenThem)
{
    // Through the heights: a pulse's linear FSC height up-sampled is at least its highest sample, and a
    // flat channel keeps its level in every phase.
    detection.EnableUpsampling(true);
    detection.SetBaselineValue(kFscChannel, 100);
    detection.SetMasterThreshold(50);
    std::vector<int> trace(100, 100);
    const int pulse[] = {300, 800, 1400, 800, 300};
    for (int k = 0; k < 5; ++k)
        trace[size_t(40 + k)] = pulse[k];
    Detect(Frames(trace));
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_GE(listener.events[0].linear[kFscChannel], 1300.0f);
    EXPECT_LE(listener.events[0].linear[kFscChannel], 1300.0f * 1.1f);
    // PM2 is flat at 100 with baseline 0: every phase is 100.
    EXPECT_NEAR(listener.events[0].linear[kPm2Channel], 100.0f, 1.0f);
}

TEST_F(LegacyDetectionTest, BaselinesAreTheMeanOutsideTheWidenedSpans)
{
    struct Case
    {
        std::vector<int> trace;
        int baseline;
    };
    std::vector<int> flat(200, 120);
    std::vector<int> pulsed = flat;
    for (int f = 100; f < 104; ++f)
        pulsed[size_t(f)] = 3000;
    std::vector<int> noisy(200);
    for (size_t f = 0; f < noisy.size(); ++f)
        noisy[f] = f % 2 ? 121 : 119;
    const Case cases[] = {{flat, 120}, {pulsed, 120}, {noisy, 120}, {{}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace.size());
        const std::vector<short> frames = Frames(c.trace);
        ASSERT_EQ(detection.FindBaseline(frames.data(), int(c.trace.size())), 0);
        EXPECT_EQ(detection.GetBaselineValue(kFscChannel), c.baseline);
    }
    CZarvoEventDetection fresh;
    EXPECT_EQ(fresh.FindBaseline(nullptr, 0), 1);
    EXPECT_EQ(fresh.DetectEvents(nullptr, 0), 1);
}

TEST_F(LegacyDetectionTest, HeightsAreColourCorrectedWithTruncatedProductsAndAFloor)
{
    detection.SetBaselineValue(kFscChannel, 100);
    detection.SetMasterThreshold(50);
    for (int c = 0; c < 4; ++c)
        if (c != kFscChannel)
            detection.SetBaselineValue(c, 100);
    // PM1 less a third of FSC: 500 - 0.333 x 900 = 500 - 299 (truncated) = 201; PM2 less all of FSC: floor 1.
    ASSERT_EQ(detection.SetColorCorrectionMatrixElement(kPm1Channel, kFscChannel, -0.333f), 0);
    ASSERT_EQ(detection.SetColorCorrectionMatrixElement(kPm2Channel, kFscChannel, -2.0f), 0);
    EXPECT_EQ(detection.SetColorCorrectionMatrixElement(4, 0, 1.0f), 6);
    std::vector<short> frames = Frames({100, 1000, 1000, 1000, 100});
    frames[size_t(2 * 4 + kPm1Channel)] = 600;
    Detect(frames);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].linear[kFscChannel], 900.0f);
    EXPECT_EQ(listener.events[0].linear[kPm1Channel], 201.0f);
    EXPECT_EQ(listener.events[0].linear[kPm2Channel], 1.0f);
    float time = 0;
    CZarvoEvent* event = nullptr;
    ASSERT_EQ(repository.GetEvent(0, event), 0);
    event->GetParamValue(6, time);
    EXPECT_EQ(time, listener.events[0].time);
}

TEST_F(LegacyDetectionTest, AFullPoolThatCannotGrowStopsDetectionAndSaysSo)
{
    LimitedRepository limited(CZarvoEventRepository::kInitialCapacity);
    ASSERT_EQ(limited.Create(kLegacyParameterCount), 0);
    CZarvoEventDetection d;
    ASSERT_EQ(d.Initialize(&limited, 4, 4, 5000, 12, &listener), 0);
    d.SetMasterChannel(kFscChannel);
    CZarvoEvent* event = nullptr;
    for (int i = 0; i < CZarvoEventRepository::kInitialCapacity; ++i)
        ASSERT_EQ(limited.CreateEventA(event), 0);
    event->SetParamValue(0, 7.0f);
    limited.SetNumReadingsProcessed(1);
    d.SetBaselineValue(kFscChannel, 100);
    d.SetMasterThreshold(50);
    const std::vector<short> frames = Frames({100, 300, 300, 300, 100, 300, 300, 300, 100});
    ASSERT_EQ(d.DetectEvents(frames.data(), 9), 0);
    EXPECT_TRUE(d.IsStopped());
    EXPECT_EQ(limited.GetNumEvents(), CZarvoEventRepository::kInitialCapacity);
    EXPECT_EQ(limited.GetCapacity(), CZarvoEventRepository::kInitialCapacity);
    ASSERT_EQ(listener.logs.size(), 1u);
    EXPECT_EQ(listener.logs[0].first, 8);
    float value = 0;
    ASSERT_EQ(limited.GetEvent(CZarvoEventRepository::kInitialCapacity - 1, event), 0);
    event->GetParamValue(0, value);
    EXPECT_EQ(value, 7.0f);
}

TEST(LegacyRepositoryTest, ThePoolGrowsByStepsKeepingEveryValue)
{
    CZarvoEventRepository repository;
    ASSERT_EQ(repository.Create(3), 0);
    CZarvoEvent* event = nullptr;
    for (int i = 0; i <= CZarvoEventRepository::kInitialCapacity; ++i)
    {
        ASSERT_EQ(repository.CreateEventA(event), 0);
        event->SetParamValue(0, float(i));
        event->SetParamValue(2, float(-i));
        event->SetRegionCondition(i % 32, true);
    }
    EXPECT_EQ(repository.GetCapacity(), 250000);
    ASSERT_EQ(repository.GetNumEvents(), 200001);
    for (int i : {0, 1, 199999, 200000})
    {
        ASSERT_EQ(repository.GetEvent(i, event), 0);
        float a = 0, b = 0;
        event->GetParamValue(0, a);
        event->GetParamValue(2, b);
        EXPECT_EQ(a, float(i));
        EXPECT_EQ(b, float(-i));
        EXPECT_TRUE(event->GetRegionCondition(i % 32));
    }
}

TEST(LegacyRepositoryTest, TruncateKeepsTheFirstEventsAndTheLastOnesTime)
{
    CZarvoEventRepository repository;
    ASSERT_EQ(repository.Create(kLegacyParameterCount), 0);
    for (int n = 0; n < kLegacyParameterCount; ++n)
        repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
    CZarvoEvent* event = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        repository.CreateEventA(event);
        event->SetParamValue(6, 100.7f * float(i + 1));
    }
    struct Case
    {
        int n;
        int result;
        int events;
        int readings;
    };
    for (const Case& c : {Case{5, 6, 5, 42}, Case{-1, 6, 5, 42}, Case{3, 0, 3, 302}, Case{0, 0, 0, 0}, Case{0, 6, 0, 0}})
    {
        SCOPED_TRACE(c.n);
        if (c.result == 6)
            repository.SetNumReadingsProcessed(repository.GetNumEvents() ? 42 : 0);
        EXPECT_EQ(repository.TruncateEvents(c.n), c.result);
        EXPECT_EQ(repository.GetNumEvents(), c.events);
        EXPECT_EQ(repository.GetNumReadingsProcessed(), c.readings);
    }
    EXPECT_EQ(repository.GetEvent(0, event), 3);
}

TEST(LegacyRepositoryTest, ParameterNamesAreCheckedAndFoundExactly)
{
    CZarvoEventRepository repository;
    EXPECT_EQ(repository.SetParameterName(0, "A", "a"), 1);
    EXPECT_EQ(repository.FindParameterNum("A"), -1);
    ASSERT_EQ(repository.Create(2), 0);
    EXPECT_EQ(repository.SetParameterName(2, "A", "a"), 3);
    EXPECT_EQ(repository.SetParameterName(0, "", "a"), 1);
    EXPECT_EQ(repository.SetParameterName(1, "PM1Max", "FL1-P"), 0);
    EXPECT_EQ(repository.FindParameterNum("PM1Max"), 1);
    EXPECT_EQ(repository.FindParameterNum("pm1max"), -1);
    std::string name, shortName;
    EXPECT_EQ(repository.GetParameterName(1, name, shortName), 0);
    EXPECT_EQ(shortName, "FL1-P");
}

TEST(LegacyDitherTest, TheGeneratorRunsFromOne)
{
    CZarvoDither dither;
    for (unsigned expected : {41u, 18467u, 6334u, 26500u, 19169u})
        EXPECT_EQ(dither(), expected);
}

// The steps the early builds and the legacy library share give both the same numbers.
TEST(PeakValuesTest, CorrectionAndDitheredLogarithm)
{
    struct Case
    {
        double value;
        bool sixteen;
        bool upsampled;
        unsigned draw; // the generator's one answer
        double log;
    };
    const Case cases[] = {
        {5.0, false, false, 137, std::log10(5.37)},     // below 10: a hundredth of draw mod 100
        {50.0, false, false, 137, std::log10(50.7)},    // below 100: a tenth of draw mod 10
        {500.0, false, false, 137, std::log10(500.0)},  // no dither
        {800.0, true, false, 137, std::log10(100.0)},   // 16 bits: / 8, no dither
        {40000.0, true, true, 137, std::log10(4095.0)}, // up-sampled 16 bits: at most 4095
        {0.5, false, false, 0, 0.0},                    // never below 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        unsigned calls = 0;
        auto next = [&]() { ++calls; return c.draw; };
        EXPECT_FLOAT_EQ(ZarvoPeakValues::DitheredLog10(c.value, c.sixteen, c.upsampled, next), float(c.log));
        EXPECT_EQ(calls, (!c.sixteen && c.value < 100.0) ? 1u : 0u);
    }
    const long long heights[2] = {1000, 300};
    long long corrected[2];
    const float matrix[2][2] = {{1.0f, -0.5f}, {-0.999f, 1.0f}};
    ZarvoPeakValues::CorrectHeights(heights, corrected, 2, 16,
                                    [&](int i, int j) { return matrix[i][j]; });
    EXPECT_EQ(corrected[0], 850);
    EXPECT_EQ(corrected[1], 16); // 300 - 999 (truncated towards 0), raised to the floor
}
