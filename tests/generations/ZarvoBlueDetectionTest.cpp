// The blue-laser detection's pulse search: counts, carries across blocks, dropped and refused pulses,
// the start of an acquisition and blocks larger than the first.
#include "events/CZarvoEventRepository.h"
#include "generations/blue/CZarvoEventDetectionBlue.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Feeds synthetic blocks of interleaved samples to the blue pulse search and checks the events,
// reading counts and carry that result. BlueRig joins a simulated driver, an engine and the
// engine's detection and repository; Block and PulseSignal make the samples. A pulse still open at
// the end of a block is carried into the next call, so blocks given to one rig must follow each
// other in acquisition order. The BlueDetection tests run both raw and up-sampled; the settings
// tests fix the mode or use the detection without an engine.
constexpr int kChannels = 4;
constexpr int kMaster = 3;
constexpr int kBaseline = 200;
constexpr int kThreshold = 100;

// The driver is declared before the engine so that it is destroyed after it. The two pointers are
// borrowed from the engine and must not be deleted here.
struct BlueRig
{
    CTestInstrumentDriver driver{kChannels, 20000, 12};
    CTestAssayEngine engine;
    CZarvoEventDetectionBlue* d = nullptr;
    CZarvoEventRepository* r = nullptr;

    explicit BlueRig(bool upsampling)
    {
        // Installed before Initialize so that it is in place when the engine prepares its
        // detection. A non-zero return reports that the table could not be created.
        engine.prepareDetection = [](CTestAssayEngine& e) {
            CZarvoEventRepository* repository = e.GetActiveEventRepository();
            if (repository->Create(5, false) != 0)
                return 1;
            // The first four names follow the channel numbers, so row[kMaster] is the master's
            // peak and row[4] the event time.
            const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME"};
            for (int i = 0; i < 5; ++i)
                repository->SetParameterName(i, QString("P%1").arg(i), names[i], false, false);
            return 0;
        };
        EXPECT_EQ(engine.Initialize(&driver), 0);
        d = dynamic_cast<CZarvoEventDetectionBlue*>(engine.GetEventDetectionEngine());
        r = engine.GetActiveEventRepository();
        EXPECT_NE(d, nullptr);
        d->SetMasterChannel(kMaster);
        d->SetMasterThreshold(kThreshold);
        // Heights are measured from this level: a sample of 700 over the baseline of 200 gives a
        // pulse of 500.
        for (int c = 0; c < kChannels; ++c)
            d->SetBaselineValue(c, kBaseline);
        d->EnableUpsampling(upsampling);
        r->SetPoolSize(5000);
    }
    ~BlueRig() { engine.Shutdown(); }

    // The detection counts frames, not samples: a vector of 4000 values is 1000 frames of four
    // channels.
    int Detect(std::vector<short>& block) { return d->DetectEvents(block.data(), static_cast<long>(block.size() / kChannels)); }
};

// A flat block with the master above the threshold over [from, to).
std::vector<short> Block(long frames, long from = 0, long to = 0, short level = kBaseline + 500)
{
    // Samples are interleaved by frame, so the master's sample of frame 490 is at 490 * 4 + 3 =
    // 1963. The other channels stay at the baseline.
    std::vector<short> block(static_cast<size_t>(frames) * kChannels, kBaseline);
    // The second condition keeps a range that runs past the block from writing beyond it.
    for (long i = from; i < to && i < frames; ++i)
        block[static_cast<size_t>(i) * kChannels + kMaster] = level;
    return block;
}

// The parameter says whether up-sampling is on.
class BlueDetection : public ::testing::TestWithParam<bool>
{
};

TEST_P(BlueDetection, AQuietBlockCountsEveryReadingAndMakesNoEvent)
{
    BlueRig rig(GetParam());
    std::vector<short> block = Block(1000);
    ASSERT_EQ(rig.Detect(block), 0);
    EXPECT_EQ(rig.r->GetNumEvents(), 0);
    EXPECT_EQ(rig.r->GetNumReadingsProcessed(), 1000);
    EXPECT_EQ(rig.d->GetCarry(), 0);
}

