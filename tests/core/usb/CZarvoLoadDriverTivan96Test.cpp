// The tray controller link and the plate load driver over the simulated tray controller: wire texts and
// their CRC-8, replies, hold-off and resend, controller errors, positions and the host's call-backs.
#include "PlateTestRig.h"

#include "drivers/plate/CZarvoTrayUSB.h"

#include <QSignalSpy>

#include <cstring>

namespace
{
// CRC-8 (polynomial x^8 + x^2 + x + 1, start 0) by long division of the message followed by eight zero
// bits, one bit at a time: written apart from the driver's table and the simulator's loop.
int TestCrc8(const QByteArray& text)
{
    unsigned remainder = 0;
    QByteArray message = text + QByteArray(1, '\0');
    for (const char c : message)
        for (int bit = 7; bit >= 0; --bit)
        {
            remainder = (remainder << 1) | ((static_cast<unsigned char>(c) >> bit) & 1u);
            if (remainder & 0x100u)
                remainder ^= 0x107u;
        }
    return static_cast<int>(remainder);
}

struct HostCalls
{
    std::vector<long> loadButton;
    QStringList status;
    QStringList errors;
    QStringList protocolStatus;
    std::vector<int> protocolSeconds;
    int worklistAborts = 0;
    int ejectedWarnings = 0;
    std::vector<bool> buttonState;
};
HostCalls g_calls;

void RegisterHostCalls()
{
    g_calls = HostCalls();
    ZarvoDriverCallbacks& callbacks = ZarvoDriverCallbacks::Instance();
    callbacks.updateLoadBtn = [](intptr_t, long state) { g_calls.loadButton.push_back(state); };
    callbacks.showTrayStatus = [](intptr_t, const char* text)
    { g_calls.status << QString::fromLatin1(text); };
    callbacks.showLoadErrMesg = [](intptr_t, const char* text)
    { g_calls.errors << QString::fromLatin1(text); };
    callbacks.worklistAbort = [](intptr_t) { ++g_calls.worklistAborts; };
    callbacks.showEjectedTrayWarning = [] { ++g_calls.ejectedWarnings; };
    callbacks.updateButtonState = [](bool moving) { g_calls.buttonState.push_back(moving); };
    callbacks.showProtocolStatusMsg = [](intptr_t, const char* text, int, int seconds)
    {
        g_calls.protocolStatus << QString::fromLatin1(text);
        g_calls.protocolSeconds.push_back(seconds);
    };
}

class TrayTest : public PlateTest
{
protected:
    // Connected and started, with the start-up's firmware query and location read done.
    void Start(const CZarvoSimTrayController::Config& trayConfig = CZarvoSimTrayController::Config())
    {
        tray.SetFirmware(trayConfig.firmware);
        tray.SetLocation(trayConfig.location);
        tray.SetMotionMs(trayConfig.motionMs);
        Connect();
        RegisterHostCalls();
        ASSERT_EQ(load->Initialize(), 0);
        ASSERT_TRUE(RunUntilIdle());
    }

    // 100 ms ticks until the queue is empty, the controller idle and the tray no longer moving; false after
    // two minutes.
    bool RunUntilIdle(int limitMs = 120000)
    {
        for (int t = 0; t < limitMs; t += 100)
        {
            Tick();
            if (load->QueuedCommands().isEmpty() &&
                load->GetControllerState() == CZarvoLoadDriverTivan96::kIdle && !load->IsTrayMoving())
                return true;
        }
        return false;
    }

    void Tick(int ms = 100)
    {
        clock.Advance(ms);
        load->TrayControllerProc();
    }

    long TrayState()
    {
        long state = 0;
        load->GetStatus(state);
        return state;
    }

    int SentCount(const QByteArray& command) const
    {
        return static_cast<int>(tray.Commands().count(command));
    }
};
} // namespace

