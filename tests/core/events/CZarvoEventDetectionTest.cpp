/*
 * Tests pulse detection on synthetic four-channel signals whose pulse positions, heights and
 * baseline are known in advance. A signal is built as interleaved samples, fed to the detector in
 * blocks of chosen length, and the rows that arrive in the event repository are compared with the
 * pulses put in or with a second run fed differently. Further tests check the up-sampling filter
 * tables, the settings and their limits, and when the baseline is measured. In most detection
 * tests a shared rig wires driver, engine, detector and repository together, and the repository
 * must have its seven columns before events are read back.
 */
#include "events/CZarvoEventDetection.h"

#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "events/ZarvoUpsamplingFilters.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Four channels named as the base engine expects them: FL3-P (0), FL2-P (1), FL1-P (2), FS-P (3).
constexpr int kChannels = 4;
constexpr int kMaster = 3;
constexpr int kBaseline = 200;

struct Pulse
{
    double centre; // frame
    double sigma;  // frames
    double heights[kChannels];
};

// Builds interleaved samples, so channel c of frame i is at i * kChannels + c. Pulses are
// Gaussians added onto the baseline, and overlapping ones sum. Cutting them at 8 sigma loses
// nothing visible, as exp(-32) is about 1e-14.
std::vector<short> makeSignal(long frames, const std::vector<Pulse>& pulses, int baseline = kBaseline)
{
    std::vector<double> v(static_cast<size_t>(frames) * kChannels, baseline);
    for (const Pulse& p : pulses)
    {
        const long from = std::max(0L, static_cast<long>(p.centre - 8 * p.sigma));
        const long to = std::min(frames, static_cast<long>(p.centre + 8 * p.sigma) + 1);
        for (long i = from; i < to; ++i)
        {
            const double g = std::exp(-0.5 * (i - p.centre) * (i - p.centre) / (p.sigma * p.sigma));
            for (int c = 0; c < kChannels; ++c)
                v[static_cast<size_t>(i) * kChannels + c] += p.heights[c] * g;
        }
    }
    // Clamping comes before the cast because a sum outside the range of short would otherwise turn
    // into an unrelated value instead of a saturated one.
    std::vector<short> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<short>(std::lround(std::clamp(v[i], -32768.0, 32767.0)));
    return out;
}

// Creates the seven columns that the tests index by number: 0 to 3 are channel heights, 4 is time,
// 5 width and 6 area. The two flags are set for the area and the width column respectively. A
// non-zero result reports that the columns could not be created.
int nameParameters(CTestAssayEngine& engine)
{
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    if (r->Create(7, false) != 0)
        return 1;
    const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
    for (int i = 0; i < 7; ++i)
        r->SetParameterName(i, QString("P%1").arg(i), names[i], i == 6, i == 5);
    return 0;
}

// An engine on a 4-channel, 12-bit instrument (heights come out in raw counts), master FS, with a
// known baseline and no baseline refresh unless an acquisition protocol is started.
struct Rig
{
    // Declared before the engine, as is the protocol, so that both are still alive while the
    // engine is destroyed: members go in reverse order of declaration.
    CTestInstrumentDriver driver{kChannels, 40000, 12};
    CZarvoProtocol sampling{"Sampling Protocol"};
    CTestAssayEngine engine;
    CZarvoEventDetection* detection = nullptr;
    CZarvoEventRepository* repository = nullptr;

    explicit Rig(int threshold = 100, int poolSize = 0)
    {
        // The hook is stored in the engine and can be called after this statement, so poolSize is
        // captured by value. It limits the pool before the columns are created; 0 leaves the
        // repository's own size.
        engine.prepareDetection = [poolSize](CTestAssayEngine& e) {
            if (poolSize > 0)
                e.GetActiveEventRepository()->SetPoolSize(poolSize);
            return nameParameters(e);
        };
        // A constructor cannot use ASSERT_EQ, which returns from the function, so a failure here
        // is recorded and construction goes on.
        EXPECT_EQ(engine.Initialize(&driver), 0);
        detection = engine.GetEventDetectionEngine();
        repository = engine.GetActiveEventRepository();
        detection->SetMasterChannel(kMaster);
        detection->SetMasterThreshold(threshold);
        for (int c = 0; c < kChannels; ++c)
            detection->SetBaselineValue(c, kBaseline);
    }
    ~Rig() { engine.Shutdown(); }

