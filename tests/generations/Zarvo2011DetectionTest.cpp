// The 2011 event detection's own rules: non-master heights, peak search, area and width, clipped widths.
#include "events/CZarvoEventRepository.h"
#include "generations/2011/CZarvoEventDetection2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kChannels = 4;
constexpr int kMaster = 3;
constexpr int kBaseline = 200;
constexpr int kWidth = 5;
constexpr int kArea = 6;

using Pulse = TestPulse;

std::vector<short> MakeSignal(long frames, const std::vector<Pulse>& pulses, const double (&level)[kChannels])
{
    return PulseSignal(frames, pulses, level);
}

std::vector<short> MakeSignal(long frames, const std::vector<Pulse>& pulses)
{
    return MakeSignal(frames, pulses, {kBaseline, kBaseline, kBaseline, kBaseline});
}

// A 12-bit, 40 kHz, four-channel engine on the 2011 detection, master FS (channel 3).
struct Rig
{
    CTestInstrumentDriver driver{kChannels, 40000, 12};
    CTestAssayEngine engine;
    CZarvoEventDetection2011* detection = nullptr;
    CZarvoEventRepository* repository = nullptr;

    Rig()
    {
        engine.prepareDetection = [](CTestAssayEngine& e) {
            CZarvoEventRepository* r = e.GetActiveEventRepository();
            if (r->Create(7, false) != 0)
                return 1;
            const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
            for (int i = 0; i < 7; ++i)
                r->SetParameterName(i, QString("P%1").arg(i), names[i], i == kArea, i == kWidth);
            return 0;
        };
        EXPECT_EQ(engine.Initialize(&driver), 0);
        detection = dynamic_cast<CZarvoEventDetection2011*>(engine.GetEventDetectionEngine());
        repository = engine.GetActiveEventRepository();
        EXPECT_NE(detection, nullptr);
        detection->SetMasterChannel(kMaster);
        detection->SetMasterThreshold(100);
        for (int c = 0; c < kChannels; ++c)
            detection->SetBaselineValue(c, kBaseline);
    }
    ~Rig() { engine.Shutdown(); }