TEST(TrayWireText, CommandCarriesItsCrc8AsTwoUpperCaseDigits)
{
    for (const char* command :
         {"@$HI", "@$EJ", "@$RL", "@$LWA01", "@$LWT16", "@$MWH1259", "@$WMT15", "@$ZPT03"})
    {
        const QByteArray text(command);
        const QByteArray expected =
            text + QByteArray::number(TestCrc8(text), 16).toUpper().rightJustified(2, '0') + "\r\n";
        EXPECT_EQ(CZarvoLoadDriverTivan96::WireText(QString::fromLatin1(text)), expected) << command;
        EXPECT_EQ(CZarvoSimTrayController::Line(text), expected) << command << ": the simulator agrees";
    }
    EXPECT_EQ(TestCrc8("123456789"), 0xF4) << "the standard check value of CRC-8";
}

TEST_F(TrayTest, StartUpReadsFirmwareAndLocation)
{
    Start();
    EXPECT_EQ(tray.Commands(), (QList<QByteArray>{"@$FW", "@$RL"}));
    EXPECT_EQ(load->GetTrayFirmwareVersion(), "0204");
    EXPECT_EQ(load->GetTrayLocationText(), "Z00X");
    EXPECT_TRUE(load->CanPerformParking());
    EXPECT_EQ(TrayState() & CZarvoLoadDriverTivan96::kTrayReady, 1);
    EXPECT_EQ(g_calls.loadButton, std::vector<long>{5})
        << "the first location is reported with the start state";
    EXPECT_NE(load->GetControllerTimerId(), 0);
    EXPECT_EQ(load->Shutdown(), 0);
    EXPECT_EQ(load->GetControllerTimerId(), 0);
}

// Asked before the controller's first tick, the version is read from the tray there and then: the start-up's
// own query answers it, and no second query is sent.
TEST_F(TrayTest, AVersionAskedBeforeTheFirstTickComesFromTheTray)
{
    tray.SetFirmware("0150");
    Connect();
    RegisterHostCalls();
    ASSERT_EQ(load->Initialize(), 0);
    EXPECT_EQ(load->GetTrayFirmwareVersion(), "0000");
    EXPECT_FALSE(load->CanPerformParking());
    EXPECT_EQ(load->AskTrayFirmwareVersion(), "0150");
    EXPECT_TRUE(load->CanPerformParking());
    EXPECT_EQ(load->AskTrayFirmwareVersion(), "0150");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(SentCount("@$FW"), 1);
    EXPECT_EQ(load->GetTrayFirmwareVersion(), "0150");
}

TEST_F(TrayTest, HomeIsAcknowledgedThenCompleted)
{
    Start();
    QSignalSpy button(load, &CZarvoLoadDriver::UpdateLoadButton);
    QSignalSpy moving(load, &CZarvoLoadDriver::NotifyTrayMoving);
    ASSERT_EQ(load->HomeTray(), 0);
    EXPECT_EQ(TrayState() & CZarvoLoadDriverTivan96::kTrayReady, 0);
    EXPECT_EQ(g_calls.status.last(), "Home Tray.");
    EXPECT_EQ(g_calls.protocolStatus.last(), "Home Tray.");
    Tick(); // sent
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kWaitFirstReply);
    Tick(); // acknowledged
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kWaitFinalReply);
    EXPECT_EQ(load->GetLoadButtonState(), 3);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(load->GetLoadButtonState(), 0);
    ASSERT_EQ(button.count(), 2);
    EXPECT_EQ(button[0][0].toLongLong(), 3);
    EXPECT_EQ(button[1][0].toLongLong(), 0);
    EXPECT_EQ(g_calls.loadButton, (std::vector<long>{5, 3, 0}));
    EXPECT_EQ(load->GetTrayLocationText(), "Z00X");
    EXPECT_EQ(TrayState() & CZarvoLoadDriverTivan96::kTrayReady, 1);
    ASSERT_EQ(moving.count(), 2);
    EXPECT_TRUE(moving[0][0].toBool());
    EXPECT_FALSE(moving[1][0].toBool());
    EXPECT_EQ(g_calls.buttonState, (std::vector<bool>{true, false, true, false}));
    QString ack;
    QString final;
    for (const auto& entry : tray.WireLog())
        if (!entry.fromHost && entry.line.startsWith("@*HI"))
            ack = QString::fromLatin1(entry.line);
        else if (!entry.fromHost && entry.line.startsWith("@&HI"))
            final = QString::fromLatin1(entry.line);
    EXPECT_EQ(ack, QString::fromLatin1(CZarvoSimTrayController::Line("@*HI")));
    EXPECT_EQ(final, QString::fromLatin1(CZarvoSimTrayController::Line("@&HI")));
}