    // A failed ASSERT leaves just this helper, not the test that called it; the same goes for
    // Feed.
    void StartSampling() { ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&sampling, 0), 0); }

    void Feed(std::vector<short>& signal, long blockFrames)
    {
        const long frames = static_cast<long>(signal.size()) / kChannels;
        for (long at = 0; at < frames; at += blockFrames)
        {
            // The last block may be shorter: 8000 frames in blocks of 1170 make six full blocks
            // and one of 980.
            const long n = std::min(blockFrames, frames - at);
            ASSERT_EQ(detection->DetectEvents(signal.data() + at * kChannels, n), 0);
        }
    }

    // Copies the rows out of the repository, so the result stays valid after events are cleared.
    // The width of 7 must match the columns made by nameParameters.
    std::vector<std::vector<float>> Events()
    {
        std::vector<std::vector<float>> events;
        for (int i = 0; i < repository->GetNumEvents(); ++i)
        {
            float* row = nullptr;
            repository->GetEvent(i, row);
            events.emplace_back(row, row + 7);
        }
        return events;
    }
};

// Heights on channels 0 and 3 grow with the pulse number, so events that are swapped or measured
// twice show up as wrong heights and not just as a wrong count.
std::vector<Pulse> spacedPulses(int count, double firstCentre, double spacing, double fsHeight)
{
    std::vector<Pulse> pulses;
    for (int i = 0; i < count; ++i)
        pulses.push_back({firstCentre + i * spacing, 1.3, {300.0 + 50 * i, 800.0, 1500.0, fsHeight + 100 * i}});
    return pulses;
}
} // namespace

TEST(EventDetectionFilters, EveryPresetAndRateKeepsThePhaseGainsAndShapes)
{
    for (bool rate60k : {false, true})
    {
        for (int preset = 0; preset < 6; ++preset)
        {
            SCOPED_TRACE(testing::Message() << "preset " << preset << " 60k " << rate60k);
            const auto& f = ZarvoUpsamplingFilters::ForPreset(preset, rate60k);
            const int P = f.factor;
            double total = 0;
            for (int n = 0; n < 65; ++n)
            {
                EXPECT_EQ(f.taps[n], f.taps[64 - n]);
                // Whole-numbered taps make the sums below exact in double, which is why they can
                // be compared with EXPECT_EQ.
                EXPECT_EQ(f.taps[n], std::round(f.taps[n]));
                total += f.taps[n];
            }
            EXPECT_EQ(total, P == 4 ? 65536 : 32768);
            for (int g = 0; g < P; ++g)
            {
                // Output point g between two samples uses just the taps g, g + P, g + 2P and so
                // on. All phases must sum to the same 16384, or a constant input would come out
                // with a ripple that repeats every P points. The total is therefore P * 16384,
                // 65536 for a factor of 4.
                double phase = 0;
                for (int n = g; n < 65; n += P)
                    phase += f.taps[n];
                EXPECT_EQ(phase, 16384);
            }
            // The 17-point kernel measures slope. Being antisymmetric about index 8 it gives zero
            // on a constant level, and the weighted sum of 1 means that a ramp of one count per
            // point gives a slope of magnitude 1.
            double slope = 0;
            EXPECT_EQ(f.kernel[8], 0.0f);
            for (int t = 0; t < 17; ++t)
            {
                EXPECT_FLOAT_EQ(f.kernel[t], -f.kernel[16 - t]);
                slope += f.kernel[t] * (t - 8);
            }
            EXPECT_NEAR(slope, 1.0, 1e-5);
        }
    }
    // Preset 2 at 60 kHz shares preset 3's filter and kernel but keeps its own steepness limit.
    const auto& preset2 = ZarvoUpsamplingFilters::ForPreset(2, true);
    const auto& preset3 = ZarvoUpsamplingFilters::ForPreset(3, true);
    EXPECT_TRUE(std::equal(std::begin(preset2.taps), std::end(preset2.taps), std::begin(preset3.taps)));
    EXPECT_TRUE(std::equal(std::begin(preset2.kernel), std::end(preset2.kernel), std::begin(preset3.kernel)));
    EXPECT_EQ(preset2.factor, 2);
    EXPECT_EQ(ZarvoUpsamplingFilters::ForPreset(2, false).factor, 4);
}

