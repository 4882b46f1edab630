// The early detection form: threshold rule, cut-off tables, minimum width, baselines outside the pulses'
// spans and a full repository.
#include "generations/early/CZarvoEventDetectionEarly.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"

#include "EarlyTestDrivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

using namespace early_test;

namespace
{
// Exercises the early event detector by feeding it synthetic interleaved sample blocks and reading
// back the events, baselines, thresholds and log lines that result. The fixture starts an engine
// on a scripted instrument, borrows its detector and event repository, and tears everything down
// after each test. Pulse builds a block and Detect pushes it through the detector into the
// repository, whose event count is the result. Baselines, master channel and threshold have to be
// set before a block is fed, since heights are measured above the baseline.
constexpr int kChannels = 4;

// The engine is created before any assertion in SetUp can fail, because gtest still runs TearDown
// after a fatal failure there and TearDown uses the engine.
class EarlyDetection : public EarlyLibraryTest
{
protected:
    void SetUp() override
    {
        EarlyLibraryTest::SetUp();
        engine = std::make_unique<CLogEngine>();
        ASSERT_EQ(engine->Initialize(&instrument), 0);
        // The cast doubles as a check that the engine really built the early form; the tests call
        // members of that type directly.
        detection = dynamic_cast<CZarvoEventDetectionEarly*>(engine->GetEventDetectionEngine());
        ASSERT_NE(detection, nullptr);
        repository = engine->GetActiveEventRepository();
        ASSERT_EQ(repository->Create(kChannels, false), 0);
    }
    void TearDown() override
    {
        // The engine goes before the base class teardown, the reverse of SetUp.
        engine->Shutdown();
        engine.reset();
        EarlyLibraryTest::TearDown();
    }
    // Frames of four channels at level, with the master (channel 0) at height over [from, from + width).
    static std::vector<short> Pulse(long frames, short level, long from, long width, short height)
    {
        // Samples are interleaved, so frame i of channel c sits at i * kChannels + c. The pulse
        // must end within the block: from + width may not exceed frames.
        std::vector<short> samples(size_t(frames * kChannels), level);
        for (long i = from; i < from + width; ++i)
            samples[size_t(i * kChannels)] = height;
        return samples;
    }
    // Returns the events found in one block followed by an equally long quiet one, so a pulse near
    // the end is still followed by baseline. The block must not be empty.
    int Detect(std::vector<short> block)
    {
        repository->ClearAllEvents();
        // The last value belongs to channel 3, which Pulse never raises, so it is the resting
        // level even if a pulse reaches the final frame.
        std::vector<short> flat(block.size(), block.back());
        detection->DetectEvents(block.data(), long(block.size() / kChannels));
        detection->DetectEvents(flat.data(), long(flat.size() / kChannels));
        return repository->GetNumEvents();
    }

    CScriptedInstrument instrument;
    std::unique_ptr<CLogEngine> engine;
    // Both pointers are borrowed from the engine in SetUp, never deleted here, and must not be
    // used once TearDown has reset it.
    CZarvoEventDetectionEarly* detection = nullptr;
    CZarvoEventRepository* repository = nullptr;
};
} // namespace

// Also pins the defaults that later tests lean on: a refused cut-off leaves 10 in place, a refused
// minimum width leaves 3.
TEST_F(EarlyDetection, NamesItsAlgorithm)
{
    QString name, version;
    detection->GetAlgorithmName(name);
    detection->GetAlgorithmVersion(version);
    EXPECT_EQ(name, "Zarvo Default Event Detection Algorithm");
    EXPECT_EQ(version, "0.1");
    EXPECT_FALSE(detection->IsUpsamplingEnabled());
    EXPECT_EQ(detection->GetUpsamplingCutoffFrequency(), 10);
    EXPECT_EQ(detection->GetMinConsecutiveSamples(), 3);
}

