// The early plate run driver on the simulated early plate instrument (the harness's early-plate): the
// factory's plate instrument, four 12-bit channels whatever the image, photodiode gains as indices in
// register 6, a 50 ms data timer, the rate last set as the highest, and the pump estimate on the test clock.
#include "UsbTestRig.h"

#include "base/ZarvoGeneration.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/plate/ZarvoTivan96Registers.h"
#include "generations/early/CZarvoRunDriverTivan96Early.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <memory>

namespace
{
class EarlyPlateDriver : public UsbTest
{
protected:
    CZarvoRunDriverTivan96Early* Connect(const ZarvoSimPlateConfig& config = EarlyPlateConfig())
    {
        Plug(config);
        driver.reset(ZarvoGeneration().CreatePlateDriver());
        EXPECT_EQ(driver->Connect(), 0);
        return dynamic_cast<CZarvoRunDriverTivan96Early*>(driver->GetRunDriver());
    }
    void TearDown() override
    {
        driver.reset();
        UsbTest::TearDown();
    }
    // Runs the position timer every 100 ms of the test clock until the pump stops (at most 20 s); the ticks.
    int RunPump(CZarvoRunDriverTivan96Early* run)
    {
        int ticks = 0;
        while (run->IsPumpMoving() && ticks < 200)
        {
            clock.Advance(100);
            run->MotorTimerProc();
            ++ticks;
        }
        return ticks;
    }
    std::unique_ptr<CZarvoInstrumentDriver> driver;
};
} // namespace

TEST_F(EarlyPlateDriver, TheFactorysPlateInstrumentHasFourTwelveBitChannels)
{
    ZarvoSimPlateConfig config;
    config.settings.instrumentType = 13; // five channels in the five-parameter build
    CZarvoRunDriverTivan96Early* run = Connect(config);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(driver->Initialize(), 0);
    EXPECT_EQ(driver->GetSupportedNumChannels(), 4);
    EXPECT_EQ(run->GetNumBitsPerSample(), 12);
    EXPECT_EQ(run->GetDataTimerPeriod(), 50);
    run->SetRawDataRate(20000);
    EXPECT_EQ(run->GetRawDataRate(), 20000);
    EXPECT_EQ(run->GetMaxRawDataRate(), 20000);
}

TEST_F(EarlyPlateDriver, PhotodiodeGainsAreIndicesInRegisterSix)
{
    CZarvoRunDriverTivan96Early* run = Connect();
    ASSERT_NE(run, nullptr);
    run->SetPDstoUse(3);
    const struct
    {
        int photodiode, gain;
        unsigned char before, after;
    } cases[] = {
        {1, 3, 0xC0 | 7, 0xC0 | (2 << 3) | 7}, // gain 3 is index 2 in bits 3-5, the rest kept
        {0, 0, 0xC0 | (2 << 3) | 7, 0xC0 | (2 << 3) | 4},
        {0, 9, 0x00, 0x04},
        {0, 8, 0x00, 0x07},
    };
    for (const auto& c : cases)
    {
        device->SetRegister(ZarvoTivan96::kRegPhotodiode, c.before);
        ASSERT_EQ(run->SetPDGain(c.photodiode, c.gain), 0) << c.gain;
        EXPECT_EQ(device->Register(ZarvoTivan96::kRegPhotodiode), c.after) << c.gain;
    }
    run->SetPDstoUse(1);
    EXPECT_EQ(run->SetPDGain(1, 3), 6);
    device->SetFault(EZarvoSimFault::NoReply, 1);
    EXPECT_EQ(run->SetPDGain(0, 2), 1);
}

// The pump's position is estimated from time and speed at speed 500 (half that half-stepping): homing
// without the home signal ends past -1500 at 0, the home switch reading 0 or failing to read ends it at
// once, the waste end is reached past 1000; the 32-bit tick count wraps during every run.
TEST_F(EarlyPlateDriver, ThePumpEstimateEndsEachRunOnTheTestClock)
{
    const struct
    {
        const char* what;
        bool switchStuck; // the home switch never reads 0
        bool readFault;   // the first reading of the switch fails
        int direction;    // 0 toward home, 1 toward waste
        bool halfStep;
        int minTicks, maxTicks;
    } cases[] = {
        {"homing without the home signal", true, false, 0, false, 30, 32},
        {"homing at the home switch", false, false, 0, false, 1, 1},
        {"a failed switch reading while homing", true, true, 0, false, 1, 1},
        {"toward waste", false, false, 1, false, 20, 22},
        {"toward waste half-stepping", false, false, 1, true, 40, 42},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZarvoSimPlateConfig config = EarlyPlateConfig();
        config.endSwitchStuck = c.switchStuck;
        CZarvoRunDriverTivan96Early* run = Connect(config);
        ASSERT_NE(run, nullptr);
        // The tick count wraps a second into the run.
        const qint64 wrap = (clock.MonotonicMs() / 0x100000000LL + 1) * 0x100000000LL;
        clock.Advance(wrap - 1000 - clock.MonotonicMs());
        const quint32 before = ZarvoClock::TickCount();
        ASSERT_TRUE(run->MovePump(500, c.halfStep, c.direction, false, 100));
        if (c.readFault)
            device->SetFault(EZarvoSimFault::NoReply, 1);
        const int ticks = RunPump(run);
        EXPECT_GE(ticks, c.minTicks);
        EXPECT_LE(ticks, c.maxTicks);
        EXPECT_FALSE(run->IsPumpMoving());
        float position = -1.0f;
        run->GetMotorPosition(position);
        if (c.direction == 0)
        {
            EXPECT_EQ(position, 0.0f);
            // At home, a move further home is refused.
            EXPECT_FALSE(run->MovePump(500, false, 0, false, 100));
        }
        else
        {
            EXPECT_GT(position, 1000.0f);
            EXPECT_LT(position, 1060.0f);
            EXPECT_LT(ZarvoClock::TickCount(), before) << "the tick count wrapped";
            EXPECT_FALSE(run->MovePump(500, false, 1, false, 100));
        }
        driver.reset();
        device.reset();
    }
}