TEST(EventDetectionFilters, SteepnessLimitPerPresetAndRate)
{
    const float limits[6] = {0.32f, 0.16f, 0.16f, 0.08f, 0.04f, 0.16f};
    for (bool rate60k : {false, true})
        for (int preset = 0; preset < 6; ++preset)
            EXPECT_EQ(ZarvoUpsamplingFilters::ForPreset(preset, rate60k).steepnessLimit, limits[preset])
                << "preset " << preset << " 60k " << rate60k;
}

TEST(EventDetectionSettings, MasterThresholdConversions)
{
    // At 16 bits and scale 4096 the factor is 8, so 100 becomes 800, while 5000 would be 40000 and
    // is held at 32767. At scale 10000, 9998 is about 32761 in proportion, yet 30567 is expected,
    // 2200 below the top; scale minus one goes to the full 32767. Scale 100000 follows the same
    // pattern up to 65535. At 12 bits the threshold is used as it is.
    struct Case
    {
        int bits;
        int scale;
        long threshold;
        long internal;
    } cases[] = {
        {16, 4096, 100, 800},       {16, 4096, 4095, 32760},   {16, 4096, 5000, 32767},
        {16, 10000, 9998, 30567},   {16, 10000, 9999, 32767},  {16, 10000, 1, 3},
        {16, 100000, 99998, 63335}, {16, 100000, 99999, 65535}, {16, 100000, 3, 2},
        {12, 10000, 250, 250},      {16, 4096, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, scale " << c.scale << ", t " << c.threshold);
        CZarvoEventRepository repository(true);
        repository.SetLinearScale(c.scale);
        CTestAssayEngine engine;
        CZarvoEventDetection detection;
        ASSERT_EQ(detection.Initialize(&repository, 4, 4, 5000, c.bits, &engine), 0);
        EXPECT_EQ(detection.SetMasterThreshold(c.threshold), 0);
        EXPECT_EQ(detection.GetInternalThreshold(), c.internal);
        // The threshold reads back as it was set even where the internal one was capped, so 5000
        // stays 5000; a negative one reads back as 0.
        EXPECT_EQ(detection.GetMasterThreshold(), std::max(0L, c.threshold));
    }
}

TEST(EventDetectionSettings, ArgumentChecks)
{
    CZarvoEventRepository repository(true);
    CTestAssayEngine engine;
    CZarvoEventDetection detection;
    EXPECT_EQ(detection.SetUpsamplingCutoffFrequency(12), 6);
    EXPECT_EQ(detection.SetUpsamplingCutoffFrequency(-1), 6);
    // An accepted value need not read back unchanged: 7 is taken and becomes preset 1.
    EXPECT_EQ(detection.SetUpsamplingCutoffFrequency(7), 0);
    EXPECT_EQ(detection.GetUpsamplingCutoffFrequency(), 1);
    EXPECT_EQ(detection.GetSoftwareFineGain(0), 100);
    EXPECT_EQ(detection.DetectEvents(nullptr, 10), 1); // not initialised
    EXPECT_EQ(detection.Initialize(nullptr, 4, 4, 5000, 16, &engine), 1);
    EXPECT_EQ(detection.Initialize(&repository, 15, 15, 5000, 16, &engine), 6);
    // Succeeds on the same object after two refused attempts, so a failed Initialize must not
    // leave it half set up.
    ASSERT_EQ(detection.Initialize(&repository, 4, 4, 5000, 16, &engine), 0);
    // Fine gain is a percentage from 100 to 200, both ends included, and starts at 100.
    EXPECT_EQ(detection.SetSoftwareFineGain(0, 99), 6);
    EXPECT_EQ(detection.SetSoftwareFineGain(0, 201), 6);
    EXPECT_EQ(detection.SetSoftwareFineGain(4, 150), 6);
    EXPECT_EQ(detection.SetSoftwareFineGain(0, 200), 0);
    EXPECT_EQ(detection.SetColorCorrectionMatrixElement(4, 0, 1.0f), 6);
    // The colour correction starts as the identity matrix, so channels do not mix until an element
    // is set.
    EXPECT_EQ(detection.GetColorCorrectionMatrixElement(1, 1), 1.0f);
    EXPECT_EQ(detection.GetColorCorrectionMatrixElement(1, 2), 0.0f);
    EXPECT_EQ(detection.SetBaselineValue(4, 10), 3);
    EXPECT_EQ(detection.SetBaselineValue(0, 100), 0);
    EXPECT_EQ(detection.GetBaselineValue(0), 100);
    short fifteen[15 * 4] = {};
    // Fifteen frames are too few for a baseline; sixteen are enough, as
    // ShortBlocksStillGiveTheirOwnLevel shows.
    EXPECT_EQ(detection.FindBaseline(fifteen, 15), 1);
    EXPECT_EQ(detection.Shutdown(), 0);
    EXPECT_EQ(detection.Shutdown(), 1);
}

TEST(EventDetectionSettings, AreaAndWidthScalesRoundTrip)
{
    CZarvoEventDetection detection;
    // 613 is not a round figure, so it would expose a conversion that loses a unit on the way
    // back.
    for (int scale : {750, 250, 500, 1000, 100, 613})
    {
        detection.SetAreaScale(scale);
        EXPECT_EQ(detection.GetAreaScale(), scale);
        detection.SetWidthScale(scale);
        EXPECT_EQ(detection.GetWidthScale(), scale);
    }
}

TEST(EventDetection, FindsSeparatedPulsesWithTheirHeights)
{
    Rig rig;
    auto pulses = spacedPulses(10, 3000, 400, 2000);
    auto signal = makeSignal(8000, pulses);
    rig.Feed(signal, 1170);
    auto events = rig.Events();
    ASSERT_EQ(events.size(), pulses.size());
    for (size_t i = 0; i < pulses.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Columns 0..3 carry channels 0..3; 12-bit samples leave heights in raw counts.
        for (int c = 0; c < kChannels; ++c)
            EXPECT_NEAR(events[i][c], pulses[i].heights[c], 0.02 * pulses[i].heights[c]);
        // Time in seconds: the peak frame over the rate.
        EXPECT_NEAR(events[i][4], pulses[i].centre / 40000.0, 1.5 / 40000.0);
        EXPECT_GE(events[i][6], 1.0f); // area floor with narrower samples
    }
    // With a factor of 4 the 65-tap filter reaches 32 / 4 = 8 frames past the point it computes,
    // so the last 8 frames wait for a following block.
    EXPECT_EQ(rig.repository->GetNumReadingsProcessed(), 8000 - 8); // the last look-ahead stays pending
}

TEST(EventDetection, PulseAcrossBlocksIsMeasuredOnceAsIfInOneBlock)
{
    std::vector<Pulse> pulses = {{1000.4, 1.5, {400, 900, 1600, 2500}}, {2600.0, 1.2, {200, 300, 400, 3000}}};
    auto signal = makeSignal(4000, pulses);
    Rig whole;
    whole.Feed(signal, 4000);
    Rig split;
    split.Feed(signal, 1000); // the first pulse straddles frames 999/1000
    auto a = whole.Events();
    auto b = split.Events();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // All seven values are compared, including time, width and area, so the state carried from one
    // block to the next must lose nothing.
    for (size_t e = 0; e < 2; ++e)
        for (int i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(a[e][i], b[e][i]) << "event " << e << " value " << i;
}

TEST(EventDetection, PulseLongerThanTheCarryLimitIsGivenUpAndTheNextOneStillFound)
{
    CZarvoEventRepository repository(true);
    CTestInstrumentDriver driver(kChannels, 40000, 12);
    CTestAssayEngine engine;
    engine.prepareDetection = nameParameters;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    nameParameters(engine);
    CZarvoEventDetection detection;
    // The limit of 50 frames is what this test is about, so it sets up its own detector instead of
    // using the engine's.
    ASSERT_EQ(detection.Initialize(engine.GetActiveEventRepository(), kChannels, kChannels, 50, 12, &engine), 0);
    detection.SetMasterChannel(kMaster);
    detection.SetMasterThreshold(100);
    for (int c = 0; c < kChannels; ++c)
        detection.SetBaselineValue(c, kBaseline);

    // A plateau of 120 frames starting near the end of the first block, then an ordinary pulse.
    std::vector<short> signal = makeSignal(3000, {{2400, 1.4, {0, 0, 0, 1800}}});
    // Frames 900 to 1019 are raised on the master channel alone. 100 of them lie in the first
    // block, twice the limit of 50, and the pulse is still unfinished when that block ends.
    for (long i = 900; i < 1020; ++i)
        signal[static_cast<size_t>(i) * kChannels + kMaster] = 2000;
    for (long at = 0; at < 3000; at += 1000)
        ASSERT_EQ(detection.DetectEvents(signal.data() + at * kChannels, 1000), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    ASSERT_EQ(r->GetNumEvents(), 1);
    float* row = nullptr;
    r->GetEvent(0, row);
    EXPECT_NEAR(row[3], 1800, 36);
    detection.Shutdown();
}

// The up-sampled master trace, computed here from the filter table, decides how many points of a
// narrow pulse lie above a threshold; 2 points make no event, 3 points make one.
TEST(EventDetection, PulseNeedsThreeUpsampledPointsAboveThreshold)
{
    // The centre is off the up-sampled grid on purpose. On a grid point the trace would be
    // symmetrical, with pairs of equal values and no room for a threshold between them.
    auto signal = makeSignal(2000, {{1000.3, 0.6, {0, 0, 0, 1500}}});
    // Has to match what the rig runs with: a 40 kHz driver and no preset chosen by the test.
    const auto& f = ZarvoUpsamplingFilters::ForPreset(1, false);
    const int P = f.factor;
    std::vector<double> trace;
    for (long i = 990; i < 1010; ++i)
    {
        for (int q = 0; q < P; ++q)
        {
            double sum = 0;
            for (int n = 0; n < 65; ++n)
            {
                // Tap n weighs the sample at time offset (32 - n) / P from the output point.
                const double offset = (32.0 - n) / P + q / static_cast<double>(P);
                // A tap counts only if its offset falls on a real sample. With P = 4 and q = 1,
                // tap 1 weighs sample i + 8, tap 33 weighs i, and tap 2 falls between samples and
                // is skipped.
                if (std::fabs(offset - std::round(offset)) > 1e-9)
                    continue;
                const long x = i + std::lround(offset);
                sum += f.taps[n] * signal[static_cast<size_t>(x) * kChannels + kMaster];
            }
            // Dividing by 16384, the sum of one phase, brings the value back to raw counts before
            // the baseline is taken off.
            trace.push_back(sum / 16384.0 - kBaseline);
        }
    }
    // Sorting through reverse iterators puts the highest value first.
    std::sort(trace.rbegin(), trace.rend());
    for (int points : {2, 3})
    {
        SCOPED_TRACE(points);
        // An integer threshold strictly between the points-th and (points+1)-th highest values.
        const double hi = trace[points - 1];
        const double lo = trace[points];
        // With a gap above 2, the midpoint rounded down is still strictly between both values.
        ASSERT_GT(hi - lo, 2.0);
        const long threshold = static_cast<long>(std::floor((hi + lo) / 2));
        Rig rig(static_cast<int>(threshold));
        rig.Feed(signal, 2000);
        EXPECT_EQ(rig.repository->GetNumEvents(), points == 2 ? 0 : 1);
    }
}

TEST(EventDetection, FineGainAndColourCorrectionScaleHeights)
{
    auto signal = makeSignal(3000, {{1500, 1.3, {1000, 1000, 1000, 2000}}});
    Rig plain;
    plain.Feed(signal, 3000);
    Rig tuned;
    // A gain of 200 percent doubles channel 0. The master channel is left alone, so both rigs
    // detect the same event and just the measured heights differ.
    ASSERT_EQ(tuned.detection->SetSoftwareFineGain(0, 200), 0);
    // Channel 1 loses half of channel 2's signal (spill-over compensation).
    ASSERT_EQ(tuned.detection->SetColorCorrectionMatrixElement(1, 2, -0.5f), 0);
    tuned.Feed(signal, 3000);
    auto a = plain.Events();
    auto b = tuned.Events();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0][0], 2 * a[0][0], 0.01);
    EXPECT_NEAR(b[0][1], a[0][1] - 0.5 * a[0][2], 0.01);
    EXPECT_FLOAT_EQ(b[0][3], a[0][3]);
}

TEST(EventDetection, FullRepositoryCountsDropsAndWarnsOncePerAcquisition)
{
    Rig rig(100, 3);
    ASSERT_EQ(rig.engine.ResetLogFile(), 0); // the log exists once a session starts it
    auto signal = makeSignal(5000, spacedPulses(5, 1000, 600, 2000));
    rig.Feed(signal, 1170);
    // Five pulses meet a pool of three: three are stored and two dropped, but the two drops share
    // one warning.
    EXPECT_EQ(rig.repository->GetNumEvents(), 3);
    EXPECT_EQ(rig.repository->GetDroppedEventCount(), 2);
    EXPECT_EQ(rig.engine.GetNumLogEntriesBySeverity(ZarvoLogWarning), 1);

    // Clearing the events arms the warning again, so the second pass brings the total to two.
    rig.repository->ClearAllEvents(); // next acquisition
    rig.Feed(signal, 1170);
    EXPECT_EQ(rig.engine.GetNumLogEntriesBySeverity(ZarvoLogWarning), 2);
}

TEST(EventDetection, BlocksLongerThanTheFirstAreTakenWhole)
{
    auto pulses = spacedPulses(12, 700, 350, 1500);
    auto signal = makeSignal(6000, pulses);
    Rig rig;
    // The first 300 frames hold no pulse, as the first centre is at 700. The second block is 19
    // times as long, so working space sized by the first one would be too small.
    ASSERT_EQ(rig.detection->DetectEvents(signal.data(), 300), 0);
    ASSERT_EQ(rig.detection->DetectEvents(signal.data() + 300 * kChannels, 5700), 0);
    Rig once;
    once.Feed(signal, 6000);
    auto a = rig.Events();
    auto b = once.Events();
    ASSERT_EQ(a.size(), pulses.size());
    ASSERT_EQ(b.size(), pulses.size());
    for (size_t e = 0; e < a.size(); ++e)
        EXPECT_FLOAT_EQ(a[e][3], b[e][3]);
}

TEST(EventDetectionBaseline, MedianOfQuietBlocksIgnoresPulses)
{
    // A level of 321 differs from the rig's preset 200, so a baseline that was never measured
    // fails the check.
    auto signal = makeSignal(2048, spacedPulses(6, 200, 300, 3000), 321);
    Rig rig;
    ASSERT_EQ(rig.detection->FindBaseline(signal.data(), 2048), 0);
    for (int c = 0; c < kChannels; ++c)
        EXPECT_NEAR(rig.detection->GetBaselineValue(c), 321, 1);
}

TEST(EventDetectionBaseline, ShortBlocksStillGiveTheirOwnLevel)
{
    Rig rig;
    for (long n : {16L, 40L, 100L})
    {
        auto signal = makeSignal(n, {}, 500);
        ASSERT_EQ(rig.detection->FindBaseline(signal.data(), n), 0);
        EXPECT_EQ(rig.detection->GetBaselineValue(0), 500) << n;
    }
}

// Both expected caps lie 2175 counts above the bottom of the range: 0 + 2175 at 12 bits and -32768
// + 2175 = -30593 at 16 bits. Levels below the cap, such as 1000 and -32000, are kept.
TEST(EventDetectionBaseline, LevelsAboveTheInstrumentLimitAreCapped)
{
    struct Case
    {
        int rate;
        int level;
        int bits;
        long long expectedQ14;
    } cases[] = {
        {40000, 3000, 12, 2175LL * 16384}, {40000, 1000, 12, 1000LL * 16384},
        {60000, -30000, 16, -30593LL * 16384}, {60000, -32000, 16, -32000LL * 16384},
    };
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(kChannels, c.rate, c.bits);
        CTestAssayEngine engine;
        engine.prepareDetection = nameParameters;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        auto signal = makeSignal(512, {}, c.level);
        ASSERT_EQ(engine.GetEventDetectionEngine()->FindBaseline(signal.data(), 512), 0);
        // At 16 bits one unit of the baseline value stands for 8 raw counts, hence 8 * 16384 =
        // 131072. Since -30593 is not a multiple of 8, a difference of one unit is allowed; at 12
        // bits the match must be exact.
        const long long q14 = c.bits == 16 ? engine.GetEventDetectionEngine()->GetBaselineValue(0) * 131072LL
                                           : engine.GetEventDetectionEngine()->GetBaselineValue(0) * 16384LL;
        EXPECT_NEAR(static_cast<double>(q14), static_cast<double>(c.expectedQ14), c.bits == 16 ? 131072 : 0)
            << c.rate << " " << c.level;
        engine.Shutdown();
    }
}