TEST_F(TrayTest, LoadWellAndTubeSetTheLocation)
{
    Start();
    ASSERT_EQ(load->SetLoadWellPosition(0, 30), 0);
    ASSERT_EQ(load->LoadWell(0, 30), 0);
    EXPECT_EQ(g_calls.status.last(), "Loading Well C07");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(tray.Commands().last(), "@$LWC07");
    EXPECT_EQ(load->GetTrayLocationText(), "C07U");
    int plate = -1;
    int well = -1;
    EXPECT_EQ(load->GetLoadedWellPosition(plate, well), 0);
    EXPECT_EQ(plate, 0);
    EXPECT_EQ(well, 30);
    int row = 0;
    int column = 0;
    char state = 0;
    EXPECT_EQ(load->GetTrayLocation(row, column, state), 0);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(state, 'U');

    ASSERT_EQ(load->SetLoadTubePosition(12), 0);
    ASSERT_EQ(load->LoadTube(12), 0);
    EXPECT_EQ(g_calls.status.last(), "Loading Tube no. w2");
    ASSERT_TRUE(RunUntilIdle());
    int tube = -1;
    EXPECT_EQ(load->GetLoadedTubePosition(tube), 0);
    EXPECT_EQ(tube, 12);
    EXPECT_EQ(load->GetLoadedWellPosition(plate, well), 0);
    EXPECT_EQ(well, -1);

    // The location read back from the controller; while it is being read it cannot be asked.
    tray.SetLocation("X-1X");
    ASSERT_EQ(load->RequestTrayLocation(), 0);
    EXPECT_EQ(load->GetTrayLocation(row, column, state), 5);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(load->GetTrayLocation(row, column, state), 0);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(load->GetLoadedTubePosition(tube), 0);
    EXPECT_EQ(tube, -1);
}

TEST_F(TrayTest, ArgumentsAndStateAreChecked)
{
    Start();
    EXPECT_EQ(load->LoadTube(17), 6);
    EXPECT_EQ(load->LoadTube(0), 6);
    ASSERT_EQ(load->SetLoadTubePosition(4), 0);
    EXPECT_EQ(load->LoadTube(5), 5);
    EXPECT_EQ(load->LoadWell(0, 96), 6);
    EXPECT_EQ(load->LoadWell(1, 5), 6);
    EXPECT_EQ(load->MixTube(3, 10, 1), 6);
    EXPECT_EQ(load->MixTube(3, 1, 1), 5) << "not the mix position";
    ASSERT_EQ(load->SetLoadTubePosition(4), 0);
    ASSERT_EQ(load->LoadTube(4), 0);
    EXPECT_EQ(load->SetLoadTubePosition(5), 5) << "the tray is busy";
    EXPECT_EQ(load->WashCapillary(1, 3), 5);

    char name[64];
    EXPECT_EQ(load->GetTubePositionName(15, name, sizeof name), 0);
    EXPECT_STREQ(name, "Eppendorf Tube Position #16");
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(load->GetTubePositionName(0, small, sizeof small), 0);
    EXPECT_STREQ(small, "Eppendo") << "cut to the buffer";
    CZarvoPlateFormatInfo info;
    load->GetPlateFormatInfo(0, &info);
    EXPECT_STREQ(info.szName, "96 Well Plate");
    EXPECT_EQ(info.nRows, 8);
    EXPECT_EQ(info.nColumns, 12);
}

