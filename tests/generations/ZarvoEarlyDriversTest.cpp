// The early plate driver's photodiode register and the simulated driver's playback interval (the pump
// estimate is the plate driver's, run on the simulated early plate in ZarvoEarlyPlateDriverTest).
#include "generations/early/ZarvoEarlyDrivers.h"
#include "generations/early/CZarvoRunDriverDetachedEarly.h"
#include "base/ZarvoGeneration.h"
#include "drivers/CZarvoInstrumentDriver.h"

#include <gtest/gtest.h>

#include <memory>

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
