// The older generation's event detection in both forms: thresholds, the filter list, pulses across blocks,
// pulses beyond the carry limit, and blocks larger than the first.
#include "events/CZarvoEventRepository.h"
#include "generations/older/CZarvoEventDetectionOlder.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kChannels = 4;
constexpr int kMaster = 3;
constexpr int kBaseline = 200;

// An engine of the given form whose detection the generation made.
struct OlderRig
{
    std::unique_ptr<CTestInstrumentDriver> driver;
    CTestAssayEngine engine;

    OlderRig(EZarvoOlderForm form, int bits, int preset = 1)
    {
        SetZarvoOlderForm(form);
        driver = std::make_unique<CTestInstrumentDriver>(kChannels, 40000, bits);
        engine.prepareDetection = PrepareSevenParameters;
        EXPECT_EQ(engine.Initialize(driver.get()), 0);
        Detection().SetMasterChannel(kMaster);
        Detection().SetUpsamplingCutoffFrequency(preset);
        Detection().SetMasterThreshold(100);
        for (int c = 0; c < kChannels; ++c)
            Detection().SetBaselineValue(c, kBaseline);
    }
    ~OlderRig()
    {
        engine.Shutdown();
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    }
    CZarvoEventDetectionOlder& Detection()
    {
        return dynamic_cast<CZarvoEventDetectionOlder&>(*engine.GetEventDetectionEngine());
    }
    CZarvoEventRepository& Repository() { return *engine.GetActiveEventRepository(); }
    // Feeds the signal in blocks of the given lengths (the last repeated until the signal ends).
    void Feed(std::vector<short>& signal, const std::vector<long>& blocks)
    {
        const long frames = static_cast<long>(signal.size()) / kChannels;
        long at = 0;
        for (size_t b = 0; at < frames; ++b)
        {
            const long n = std::min(blocks[std::min(b, blocks.size() - 1)], frames - at);
            ASSERT_EQ(Detection().DetectEvents(signal.data() + at * kChannels, n), 0);
            at += n;
        }
    }
    std::vector<float> MasterHeights()
    {
        std::vector<float> heights;
        for (int i = 0; i < Repository().GetNumEvents(); ++i)
        {
            float* row = nullptr;
            Repository().GetEvent(i, row);
            heights.push_back(row[kMaster]);
        }
        return heights;
    }
};

std::vector<short> Signal(long frames, const std::vector<TestPulse>& pulses)
{
    return PulseSignal(frames, pulses, {kBaseline, kBaseline, kBaseline, kBaseline});
}

// Raw samples at a block's end that are scanned with the next block.
long Rescan(OlderRig& rig)
{
    return std::max(rig.Detection().GetLeadIn(), 8);
}

const char* FormName(EZarvoOlderForm form)
{
    return form == EZarvoOlderForm::FiveParameter ? "5param" : "quant";
}

struct ThresholdCase
{
    EZarvoOlderForm form;
    int bits;
    int scale;
    long set;
    long stored;
    long read;
};

TEST(OlderDetection, MasterThresholdsAreStoredInSampleUnitsByForm)
{
    const EZarvoOlderForm Q = EZarvoOlderForm::Quantitation;
    const EZarvoOlderForm F = EZarvoOlderForm::FiveParameter;
    const ThresholdCase cases[] = {
        {F, 16, 4096, 100, 800, 100},    {F, 16, 4096, 5000, 32767, 4095}, {F, 16, 10000, 100, 800, 100},
        {F, 16, 4096, -1, 0, 0},         {F, 12, 4096, 100, 100, 100},      {F, 12, 4096, 40000, 32767, 32767},
        {Q, 16, 10000, 100, 306, 100},   {Q, 16, 10000, 9998, 30567, 9998}, {Q, 16, 10000, 9999, 32767, 10718},
        {Q, 16, 4096, 100, 800, 100},    {Q, 16, 4096, 4096, 32767, 4095},  {Q, 12, 10000, 100, 100, 100},
        {Q, 16, 10000, -5, 0, 0},
    };
    for (const ThresholdCase& c : cases)
    {
        SCOPED_TRACE(std::string(FormName(c.form)) + " bits " + std::to_string(c.bits) + " scale " +
                     std::to_string(c.scale) + " set " + std::to_string(c.set));
        OlderRig rig(c.form, c.bits);
        rig.Repository().SetLinearScale(c.scale);
        ASSERT_EQ(rig.Detection().SetMasterThreshold(c.set), 0);
        EXPECT_EQ(rig.Detection().GetStoredThreshold(), c.stored);
        EXPECT_EQ(rig.Detection().GetInternalThreshold(), c.stored);
        EXPECT_EQ(rig.Detection().GetMasterThreshold(), c.read);
    }
}

