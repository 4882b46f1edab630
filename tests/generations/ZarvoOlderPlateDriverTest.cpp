// The older plate run driver on the simulated plate instrument: channel counts from the settings image
// and the DSP version in each form, the side-scatter byte, and photodiode gains in register 6.
#include "UsbTestRig.h"

#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/plate/ZarvoTivan96Registers.h"
#include "generations/older/CZarvoRunDriverTivan96Older.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <memory>
#include <string>

namespace
{
class OlderPlateDriver : public UsbTest
{
protected:
    // Plugs the simulated device in first, then connects to it. The run driver returned is handed
    // to the instrument driver, so it must not be used after driver.reset(). Nothing is
    // initialized yet, which lets a test change registers or note values beforehand.
    CZarvoRunDriverTivan96Older* Connect(EZarvoOlderForm form, const ZarvoSimPlateConfig& config)
    {
        Plug(config);
        auto* run = new CZarvoRunDriverTivan96Older(form);
        driver = std::make_unique<CZarvoInstrumentDriverTivan96>(run, new CTestLoadDriver);
        EXPECT_EQ(driver->Connect(), 0);
        return run;
    }
    // The driver has to go while the simulated device it talks to still exists, hence before the
    // base class tears down.
    void TearDown() override
    {
        driver.reset();
        UsbTest::TearDown();
    }
    std::unique_ptr<CZarvoInstrumentDriverTivan96> driver;
};

TEST_F(OlderPlateDriver, ChannelsComeFromTheImageCodeOrTheDspVersionByForm)
{
    const EZarvoOlderForm Q = EZarvoOlderForm::Quantitation;
    const EZarvoOlderForm F = EZarvoOlderForm::FiveParameter;
    struct Case
    {
        EZarvoOlderForm form;
        int code;
        int dsp;
        int channels; // 0: left as it was
        int bits;
    };
    // The codes 11 to 13 give the code less 8 as the channel count: 11 gives 3, 13 gives 5. Code
    // 14 gives 6 in the quantitation form, but in the five-parameter form the DSP version decides:
    // 618 gives 3 and 620 gives 4. Code 17 counts only for quantitation. The bits follow the DSP
    // version in either form: the versions up to 650 here give 12, those from 688 give 16.
    const Case cases[] = {
        {Q, 11, 705, 3, 16}, {F, 12, 705, 4, 16}, {F, 13, 620, 5, 12}, {Q, 14, 620, 6, 12},
        {F, 14, 618, 3, 12}, {F, 14, 620, 4, 12}, {Q, 0, 650, 0, 12}, {F, 0, 650, 0, 12},
        {Q, 0, 688, 0, 16},  {Q, 17, 698, 6, 16}, {F, 17, 698, 0, 16}, {F, 16, 705, 0, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.form == Q ? "quant" : "5param") + " code " + std::to_string(c.code) + " DSP " +
                     std::to_string(c.dsp));
        ZarvoSimPlateConfig config;
        config.settings.instrumentType = c.code;
        config.versionWords[0] = c.dsp;
        CZarvoRunDriverTivan96Older* run = Connect(c.form, config);
        // Read between connecting and setting up, as the rows with 0 channels expect this count to
        // come through Initialize unchanged.
        const int before = driver->GetSupportedNumChannels();
        ASSERT_EQ(driver->Initialize(), 0);
        EXPECT_EQ(driver->GetSupportedNumChannels(), c.channels ? c.channels : before);
        EXPECT_EQ(run->GetNumBitsPerSample(), c.bits);
        EXPECT_FALSE(run->IsConnectedToVimo2Instrument());
        // Releases the driver before the next case plugs in another instrument.
        driver.reset();
    }
}

