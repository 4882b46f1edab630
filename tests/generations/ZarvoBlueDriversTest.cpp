// The blue simulated instrument: its stored-settings image, demo mode, pump and loader switch, and an
// engine set up from it.
#include "events/CZarvoEventDetection.h"
#include "generations/blue/CZarvoDriversBlue.h"
#include "platform/ZarvoClock.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Reads a 16-bit word stored low byte first. The casts keep bytes of 0x80 and above from turning
// negative: 0x90, 0x01 gives 0x90 + 0x100 = 400. The caller keeps offset + 1 inside the image.
int Word(const QByteArray& image, int offset)
{
    return static_cast<unsigned char>(image[offset]) | (static_cast<unsigned char>(image[offset + 1]) << 8);
}

TEST(BlueSimulatedInstrument, TheImageHasItsFixedBytesAndChecksum)
{
    const QByteArray image = CZarvoRunDriverDetachedBlue::Image();
    // Asserted rather than expected, because the fixed offsets below would index past a shorter
    // image.
    ASSERT_EQ(image.size(), 512);
    struct Case
    {
        int offset;
        int value;
    };
    // Offsets count bytes, not words, so offset 2 is the second word and offset 80 the
    // forty-first.
    for (const Case& c : {Case{0, 2}, Case{2, 400}, Case{4, 400}, Case{6, 100}, Case{8, 150}, Case{10, 50}, Case{40, 2},
                          Case{42, 250}, Case{44, 400}, Case{80, 2}, Case{86, 123}, Case{120, 255}, Case{130, 11}})
        EXPECT_EQ(Word(image, c.offset), c.value) << c.offset;
    // The leading byte is the length of the text behind it. The literal is split because E is a
    // hex digit and would otherwise be drawn into the \x04 escape; the same holds for the D of
    // DemoMode below.
    EXPECT_EQ(image.mid(416, 5), QByteArray("\x04" "EE03"));
    EXPECT_EQ(image[476], 13);
    EXPECT_EQ(image.mid(477, 9), QByteArray("\x08" "DemoMode"));
    float flow = 0;
    // Copied out byte by byte because a char buffer may not be read through a float pointer.
    std::memcpy(&flow, image.constData() + 440, sizeof flow);
    EXPECT_FLOAT_EQ(flow, 0.118f);
    // The checksum stands high byte first, unlike the words above, and covers the 510 bytes in
    // front of it but not itself.
    const unsigned stored = (static_cast<unsigned char>(image[510]) << 8) | static_cast<unsigned char>(image[511]);
    EXPECT_EQ(stored, CZarvoRunDriverDetachedBlue::Crc16(reinterpret_cast<const unsigned char*>(image.constData()), 510));
    // Pins the value itself. The comparison above would still hold if the image and Crc16 changed
    // together.
    EXPECT_EQ(stored, 0x262Au);
    // The XMODEM check value.
    EXPECT_EQ(CZarvoRunDriverDetachedBlue::Crc16(reinterpret_cast<const unsigned char*>("123456789"), 9), 0x31C3u);

    CZarvoInstrumentDriverDetachedBlue driver;
    // One byte less than the 512 the image needs. The length starts at 7 so that the 0 expected
    // afterwards proves that the refused call cleared it.
    char small[511];
    long length = 7;
    EXPECT_EQ(driver.RetrieveNextPersistentSettingsPacket(small, sizeof small, length), 1);
    EXPECT_EQ(length, 0);
}