    std::vector<std::vector<float>> Detect(std::vector<short> signal)
    {
        const long frames = static_cast<long>(signal.size()) / kChannels;
        EXPECT_EQ(detection->DetectEvents(signal.data(), frames), 0);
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
} // namespace

// A channel lying below its baseline: with the Gaussian-noise option a negative height (raised to the
// floor of 1), without it the distance from the baseline.
TEST(Detection2011, NoiseOptionTakesHeightsBelowTheBaselineAsDistances)
{
    for (const bool gaussian : {true, false})
    {
        Rig rig;
        rig.detection->EnableGaussianNoise(gaussian);
        const auto events =
            rig.Detect(MakeSignal(800, {{400.0, 1.3, {0.0, 800.0, 0.0, 1000.0}}}, {kBaseline - 300, 200, 200, 200}));
        ASSERT_EQ(events.size(), 1u) << gaussian;
        if (gaussian)
            EXPECT_EQ(events[0][0], 1.0f);
        else
            EXPECT_NEAR(events[0][0], 300.0, 3.0);
        EXPECT_NEAR(events[0][1], 800.0, 0.03 * 800.0) << gaussian;
    }
}

// Channel 1 peaks early in a wide master pulse and again, lower, at the master's peak: presets 0-5 take
// the pulse's highest sample, presets 6-11 the one near the master peak, with the same filter.
TEST(Detection2011, PeakSearchPresetsSeekNonMasterPeaksInThePulseOrNearTheMasterPeak)
{
    const struct
    {
        int preset;
        double expected;
    } cases[] = {{1, 1500.0}, {7, 500.0}, {0, 1500.0}, {6, 500.0}};
    for (const auto& c : cases)
    {
        Rig rig;
        ASSERT_EQ(rig.detection->SetUpsamplingCutoffFrequency(c.preset), 0);
        auto signal = MakeSignal(800, {{400.0, 3.0, {0.0, 500.0, 0.0, 2000.0}}, {395.0, 0.7, {0.0, 1500.0, 0.0, 0.0}}});
        const auto events = rig.Detect(signal);
        ASSERT_EQ(events.size(), 1u) << c.preset;
        EXPECT_NEAR(events[0][1], c.expected, 0.05 * c.expected) << c.preset;
    }
}

// Without an area/width channel every event has area 0 and its pulse length in raw samples as width.
TEST(Detection2011, WithoutAreaWidthChannelTheWidthIsThePulseLength)
{
    Rig rig;
    std::vector<Pulse> pulses;
    for (int i = 0; i < 4; ++i)
        pulses.push_back({200.0 + 200 * i, 1.0 + i, {0.0, 0.0, 0.0, 1000.0}});
    const auto events = rig.Detect(MakeSignal(1000, pulses));
    ASSERT_EQ(events.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Above the threshold of 100 over a height of 1000: |x| < sigma * sqrt(2 ln 10).
        const double above = 2.0 * (1.0 + i) * std::sqrt(2.0 * std::log(10.0));
        EXPECT_EQ(events[i][kArea], 0.0f);
        EXPECT_EQ(events[i][kWidth], std::floor(events[i][kWidth]));
        EXPECT_NEAR(events[i][kWidth], above, 1.5);
    }
}

// With the master as area/width channel: the area follows the height and the width the duration; narrow pulses are clipped at the preset's width ratio and counted, and a restart resets the
// count.
TEST(Detection2011, AreaAndWidthFollowThePulseAndClippedWidthsAreCounted)
{
    Rig rig;
    rig.detection->SetChannelForAreaWidthCalc(kMaster);
    const auto events = rig.Detect(MakeSignal(1200, {{200.0, 3.0, {0, 0, 0, 1000.0}},
                                                     {400.0, 3.0, {0, 0, 0, 2000.0}},
                                                     {600.0, 6.0, {0, 0, 0, 1000.0}},
                                                     {800.0, 0.6, {0, 0, 0, 2000.0}}}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NEAR(events[1][kArea] / events[0][kArea], 2.0, 0.1);
    EXPECT_NEAR(events[1][kWidth] / events[0][kWidth], 1.0, 0.05);
    // The area is taken at the pulse's speed through the beam (its slopes): a slower pulse of the same
    // height has the same area and a longer width.
    EXPECT_NEAR(events[2][kArea] / events[0][kArea], 1.0, 0.1);
    EXPECT_GT(events[2][kWidth], 1.5 * events[0][kWidth]);
    EXPECT_EQ(rig.repository->GetBoundedVelocityEventCount(), 1);

    rig.repository->SetNumReadingsProcessed(0);
    rig.Detect(MakeSignal(400, {{200.0, 3.0, {0, 0, 0, 1000.0}}}));
    EXPECT_EQ(rig.repository->GetBoundedVelocityEventCount(), 0);
}

// An area/width channel the instrument does not have is no channel: events still come, area 0.
TEST(Detection2011, AnAreaWidthChannelBeyondTheInstrumentsIsNone)
{
    Rig rig;
    rig.detection->SetChannelForAreaWidthCalc(kChannels);
    const auto events = rig.Detect(MakeSignal(400, {{200.0, 2.0, {0, 0, 0, 1000.0}}}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][kArea], 0.0f);
}

// Another channel as area/width channel: its area doubles with its height whatever the master does, and
// events are made (with their quarter points on the master) whether or not that channel is high.
TEST(Detection2011, AreaIsTakenOnTheAreaWidthChannel)
{
    const double heights[] = {300.0, 1000.0, 2000.0, 3000.0};
    std::vector<float> areas;
    for (const double height : heights)
    {
        Rig rig;
        rig.detection->SetChannelForAreaWidthCalc(1);
        const auto events = rig.Detect(MakeSignal(400, {{200.0, 3.0, {0, height, 0, 1500.0}}}));
        ASSERT_EQ(events.size(), 1u) << height;
        EXPECT_NEAR(events[0][1], height, 0.03 * height);
        areas.push_back(events[0][kArea]);
    }
    EXPECT_NEAR(areas[2] / areas[1], 2.0, 0.1);
    EXPECT_NEAR(areas[3] / areas[1], 3.0, 0.15);
    EXPECT_NEAR(areas[0] / areas[1], 0.3, 0.05);
}