TEST_P(BlueDetection, APulseAcrossTwoBlocksIsOneEventOfTheSecond)
{
    BlueRig rig(GetParam());
    // The pulse fills the last ten frames and is still open at the end, so there is no event yet
    // and at least those ten frames are carried.
    std::vector<short> first = Block(500, 490, 500);
    ASSERT_EQ(rig.Detect(first), 0);
    EXPECT_EQ(rig.r->GetNumEvents(), 0);
    EXPECT_GE(rig.d->GetCarry(), 10);
    std::vector<short> second = Block(500, 0, 10);
    ASSERT_EQ(rig.Detect(second), 0);
    ASSERT_EQ(rig.r->GetNumEvents(), 1);
    EXPECT_EQ(rig.d->GetCarry(), 0);
    float* row = nullptr;
    ASSERT_EQ(rig.r->GetEvent(0, row), 0);
    // A square pulse: the filter's ringing at its edges may add a little.
    EXPECT_NEAR(row[kMaster], 500.0, 75.0);
    // The carried readings are counted once, in the block where the pulse ended.
    EXPECT_NEAR(rig.r->GetNumReadingsProcessed(), 1000, 2);
}

TEST_P(BlueDetection, AnOpenPulseLongerThanTheHistoryIsDroppedAndCounted)
{
    BlueRig rig(GetParam());
    // The pulse stays open for 5500 frames. It is given up instead of carried, but its readings
    // still count, and the quiet block that follows must not turn it into an event.
    std::vector<short> block = Block(6000, 500, 6000);
    ASSERT_EQ(rig.Detect(block), 0);
    EXPECT_EQ(rig.d->GetCarry(), 0);
    EXPECT_NEAR(rig.r->GetNumReadingsProcessed(), 6000, 1);
    std::vector<short> quiet = Block(100);
    ASSERT_EQ(rig.Detect(quiet), 0);
    EXPECT_EQ(rig.r->GetNumEvents(), 0);
}

TEST_P(BlueDetection, ClearingTheEventsDiscardsTheCarryOfTheLastAcquisition)
{
    BlueRig rig(GetParam());
    std::vector<short> open = Block(500, 480, 500);
    ASSERT_EQ(rig.Detect(open), 0);
    ASSERT_GT(rig.d->GetCarry(), 0);
    // Twenty frames are waiting at this point. If they outlived the clearing, the next block would
    // count about 520 readings instead of 500.
    rig.r->ClearAllEvents();
    std::vector<short> next = Block(500, 0, 10);
    ASSERT_EQ(rig.Detect(next), 0);
    // The pulse's tail alone starts the block: an event of the new acquisition's own samples.
    EXPECT_EQ(rig.r->GetNumEvents(), 1);
    EXPECT_NEAR(rig.r->GetNumReadingsProcessed(), 500, 2);
}

TEST_P(BlueDetection, AFirstBlockThatIsOnePulseKeepsItsCarry)
{
    BlueRig rig(GetParam());
    std::vector<short> all = Block(200, 0, 200);
    ASSERT_EQ(rig.Detect(all), 0);
    // No reading is counted while the whole block belongs to an open pulse; all 200 are carried
    // and appear in the total of 400 once the pulse ends.
    EXPECT_EQ(rig.r->GetNumReadingsProcessed(), 0);
    EXPECT_EQ(rig.d->GetCarry(), 200);
    std::vector<short> end = Block(200, 0, 20);
    ASSERT_EQ(rig.Detect(end), 0);
    ASSERT_EQ(rig.r->GetNumEvents(), 1);
    EXPECT_NEAR(rig.r->GetNumReadingsProcessed(), 400, 2);
}

TEST_P(BlueDetection, ABlockLargerThanTheFirstGrowsTheBuffers)
{
    BlueRig rig(GetParam());
    std::vector<short> small = Block(100, 90, 100);
    ASSERT_EQ(rig.Detect(small), 0);
    std::vector<short> pulses = Block(20000);
    // Starts at frames 100, 200 and so on to 19900, which makes 199 pulses of six frames; the
    // carried one is the extra event expected below.
    for (long at = 100; at < 20000; at += 100)
        for (long i = at; i < at + 6; ++i)
            pulses[static_cast<size_t>(i) * kChannels + kMaster] = kBaseline + 700;
    // The carried pulse from the first block ends at the second block's start.
    ASSERT_EQ(rig.Detect(pulses), 0);
    EXPECT_GE(rig.d->GetBufferFrames(), 20000);
    EXPECT_EQ(rig.r->GetNumEvents(), 1 + 199);
    EXPECT_NEAR(rig.r->GetNumReadingsProcessed(), 20100, 2);
}