TEST(BlueSimulatedInstrument, AnEngineOnItIsAFiveChannelSideScatterInstrument)
{
    CZarvoInstrumentDriverDetachedBlue driver;
    ASSERT_EQ(driver.Initialize(), 0);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // Type 4, mask 0x0F and five channels belong together: four PMT bits are set, and the master
    // channel 4 is the last of five counted from zero.
    EXPECT_EQ(engine.GetInstrumentType(), 4);
    EXPECT_EQ(engine.GetPMTMask(), 0x0F);
    EXPECT_EQ(driver.GetSupportedNumChannels(), 5);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetNumChannels(), 5);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), 4);
    EXPECT_EQ(engine.GetEEPROMParams()[0], 2);
    int voltage = 0;
    driver.GetRunDriver()->GetPMHighVoltage(0, voltage);
    EXPECT_EQ(voltage, 400);
    float flow = 0;
    driver.GetRunDriver()->GetFlowConstant(flow);
    // The run driver's own constant, which differs from the 0.118 the image carries at byte 440.
    EXPECT_FLOAT_EQ(flow, 0.0995f);
    long status = 0;
    driver.GetRunDriver()->GetStatus(status);
    // The mask keeps the low nine bits, so bit 512, which the pump tests below look at, has no say
    // here.
    EXPECT_EQ(status & 0x1FF, 1);
    // The engine holds a pointer to the driver and is therefore shut down first, while the driver
    // still runs.
    engine.Shutdown();
    driver.Shutdown();
}

TEST(BlueSimulatedInstrument, DemoModeTwoTurnsSideScatterOn)
{
    CZarvoInstrumentDriverDetachedBlue driver;
    EXPECT_EQ(driver.GetInstrumentInDemoMode(), 1);
    // Side scatter is put off first, so the loop shows that modes 1 and 3 leave it off and the
    // last step shows that mode 2 itself turns it on.
    driver.GetRunDriver()->SetSideScatterState(false);
    for (int mode : {1, 3})
    {
        driver.SetInstrumentInDemoMode(mode);
        EXPECT_EQ(driver.GetInstrumentInDemoMode(), mode);
        EXPECT_FALSE(driver.GetRunDriver()->CanUseSideScatter());
    }
    driver.SetInstrumentInDemoMode(2);
    EXPECT_TRUE(driver.GetRunDriver()->CanUseSideScatter());
}

