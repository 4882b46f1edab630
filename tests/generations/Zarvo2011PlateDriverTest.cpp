// The 2011 plate run driver on the simulated plate instrument beside the core's: one laser in the control
// register whatever the line, and 40000 Hz at most where the core's driver offers 60000.
#include "UsbTestRig.h"

#include "base/ZarvoGeneration.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/ZarvoTivan96Registers.h"
#include "generations/2011/CZarvoPlateDrivers2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <memory>

namespace
{
class PlateDriver2011 : public UsbTest
{
protected:
    CZarvoRunDriverTivan96* Connect(CZarvoRunDriverTivan96* run)
    {
        ZarvoSimPlateConfig config;
        config.firmwareByte = 0x52; // analog PLD 5: several lasers and the five-decade mode for the core
        Plug(config);
        driver = std::make_unique<CZarvoInstrumentDriverTivan96>(run, new CTestLoadDriver);
        EXPECT_EQ(driver->Connect(), 0);
        EXPECT_EQ(driver->Initialize(), 0);
        return run;
    }
    void TearDown() override
    {
        driver.reset();
        UsbTest::TearDown();
    }
    std::unique_ptr<CZarvoInstrumentDriverTivan96> driver;
};

TEST_F(PlateDriver2011, TheGenerationMakesItsOwnPlateDriver)
{
    std::unique_ptr<CZarvoInstrumentDriver> own(ZarvoGeneration().CreatePlateDriver());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(dynamic_cast<CZarvoPlateRunDriver2011*>(own->GetRunDriver()), nullptr);
}

TEST_F(PlateDriver2011, OneLaserWhateverTheLineAndAtMost40000Hz)
{
    struct Case
    {
        bool y2011;
        int maxRate;
        bool controlLaserBit;
    };
    for (const Case& c : {Case{false, 60000, false}, Case{true, 40000, true}})
    {
        SCOPED_TRACE(c.y2011 ? "2011" : "core");
        CZarvoRunDriverTivan96* run = Connect(c.y2011 ? new CZarvoPlateRunDriver2011 : new CZarvoRunDriverTivan96);
        run->SetFiveDecadeAcquisition(true);
        EXPECT_EQ(run->GetMaxRawDataRate(), c.maxRate);
        ASSERT_EQ(run->SetLaserLineState(2, false), 0);
        ASSERT_EQ(run->SetLaserLineState(2, true), 0);
        EXPECT_EQ(((device->Register(ZarvoTivan96::kRegControl) >> ZarvoTivan96::kBitLaserOn) & 1) != 0,
                  c.controlLaserBit);
        bool on = false;
        EXPECT_EQ(run->GetLaserLineState(1, on), 0);
        if (c.y2011)
        {
            EXPECT_TRUE(on);
            ASSERT_EQ(run->SetLaserLineState(0, false), 0);
            EXPECT_EQ(run->GetLaserLineState(2, on), 0);
            EXPECT_FALSE(on);
        }
        driver.reset();
    }
}
// On eight channels PMT 6 shares PMT 4's supply: its high voltage follows PMT 4's; a PMT not in use has
// none (1).
TEST_F(PlateDriver2011, PmtSixReportsPmtFoursHighVoltageOnEightChannels)
{
    CZarvoRunDriverTivan96* run = Connect(new CZarvoPlateRunDriver2011);
    run->SetSupportedNumChannels(8);
    run->SetPMTstoUse(0x7F);
    int volts = 0;
    for (int setting : {700, 650})
    {
        run->SetPMHighVoltage(4, setting);
        ASSERT_EQ(run->GetPMHighVoltage(6, volts), 0);
        EXPECT_EQ(volts, setting);
    }
    run->SetPMHighVoltage(2, 500);
    ASSERT_EQ(run->GetPMHighVoltage(2, volts), 0);
    EXPECT_EQ(volts, 500);
    EXPECT_EQ(run->GetPMHighVoltage(4, volts), 0);
    EXPECT_EQ(volts, 650);
    run->SetPMTstoUse(0x3F);
    EXPECT_EQ(run->GetPMHighVoltage(6, volts), 1);
}
} // namespace