TEST_P(BlueDetection, AThousandPulsesGiveAThousandEventsWithTheirHeights)
{
    BlueRig rig(GetParam());
    rig.r->SetPoolSize(2000);
    std::vector<TestPulse> generated;
    // Centres lie 20 frames apart from 40 to 20020, inside the 20040 frames. The master's height
    // cycles through ten values from 400 to 1300, so a shifted event shows up as a wrong height.
    for (int i = 0; i < 1000; ++i)
        generated.push_back({40.0 + i * 20.0, 1.5, {300.0, 600.0, 900.0, 400.0 + (i % 10) * 100.0}});
    std::vector<short> signal = PulseSignal(20040, generated, {kBaseline, kBaseline, kBaseline, kBaseline});
    // In blocks of uneven length so that pulses straddle the block ends.
    long at = 0;
    // The lengths add up to exactly 20040, which the assertion after the loop confirms.
    for (long length : {1234L, 777L, 5000L, 3333L, 9696L})
    {
        ASSERT_EQ(rig.d->DetectEvents(signal.data() + at * kChannels, length), 0);
        at += length;
    }
    ASSERT_EQ(at, 20040);
    ASSERT_EQ(rig.r->GetNumEvents(), 1000);
    // As 97 shares no factor with 10, the eleven events looked at cover all ten master heights.
    for (int i = 0; i < 1000; i += 97)
    {
        float* row = nullptr;
        ASSERT_EQ(rig.r->GetEvent(i, row), 0);
        SCOPED_TRACE(i);
        const double master = 400.0 + (i % 10) * 100.0;
        EXPECT_NEAR(row[kMaster], master, 0.05 * master);
        EXPECT_NEAR(row[1], 600.0, 0.05 * 600.0);
        // Times in seconds at 20 kHz.
        EXPECT_NEAR(row[4] * 20000.0, 40.0 + i * 20.0, 2.0);
    }
}

TEST_P(BlueDetection, CarriedPulsesLoseNoReadingsAndTimesKeepPace)
{
    // Blocks of 64 frames with a pulse every 21.3 frames: every third block ends inside a pulse, each at
    // another phase. Two minutes of such blocks at 300 cells a second once put the event times 50 readings
    // behind the instrument's.
    BlueRig rig(GetParam());
    rig.r->SetPoolSize(4000);
    std::vector<TestPulse> generated;
    for (int i = 0; i < 3000; ++i)
        generated.push_back({30.0 + i * 21.3, 1.0, {300.0, 600.0, 900.0, 800.0}});
    // The last pulse is centred near frame 63909 of 64064, so none is open at the end. That is why
    // the carry must be zero and the reading count exact, without a tolerance.
    const long frames = 64 * 1000 + 64;
    std::vector<short> signal = PulseSignal(frames, generated, {kBaseline, kBaseline, kBaseline, kBaseline});
    for (long at = 0; at < frames; at += 64)
        ASSERT_EQ(rig.d->DetectEvents(signal.data() + at * kChannels, 64), 0);
    EXPECT_EQ(rig.d->GetCarry(), 0);
    EXPECT_EQ(rig.r->GetNumReadingsProcessed(), frames);
    ASSERT_EQ(rig.r->GetNumEvents(), 3000);
    // Early, middle and last events are compared because readings lost at block ends would add up
    // and show most in the late ones.
    for (int i : {0, 1, 2, 999, 1500, 2998, 2999})
    {
        float* row = nullptr;
        ASSERT_EQ(rig.r->GetEvent(i, row), 0);
        EXPECT_NEAR(row[4] * 20000.0, 30.0 + i * 21.3, 1.0) << "event " << i;
    }
}