TEST_F(TrayTest, WrongChecksumHoldsOffAndResendsUntilTheTriesAreUsedUp)
{
    Start();
    QSignalSpy errors(load, &CZarvoLoadDriver::ShowErrorMesg);
    QSignalSpy aborts(load, &CZarvoLoadDriver::AbortAllProtocols);
    device->SetFault(EZarvoSimFault::BadCrc, -1);
    ASSERT_EQ(load->HomeTray(), 0);
    Tick();
    Tick();
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kHoldOff);
    EXPECT_EQ(g_calls.protocolStatus.last(), "Tray HOLD OFF state");
    EXPECT_EQ(g_calls.protocolSeconds.back(), 25);
    for (int t = 100; t < 24900; t += 100)
        Tick();
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kHoldOff) << "25 seconds";
    Tick(200);
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kIdle);
    EXPECT_EQ(SentCount("@$HI"), 1);

    ASSERT_TRUE(RunUntilIdle(200000));
    EXPECT_EQ(SentCount("@$HI"), 3) << "three sends";
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), "Retries expired for the command - '@$HI'.\n");
    EXPECT_EQ(g_calls.errors, QStringList{"Retries expired for the command - '@$HI'.\n"});
    EXPECT_EQ(aborts.count(), 1);
    EXPECT_EQ(g_calls.worklistAborts, 1);
    EXPECT_EQ(load->GetFreeCommandCount(), CZarvoLoadDriverTivan96::kNumCommands);
}

// The tube a load put under the capillary is mixed in place; any other tube is mixed where it stands.
TEST_F(TrayTest, MixingTheLoadedTubeMixesInPlaceAndAnotherTubeWhereItStands)
{
    Start();
    struct Case
    {
        int loaded;
        int mixed;
        const char* command;
    };
    const Case cases[] = {{14, 11, "@$MWT1109"}, {14, 14, "@$MS09"}, {4, 4, "@$MS09"}, {16, 13, "@$MWT1309"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(load->SetLoadTubePosition(c.loaded), 0);
        ASSERT_EQ(load->LoadTube(c.loaded), 0);
        ASSERT_TRUE(RunUntilIdle());
        ASSERT_EQ(load->SetMixTubePosition(c.mixed), 0);
        ASSERT_EQ(load->MixTube(c.mixed, 0, 9), 0);
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(tray.Commands().last(), QByteArray(c.command));
    }
}

// A command whose tries run out leaves the tray ready, no longer loading, and says so once to the next
// status read and every read until another command is queued.
TEST_F(TrayTest, ACommandWhoseTriesRunOutIsReportedUntilTheNextCommand)
{
    Start();
    tray.SetErrorReply("E05", 3);
    ASSERT_EQ(load->SetLoadTubePosition(2), 0);
    ASSERT_EQ(load->LoadTube(2), 0);
    ASSERT_TRUE(RunUntilIdle(400000));
    EXPECT_EQ(SentCount("@$LWT02"), 3);
    long state = 0;
    EXPECT_EQ(load->GetStatus(state), 1);
    EXPECT_EQ(state & CZarvoLoadDriverTivan96::kTrayLoading, 0);
    EXPECT_EQ(state & CZarvoLoadDriverTivan96::kTrayReady, CZarvoLoadDriverTivan96::kTrayReady);
    EXPECT_EQ(load->GetStatus(state), 1) << "until another command";
    ASSERT_EQ(load->SetLoadTubePosition(2), 0);
    ASSERT_EQ(load->LoadTube(2), 0);
    EXPECT_EQ(load->GetStatus(state), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(load->GetStatus(state), 0);
}

TEST_F(TrayTest, MissingReplyTimesOutAndTheResendSucceeds)
{
    Start();
    tray.SetSilent(1);
    ASSERT_EQ(load->EjectTray(), 0);
    for (int t = 0; t < 24000; t += 100)
        Tick();
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kWaitFirstReply);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(SentCount("@$EJ"), 2);
    EXPECT_EQ(load->GetLoadButtonState(), 1);
    EXPECT_EQ(load->GetTrayLocationText(), "X-1X");
    EXPECT_EQ(TrayState() & CZarvoLoadDriverTivan96::kTrayEjected, CZarvoLoadDriverTivan96::kTrayEjected);
}

TEST_F(TrayTest, OpenedDoorAbortsTheWorklistAndHomesFirst)
{
    Start();
    QSignalSpy aborts(load, &CZarvoLoadDriver::AbortAllProtocols);
    ASSERT_EQ(load->SetLoadWellPosition(0, 0), 0);
    ASSERT_EQ(load->LoadWell(0, 0), 0);
    ASSERT_EQ(load->QueueZZCommand(), 0);
    tray.SetErrorReply("INT");
    Tick();
    Tick();
    ASSERT_EQ(g_calls.errors.size(), 1);
    EXPECT_EQ(
        g_calls.errors[0],
        "The tray door was opened.When you click OK, worklist will be halted but your acquired data will be "
        "saved.To continue, either restart the worklist, or create a new worklist beginning from the well "
        "that was aborted when the door was opened.\n");
    EXPECT_EQ(aborts.count(), 1);
    EXPECT_EQ(g_calls.worklistAborts, 1);
    EXPECT_EQ(load->QueuedCommands(), (QStringList{"@$HI", "@$ZZ"}))
        << "the load is dropped, home goes first";
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kIdle);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(tray.Commands().mid(2), (QList<QByteArray>{"@$LWA01", "@$HI", "@$ZZ"}));
}