TEST_F(EarlyDetection, TheThresholdRuleOfTwelveAndSixteenBitSamples)
{
    // 65535 is accepted but reads back as 0, while 300 is kept as it is.
    EXPECT_EQ(detection->SetMasterThreshold(65535), 0);
    EXPECT_EQ(detection->GetMasterThreshold(), 0);
    detection->SetMasterThreshold(300);
    EXPECT_EQ(detection->GetMasterThreshold(), 300);

    CZarvoEventDetectionEarly wide;
    ASSERT_EQ(wide.Initialize(repository, kChannels, kChannels, 5000, 16, engine.get()), 0);
    wide.SetMasterThreshold(5000);
    // With 16-bit samples the internal threshold is eight times the one set, capped at 32767: 5000
    // would give 40000, so 32767 is held, and dividing by 8 reads back 4095. The 100 below stays
    // under the cap and becomes 800.
    EXPECT_EQ(wide.GetInternalThreshold(), 32767);
    EXPECT_EQ(wide.GetMasterThreshold(), 4095);
    wide.SetMasterThreshold(100);
    EXPECT_EQ(wide.GetInternalThreshold(), 800);
    wide.SetMasterThreshold(65535);
    EXPECT_EQ(wide.GetMasterThreshold(), 0);
}

TEST_F(EarlyDetection, TheCutOffChoosesOneOfTwoTables)
{
    // The 6 is an error status; the earlier cut-off stays in force.
    EXPECT_EQ(detection->SetUpsamplingCutoffFrequency(12), 6);
    EXPECT_EQ(detection->GetUpsamplingCutoffFrequency(), 10);
    EXPECT_EQ(detection->SetUpsamplingCutoffFrequency(15), 0);
    EXPECT_EQ(detection->GetUpsamplingCutoffFrequency(), 15);
    const struct
    {
        int cutoff;
        float first, centre;
    } cases[] = {{10, 0.0f, 4853.0f}, {15, -106.0f, 6260.0f}};
    for (const auto& c : cases)
    {
        const auto& set = CZarvoEventDetectionEarly::Filter(c.cutoff);
        EXPECT_EQ(set.factor, 8);
        EXPECT_EQ(set.taps[0], c.first);
        EXPECT_EQ(set.taps[64], c.first);
        EXPECT_EQ(set.taps[32], c.centre);
        // Each of the eight phases sums to about 16384.
        for (int phase = 0; phase < 8; ++phase)
        {
            // Each phase yields one of the eight output samples per input sample, so unequal sums
            // would put a ripple on a constant level. Phase 0 has nine taps, 0 to 64, the others
            // eight.
            float sum = 0;
            for (int k = phase; k < 65; k += 8)
                sum += set.taps[k];
            EXPECT_NEAR(sum, 16384.0f, 400.0f) << c.cutoff << " phase " << phase;
        }
    }
}

// A pulse of two samples, raw or up-sampled (where widths count eight-fold), by the minimum width.
TEST_F(EarlyDetection, PulsesNarrowerThanTheMinimumAreNoEvents)
{
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200);
    detection->SetMasterChannel(0);
    detection->SetMasterThreshold(100);
    // Here 6 is the error status and not the width taken over: 0 is refused with the same code,
    // and the getter still gives 3.
    EXPECT_EQ(detection->SetMinConsecutiveSamples(6), 6);
    EXPECT_EQ(detection->SetMinConsecutiveSamples(0), 6);
    EXPECT_EQ(detection->GetMinConsecutiveSamples(), 3);
    const struct
    {
        bool upsampled;
        int minimum;
        // The pulse is two samples wide. Raw, 2 is below a minimum of 3 but meets 2 and 1.
        // Up-sampled, it spans about 16 against 3 * 8 = 24, so no event, or against 8, so one.
        int events;
    } cases[] = {{false, 3, 0}, {false, 2, 1}, {false, 1, 1}, {true, 3, 0}, {true, 1, 1}};
    for (const auto& c : cases)
    {
        detection->EnableUpsampling(c.upsampled);
        ASSERT_EQ(detection->SetMinConsecutiveSamples(c.minimum), 0);
        EXPECT_EQ(Detect(Pulse(4000, 200, 1000, 2, 500)), c.events) << c.upsampled << " " << c.minimum;
    }
    // Three samples are enough for the default.
    detection->EnableUpsampling(false);
    // The last case left the minimum at 1, so the default has to be put back.
    ASSERT_EQ(detection->SetMinConsecutiveSamples(3), 0);
    EXPECT_EQ(Detect(Pulse(4000, 200, 1000, 3, 900)), 1);
}