// A settings image whose CRC (CRC-16/XMODEM of bytes 0 to 509, high byte first, checked against Python's
// binascii.crc_hqx) does not match gives 1 and is never cached: the next call reads the instrument again.
TEST_F(OlderPlateDriver, ABadCrcImageGivesOneAndIsNeverCached)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        SCOPED_TRACE(form == EZarvoOlderForm::Quantitation ? "quant" : "5param");
        ZarvoSimPlateConfig config;
        config.settings.instrumentType = 13;
        Connect(form, config);
        const QByteArray good = device->SettingsImage();
        // A negative value means that Python gave no CRC. That is reported as a failure, but the
        // caching checks below still run.
        const int crc = PythonCrcHqx(good.left(510));
        if (crc < 0)
            ADD_FAILURE() << "Python's binascii is needed for the independent CRC";
        else
            EXPECT_EQ((quint8(good[510]) << 8) | quint8(good[511]), crc);

        char buffer[512];
        long length = 0;
        // Each read of the settings image shows up as one command 27, so the count tells a real
        // read from an answer out of the cache.
        const auto reads = [this] { return device->CommandCodes().count(27); };
        device->SetFault(EZarvoSimFault::BadCrc);
        // Counted from here, the set-up makes one read and fails, the first packet call makes a
        // second and gives 1, the next makes a third and succeeds, and the last is answered from
        // the kept image with the count still at three.
        qsizetype before = reads();
        EXPECT_NE(driver->Initialize(), 0);
        EXPECT_EQ(reads(), before + 1);
        // Set again before the second read, so that this one gets a bad CRC too.
        device->SetFault(EZarvoSimFault::BadCrc);
        EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 1);
        EXPECT_EQ(reads(), before + 2) << "the bad image of the set-up was not kept";
        device->ClearFaults();
        EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 0);
        EXPECT_EQ(reads(), before + 3) << "the bad image was not kept";
        EXPECT_EQ(QByteArray(buffer, 512), good);
        EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 0);
        EXPECT_EQ(reads(), before + 3) << "a good image is kept";
        // After the failed attempt the same driver object can still be set up.
        EXPECT_EQ(driver->Initialize(), 0);
        driver.reset();
    }
}

// The older set-up refuses no firmware (the current one refuses analog PLD versions below 3), switches
// laser line 0 and photodiode 0 on and takes the flow-rate constant from the image, in both forms.
TEST_F(OlderPlateDriver, TheSetUpTakesAnyFirmwareAndSwitchesLaserAndPhotodiodeOn)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        for (quint8 firmware : {quint8(0x21), quint8(0x42)})
        {
            SCOPED_TRACE(testing::Message() << (form == EZarvoOlderForm::Quantitation ? "quant" : "5param")
                                            << " firmware " << int(firmware));
            ZarvoSimPlateConfig config;
            config.firmwareByte = firmware;
            config.settings.instrumentType = 12;
            config.settings.flowConstant = 0.0875f;
            CZarvoRunDriverTivan96Older* run = Connect(form, config);
            // Cleared after connecting, so a photodiode bit found set afterwards must come from
            // Initialize.
            device->SetRegister(ZarvoTivan96::kRegPhotodiode, 0);
            ASSERT_EQ(driver->Initialize(), 0);
            EXPECT_TRUE(device->Register(ZarvoTivan96::kRegPhotodiode) & (1 << ZarvoTivan96::kBitPhotodiode0));
            bool on = false;
            EXPECT_EQ(run->GetLaserLineState(0, on), 0);
            EXPECT_TRUE(on);
            float constant = 0;
            EXPECT_EQ(run->GetFlowConstant(constant), 0);
            EXPECT_FLOAT_EQ(constant, 0.0875f);
            // Code 12 gives 4 channels whichever form and firmware byte is used.
            EXPECT_EQ(driver->GetSupportedNumChannels(), 4);
            driver.reset();
        }
    }
}

TEST_F(OlderPlateDriver, OnlyTheQuantitationFormReadsTheSideScatterByte)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        bool usable[2] = {};
        for (bool absent : {false, true})
        {
            ZarvoSimPlateConfig config;
            config.settings.instrumentType = 13;
            config.settings.sideScatterAbsent = absent;
            CZarvoRunDriverTivan96Older* run = Connect(form, config);
            ASSERT_EQ(driver->Initialize(), 0);
            // Indexed by the flag itself: usable[0] is the answer with side scatter present,
            // usable[1] the one with it marked absent.
            usable[absent] = run->CanUseSideScatter();
            driver.reset();
        }
        if (form == EZarvoOlderForm::Quantitation)
        {
            EXPECT_TRUE(usable[0]);
            EXPECT_FALSE(usable[1]);
        }
        else
        {
            // Only that the byte makes no difference is checked; which answer the five-parameter
            // form gives is left open.
            EXPECT_EQ(usable[0], usable[1]);
        }
    }
}

