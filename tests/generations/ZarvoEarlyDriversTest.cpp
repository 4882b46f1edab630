// The early plate driver's pump estimate and photodiode register, and the simulated driver's playback
// interval.
#include "generations/early/CZarvoEarlyPumpTracker.h"
#include "generations/early/ZarvoEarlyDrivers.h"
#include "generations/early/CZarvoRunDriverDetachedEarly.h"
#include "base/ZarvoGeneration.h"
#include "drivers/CZarvoInstrumentDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Ticks every 100 ms from start until the run ends; the time it took, or -1 after limit ms.
long RunUntilEnd(CZarvoEarlyPumpTracker& pump, quint32 start, long limit = 20000)
{
    for (long t = 100; t <= limit; t += 100)
    {
        if (pump.Tick(start + quint32(t)))
            return t;
    }
    return -1;
}
} // namespace

TEST(EarlyPump, HomingWithoutTheSwitchStopsPastMinus1500AtZero)
{
    CZarvoEarlyPumpTracker pump([] { return true; }); // the line reads 1: no home signal
    ASSERT_EQ(pump.SetMotor(500, false, CZarvoEarlyPumpTracker::kTowardHome, 1000), 500);
    EXPECT_EQ(RunUntilEnd(pump, 1000), 3100);
    EXPECT_EQ(pump.GetPosition(), 0.0f);
    EXPECT_TRUE(pump.IsAtHome());
    EXPECT_FALSE(pump.IsMoving());
    // At home, a move further home is refused.
    EXPECT_EQ(pump.SetMotor(500, false, CZarvoEarlyPumpTracker::kTowardHome, 5000), 0);
}

TEST(EarlyPump, TheHomeSwitchStopsHoming)
{
    bool line = true;
    CZarvoEarlyPumpTracker pump([&] { return line; });
    pump.SetMotor(500, false, CZarvoEarlyPumpTracker::kTowardWaste, 0);
    pump.Tick(400);
    pump.SetMotor(500, false, CZarvoEarlyPumpTracker::kTowardHome, 400);
    EXPECT_FALSE(pump.Tick(500));
    line = false;
    EXPECT_TRUE(pump.Tick(600));
    EXPECT_EQ(pump.GetPosition(), 0.0f);
}

// About 2 s to the waste end at speed 500, twice as long half-stepping; the tick count wraps on the way.
TEST(EarlyPump, TheWasteEndIsReachedByTimeAcrossTheTickWrap)
{
    const struct
    {
        bool half;
        long expected;
    } cases[] = {{false, 2100}, {true, 4100}};
    for (const auto& c : cases)
    {
        CZarvoEarlyPumpTracker pump([] { return true; });
        const quint32 start = 0xFFFFFFFFu - 950;
        ASSERT_EQ(pump.SetMotor(500, c.half, CZarvoEarlyPumpTracker::kTowardWaste, start), 500);
        EXPECT_EQ(RunUntilEnd(pump, start), c.expected) << c.half;
        EXPECT_TRUE(pump.IsAtWaste());
        EXPECT_GT(pump.GetPosition(), 1000.0f);
        EXPECT_LT(pump.GetPosition(), 1060.0f);
        EXPECT_EQ(pump.SetMotor(500, false, CZarvoEarlyPumpTracker::kTowardWaste, start), 0);
    }
}

TEST(EarlyPlateRegister, PhotodiodeGainsAreThreeBitIndicesOfRegisterSix)
{
    EXPECT_EQ(ZarvoEarlyDrivers::PDGainIndex(0), 4);
    EXPECT_EQ(ZarvoEarlyDrivers::PDGainIndex(9), 4);
    EXPECT_EQ(ZarvoEarlyDrivers::PDGainIndex(1), 0);
    EXPECT_EQ(ZarvoEarlyDrivers::PDGainIndex(8), 7);
    // Gain 3 on photodiode 1 writes 2 into bits 3-5 and keeps the rest.
    EXPECT_EQ(ZarvoEarlyDrivers::WithPDGainIndex(0xFF, 1, ZarvoEarlyDrivers::PDGainIndex(3)), 0xD7);
    EXPECT_EQ(ZarvoEarlyDrivers::WithPDGainIndex(0xC0, 0, 5), 0xC5);
    EXPECT_EQ(ZarvoEarlyDrivers::WithPDGainIndex(0x12, 2, 5), 0x12);
}

TEST(EarlyDetached, ThePlaybackIntervalFollowsTheRateUpTo500)
{
    EXPECT_EQ(ZarvoEarlyDrivers::PlaybackInterval(19240), 212);
    EXPECT_EQ(ZarvoEarlyDrivers::UsedPlaybackInterval(19240), 212);
    EXPECT_EQ(ZarvoEarlyDrivers::PlaybackInterval(1000), 4096);
    EXPECT_EQ(ZarvoEarlyDrivers::UsedPlaybackInterval(1000), 500);
    EXPECT_EQ(ZarvoEarlyDrivers::PlaybackInterval(0), 0);
}

// The generation's simulated instrument: four 12-bit channels at 19,240 Hz, the playback interval of the
// early rule (212 ms at 19,240 Hz, the 500 ms limit for 1,000 Hz), a rate of 0 refused.
TEST(EarlyDetached, TheFactorysSimulatedInstrumentPlaysAtTheEarlyInterval)
{
    std::unique_ptr<CZarvoInstrumentDriver> driver(ZarvoGeneration().CreateDetachedDriver());
    ASSERT_NE(driver, nullptr);
    auto* run = dynamic_cast<CZarvoRunDriverDetachedEarly*>(driver->GetRunDriver());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetNumBitsPerSample(), 12);
    EXPECT_EQ(run->GetRawDataRate(), 19240);
    EXPECT_EQ(run->GetSupportedNumChannels(), 4);
    EXPECT_EQ(run->GetPDstoUse(), 1);
    EXPECT_EQ(run->GetPMTstoUse(), 3);
    for (long rate : {19240L, 1000L, 20000L})
    {
        run->SetRawDataRate(rate);
        EXPECT_EQ(run->GetPlaybackInterval(), ZarvoEarlyDrivers::UsedPlaybackInterval(rate)) << rate;
    }
    run->SetRawDataRate(19240);
    EXPECT_EQ(run->GetPlaybackInterval(), 212);
    run->SetRawDataRate(0);
    EXPECT_EQ(run->GetRawDataRate(), 19240);
}
