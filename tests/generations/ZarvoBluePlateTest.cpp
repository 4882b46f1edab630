// The blue plate run driver's photodiode gain in the simulated instrument's register 6, and the blue plate
// instrument without a load driver.
#include "UsbTestRig.h"

#include "generations/blue/CZarvoPlateDriversBlue.h"

#include <gtest/gtest.h>

namespace
{
class BluePlate : public UsbTest
{
};

TEST_F(BluePlate, PhotodiodeGainsAreCodesInRegisterSix)
{
    Plug();
    device->SetRegister(6, 0xC0); // bits the gains do not own stay
    auto* run = new CZarvoRunDriverTivan96Blue();
    CZarvoInstrumentDriverTivan96Blue instrument(run);
    ASSERT_EQ(instrument.Connect(), 0);
    run->SetPDstoUse(0x03);
    struct Case
    {
        int photodiode;
        int gain;
        int code;
        quint8 reg;
    };
    for (const Case& c : {Case{0, 3, 2, 0xC2}, Case{1, 8, 7, 0xFA}, Case{0, 9, 4, 0xFC}, Case{0, 0, 4, 0xFC},
                          Case{1, 1, 0, 0xC4}})
    {
        SCOPED_TRACE(c.photodiode * 100 + c.gain);
        EXPECT_EQ(run->SetPDGain(c.photodiode, c.gain), 0);
        EXPECT_EQ(run->GetPDGainCode(c.photodiode), c.code);
        EXPECT_EQ(device->Register(6), c.reg);
    }
    run->SetPDstoUse(0x01);
    EXPECT_EQ(run->SetPDGain(1, 3), 6);
    EXPECT_EQ(device->Register(6), 0xC4);
    // Without a load driver, disconnecting answers as the run driver does.
    EXPECT_EQ(instrument.GetLoadDriver(), nullptr);
    EXPECT_EQ(instrument.Disconnect(), 0);
    EXPECT_EQ(instrument.Shutdown(), 0);
}

TEST_F(BluePlate, WithoutTheInstrumentTheGainIsKeptAndRefused)
{
    CZarvoRunDriverTivan96Blue run;
    EXPECT_EQ(run.SetPDGain(0, 6), 1);
    EXPECT_EQ(run.GetPDGainCode(0), 5);
}
} // namespace