// Checks where the pump ends up after one tick. The way covered is flow rate / divisor * seconds:
// 100 / 2 * 0.1 = 5 takes 995 to 1000.
TEST(BlueSimulatedInstrument, ThePumpStopsItselfAtItsEnds)
{
    struct Case
    {
        const char* what;
        float position;
        bool towardsWaste;
        int divisor;
        quint32 elapsed;
        float after;
        bool stopped;
    };
    // The two ends differ. Reaching 0 exactly stops the pump, while 1000 exactly does not; it has
    // to be passed, and the overshoot stays in the position (1005).
    const Case cases[] = {
        {"home from 10 in 0.1 s", 10.0f, false, 1, 100, 0.0f, true},
        {"home from 10 in 0.05 s", 10.0f, false, 1, 50, 5.0f, false},
        {"waste past 1000", 995.0f, true, 1, 100, 1005.0f, true},
        {"capillary at half speed", 995.0f, true, 2, 100, 1000.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CZarvoInstrumentDriverDetachedBlue driver;
        ASSERT_EQ(driver.Initialize(), 0);
        CZarvoRunDriverDetachedBlue* run = driver.GetBlueRunDriver();
        run->SetFlowRate(100);
        // The last argument is the tick count at which the movement starts, so the test needs no
        // real time: the tick at 1000 + elapsed sees just the elapsed milliseconds.
        run->SetPumpState(c.position, c.towardsWaste, c.divisor, 1000);
        run->PumpTick(1000 + c.elapsed);
        EXPECT_NEAR(run->GetPumpPosition(), c.after, 0.01);
        long status = 0;
        run->GetStatus(status);
        // 513 is 512 + 1: the pump that stopped itself adds bit 512 to the idle status 1.
        EXPECT_EQ(status & 0x3FF, c.stopped ? 513 : 1);
        driver.Shutdown();
    }
}

// Each sample draws with capillary runs and ends with a waste cycle: the status shows every run until its
// pump stops, and the waste cycle's stroke home leaves the next sample's capillary run a stroke to draw.
TEST(BlueSimulatedInstrument, WasteCyclesBringThePumpHomeForTheNextCapillaryRun)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoInstrumentDriverDetachedBlue driver;
    ASSERT_EQ(driver.Initialize(), 0);
    CZarvoRunDriverDetachedBlue* run = driver.GetBlueRunDriver();
    // Ten bits are kept so that bit 512 of a stopped pump shows beside the code of the run.
    auto status = [run] {
        long s = 0;
        run->GetStatus(s);
        return s & 0x3FF;
    };
    // Each stop takes the flow rate to 0; the protocols set it before every run.
    for (int sample = 1; sample <= 3; ++sample)
    {
        SCOPED_TRACE(sample);
        run->SetFlowRate(100);
        ASSERT_EQ(run->StartCapillaryRun(), 0);
        EXPECT_EQ(status(), 4);
        // 25 s at half of 100 a second: the whole stroke, the run stops at the waste end.
        for (int tick = 0; tick < 250 && status() == 4; ++tick)
        {
            clock.Advance(100);
            run->PumpTick(ZarvoClock::TickCount());
        }
        EXPECT_GT(run->GetPumpPosition(), 1000.0f);
        EXPECT_EQ(status(), 513);
        run->SetFlowRate(100);
        ASSERT_EQ(run->StartWaste(), 0);
        EXPECT_EQ(status(), 8);
        // Five seconds at 100 a second bring the pump from just over 1000 to about 505, still on
        // its way. Six more would carry it below 0, where it is held at exactly 0.
        clock.Advance(5000);
        run->PumpTick(ZarvoClock::TickCount());
        EXPECT_GT(run->GetPumpPosition(), 400.0f);
        EXPECT_EQ(status(), 8);
        clock.Advance(6000);
        run->PumpTick(ZarvoClock::TickCount());
        EXPECT_EQ(run->GetPumpPosition(), 0.0f);
        EXPECT_EQ(status(), 513);
    }
    // Reset and back flush both have to bring the pump home too. The capillary run of one second
    // first moves it about 50 away, so that there is a way back to see.
    for (auto start : {&CZarvoRunDriverDetachedBlue::StartReset, &CZarvoRunDriverDetachedBlue::StartBackFlush})
    {
        run->SetFlowRate(100);
        ASSERT_EQ(run->StartCapillaryRun(), 0);
        clock.Advance(1000);
        run->PumpTick(ZarvoClock::TickCount());
        run->SetFlowRate(100);
        ASSERT_EQ((run->*start)(), 0);
        EXPECT_EQ(status(), start == &CZarvoRunDriverDetachedBlue::StartReset ? 16 : 2);
        clock.Advance(1000);
        run->PumpTick(ZarvoClock::TickCount());
        EXPECT_EQ(run->GetPumpPosition(), 0.0f);
    }
    driver.Shutdown();
    // The source points to a clock that lives on this function's stack, so it is withdrawn after
    // the driver's shutdown and before the clock goes.
    ZarvoClock::SetSource(nullptr);
}

TEST(BlueSimulatedInstrument, TheLoaderSwitchFollowsTheMarkerFile)
{
    QTemporaryDir root;
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    // Opening a QFile for writing creates the file but not its folder.
    ASSERT_TRUE(QDir(root.path()).mkpath("Samples"));
    {
        CZarvoInstrumentDriverDetachedBlue driver;
        EXPECT_EQ(driver.GetRunDriver()->GetSwitchStatus(0), 1);
        QFile marker(CZarvoRunDriverDetachedBlue::LoaderMarkerPath());
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        // The same driver now answers 0, so the marker is looked up at the call and not
        // remembered. The file is empty: its existence counts, not its content.
        EXPECT_EQ(driver.GetRunDriver()->GetSwitchStatus(0), 0);
        ASSERT_EQ(driver.Initialize(), 0);
        EXPECT_FALSE(driver.GetBlueRunDriver()->GetLoaderFlag());
        bool on = false;
        driver.GetRunDriver()->SetLaserLineState(7, true);
        driver.GetRunDriver()->GetLaserLineState(0, on);
        EXPECT_TRUE(on);
        driver.Shutdown();
    }
    qunsetenv("ZARVO_ROOT");
}
} // namespace