TEST(OlderDetection, TheFilterListGivesFactorsLeadInsAndCutOffAnswers)
{
    struct Case
    {
        EZarvoOlderForm form;
        int preset;
        int factor;
        int leadIn;
        int answer;
    };
    const Case cases[] = {
        {EZarvoOlderForm::Quantitation, 0, 8, 4, 0},  {EZarvoOlderForm::Quantitation, 1, 4, 8, 1},
        {EZarvoOlderForm::Quantitation, 2, 4, 8, 2},  {EZarvoOlderForm::Quantitation, 3, 2, 16, 3},
        {EZarvoOlderForm::Quantitation, 4, 2, 16, 4}, {EZarvoOlderForm::Quantitation, 5, 8, 4, 5},
        {EZarvoOlderForm::Quantitation, 9, 2, 16, 9}, {EZarvoOlderForm::Quantitation, 11, 8, 4, 11},
        {EZarvoOlderForm::FiveParameter, 1, 8, 4, 1}, {EZarvoOlderForm::FiveParameter, 3, 8, 4, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(FormName(c.form)) + " preset " + std::to_string(c.preset));
        OlderRig rig(c.form, 16, c.preset);
        EXPECT_EQ(rig.Detection().GetFactor(), c.factor);
        EXPECT_EQ(rig.Detection().GetLeadIn(), c.leadIn);
        EXPECT_EQ(rig.Detection().GetUpsamplingCutoffFrequency(), c.answer);
    }
    OlderRig rig(EZarvoOlderForm::Quantitation, 16);
    EXPECT_EQ(rig.Detection().SetUpsamplingCutoffFrequency(12), 6);
}

// The interpolator is the stated sum: out[k] = sum of h[j] x in[(k + j) / f - L] over (k + j) % f == 0,
// with h the list filter's taps.
TEST(OlderDetection, UpsampleIsThePolyphaseSumOfTheListFilter)
{
    for (int position : {0, 1, 3})
    {
        SCOPED_TRACE(position);
        OlderRig rig(EZarvoOlderForm::Quantitation, 16, position);
        CZarvoEventDetectionOlder& d = rig.Detection();
        const int f = d.GetFactor();
        const int L = d.GetLeadIn();
        std::vector<short> raw(64);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<short>((i * 37) % 211 - 50);
        const long count = 16;
        std::vector<int32_t> out(static_cast<size_t>(count * f));
        d.Upsample(raw.data() + 20, out.data(), count);
        const auto& taps = ZarvoUpsamplingFilters::ForOlderPosition(position).taps;
        for (long k = 0; k < count * f; ++k)
        {
            long long sum = 0;
            for (int j = 0; j < 65; ++j)
                if ((k + j) % f == 0)
                    sum += static_cast<long long>(taps[j]) * raw[20 + (k + j) / f - L];
            EXPECT_EQ(out[k], sum) << k;
        }
    }
}

