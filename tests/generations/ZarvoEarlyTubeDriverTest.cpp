// The early single-tube instrument on the simulated card with the test clock: it remembers itself, and its
// status step skips the tick after a start of the acquisition, then polls the card and restarts the
// remembered driver's acquisition on every full tick.
#include "tivan/TivanTestRig.h"

#include "base/ZarvoGeneration.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "generations/early/CZarvoRunDriverTivanEarly.h"

#include <memory>

namespace
{
class EarlyTubeDriver : public TivanTest
{
protected:
    void SetUp() override
    {
        TivanTest::SetUp();
        driver.reset(ZarvoGeneration().CreateTubeDriver());
        ASSERT_NE(driver, nullptr);
        run = dynamic_cast<CZarvoRunDriverTivanEarly*>(driver->GetRunDriver());
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(driver->Connect(), 0);
        ASSERT_EQ(driver->Initialize(), 0);
        run->SetRawDataRate(30000);
    }
    void TearDown() override
    {
        driver.reset();
        TivanTest::TearDown();
    }
    // One status step: whether it polled the card and whether it restarted the acquisition.
    std::pair<bool, bool> Step()
    {
        sim.ClearCommandLog();
        run->StatusStep();
        const std::string log = sim.Log();
        return {log.find("DAQ_Check") != std::string::npos, log.find("Lab_ISCAN_Start") != std::string::npos};
    }

    std::unique_ptr<CZarvoInstrumentDriver> driver;
    CZarvoRunDriverTivanEarly* run = nullptr;
};
} // namespace

TEST_F(EarlyTubeDriver, TheStatusStepSkipsOnceAfterEveryStart)
{
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    EXPECT_EQ(library.GetRememberedDriver(), driver.get());
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    EXPECT_TRUE(library.GetTubeStatusSkip());
    EXPECT_NE(run->GetWatchdogTimerId(), 0);

    // The tick after the start only clears the flag.
    EXPECT_EQ(Step(), std::make_pair(false, false));
    EXPECT_FALSE(library.GetTubeStatusSkip());
    // A full tick polls the card and restarts the remembered driver's acquisition; the restart's flag is
    // cleared at the end, so the next tick runs in full again.
    for (int tick = 0; tick < 2; ++tick)
    {
        clock.Advance(1000);
        EXPECT_EQ(Step(), std::make_pair(true, true)) << tick;
        EXPECT_FALSE(library.GetTubeStatusSkip());
        EXPECT_TRUE(run->IsAcquiring());
    }

    // Without a remembered single-tube driver the step polls the card only.
    library.ForgetDriver(driver.get());
    clock.Advance(1000);
    EXPECT_EQ(Step(), std::make_pair(true, false));
    // A baseline phase's driver is remembered only when none is; the single-tube driver replaces it.
    std::unique_ptr<CZarvoInstrumentDriver> second(ZarvoGeneration().CreateTubeDriver());
    EXPECT_EQ(library.GetRememberedDriver(), second.get());
    second.reset();
    EXPECT_EQ(library.GetRememberedDriver(), nullptr);
}

// Only photodiode 0 and PMTs 0 and 1 exist; the photodiode gain is clamped to 1 to 6 and reaches the card
// whatever the photodiode mask.
TEST_F(EarlyTubeDriver, OnePhotodiodeAndTwoPMTs)
{
    EXPECT_EQ(run->GetNumPMParameters(), 2);
    run->SetPMTstoUse(0x3F);
    run->SetPDstoUse(3);
    bool on = true;
    int value = -1;
    for (int channel : {2, 5})
    {
        on = true;
        EXPECT_EQ(run->GetPMParameterState(channel, on), 1) << channel;
        EXPECT_FALSE(on);
        EXPECT_EQ(run->SetPMParameterState(channel, true), 1) << channel;
        EXPECT_EQ(run->GetPMHighVoltage(channel, value), 1) << channel;
        EXPECT_EQ(value, 0);
        value = -1;
        EXPECT_EQ(run->GetMeasuredPMHighVoltage(channel, value), 1) << channel;
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(run->SetPMParameterState(1, true), 0);
    EXPECT_EQ(run->GetPMParameterState(1, on), 0);
    EXPECT_TRUE(on);
    on = true;
    EXPECT_EQ(run->GetPDParameterState(1, on), 1);
    EXPECT_FALSE(on);
    EXPECT_EQ(run->SetPDParameterState(1, true), 1);
    EXPECT_EQ(run->SetPDParameterState(0, true), 0);

    run->SetPDstoUse(0); // no photodiode in the mask: the gain still reaches the card
    const struct
    {
        int requested, written;
    } cases[] = {{0, 1}, {3, 3}, {9, 6}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(run->SetPDGain(0, c.requested), 0) << c.requested;
        EXPECT_EQ(sim.GetRegister(4) & 0x0F, 0x08 | c.written) << c.requested;
    }
}
