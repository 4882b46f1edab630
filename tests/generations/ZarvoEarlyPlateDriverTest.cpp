// The early plate run driver on the simulated plate instrument: the factory's plate instrument, four
// 12-bit channels whatever the image, photodiode gains as indices in register 6, a 50 ms data timer and the
// rate last set as the highest.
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
    CZarvoRunDriverTivan96Early* Connect(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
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