TEST_F(OlderPlateDriver, PhotodiodeGainsAreThreeBitCodesInRegisterSix)
{
    CZarvoRunDriverTivan96Older* run = Connect(EZarvoOlderForm::Quantitation, ZarvoSimPlateConfig());
    // A bit mask: 3 puts photodiodes 0 and 1 in use.
    run->SetPDstoUse(3);
    // Bits 0 to 2 hold the code of photodiode 0, bits 3 to 5 that of photodiode 1. The two top
    // bits are set so that a write touching more than its own three bits would show: 0xD7 has to
    // become 0xD4.
    device->SetRegister(ZarvoTivan96::kRegPhotodiode, 0xC0 | (2 << 3) | 7);
    // Step 9 is no step: code 4; the other bits stay.
    ASSERT_EQ(run->SetPDGain(0, 9), 0);
    EXPECT_EQ(device->Register(ZarvoTivan96::kRegPhotodiode), 0xC0 | (2 << 3) | 4);
    // Step 8 is stored as code 7, which makes the register 0xFC, and reading the gain gives the
    // step back, not the code.
    ASSERT_EQ(run->SetPDGain(1, 8), 0);
    EXPECT_EQ(device->Register(ZarvoTivan96::kRegPhotodiode), 0xC0 | (7 << 3) | 4);
    int step = 0;
    ASSERT_EQ(run->GetPDGain(1, step), 0);
    EXPECT_EQ(step, 8);

    // A register the instrument does not answer for leaves the stored gain as it was.
    device->SetFault(EZarvoSimFault::NoReply, 1);
    // The failed set gives 1, and the gain read afterwards is still step 8, not the 2 that was
    // asked for.
    EXPECT_EQ(run->SetPDGain(1, 2), 1);
    ASSERT_EQ(run->GetPDGain(1, step), 0);
    EXPECT_EQ(step, 8);

    // Measured voltages: the reading for channel PMT + 1 at 5000/1024 volts a count; PMTs not in use give the
    // voltage last set.
    run->SetPMTstoUse(0x7);
    // Both voltages are set while all three PMTs are in use. The mask is narrowed only afterwards,
    // which leaves PMT 2 with a stored 700 but out of use.
    ASSERT_EQ(run->SetPMHighVoltage(1, 600), 0);
    ASSERT_EQ(run->SetPMHighVoltage(2, 700), 0);
    run->SetPMTstoUse(0x3);
    short reading = 0;
    ASSERT_TRUE(run->GetTransport()->GetMeasuredHighVoltage(2, reading));
    int volts = -1;
    EXPECT_EQ(run->GetMeasuredPMHighVoltage(1, volts), 0);
    // Multiplied before dividing, in whole numbers: a reading of 123 gives 615000 / 1024 = 600.
    // Dividing first would turn every reading below 1024 into 0.
    EXPECT_EQ(volts, reading * 5000 / 1024);
    // The result is 1, yet the voltage is filled in, so a caller must not take 1 to mean that
    // volts was left alone.
    EXPECT_EQ(run->GetMeasuredPMHighVoltage(2, volts), 1);
    EXPECT_EQ(volts, 700);

    EXPECT_EQ(run->GetSwitchStatus(0), 1);
    EXPECT_EQ(run->GetSwitchStatus(3), 1);
    run->SetPDstoUse(1);
    // With the mask at 1, photodiode 1 is out of use, and both setting and reading its gain answer
    // 6.
    EXPECT_EQ(run->SetPDGain(1, 3), 6);
    EXPECT_EQ(run->GetPDGain(1, step), 6);
}
} // namespace

// ---- parking, on the simulated tray controller ------------------------------------------------------------

#include "PlateTestRig.h"
#include "generations/older/CZarvoLoadDriverTivan96Older.h"