TEST_F(TrayTest, OtherControllerErrorsHoldOffResendAndHomeAfterwards)
{
    Start();
    ASSERT_EQ(load->SetLoadWellPosition(0, 0), 0);
    ASSERT_EQ(load->LoadWell(0, 0), 0);
    tray.SetErrorReply("MIX");
    Tick();
    Tick();
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kHoldOff);
    EXPECT_EQ(load->QueuedCommands(), (QStringList{"@$LWA01", "@$HI"}));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(tray.Commands().mid(2), (QList<QByteArray>{"@$LWA01", "@$LWA01", "@$HI"}));
    EXPECT_TRUE(g_calls.errors.isEmpty());
}

TEST_F(TrayTest, WashTubesFollowTheWellsRun)
{
    Start();
    const struct
    {
        int wells;
        const char* firmware;
        int tube;
        int result;
        const char* command;
    } cases[] = {
        {0, "0204", 100, 0, "@$WMT15"},   {300, "0204", 100, 0, "@$WMT10"}, {600, "0204", 100, 0, "@$WMT09"},
        {900, "0204", 100, 0, "@$WMT06"}, {1200, "0204", 100, 7, nullptr},  {0, "0080", 100, 0, "@$WM"},
        {0, "0204", 4, 0, "@$WMT04"},     {0, "0204", 16, 0, "@$WM"},
    };
    for (const auto& c : cases)
    {
        load->SetWellsRun(c.wells);
        load->SetTrayFirmwareVersion(c.firmware);
        EXPECT_EQ(load->WashCapillaryAndMixer(1, 2, 3, c.tube), c.result) << c.wells << " " << c.tube;
        if (!c.command)
            continue;
        EXPECT_EQ(load->QueuedCommands(), QStringList{c.command});
        EXPECT_EQ(g_calls.status.last(), "Washing both cap. & mixer.");
        EXPECT_EQ(g_calls.protocolStatus.last(), "Washing both capillary && mixer");
        // The final reply's checksum covers only "@&WM": accepted all the same.
        ASSERT_TRUE(RunUntilIdle()) << c.command;
        EXPECT_EQ(tray.Commands().last(), c.command);
        EXPECT_EQ(TrayState() & CZarvoLoadDriverTivan96::kTrayReady, 1);
    }
    EXPECT_EQ(load->WashCapillaryAndMixer(10, 2, 3, 1), 6);
    EXPECT_EQ(load->WashCapillary(1, 16), 0);
    EXPECT_EQ(load->QueuedCommands(), QStringList{"@$WCT16"});
}