// Runs each BlueDetection test twice and names the runs Raw and UpSampled.
INSTANTIATE_TEST_SUITE_P(UpSampling, BlueDetection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UpSampled" : "Raw"; });

TEST(BlueDetectionSettings, MinimumSamplesPerEventTakesTwoToFive)
{
    struct Case
    {
        int value;
        int result;
        int stored;
    };
    // One object goes through all rows, so their order matters. The refused 1 shows the initial
    // value of 3, and the refused 6 and -1 must leave the 5 accepted before them.
    CZarvoEventDetectionBlue d;
    for (const Case& c : {Case{1, 6, 3}, Case{2, 0, 2}, Case{5, 0, 5}, Case{6, 6, 5}, Case{-1, 6, 5}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(d.SetMinSamplesPerEvent(c.value), c.result);
        EXPECT_EQ(d.GetMinSamplesPerEvent(), c.stored);
    }
}

TEST(BlueDetectionSettings, APulseShorterThanTheMinimumIsCountedButMakesNoEvent)
{
    BlueRig rig(false);
    ASSERT_EQ(rig.d->SetMinSamplesPerEvent(5), 0);
    // This pulse covers frames 100 to 103, one short of the minimum of five; the one added below
    // covers 200 to 204 and is the single event expected.
    std::vector<short> block = Block(300, 100, 104);
    for (long i = 200; i < 205; ++i)
        block[static_cast<size_t>(i) * kChannels + kMaster] = kBaseline + 500;
    ASSERT_EQ(rig.Detect(block), 0);
    EXPECT_EQ(rig.r->GetNumEvents(), 1);
    EXPECT_EQ(rig.r->GetNumReadingsProcessed(), 300);
}

TEST(BlueDetectionSettings, WithoutARepositoryNothingIsDetected)
{
    // A detection made on its own belongs to no engine and so has no repository; DetectEvents then
    // returns 1.
    CZarvoEventDetectionBlue d;
    std::vector<short> block = Block(10);
    EXPECT_EQ(d.DetectEvents(block.data(), 10), 1);
}

TEST(BlueDetectionSettings, AnUpSampledCarryStartsAtTheNextRawSample)
{
    BlueRig rig(true);
    // A pulse rising at raw sample 990: its up-sampled start lies between 989 and 990.
    std::vector<short> block = Block(1000, 990, 1000);
    ASSERT_EQ(rig.Detect(block), 0);
    // Frames 990 to 999 make ten. Rounding the start down to 989 would carry eleven.
    EXPECT_EQ(rig.d->GetCarry(), 10);
}

TEST(BlueDetectionSettings, TheFilterKeepsFlatTracesFlatAndRawSamplesExact)
{
    std::vector<short> flat(20, 300);
    std::vector<int32_t> up(12 * 8);
    // The pointer starts four samples in and 12 of the 20 are converted, which leaves four on
    // either side for the filter to read. Each input sample becomes eight outputs scaled by 16384.
    CZarvoEventDetectionBlue::Upsample8(flat.data() + 4, up.data(), 12);
    for (int32_t v : up)
        EXPECT_NEAR(v, 300 * 16384, 2);
    std::vector<short> ramp(20);
    for (int i = 0; i < 20; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<short>(i * 10);
    CZarvoEventDetectionBlue::Upsample8(ramp.data() + 4, up.data(), 12);
    // Every eighth output is a raw sample without rounding. The + 4 makes up for the offset
    // pointer: output 0 is ramp[4], or 40 * 16384.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(up[static_cast<size_t>(i) * 8], (i + 4) * 10 * 16384);
}
} // namespace

namespace
{
TEST(BlueDetectionSettings, TheQuietWindowShortcutKeepsEveryValueAboveTheThreshold)
{
    std::vector<short> trace(4000, 200);
    // A fixed seed gives the same trace on every run; the unsigned arithmetic wraps by definition.
    unsigned seed = 3;
    for (size_t i = 0; i < trace.size(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Quiet samples lie between 200 and 239, and the first six of every 97 are raised by 400.
        trace[i] = static_cast<short>(200 + (seed >> 16) % 40 + ((i % 97) < 6 ? 400 : 0));
    }
    const long count = 3990;
    std::vector<int32_t> full(static_cast<size_t>(count) * 8), quick(static_cast<size_t>(count) * 8);
    CZarvoEventDetectionBlue::Upsample8(trace.data() + 4, full.data(), count);
    // The thresholds are on the filter's scale, hence the factor. The lowest, 250, is only just
    // above the quiet samples' 239.
    for (long long threshold : {250LL * 16384, 300LL * 16384, 500LL * 16384})
    {
        CZarvoEventDetectionBlue::UpsampleAbove(trace.data() + 4, quick.data(), count, threshold);
        for (size_t j = 0; j < full.size(); ++j)
        {
            // Values at or below the threshold may differ between the two methods as long as they
            // stay on that side; those above it must match exactly.
            ASSERT_EQ(full[j] > threshold, quick[j] > threshold) << j;
            if (full[j] > threshold) {
                ASSERT_EQ(full[j], quick[j]) << j;
            }
        }
    }
}
} // namespace