namespace
{
// The status callbacks capture nothing, so what they report is gathered in globals. The callbacks
// object outlives a test and keeps these functions, and the lists are still there if they are
// called later.
QStringList g_trayStatus;
QStringList g_protocolStatus;

class OlderParking : public PlateTest
{
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        Plug();
        device->AddExtension(&tray);
        device->AddExtension(&stream);
        tray.SetFirmware("0204");
        load = new CZarvoLoadDriverTivan96Older;
        // No run driver is given: the parking tests only use the loader.
        instrument = std::make_unique<CZarvoInstrumentDriverTivan96>(nullptr, load);
        ASSERT_EQ(load->Connect(), 0);
        ZarvoDriverCallbacks& callbacks = ZarvoDriverCallbacks::Instance();
        g_trayStatus.clear();
        g_protocolStatus.clear();
        callbacks.showTrayStatus = [](intptr_t, const char* text) { g_trayStatus << QString::fromLatin1(text); };
        callbacks.showProtocolStatusMsg = [](intptr_t, const char* text, int, int) {
            g_protocolStatus << QString::fromLatin1(text);
        };
        ASSERT_EQ(load->Initialize(), 0);
        // No thread runs the tray controller here. The test moves the simulated clock by 100 ms
        // and calls the procedure itself, for at most 600 turns or one simulated minute, until the
        // set-up's commands are done and the controller is idle.
        for (int i = 0; i < 600 && !(load->QueuedCommands().isEmpty() &&
                                     load->GetControllerState() == CZarvoLoadDriverTivan96::kIdle);
             ++i)
        {
            clock.Advance(100);
            load->TrayControllerProc();
        }
        // The set-up reports its own status; without this the first entry the tests look at would
        // not be the parking message.
        g_trayStatus.clear();
        g_protocolStatus.clear();
    }
    long State()
    {
        long state = 0;
        load->GetStatus(state);
        return state;
    }
};

TEST_F(OlderParking, TubesAndWellsAreNamedAsTheseBuildsNamedThem)
{
    struct Case
    {
        bool tube;
        int position;
        const char* command;
        const char* protocolStatus;
    };
    // The command pads the tube to two digits, the message does not: tube 0 is ZPT00 but "no. 0".
    // Tube 12 is shown as w2, while 10 stays 10. Wells count along rows of twelve from 0: 13 is 12
    // + 1, so second row, second column, B02.
    for (const Case& c : {Case{true, 12, "@$ZPT12", "Parking Capillary in Tube no. w2"},
                          Case{true, 0, "@$ZPT00", "Parking Capillary in Tube no. 0"},
                          Case{true, 10, "@$ZPT10", "Parking Capillary in Tube no. 10"},
                          Case{false, 13, "@$ZPB02", "Parking Capillary in Well B02"}})
    {
        SCOPED_TRACE(c.command);
        g_trayStatus.clear();
        g_protocolStatus.clear();
        const int result = c.tube ? load->PlaceCapillaryInTube(c.position) : load->PlaceCapillaryInWell(0, c.position);
        ASSERT_EQ(result, 0);
        ASSERT_FALSE(load->QueuedCommands().isEmpty());
        // The last command is the one compared, so others may be queued ahead of the parking.
        EXPECT_EQ(load->QueuedCommands().last(), c.command);
        EXPECT_EQ(g_trayStatus.first(), "Parking the Capillary.");
        EXPECT_EQ(g_protocolStatus.first(), c.protocolStatus);
        // Checked before the controller gets a turn, so the flag is set by the request itself.
        EXPECT_TRUE(State() & CZarvoLoadDriverTivan96::kTrayPlacingCapillary);
        // Works the queue off, within two simulated minutes, so the next case starts with an empty
        // one.
        for (int i = 0; i < 1200 && !load->QueuedCommands().isEmpty(); ++i)
        {
            clock.Advance(100);
            load->TrayControllerProc();
        }
    }
    // Positions out of range give 6: tubes 17 and -1, well 96 (a plate's wells run from 0 to 95),
    // and plate 1.
    EXPECT_EQ(load->PlaceCapillaryInTube(17), 6);
    EXPECT_EQ(load->PlaceCapillaryInTube(-1), 6);
    EXPECT_EQ(load->PlaceCapillaryInWell(0, 96), 6);
    EXPECT_EQ(load->PlaceCapillaryInWell(1, 0), 6);
}

// Without a free command buffer the parking answers 1 and the loader stays as it was (these builds left it
// "parking", not ready).
TEST_F(OlderParking, NoFreeCommandBufferLeavesTheLoaderAsItWas)
{
    int queued = 0;
    // Nothing is sent meanwhile, because the controller procedure is not called, so the buffers
    // only fill up. The limit of 1000 ends the loop should the free count never reach 0.
    while (load->GetFreeCommandCount() > 0 && queued < 1000)
    {
        ASSERT_EQ(load->QueueZZCommand(), 0);
        ++queued;
    }
    // Taken after the filling, so that only a change made by the parking request can show.
    const long before = State();
    // Tube 12 is a valid position, so the 1 comes from the lack of a buffer; a bad position would
    // give 6.
    EXPECT_EQ(load->PlaceCapillaryInTube(12), 1);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(State() & CZarvoLoadDriverTivan96::kTrayPlacingCapillary);
}
} // namespace