// The baseline is only measured while an acquisition protocol is serviced, five times per second of
// readings while sampling.
TEST(EventDetectionBaseline, RefreshedOnlyWhileAnAcquisitionProtocolRuns)
{
    auto signal = makeSignal(40000, spacedPulses(20, 1000, 1900, 2000), 700);
    {
        Rig rig; // baseline stays at the set 200: the signal sits 500 counts above it
        rig.Feed(signal, 1170);
        EXPECT_EQ(rig.detection->GetBaselineValue(kMaster), kBaseline);
        EXPECT_EQ(rig.detection->GetBaselineRefreshCounter(), 0);
    }
    {
        Rig rig;
        rig.StartSampling();
        rig.Feed(signal, 1170);
        EXPECT_EQ(rig.detection->GetBaselineValue(kMaster), 700);
        // 34 blocks of 1170 readings; refreshes at 0, 8000, 16000, 24000, 32000.
        EXPECT_EQ(rig.detection->GetBaselineRefreshCounter(), 40000);
        EXPECT_EQ(rig.repository->GetNumEvents(), 20);
    }
}

// Detection refreshes as often as the policy it is given says, whatever protocol runs: none at 0, and at
// 0, 13333 and 26666 readings at three a second.
TEST(EventDetectionBaseline, FollowsThePolicyItIsGiven)
{
    auto signal = makeSignal(40000, spacedPulses(20, 1000, 1900, 2000), 700);
    // At three a second the interval is 40000 / 3 = 13333 in whole readings, and three refreshes
    // leave the counter at 39999.
    const struct
    {
        int perSecond;
        int baseline;
        long counter;
    } cases[] = {{0, kBaseline, 0}, {3, 700, 39999}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.StartSampling();
        // Capturing by reference is fine because the cases outlive the rig, which is rebuilt in
        // each pass. Sampling is already running here, so the case of 0 proves that the given
        // policy replaces the protocol's rate.
        rig.detection->SetBaselineRefreshPolicy([&c] { return c.perSecond; });
        rig.Feed(signal, 1170);
        EXPECT_EQ(rig.detection->GetBaselineValue(kMaster), c.baseline) << c.perSecond;
        EXPECT_EQ(rig.detection->GetBaselineRefreshCounter(), c.counter) << c.perSecond;
    }
}