// Heights less the baseline, at least 1; a small one's logarithm dithered upwards, a larger one exact.
TEST_F(EarlyDetection, SmallHeightsGetADitheredLogarithm)
{
    // Records the master channel's values as the detector hands them over, before the base class
    // gets the same pointers.
    struct CCapture : CLogEngine
    {
        std::vector<float> linear, logarithm;
        void SetEventParameters(float* peaks, float* levels, int count, float width, float area, float time,
                                float* row) override
        {
            linear.push_back(peaks[0]);
            logarithm.push_back(levels[0]);
            CLogEngine::SetEventParameters(peaks, levels, count, width, area, time, row);
        }
    };
    CCapture capture;
    ASSERT_EQ(capture.Initialize(&instrument), 0);
    CZarvoEventDetection* d = capture.GetEventDetectionEngine();
    capture.GetActiveEventRepository()->Create(kChannels, false);
    for (int c = 0; c < kChannels; ++c)
        d->SetBaselineValue(c, 200);
    d->SetMasterChannel(0);
    // Below the smallest height tested, 205 - 200 = 5, so that pulse still triggers.
    d->SetMasterThreshold(3);
    const struct
    {
        short level;
        // Bounds of the logarithm: height 5 may be dithered by just under 1, to 5.99, while for
        // 150 both bounds coincide and no dither is allowed.
        double low, high;
    } cases[] = {{205, std::log10(5.0), std::log10(5.99)}, {250, std::log10(50.0), std::log10(50.9)},
                 {350, std::log10(150.0), std::log10(150.0)}};
    for (const auto& c : cases)
    {
        // Dither varies from event to event, so each height is tried twenty times.
        for (int repeat = 0; repeat < 20; ++repeat)
        {
            capture.linear.clear();
            capture.logarithm.clear();
            capture.GetActiveEventRepository()->ClearAllEvents();
            std::vector<short> block = Pulse(2000, 200, 500, 5, c.level);
            d->DetectEvents(block.data(), 2000);
            ASSERT_EQ(capture.linear.size(), 1u) << c.level;
            EXPECT_EQ(capture.linear[0], float(c.level - 200));
            EXPECT_GE(capture.logarithm[0], float(c.low) - 1e-6f) << c.level;
            EXPECT_LE(capture.logarithm[0], float(c.high) + 1e-6f) << c.level;
        }
    }
    capture.Shutdown();
}

TEST_F(EarlyDetection, BaselinesLeaveOutThePulsesAndSixSamplesAroundThem)
{
    std::vector<short> flat(size_t(2000 * kChannels), 230);
    ASSERT_EQ(detection->FindBaseline(flat.data(), 2000), 0);
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(detection->GetBaselineValue(c), 230) << c;

    // Short tall pulses every 100 samples on channel 0: its baseline stays at the level.
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 0);
    // A plain mean would fail here: 3 of every 100 frames are 2790 too high, which would lift
    // channel 0 from 210 to about 294. Channel 1 carries no pulses and serves as the comparison.
    std::vector<short> pulses(size_t(2000 * kChannels), 210);
    for (long i = 50; i < 2000; i += 100)
        for (long k = 0; k < 3; ++k)
            pulses[size_t((i + k) * kChannels)] = 3000;
    ASSERT_EQ(detection->FindBaseline(pulses.data(), 2000), 0);
    EXPECT_EQ(detection->GetBaselineValue(0), 210);
    EXPECT_EQ(detection->GetBaselineValue(1), 210);
}

TEST_F(EarlyDetection, AFullRepositoryStopsDetectionWithAWarning)
{
    // The pool size is set before the repository is created again, leaving room for two events.
    ASSERT_EQ(repository->SetPoolSize(2), 0);
    ASSERT_EQ(repository->Create(kChannels, false), 0);
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200);
    detection->SetMasterChannel(0);
    detection->SetMasterThreshold(100);
    // Switched on beforehand so that the final check shows detection being turned off during the
    // run.
    instrument.run.EnableEventDetection(detection);
    std::vector<short> block(size_t(6000 * kChannels), 200);
    // Five pulses of ten frames, starting at 500, 1500 and so on to 4500, each 700 above the
    // baseline; three more than the repository can hold.
    for (long p = 0; p < 5; ++p)
        for (long i = 500 + p * 1000; i < 510 + p * 1000; ++i)
            block[size_t(i * kChannels)] = 900;
    Detect(block);
    EXPECT_EQ(repository->GetNumEvents(), 2);
    // One warning for the whole run, not one for each pulse that found no room.
    EXPECT_EQ(engine->log.filter("event list is full").size(), 1) << engine->log.join("\n").toStdString();
    EXPECT_FALSE(instrument.run.IsEventDetectionOn());
}