TEST(TrayParking, FollowsTheTrayFirmwareVersion)
{
    const struct
    {
        const char* version;
        bool parking;
    } cases[] = {{"0201", false}, {"0204", true}, {"0150", true},  {"0101", false},
                 {"0102", true},  {"0199", true}, {"0000", false}, {"", false}};
    CZarvoLoadDriverTivan96 load;
    for (const auto& c : cases)
    {
        load.SetTrayFirmwareVersion(c.version);
        EXPECT_EQ(load.CanPerformParking(), c.parking) << c.version;
    }
    load.SetTrayFirmwareVersion("0201");
    EXPECT_EQ(load.PlaceCapillaryInTube(3), 4);
}

TEST_F(TrayTest, EjectedTrayWithOpenDoorAtStartIsReportedAndHomed)
{
    Plug();
    device->AddExtension(&tray);
    device->AddExtension(&stream);
    tray.SetLocation("X-1D");
    load = new CZarvoLoadDriverTivan96;
    instrument = std::make_unique<CZarvoInstrumentDriverTivan96>(nullptr, load);
    ASSERT_EQ(load->Connect(), 0);
    RegisterHostCalls();
    QSignalSpy ejected(load, &CZarvoLoadDriver::ShowTrayEjectedMesg);
    ASSERT_EQ(load->Initialize(), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(ejected.count(), 1);
    EXPECT_EQ(g_calls.ejectedWarnings, 1);
    EXPECT_EQ(tray.Commands(), (QList<QByteArray>{"@$FW", "@$RL", "@$HI"}));
    EXPECT_EQ(load->GetTrayLocationText(), "Z00X");
    EXPECT_EQ(g_calls.loadButton.back(), 0);
}

TEST_F(TrayTest, PlacingTheCapillaryNamesWhereItIs)
{
    Start();
    QSignalSpy status(load, &CZarvoLoadDriver::ShowStatus);
    ASSERT_EQ(load->PlaceCapillaryInTube(13), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(status.first()[0].toString(), "Placing Capillary in Tube no. w3");
    EXPECT_EQ(status.last()[0].toString(), "Capillary in Tube no. w3");
    EXPECT_EQ(g_calls.protocolStatus.last(), "Capillary in Tube no. w3");
    ASSERT_EQ(load->PlaceCapillaryInWell(0, 95), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(status.last()[0].toString(), "Capillary in Well no. H12");
}

// The transport reports what really went out: a command the link refused sent nothing, and the controller
// then stops and says so until it is started again.
TEST_F(TrayTest, RefusedWriteCountsNothingAndStopsTheController)
{
    Start();
    auto* usb = dynamic_cast<CZarvoTrayUSB*>(load->GetTransport());
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(usb->WriteString("@$ZZ5E\r\n"), 8);
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_EQ(usb->WriteString("@$ZZ5E\r\n"), 0);

    QSignalSpy status(load, &CZarvoLoadDriver::ShowStatus);
    device->SetFault(EZarvoSimFault::NoReply);
    ASSERT_EQ(load->HomeTray(), 0);
    Tick();
    EXPECT_EQ(load->GetControllerState(), CZarvoLoadDriverTivan96::kStopped);
    Tick();
    EXPECT_EQ(status.last()[0].toString(), "TrayControllerProc Stopped!!!");
    EXPECT_EQ(load->EjectTray(), 1) << "nothing is queued while stopped";
    ASSERT_EQ(load->Initialize(), 0);
    EXPECT_TRUE(RunUntilIdle());
}

TEST_F(TrayTest, ReadStringKeepsToTheCallersBuffer)
{
    Start();
    auto* usb = dynamic_cast<CZarvoTrayUSB*>(load->GetTransport());
    ASSERT_NE(usb, nullptr);
    ASSERT_EQ(usb->WriteString(CZarvoSimTrayController::Line("@$RL").constData()), 8);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(usb->ReadString(buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 6), QByteArray("@&RL##"));
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_EQ(usb->ReadString(buffer, sizeof buffer), 0) << "the prepare command failed";
    EXPECT_TRUE(usb->FlushReadBuffer());

    CZarvoTrayComm base;
    EXPECT_EQ(base.ReadString(buffer, 4), 4);
    EXPECT_EQ(base.WriteString("@$HI"), 4);
}