// Two detection objects with their own presets must not change each other's filters, even when their
// blocks alternate within one acquisition.
TEST(EventDetection, TwoDetectionsKeepTheirOwnFilters)
{
    auto signal = makeSignal(6000, {{4500.25, 1.0, {500, 500, 500, 2500}}});
    Rig alone;
    alone.detection->SetUpsamplingCutoffFrequency(0);
    alone.Feed(signal, 1000);

    Rig wide;
    Rig narrow;
    wide.detection->SetUpsamplingCutoffFrequency(0);
    narrow.detection->SetUpsamplingCutoffFrequency(4);
    for (long at = 0; at < 6000; at += 1000)
    {
        ASSERT_EQ(wide.detection->DetectEvents(signal.data() + at * kChannels, 1000), 0);
        ASSERT_EQ(narrow.detection->DetectEvents(signal.data() + at * kChannels, 1000), 0);
    }
    ASSERT_EQ(alone.Events().size(), 1u);
    ASSERT_EQ(wide.Events().size(), 1u);
    ASSERT_EQ(narrow.Events().size(), 1u);
    EXPECT_FLOAT_EQ(wide.Events()[0][3], alone.Events()[0][3]);
    // Shows that the two presets really give different heights; without it the equality above
    // could hold even if the filters were shared.
    EXPECT_NE(wide.Events()[0][3], narrow.Events()[0][3]);
}

// Settings whose factor would overflow, or not read back, are refused and change nothing.
TEST(EventDetectionScale, ExtremeSettingsAreRefused)
{
    CZarvoEventDetection detection;
    ASSERT_EQ(detection.SetAreaScale(750), 0);
    ASSERT_EQ(detection.SetWidthScale(250), 0);
    // Tests the first values past the limit on both sides and the extremes of int. The reads after
    // the loop confirm that the refusals left 750 and 250 in place.
    for (const int extreme : {INT_MAX, INT_MIN, 1000001, -1000001})
    {
        EXPECT_EQ(detection.SetAreaScale(extreme), 6) << extreme;
        EXPECT_EQ(detection.SetWidthScale(extreme), 6) << extreme;
    }
    EXPECT_EQ(detection.GetAreaScale(), 750);
    EXPECT_EQ(detection.GetWidthScale(), 250);
    // The limit itself is still accepted, with either sign, and must read back exactly.
    for (const int edge : {1000000, -1000000})
    {
        EXPECT_EQ(detection.SetAreaScale(edge), 0);
        EXPECT_EQ(detection.GetAreaScale(), edge);
    }
}