// A pulse that a block boundary cuts is one event with its full height, in each form and factor.
TEST(OlderDetection, APulseAcrossBlocksIsOneEventWithItsHeight)
{
    struct Case
    {
        EZarvoOlderForm form;
        int preset;
    };
    for (const Case& c : {Case{EZarvoOlderForm::FiveParameter, 1}, Case{EZarvoOlderForm::Quantitation, 0},
                          Case{EZarvoOlderForm::Quantitation, 1}, Case{EZarvoOlderForm::Quantitation, 3}})
    {
        SCOPED_TRACE(std::string(FormName(c.form)) + " preset " + std::to_string(c.preset));
        OlderRig rig(c.form, 12, c.preset);
        std::vector<short> signal = Signal(3000, {{500.0, 2.0, {0, 0, 0, 1500.0}},
                                                  {1000.0, 2.0, {0, 0, 0, 1200.0}},
                                                  {1500.0, 2.0, {0, 0, 0, 900.0}}});
        // Blocks end at 1000 (the second pulse's centre) and 1497 (just before the third's).
        rig.Feed(signal, {1000, 497, 1503});
        const std::vector<float> heights = rig.MasterHeights();
        ASSERT_EQ(heights.size(), 3u);
        const float truth[] = {1500.0f, 1200.0f, 900.0f};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(heights[i], truth[i], 0.02 * truth[i]) << i;
        // The last samples wait for the next block's look-ahead.
        EXPECT_EQ(rig.Repository().GetNumReadingsProcessed(), 3000 - Rescan(rig));
    }
}

// A pulse longer than the maximum pulse length is dropped without an event, and its readings still count.
TEST(OlderDetection, APulseBeyondTheCarryLimitGivesNoEventButCounts)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        SCOPED_TRACE(FormName(form));
        OlderRig rig(form, 12);
        std::vector<short> signal = Signal(20000, {{1000.0, 2.0, {0, 0, 0, 1500.0}}, {15000.0, 2.0, {0, 0, 0, 1000.0}}});
        for (long i = 4000; i < 10000; ++i) // 6000 samples above the threshold
            signal[static_cast<size_t>(i) * kChannels + kMaster] = kBaseline + 800;
        rig.Feed(signal, {2000});
        const std::vector<float> heights = rig.MasterHeights();
        ASSERT_EQ(heights.size(), 2u);
        EXPECT_NEAR(heights[1], 1000.0, 20.0);
        EXPECT_EQ(rig.Repository().GetNumReadingsProcessed(), 20000 - Rescan(rig));
    }
}

// These builds sized their buffers from the first block; a short first block is followed by a pool-sized one.
TEST(OlderDetection, ABlockLargerThanTheFirstIsDetectedWhole)
{
    OlderRig rig(EZarvoOlderForm::Quantitation, 12);
    std::vector<TestPulse> pulses;
    for (int i = 0; i < 40; ++i)
        pulses.push_back({200.0 + 1200.0 * i, 2.0, {0, 0, 0, 1000.0}});
    std::vector<short> signal = Signal(50100, pulses);
    rig.Feed(signal, {100, 50000});
    EXPECT_EQ(rig.MasterHeights().size(), 40u);
    EXPECT_EQ(rig.Repository().GetNumReadingsProcessed(), 50100 - Rescan(rig));
}

// The quantitation form interpolates whatever the host set; the five-parameter form keeps the switch.
TEST(OlderDetection, OnlyTheQuantitationFormForcesUpSampling)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        OlderRig rig(form, 12);
        rig.Detection().EnableUpsampling(false);
        std::vector<short> signal = Signal(400, {{200.0, 2.0, {0, 0, 0, 1000.0}}});
        rig.Feed(signal, {400});
        EXPECT_EQ(rig.Detection().IsUpsamplingEnabled(), form == EZarvoOlderForm::Quantitation) << FormName(form);
        EXPECT_EQ(rig.MasterHeights().size(), 1u);
    }
}
// A small pulse that crosses the threshold within the last samples of a block is found in the next one,
// with its quarter points, at every factor (eight-fold once lost it).
TEST(OlderDetection, APulseRisingAtABlocksEndIsFound)
{
    for (int preset : {0, 1, 3})
        for (double offset : {-1.0, -0.5, 0.0, 0.5, 1.0})
        {
            SCOPED_TRACE("preset " + std::to_string(preset) + " offset " + std::to_string(offset));
            OlderRig rig(EZarvoOlderForm::Quantitation, 12, preset);
            std::vector<short> signal = Signal(3000, {{1000.0 + offset, 2.5, {0, 0, 0, 250.0}}});
            rig.Feed(signal, {1000, 2000});
            const std::vector<float> heights = rig.MasterHeights();
            ASSERT_EQ(heights.size(), 1u);
            EXPECT_NEAR(heights[0], 250.0, 5.0);
        }
}
} // namespace