#include "generations/blue/CZarvoDriverSettingsBlue.h"

#include <map>

namespace
{
struct SettingsCase
{
    const char* what;
    // What the lookup can find; a keyword left out here is reported as missing.
    std::map<QString, QString> keywords;
    short pmtMask;
    int pdGain;
    int pmt0;
    int pmt1;
    int rate;
};

TEST(BlueDriverSettings, SettingsComeBackFromTheNumberedOrTheFixedKeywords)
{
    // In the first case $TR up to its comma names $P3N, so the numbered keywords count and $P1G
    // and $P4V are passed over. Without such a match the fixed $P1G, $P4V and $P7V are used.
    const SettingsCase cases[] = {
        {"numbered after the trigger",
         {{"$TR", "FS-P,100"}, {"$P3N", "FS-P"}, {"$P3G", "5"}, {"$P1V", "610"}, {"$P2V", "620"}, {"$P1G", "2"},
          {"$P4V", "999"}},
         0x03, 5, 610, 620, 20000},
        {"fixed keywords", {{"$TR", "SS-P"}, {"$P1G", "3"}, {"$P4V", "500"}, {"$P7V", "650"}}, 0x03, 3, 500, 650, 20000},
        {"$P7V with only PMT 0 in use", {{"$P4V", "510"}, {"$P7V", "660"}}, 0x01, 0, 510, 660, 20000},
        {"a zero time step", {{"$TIMESTEP", "0"}}, 0x03, 0, 0, 0, 20000},
        {"a time step that is no number", {{"$TIMESTEP", "fast"}}, 0x03, 0, 0, 0, 20000},
        {"a time step", {{"$TIMESTEP", "0.0000333"}}, 0x03, 0, 0, 0, 30030},
    };
    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestInstrumentDriver driver(5, 20000, 16);
        driver.Run().SetPMTstoUse(c.pmtMask);
        driver.Run().SetPDstoUse(0x01);
        // Parameter numbers count from zero and keywords from one, so the photodiode at 2 takes
        // its gain from $P3G and the PMTs at 0 and 1 their voltages from $P1V and $P2V.
        driver.SetPDParamNo(0, 2);
        driver.SetPMTParamNo(0, 0);
        driver.SetPMTParamNo(1, 1);
        CZarvoDriverSettingsBlue form;
        const auto lookup = [&](const QString& keyword, QString& value) {
            const auto it = c.keywords.find(keyword);
            if (it == c.keywords.end())
                return false;
            value = it->second;
            return true;
        };
        EXPECT_EQ(form.ReadSettings(driver, lookup), 0);
        int gain = 0, v0 = 0, v1 = 0;
        driver.Run().GetPDGain(0, gain);
        driver.Run().GetPMHighVoltage(0, v0);
        driver.Run().GetPMHighVoltage(1, v1);
        EXPECT_EQ(gain, c.pdGain);
        EXPECT_EQ(v0, c.pmt0);
        EXPECT_EQ(v1, c.pmt1);
        // The rate is one over the time step: 1 / 0.0000333 gives 30030. A step of zero or one
        // that is no number leaves the driver's 20000.
        EXPECT_EQ(driver.Run().GetRawDataRate(), c.rate);
    }
}

TEST(BlueDriverSettings, TheSerialNumberAndTheMissingParts)
{
    CTestInstrumentDriver driver(5, 20000, 16);
    CZarvoDriverSettingsBlue form;
    EXPECT_EQ(form.ReadSettings(driver,
                                [](const QString& keyword, QString& value) {
                                    // The value is filled in for each keyword asked, found or not,
                                    // so a reader that ignored the return value would take the
                                    // serial number for other settings.
                                    value = "SN-42";
                                    return keyword == "$CYTSN";
                                }),
              0);
    QString serial;
    driver.GetSerialNumber(serial);
    EXPECT_EQ(serial, "SN-42");
    EXPECT_EQ(form.ReadSettingsFCS(driver, nullptr), 1);
    EXPECT_NE(driver.GetSettingsForm(), nullptr);
}
} // namespace
