// The early detection form: threshold rule, cut-off tables, minimum width, baselines outside the pulses'
// spans and a full repository.
#include "generations/early/CZarvoEventDetectionEarly.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"

#include "EarlyTestDrivers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace early_test;

namespace
{
constexpr int kChannels = 4;

class EarlyDetection : public EarlyLibraryTest
{
protected:
    void SetUp() override
    {
        EarlyLibraryTest::SetUp();
        engine = std::make_unique<CLogEngine>();
        ASSERT_EQ(engine->Initialize(&instrument), 0);
        detection = dynamic_cast<CZarvoEventDetectionEarly*>(engine->GetEventDetectionEngine());
        ASSERT_NE(detection, nullptr);
        repository = engine->GetActiveEventRepository();
        ASSERT_EQ(repository->Create(kChannels, false), 0);
    }
    void TearDown() override
    {
        engine->Shutdown();
        engine.reset();
        EarlyLibraryTest::TearDown();
    }
    // Frames of four channels at level, with the master (channel 0) at height over [from, from + width).
    static std::vector<short> Pulse(long frames, short level, long from, long width, short height)
    {
        std::vector<short> samples(size_t(frames * kChannels), level);
        for (long i = from; i < from + width; ++i)
            samples[size_t(i * kChannels)] = height;
        return samples;
    }
    int Detect(std::vector<short> block)
    {
        repository->ClearAllEvents();
        std::vector<short> flat(block.size(), block.back());
        detection->DetectEvents(block.data(), long(block.size() / kChannels));
        detection->DetectEvents(flat.data(), long(flat.size() / kChannels));
        return repository->GetNumEvents();
    }

    CScriptedInstrument instrument;
    std::unique_ptr<CLogEngine> engine;
    CZarvoEventDetectionEarly* detection = nullptr;
    CZarvoEventRepository* repository = nullptr;
};
} // namespace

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
    EXPECT_EQ(detection->SetMasterThreshold(65535), 0);
    EXPECT_EQ(detection->GetMasterThreshold(), 0);
    detection->SetMasterThreshold(300);
    EXPECT_EQ(detection->GetMasterThreshold(), 300);

    CZarvoEventDetectionEarly wide;
    ASSERT_EQ(wide.Initialize(repository, kChannels, kChannels, 5000, 16, engine.get()), 0);
    wide.SetMasterThreshold(5000);
    EXPECT_EQ(wide.GetInternalThreshold(), 32767);
    EXPECT_EQ(wide.GetMasterThreshold(), 4095);
    wide.SetMasterThreshold(100);
    EXPECT_EQ(wide.GetInternalThreshold(), 800);
    wide.SetMasterThreshold(65535);
    EXPECT_EQ(wide.GetMasterThreshold(), 0);
}

TEST_F(EarlyDetection, TheCutOffChoosesOneOfTwoTables)
{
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
            float sum = 0;
            for (int k = phase; k < 65; k += 8)
                sum += set.taps[k];
            EXPECT_NEAR(sum, 16384.0f, 400.0f) << c.cutoff << " phase " << phase;
        }
    }
}

// The scan runs on the eight-fold up-sampled master: a pulse's width counts in raw samples times 8.
TEST_F(EarlyDetection, PulsesNarrowerThanTheMinimumAreNoEvents)
{
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200);
    detection->SetMasterChannel(0);
    detection->SetMasterThreshold(100);
    EXPECT_EQ(detection->SetMinConsecutiveSamples(6), 6);
    EXPECT_EQ(detection->SetMinConsecutiveSamples(0), 6);
    // Counted by height: the lower a one-sample pulse, the narrower it is above the trigger level.
    const auto found = [&](int minimum)
    {
        EXPECT_EQ(detection->SetMinConsecutiveSamples(minimum), 0);
        int n = 0;
        for (short height = 320; height <= 1200; height += 40)
            n += Detect(Pulse(4000, 200, 1000, 1, height));
        return n;
    };
    const int one = found(1);
    const int three = found(3);
    const int five = found(5);
    EXPECT_GT(one, three);
    EXPECT_GT(three, five);
    EXPECT_GT(one, 0);
    EXPECT_EQ(detection->SetMinConsecutiveSamples(5), 0);
    EXPECT_EQ(Detect(Pulse(4000, 200, 1000, 8, 900)), 1);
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
    ASSERT_EQ(repository->SetPoolSize(2), 0);
    ASSERT_EQ(repository->Create(kChannels, false), 0);
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200);
    detection->SetMasterChannel(0);
    detection->SetMasterThreshold(100);
    instrument.run.EnableEventDetection(detection);
    std::vector<short> block(size_t(6000 * kChannels), 200);
    for (long p = 0; p < 5; ++p)
        for (long i = 500 + p * 1000; i < 510 + p * 1000; ++i)
            block[size_t(i * kChannels)] = 900;
    Detect(block);
    EXPECT_EQ(repository->GetNumEvents(), 2);
    EXPECT_EQ(engine->log.filter("event list is full").size(), 1) << engine->log.join("\n").toStdString();
    EXPECT_FALSE(instrument.run.IsEventDetectionOn());
}
