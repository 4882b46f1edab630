// The cleaning window over a scripted core: the loader buttons and control states by the run and tray
// flags, the "Capillary in" rule, the set-up and parking questions, Start/Stop, Abort and Escape, the
// protocols' prompts, the library's callbacks, the engine's failed start and the program's start checks.
#include "TCleanCore.h"
#include "TCleanLogForm.h"
#include "TCleanTray.h"
#include "UCleanShutdown.h"

#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "platform/ZarvoSingleApplication.h"
#include "vcl/TVclControls.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The two start tests near the end pass this program description to StartModule, so they run the
// program's real start sequence instead of making a window by hand.
const TModuleProgram& ZarvoModuleProgram();

namespace
{
// The handles are distinct and not 0, because 0 stands for no protocol. Recorded calls carry the
// number, so "StartProtocol 31" is the sequencer, 32 the cleaning protocol and 33 the super clean.
constexpr ZarvoHandle kEngine = 7;
constexpr ZarvoHandle kSequencer = 31;
constexpr ZarvoHandle kCleanProtocol = 32;
constexpr ZarvoHandle kSuperClean = 33;

// What the scripted library functions return and what they record. It is global because those
// functions are lambdas without captures and have no other way to reach a test's data.
struct Script
{
    // Calls in the order they were made, log entries among them. Comparing the whole list checks
    // the order and also that nothing else recorded here was called.
    std::vector<std::string> calls;
    // The same log entries with their type number, for tests that ask about one type.
    std::vector<std::pair<int32_t, std::string>> log;
    bool canPark = true;
    bool parkingAllowed = true;
    // Handed out when parking is refused; it ends up in the message "Parking not enabled. TERN
    // version is 203".
    long trayVersion = 203;
    // Step times in milliseconds. Elapsed time is allocated less remaining: 65000 and 45000 show
    // as 00:20 of 01:05.
    int32_t allocated = 0;
    int32_t remaining = 0;
    // 0 is a good start; another value makes the window report a failure and close.
    int engineStatus = 0;
    // The status given for whichever protocol is asked about. The last test uses 1 for running, 3
    // for ended and 0 for idle.
    int32_t protocolStatus1 = 1;
    // The library's registrations, as the window made them.
    ZarvoLoadSampleMsgCallback loadSample = nullptr;
    ZarvoLogWorklistMessageCallback worklistMessage = nullptr;
    ZarvoDisplayDialogCallback prompt = nullptr;
    ZarvoUpdateButtonStateCallback trayMoving = nullptr;
    ZarvoShowProtocolStatusMsgCallback protocolStatus = nullptr;
};
Script script;

void Called(const std::string& call)
{
    script.calls.push_back(call);
}

// Fixture that swaps the functions of both library tables for scripted ones and answers dialogs
// from code. A test then drives the window's methods and compares script.calls, the dialogs asked
// and the state of the controls.
struct CleanWindowTest : ::testing::Test
{
    // Both tables belong to process-wide singletons, so the originals are kept here and put back
    // in TearDown; otherwise later tests would go on calling the scripted functions.
    TZarvoCore::Functions saved;
    TCleanCore::Functions savedClean;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    // Each dialog met: its title, text and buttons; the answer given (1 unless scripted), and what the
    // handler does first with the dialog (clicks on the tray picture).
    std::vector<TDialogRunner::Request> asked;
    std::vector<int> answers;
    std::function<void(TDialogRunner::Request&)> onDialog;

    // The order matters: the tables are resolved, then saved, then overwritten. Saving before
    // resolving could keep a table without its functions, and saving after the overwriting would
    // restore the scripted ones.
    void SetUp() override
    {
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        ASSERT_TRUE(TCleanCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        savedClean = TCleanCore::Instance().Table();
        // The script outlives the tests, so calls, flags and registered callbacks of the test
        // before must be dropped here.
        script = Script();
        TVersionInfo info;
        info.ProductName = QStringLiteral("Zarvo Clean & Shutdown");
        info.FileDescription = QStringLiteral("Zarvo Clean & Shutdown");
        info.LegalCopyright = QStringLiteral("Copyright (C) Zarvo Instruments. All rights reserved.");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));

        auto& t = TZarvoCore::Instance().Table();
        // Knows three protocol names. For another name it writes 0 to the handle and returns 1,
        // the failure code; a found one returns 0.
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            const std::string n = name;
            *protocol = n == "Zarvo Sequencer"               ? kSequencer
                        : n == "Clean and Shutdown Protocol" ? kCleanProtocol
                        : n == "Super Clean Protocol"        ? kSuperClean
                                                             : 0;
            return int32_t(*protocol ? 0 : 1);
        };
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle protocol, int32_t)
        {
            Called("StartProtocol " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle protocol)
        {
            Called("AbortProtocol " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AbortSequencerProtocol = [](ZarvoHandle)
        {
            Called("AbortSequencerProtocol");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_StopSequencerProtocol = [](ZarvoHandle) { Called("StopSequencerProtocol"); };
        t.ZarvoAssayEngine_PauseSequencerProtocol = [](ZarvoHandle)
        {
            Called("PauseSequencerProtocol");
            return true;
        };
        t.ZarvoProtocol_NextStep = [](ZarvoHandle protocol)
        {
            Called("NextStep " + std::to_string(protocol));
            return int32_t(0);
        };
        // Reads the script at the moment of the call, so a test can change the status or the times
        // while a window exists.
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle) { return script.protocolStatus1; };
        t.ZarvoProtocol_GetStepTimeAllocated = [](ZarvoHandle) { return script.allocated; };
        t.ZarvoProtocol_GetStepTimeRemaining = [](ZarvoHandle) { return script.remaining; };
        t.ZarvoLoadDriver_LoadEjectTray = [](ZarvoHandle, bool load)
        {
            Called(load ? "LoadTray" : "EjectTray");
            return int32_t(0);
        };
        t.ZarvoLoadDriver_ParkCapillary = [](ZarvoHandle, int32_t row, int32_t column)
        {
            Called("ParkCapillary " + std::to_string(row) + "," + std::to_string(column));
            return int32_t(0);
        };
        // Recorded twice: with its type in script.log, and in script.calls, where its place among
        // the other calls can be checked.
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            script.log.emplace_back(type, text);
            Called("Log " + std::string(text));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle) { Called("ClearEventRepository"); };
        t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle) { return 0.f; };
        t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 0.f; };
        t.ZarvoAssayEngine_CalculateFlowDuration = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char*) { return int32_t(0); };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        t.ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t) { return int32_t(0); };
        // The registration functions keep the callbacks, so a test can fire them the way the
        // library would. They stay null until the window's RegisterCallbacks has run.
        t.ZarvoAssayEngine_RegisterLoadSampleMsgCallback = [](ZarvoHandle, ZarvoLoadSampleMsgCallback c)
        { script.loadSample = c; };
        t.ZarvoAssayEngine_RegisterDisplayDialogCallback = [](ZarvoHandle, ZarvoDisplayDialogCallback c)
        { script.prompt = c; };
        t.ZarvoTivan96_RegisterLogWorklistMessageCallback = [](ZarvoLogWorklistMessageCallback c)
        { script.worklistMessage = c; };
        t.ZarvoLoadDriver_RegisterUpdateButtonStateCallback = [](ZarvoUpdateButtonStateCallback c)
        { script.trayMoving = c; };
        t.ZarvoTivan96_RegisterShowProtocolStatusMsgCallback = [](ZarvoShowProtocolStatusMsgCallback c)
        { script.protocolStatus = c; };
        t.ShutdownZarvoAssayEngine = [](ZarvoHandle engine)
        { Called("ShutdownZarvoAssayEngine " + std::to_string(engine)); };

        auto& c = TCleanCore::Instance().Table();
        c.ZarvoCleanShutdownAssayEngine_CanPerformParking = [](ZarvoHandle) { return script.canPark; };
        // The version is written on refusal alone; when parking is allowed the caller's variable
        // stays as it was.
        c.ZarvoCleanShutdownAssayEngine_IsParkingAllowed = [](ZarvoHandle, long* version)
        {
            if (!script.parkingAllowed)
                *version = script.trayVersion;
            return script.parkingAllowed;
        };
        c.ZarvoCleanShutdownAssayEngine_SetParkingLocation = [](ZarvoHandle, int row, int column)
        { Called("SetParkingLocation " + std::to_string(row) + "," + std::to_string(column)); };
        // Gives a handle even when the status reports a failure, so a window whose engine did not
        // start still holds an engine that it has to shut down.
        c.CreateZarvoCleanShutdownAssayEngine = [](ZarvoHandle, int* status)
        {
            *status = script.engineStatus;
            Called("CreateZarvoCleanShutdownAssayEngine");
            return ZarvoHandle(77);
        };

        // Records the request first, then lets onDialog act on the dialog, then answers: the next
        // scripted answer, or 1 when there is none left.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked.push_back(request);
                if (onDialog)
                    onDialog(request);
                if (answers.empty())
                    return 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }

    // The dialog handler goes first, while the members it uses are alive. The common data module
    // is a member and goes after this method, by which time both tables are the originals again.
    void TearDown() override
    {
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        TCleanCore::Instance().Table() = savedClean;
    }

    // Clicks the tray picture's tubes, in order, while the dialog is asked.
    void ClickTubes(std::vector<int> tubes)
    {
        // The tubes are captured by value because the function runs long after this call has
        // returned. It stays in force for later dialogs too, until onDialog is set again.
        onDialog = [tubes](TDialogRunner::Request& request)
        {
            auto* dialog = qobject_cast<TCleanTrayMessage*>(request.dialog);
            // Other dialogs, such as the plain message about refused parking, have no tray picture
            // and are passed over.
            if (!dialog)
                return;
            for (int tube : tubes)
                dialog->AutoLoaderBase->WellTMouseUp(dialog->AutoLoaderBase->GetTubeShape(tube));
        };
    }

    // The texts of one log type in the order they were logged; the entries themselves stay in the
    // script.
    std::vector<std::string> Logged(int type) const
    {
        std::vector<std::string> texts;
        for (const auto& [t, text] : script.log)
            if (t == type)
                texts.push_back(text);
        return texts;
    }
};

// The window with what its start would give it: an engine handle and its two forms. The tests
// using it need neither show() nor a created engine; the test of the failed start uses
// TACleanShutdown itself for that reason.
struct Window : TACleanShutdown
{
    explicit Window(TACommonZarvo& common) : TACleanShutdown(common)
    {
        EngineHandle = kEngine;
        // Both forms get the window as parent, which is why nothing here deletes them.
        SetForms(new TCleanTrayMessage(this), new TCleanLogForm(this));
    }
    // The dereference relies on the window's AutoLoader being a TAutoLoader; the cast gives null
    // for another type.
    TAutoLoader& Loader() { return *dynamic_cast<TAutoLoader*>(AutoLoader); }
};

// Looks for an exact text and says nothing of order or repeats; where those matter the tests
// compare the whole list.
bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}
} // namespace

// Each row sets the four flags by hand, calls UpdateLoaderButtons and reads back a string with one
// digit for each control, 1 for enabled.
TEST_F(CleanWindowTest, TheLoaderButtonsFollowTheSequencerProtocolTrayAndParking)
{
    struct Row
    {
        const char* what;
        bool sequencer, protocol, moving, canPark;
        // Start, Quick Clean, Capillary Shutdown, Pause, Backflush, Next, Abort, Load/Eject, event log,
        // history, close
        const char* enabled;
        const char* phase;
    };
    // A moving tray switches everything off, whatever else runs. Without it, a sequence leaves
    // Abort, and Next too while it has a child. A protocol of its own keeps the first three
    // buttons and adds Next and Abort. No parking clears the third digit alone: 111 becomes 110.
    const Row rows[] = {
        {"idle", 0, 0, 0, 1, "11100001111", "Ready to Start"},
        {"idle, no parking", 0, 0, 0, 0, "11000001111", "Ready to Start"},
        {"sequence between children", 1, 0, 0, 1, "00000010000", "Loading Tube no. 1"},
        {"sequence with a child", 1, 1, 0, 1, "00000110000", "Loading Tube no. 1"},
        {"protocol of its own", 0, 1, 0, 1, "11100110000", "Ready to Start"},
        {"tray moving", 0, 0, 1, 1, "00000000000", "Ready to Start"},
        {"sequence, tray moving", 1, 1, 1, 1, "00000000000", "Loading Tube no. 1"},
    };
    // One window for all rows, so the method must switch controls back on as well as off, whatever
    // the row before left behind.
    Window form(*common);
    TAutoLoader& l = form.Loader();
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        form.WorklistProtocol = r.sequencer ? kSequencer : 0;
        form.CurrentProtocol = r.protocol ? kCleanProtocol : 0;
        form.TrayMoving = r.moving;
        // Set before every update to show that UpdateLoaderButtons clears it.
        form.QuickCleanRunning = true;
        script.canPark = r.canPark;
        // Put back for each row: with a sequencer the text must survive, without one it must turn
        // into "Ready to Start".
        form.LAutoTitle->setText(QStringLiteral("Loading Tube no. 1"));
        form.UpdateLoaderButtons();
        QString bits;
        // The order here must match the digits in the table. BtThreshold is the button for
        // Capillary Shutdown and BtNext the one for Next.
        for (QWidget* w : std::initializer_list<QWidget*>{l.BtStartStop, l.BtQuickClean, l.BtThreshold,
                                                          l.BtPauseResume, l.BtBackflush, l.BtNext, l.BtAbort,
                                                          l.BtLoadEject, form.btnEventLog, form.btnHistoryLog})
            bits += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        bits += form.MayClose ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(bits.toStdString(), r.enabled);
        EXPECT_EQ(form.LAutoTitle->text().toStdString(), r.phase);
        EXPECT_FALSE(form.QuickCleanRunning);
    }
}

// The same flags seen through UpdateControlStates, which serves the actions and the log buttons. A
// protocol allows Next and Escape, a sequence between children leaves the start action alone, and
// a moving tray blocks all six.
TEST_F(CleanWindowTest, TheControlStatesFollowTheProtocolAndTray)
{
    struct Row
    {
        const char* what;
        bool sequencer, protocol, moving;
        const char* enabled; // Next, Escape, Start, event log, history, close
    };
    const Row rows[] = {
        {"idle", 0, 0, 0, "001111"},
        {"protocol", 0, 1, 0, "110000"},
        {"protocol, tray moving", 0, 1, 1, "000000"},
        {"sequence alone", 1, 0, 0, "001000"},
        {"tray moving", 0, 0, 1, "000000"},
    };
    Window form(*common);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        form.WorklistProtocol = r.sequencer ? kSequencer : 0;
        form.CurrentProtocol = r.protocol ? kCleanProtocol : 0;
        form.TrayMoving = r.moving;
        form.UpdateControlStates();
        QString bits;
        for (bool on : {form.ActionNext->isEnabled(), form.ActionEscape->isEnabled(), form.ActionStart->isEnabled(),
                        form.btnEventLog->isEnabled(), form.btnHistoryLog->isEnabled(), form.MayClose})
            bits += on ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(bits.toStdString(), r.enabled);
    }
}

// The end text is shown while a sequencer is left and gives way to "Ready to Start" without one. A
// title that begins with "Capillary in" outlasts both, because the operator has to know where the
// capillary was parked.
TEST_F(CleanWindowTest, AStoppedRunKeepsAPhaseNamingTheParkedCapillary)
{
    struct Row
    {
        const char* before;
        const char* endText;
        bool sequencer;
        const char* after;
    };
    const Row rows[] = {
        {"Capillary in Tube no. 7", "", false, "Capillary in Tube no. 7"},
        {"Capillary in Well no. B03", "Cleaning Stopped", false, "Capillary in Well no. B03"},
        {"Loading Tube no. 3", "Cleaning Stopped", false, "Ready to Start"},
        {"Loading Tube no. 3", "Cleaning Stopped", true, "Cleaning Stopped"},
        // Only the start counts: the text must begin with it.
        {"Tube 5: Capillary in", "Run Aborted", true, "Run Aborted"},
    };
    Window form(*common);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.before);
        form.LAutoTitle->setText(QString::fromLatin1(r.before));
        form.PhaseAfterRun = QString::fromLatin1(r.endText);
        form.WorklistProtocol = r.sequencer ? kSequencer : 0;
        form.CurrentProtocol = kCleanProtocol;
        // A time other than zero, so the reset to 00:00 can be seen.
        form.LCDTime->setText(QStringLiteral("01:02"));
        form.ProtocolStopped();
        EXPECT_EQ(form.LAutoTitle->text().toStdString(), r.after);
        EXPECT_EQ(form.CurrentProtocol, 0);
        EXPECT_EQ(form.LCDTime->text(), QStringLiteral("00:00"));
    }
}

// AskCleaningSetup has two paths. With parking allowed it asks for a tube and passes the pick to
// the engine; refused, it tells the tray version, gives the fill instruction and sets no parking
// place.
TEST_F(CleanWindowTest, TheSetUpQuestionAsksForAParkingTubeOrTellsTheTrayVersion)
{
    struct Row
    {
        const char* what;
        bool allowed;
        std::vector<int> clicks;
        int answer;
        bool result;
        std::vector<std::string> expected; // calls after the question
        // Disabled at first where a tube must be picked, enabled where the question is just to be
        // confirmed.
        int okEnabledBeforeClicks;         // 1 or 0
    };
    // In the first row the clicks on 1, 2, 3, 4 and 10 are ignored and 7 counts, which gives row
    // 0, column 7. In the second, OK is answered without a valid pick, so the result is false and
    // no parking place is set.
    const Row rows[] = {
        {"parking in tube 7", true, {1, 2, 3, 4, 10, 7}, 1, true, {"SetParkingLocation 0,7"}, 0},
        {"a reserved tube only: OK answers nothing", true, {3}, 1, false, {}, 0},
        {"cancelled", true, {7}, 2, false, {}, 0},
        {"parking refused", false, {7}, 1, true, {}, 1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Window form(*common);
        script.calls.clear();
        script.parkingAllowed = r.allowed;
        asked.clear();
        // Stays -1 if the tray question was not asked, which matches neither expected value.
        int okBefore = -1;
        const std::vector<int> clicks = r.clicks;
        onDialog = [&okBefore, clicks](TDialogRunner::Request& request)
        {
            auto* dialog = qobject_cast<TCleanTrayMessage*>(request.dialog);
            if (!dialog)
                return;
            okBefore = dialog->BtOK->isEnabled();
            for (int tube : clicks)
                dialog->AutoLoaderBase->WellTMouseUp(dialog->AutoLoaderBase->GetTubeShape(tube));
        };
        // Refused parking brings two dialogs, so the first answer is for the version message and
        // the row's own answer for the tray question.
        answers = r.allowed ? std::vector<int>{r.answer} : std::vector<int>{1, r.answer};
        EXPECT_EQ(form.AskCleaningSetup(), r.result);
        EXPECT_EQ(okBefore, r.okEnabledBeforeClicks);
        // Just the parking calls are compared, so other library calls made during the question do
        // not matter here.
        std::vector<std::string> parking;
        for (const std::string& call : script.calls)
            if (call.rfind("SetParkingLocation", 0) == 0)
                parking.push_back(call);
        EXPECT_EQ(parking, r.expected);
        ASSERT_EQ(asked.size(), r.allowed ? 1u : 2u);
        const TDialogRunner::Request& tray = asked.back();
        EXPECT_EQ(tray.title, QStringLiteral("Tray Message"));
        EXPECT_EQ(tray.text, r.allowed ? CleanTexts::kParkingInstruction : CleanTexts::kFillInstruction);
        if (!r.allowed) {
            EXPECT_EQ(asked.front().text, QStringLiteral("Parking not enabled. TERN version is 203"));
        }
    }
}

TEST_F(CleanWindowTest, TheParkingInstructionIsWrittenAsTheTrayControllerShowsIt)
{
    // Built from character codes, so the expected text does not depend on the encoding of the
    // source file.
    const QString bullet = QStringLiteral(" ") + QChar(0x2022) + QStringLiteral(" ");
    const QStringList lines = CleanTexts::kParkingInstruction.split(QStringLiteral("\n\r"));
    // Fatal, because the lines are indexed below. A line feed followed by a carriage return
    // separates them.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Using 1.5 mL tubes, fill the following"));
    EXPECT_EQ(lines[1], bullet + QStringLiteral("w1 through  w6 and tube position 1 with DI water"));
    EXPECT_EQ(lines[2], bullet + QStringLiteral("Tube position 2 with 100") + QChar(0xB5) +
                            QStringLiteral("L of 100% bleach"));
    EXPECT_EQ(lines[3], bullet + QStringLiteral("Tube positions 3 and 4 with VXL with 10% bleach"));
    EXPECT_EQ(lines[5], QStringLiteral("Click OK to continue"));
    // The bullet is the Windows-1252 page's 0x95, the micro sign its 0xB5.
    EXPECT_EQ(QStringDecoder("windows-1252").decode(QByteArray("\x95\xb5")).operator QString(),
              QString(QChar(0x2022)) + QChar(0xB5));
    EXPECT_TRUE(CleanTexts::kParkingPosition.endsWith(QStringLiteral("(5 through 9). ")));
    EXPECT_TRUE(CleanTexts::kParkingPosition.contains(QStringLiteral("to the right. \n\rFill")));
}

// Follows one run from the click on start to the end of the sequence: cancelled at the set-up
// question, started, stopped by a second click, and completed.
TEST_F(CleanWindowTest, StartCleanEjectsAsksAndStartsTheSequencerOrLogsTheCancel)
{
    {
        // The tray is ejected before the question, so it is out even when the operator cancels.
        // The cancel is logged with type 1 and no sequencer is started.
        Window form(*common);
        answers = {2};
        form.StartStopCleaning();
        EXPECT_EQ(script.calls.front(), "EjectTray");
        EXPECT_EQ(Logged(1), std::vector<std::string>{"Protocol initiation cancelled"});
        EXPECT_FALSE(Contains(script.calls, "StartProtocol 31"));
        EXPECT_EQ(form.WorklistProtocol, 0);
    }
    script.calls.clear();
    script.log.clear();
    Window form(*common);
    ClickTubes({7});
    // A text left from an earlier run; a new start has to clear it, or it would be shown when this
    // run ends.
    form.PhaseAfterRun = QStringLiteral("Ready to Start");
    form.StartStopCleaning();
    // The whole order counts: the tray out for filling, the parking place told to the engine, and
    // the sequencer started last.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"EjectTray", "SetParkingLocation 0,7", "StartProtocol 31"}));
    EXPECT_EQ(form.WorklistProtocol, kSequencer);
    // The sequencer counts as the worklist protocol; the current protocol stays empty until a
    // child starts.
    EXPECT_EQ(form.CurrentProtocol, 0);
    EXPECT_TRUE(form.PhaseAfterRun.isEmpty());
    EXPECT_FALSE(form.Loader().BtStartStop->isEnabled());

    // Again while it runs: a stop request; a paused sequencer is let go on to stop.
    script.calls.clear();
    // A paused sequencer would not get as far as stopping, so the stop request is followed by the
    // pause call, which lets it go on.
    form.WorklistPaused = true;
    form.StartStopCleaning();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"StopSequencerProtocol", "PauseSequencerProtocol"}));
    EXPECT_EQ(form.PhaseAfterRun, QStringLiteral("Cleaning Stopped"));
    EXPECT_EQ(form.Loader().BtStartStop->text(), QStringLiteral("Stop requested"));
    // The button stays off after the request, so a stop cannot be asked for twice; the sequence's
    // end gives it back.
    EXPECT_FALSE(form.Loader().BtStartStop->isEnabled());

    // The sequence's end: the stop's phase over the children's, then the idle buttons.
    form.SequenceComplete();
    EXPECT_EQ(form.WorklistProtocol, 0);
    // "Cleaning Stopped" is not what remains: once no sequencer is left, the button update turns
    // the title into "Ready to Start".
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready to Start"));
    EXPECT_EQ(form.Loader().BtStartStop->text(), QStringLiteral("Start Clean"));
    EXPECT_TRUE(form.Loader().BtStartStop->isEnabled());
}

// OnBtThresholdClicked parks when OK comes with a pick, and logs the picked tube after the
// question whatever the answer was. With a capillary that cannot be parked it neither asks nor
// logs.
TEST_F(CleanWindowTest, CapillaryShutdownParksAtThePickedTubeAndLogsThePickEitherWay)
{
    struct Row
    {
        const char* what;
        bool canPark;
        std::vector<int> clicks;
        int answer;
        std::vector<std::string> calls;
    };
    // Parking comes before the log entry. After Cancel the entry still names tube 6, since the
    // pick is kept, and Tube 0 means that no tube was picked.
    const Row rows[] = {
        {"tube 5 and OK", true, {5}, 1,
         {"ParkCapillary 0,5", "Log Capillary Shutdown button Clicked to park capillary at Tube 5"}},
        {"tube 6 and Cancel", true, {6}, 2, {"Log Capillary Shutdown button Clicked to park capillary at Tube 6"}},
        {"Cancel without a pick", true, {}, 2, {"Log Capillary Shutdown button Clicked to park capillary at Tube 0"}},
        {"tube 10 refused, OK answers nothing", true, {10}, 1,
         {"Log Capillary Shutdown button Clicked to park capillary at Tube 0"}},
        {"the engine cannot park", false, {5}, 1, {}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Window form(*common);
        script.calls.clear();
        script.canPark = r.canPark;
        asked.clear();
        ClickTubes(r.clicks);
        answers = {r.answer};
        form.OnBtThresholdClicked();
        EXPECT_EQ(script.calls, r.calls);
        EXPECT_EQ(asked.size(), r.canPark ? 1u : 0u);
        if (r.canPark) {
            EXPECT_EQ(asked.front().text, CleanTexts::kParkingPosition);
        }
    }
}

// The window clears both protocols itself and does not wait for the library to report the end, so
// the start button is usable again as soon as AbortWorklist returns.
TEST_F(CleanWindowTest, AbortStopsTheSequencerAndTheWindowIsReadyAgain)
{
    Window form(*common);
    form.WorklistProtocol = kSequencer;
    form.CurrentProtocol = kCleanProtocol;
    // Set so that clearing it shows; left on, it would make the window believe that a backflush
    // still runs.
    form.BackflushRunning = true;
    form.LAutoTitle->setText(QStringLiteral("Loading Tube no. 1"));
    form.AbortWorklist();
    // The click is logged before the abort. With a sequence running the abort goes to the
    // sequencer, 31, and not to its child, 32.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"Log Abort button Clicked", "AbortProtocol 31"}));
    EXPECT_EQ(Logged(1), std::vector<std::string>{"Abort button Clicked"});
    EXPECT_EQ(form.WorklistProtocol, 0);
    EXPECT_EQ(form.CurrentProtocol, 0);
    EXPECT_FALSE(form.BackflushRunning);
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready to Start"));
    EXPECT_TRUE(form.Loader().BtStartStop->isEnabled());
}

// Escape takes one of two ways. A protocol on its own is aborted by its handle; a sequence is
// aborted through the sequencer's own function, and then a tray that is in is ejected.
TEST_F(CleanWindowTest, EscapeAbortsTheProtocolOrTheSequenceAndEjectsATrayThatIsIn)
{
    {
        SCOPED_TRACE("the small instrument's protocol");
        Window form(*common);
        form.CurrentProtocol = kCleanProtocol;
        form.PhaseAfterRun = QStringLiteral("End of Cleaning");
        form.ActionEscapeExecute();
        // The abort is logged and the stored events are cleared before the protocol is aborted. No
        // eject follows in this case.
        EXPECT_EQ(script.calls, (std::vector<std::string>{"Log Abort button Clicked", "ClearEventRepository",
                                                          "AbortProtocol 32"}));
        EXPECT_TRUE(form.Aborted);
        EXPECT_EQ(form.CurrentProtocol, 0);
        // The end text is replaced at once: no sequencer is left.
        EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready to Start"));
    }
    for (const bool trayOut : {false, true})
    {
        SCOPED_TRACE(trayOut ? "sequence, tray out" : "sequence, tray in");
        script.calls.clear();
        Window form(*common);
        form.WorklistProtocol = kSequencer;
        // The button's caption tells where the tray is: "Eject Tray" means that it is in, "Load
        // Tray" that it is already out and must not be ejected again.
        form.Loader().BtLoadEject->setText(trayOut ? QStringLiteral("Load Tray") : QStringLiteral("Eject Tray"));
        form.ActionEscapeExecute();
        std::vector<std::string> expected{"Log Abort button Clicked", "ClearEventRepository", "AbortSequencerProtocol"};
        if (!trayOut)
            expected.push_back("EjectTray");
        EXPECT_EQ(script.calls, expected);
        EXPECT_EQ(form.WorklistProtocol, 0);
        EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready to Start"));
    }
}

// ShowProtocolPrompt splits the text into message and title. With a message it asks, then moves
// the protocol on after OK or aborts it after Cancel; without one it leaves dialog, title, clocks
// and protocol alone.
TEST_F(CleanWindowTest, APromptAsksWithItsMessageAndTitleAndCancelAbortsAfterLogging)
{
    struct Row
    {
        const char* text;
        int answer;
        bool asked;
        const char* phase; // after the question
        const char* clocks;
        int32_t allocated, remaining;
        std::vector<std::string> calls;
    };
    // In the first row 65000 allocated less 45000 remaining is 20 seconds, shown as 00:20 of
    // 01:05. Plain text without the MSG mark, and a mark with nothing after it, ask nothing, so
    // the clocks keep 09:09. Cancel logs first, then aborts 32, and sets both clocks to zero.
    const Row rows[] = {
        {"MSG::Load Sample Tube with DI Water##TITLE::Ready to Start", 1, true, "Ready to Start", "00:20 of 01:05",
         65000, 45000, {"NextStep 32"}},
        {"MSG::Load Sample Tube with DI Water", 1, true, "Acquiring", "00:00 of 00:00", 0, 0, {"NextStep 32"}},
        {"Purging System...", 1, false, "Acquiring", "09:09 of 09:09", 1000, 0, {}},
        {"MSG::##TITLE::Cleaning Complete", 1, false, "Acquiring", "09:09 of 09:09", 1000, 0, {}},
        {"MSG::Remove the tube##TITLE::Cleaning Complete ", 2, true, "Run Aborted", "00:00 of 00:00", 1000, 0,
         {"Log Run aborted", "AbortProtocol 32"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.text);
        Window form(*common);
        script.calls.clear();
        script.allocated = r.allocated;
        script.remaining = r.remaining;
        asked.clear();
        answers = {r.answer};
        form.CurrentProtocol = kCleanProtocol;
        // A title and clocks unlike the results expected from a question, so that rows without one
        // can show that nothing was touched.
        form.LAutoTitle->setText(QStringLiteral("Acquiring"));
        form.LCDTime->setText(QStringLiteral("09:09"));
        form.LCDTimeOut->setText(QStringLiteral("09:09"));
        QString phaseAsked;
        // Reads the window's title while the question is open; after the question, a cancelled run
        // has replaced it with "Run Aborted".
        onDialog = [&form, &phaseAsked](TDialogRunner::Request&) { phaseAsked = form.LAutoTitle->text(); };
        form.ShowProtocolPrompt(QString::fromLatin1(r.text));
        EXPECT_EQ(script.calls, r.calls);
        ASSERT_EQ(asked.size(), r.asked ? 1u : 0u);
        EXPECT_EQ(form.LAutoTitle->text().toStdString(), r.phase);
        EXPECT_EQ((form.LCDTime->text() + QStringLiteral(" of ") + form.LCDTimeOut->text()).toStdString(),
                  r.answer == 2 ? "00:00 of 00:00" : r.clocks);
        if (!r.asked)
            continue;
        // The row's text is split by the same parser the window uses, so what is checked here is
        // the use of the parts and not the splitting.
        const TCleanPrompt prompt = TCleanPrompt::Parse(QString::fromLatin1(r.text));
        // The request carries carriage returns for its line breaks, as the prompt text is
        // composed; turning them into screen lines is left to the message form.
        EXPECT_EQ(asked.front().text, prompt.message + QStringLiteral("\r\rClick \"OK\" to continue\r"
                                                                      "or \"Cancel\" to stop the process"));
        EXPECT_EQ(asked.front().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        // The title is shown while the operator reads the message.
        if (!prompt.title.isEmpty()) {
            EXPECT_EQ(phaseAsked, prompt.title);
        }
        if (r.answer == 2)
        {
            EXPECT_TRUE(form.Aborted);
            EXPECT_EQ(form.CurrentProtocol, 0);
            EXPECT_EQ(Logged(1), std::vector<std::string>{"Run aborted"});
        }
    }
}

// Fires the registered callbacks with the window's address as host, the way the library would, and
// once with 0, for which there is no window to ask.
TEST_F(CleanWindowTest, TheLibraryCallbacksReachTheWindowAndNothingWithoutOne)
{
    Window form(*common);
    form.RegisterCallbacks();
    // Fatal, since the callbacks are called through these pointers below.
    ASSERT_TRUE(script.loadSample && script.prompt && script.worklistMessage && script.trayMoving &&
                script.protocolStatus);
    // No window: false, and no question.
    EXPECT_FALSE(script.loadSample(0));
    EXPECT_TRUE(asked.empty());
    // The load-sample question is the set-up question: its answer goes back.
    const intptr_t host = reinterpret_cast<intptr_t>(static_cast<void*>(&form));
    // The click stays scripted for both questions that follow. The first is answered with OK and
    // sets parking tube 8; the second also picks it, but is cancelled and gives false.
    ClickTubes({8});
    EXPECT_TRUE(script.loadSample(host));
    EXPECT_TRUE(Contains(script.calls, "SetParkingLocation 0,8"));
    answers = {2};
    EXPECT_FALSE(script.loadSample(host));

    // 61000 milliseconds allocated and none remaining are 61 seconds elapsed, shown as 01:01.
    script.protocolStatus(host, "Capillary in Tube no. 7", 61000, 0);
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Capillary in Tube no. 7"));
    EXPECT_EQ(form.LCDTime->text(), QStringLiteral("01:01"));

    // This callback carries no host, so the window it belongs to has to be known already. The
    // buttons go off with the movement and come back when it ends.
    script.trayMoving(true);
    EXPECT_TRUE(form.TrayMoving);
    EXPECT_FALSE(form.Loader().BtStartStop->isEnabled());
    script.trayMoving(false);
    EXPECT_TRUE(form.Loader().BtStartStop->isEnabled());
}

TEST_F(CleanWindowTest, TheTrayControllersWorklistMessagesGoToTheEventLogByLevel)
{
    Window form(*common);
    form.RegisterCallbacks();
    ASSERT_TRUE(script.worklistMessage);
    TEventLog& log = common->EventLog();
    struct Row
    {
        int level;
        int errors, warnings, messages;
    };
    // Level 1 counts as an error, 2 as a warning, 3 and 5 as messages. Levels 4, 6 and 9 are still
    // entered, but raise no counter.
    const Row rows[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}, {5, 0, 0, 1}, {6, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.level);
        // The expected lines come from a second log filled through the matching method, so the
        // test does not repeat how the log marks its entries.
        TEventLog expected;
        switch (r.level)
        {
        case 1: expected.LogError(QStringLiteral("tray text")); break;
        case 2: expected.LogWarning(QStringLiteral("tray text")); break;
        case 3: expected.LogMessage(QStringLiteral("tray text")); break;
        case 5: expected.LogDebug(QStringLiteral("tray text")); break;
        default: expected.AddEntry(QStringLiteral("tray text")); break;
        }
        log.Clear();
        // Counts are taken after Clear and compared as differences, so the test does not depend on
        // whether Clear resets them.
        const int errors = log.ErrorCount;
        const int warnings = log.WarningCount;
        const int messages = log.MessageCount;
        script.worklistMessage(r.level, "tray text");
        EXPECT_EQ(QStringList(log), QStringList(expected));
        EXPECT_EQ(log.ErrorCount - errors, r.errors);
        EXPECT_EQ(log.WarningCount - warnings, r.warnings);
        EXPECT_EQ(log.MessageCount - messages, r.messages);
    }
}

// The lamp is dark before the start and lit before the end, the opposite of what a lamp switched
// by the sequence would show. An unchanged state therefore proves that just the hint was touched.
TEST_F(CleanWindowTest, TheSequenceLampIsToldByItsHintAlone)
{
    Window form(*common);
    form.LED->SetLit(false);
    form.SequenceStarted(&form);
    EXPECT_EQ(form.LED->Hint(), QStringLiteral("Automatic Sequence in Progress..."));
    EXPECT_FALSE(form.LED->Lit());
    form.LED->SetLit(true);
    form.SequenceFinished(&form);
    EXPECT_EQ(form.LED->Hint(), QStringLiteral("Waiting State"));
    EXPECT_TRUE(form.LED->Lit());
}

// The whole path of a failed start: showing the window creates the engine, the bad status is told
// and logged, the window closes, and hiding it releases the engine.
TEST_F(CleanWindowTest, AFailedEngineStartIsToldTheWindowClosesAndHidingShutsTheEngineDown)
{
    struct Row
    {
        int status;
        const char* message;
    };
    // Status 8 has a message of its own, about the instrument settings; 3 gets the one about
    // initializing the assay.
    const Row rows[] = {
        {8, "Error trying to read the instrument settings. Please contact Zarvo suppport."},
        {3, "Error trying to initialize the Assay. Please contact Zarvo suppport."},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.status);
        script.calls.clear();
        script.engineStatus = r.status;
        asked.clear();
        // The common module and its log serve both rows, so the first row's entry must go before
        // the second looks for its own.
        common->EventLog().Clear();
        // The window class itself, without the handle and forms the helper class puts in, so that
        // the engine is created by show().
        TACleanShutdown form(*common);
        form.show();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().text.toStdString(), r.message);
        EXPECT_TRUE(QStringList(common->EventLog()).join(QLatin1Char('\n')).contains(
            QStringLiteral("ERROR: The assay engine did not start: status %1").arg(r.status)));
        // The close waits for the show to end; then the hide shuts down the engine the factory gave.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.isVisible());
        // Exactly one creation and one shutdown. The handle 77 came together with a failure status
        // and still has to be released.
        EXPECT_EQ(script.calls,
                  (std::vector<std::string>{"CreateZarvoCleanShutdownAssayEngine", "ShutdownZarvoAssayEngine 77"}));
    }
}

TEST_F(CleanWindowTest, TheCaptionIsTheProductNameAndTheTitleTheProgramsVersion)
{
    Window form(*common);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zarvo Clean & Shutdown"));
    EXPECT_EQ(form.LMLTitle->text(), QStringLiteral("Zarvo Clean 3.1"));
    EXPECT_EQ(form.ActionEscape->toolTip(), QStringLiteral("Inconditionally stop the Cleaning sequence"));
    // Both buttons belong to the shared loader panel and are hidden in this window.
    EXPECT_TRUE(form.Loader().BtBackflush->isHidden());
    EXPECT_TRUE(form.Loader().BtTrovlane->isHidden());
}

namespace
{
// Data for the scripted start functions: the library version they report, which a test can change
// between starts, and the calls that matter, in order.
struct TStartFake
{
    uint16_t version[4] = {3, 1, 1, 2};
    QStringList calls;
};
// The start functions capture nothing and reach the test's data through this pointer. It points at
// a local variable, so the tests set it before starting and clear it before that variable goes.
TStartFake* gStart = nullptr;
} // namespace

// Two refused starts in a row: a library of another version, then an assay that is already
// running. Both must give one message and a result other than 0.
TEST_F(CleanWindowTest, TheProgramStartsOnlyWithItsLibraryVersionAndAloneOfTheAssays)
{
    // The start makes the program's own common data module.
    common.reset();
    QTemporaryDir root;
    // The variable is kept and put back at the end, so that the temporary folder stays the root
    // for this test alone.
    const QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    qunsetenv("ZARVO_SIM_PLATE");
    TStartFake fake;
    gStart = &fake;
    auto& t = TZarvoCore::Instance().Table();
    // Reads the version at each call; between the two starts only its last part changes, from 3 to
    // 2.
    t.GetZarvoDLLVersion = [](uint16_t* a, uint16_t* b, uint16_t* c, uint16_t* d)
    {
        *a = gStart->version[0];
        *b = gStart->version[1];
        *c = gStart->version[2];
        *d = gStart->version[3];
        return int32_t(0);
    };
    t.CreateQtApplication = [](const char*) -> intptr_t
    {
        gStart->calls << QStringLiteral("CreateQtApplication");
        // Checks for a running assay with a real single-application object under the shared id.
        // The object lives until this function returns, so the check itself does not go on holding
        // the id.
        CZarvoSingleApplication single(QString::fromLatin1(kZarvoApplicationId));
        return single.isRunning() ? -1 : 1;
    };
    // Recorded so that a start which got as far as the instrument would show up in the list of
    // calls.
    t.CreateZarvoInstrumentDriverTivan96 = []() -> ZarvoHandle
    {
        gStart->calls << QStringLiteral("CreateZarvoInstrumentDriverTivan96");
        return 0;
    };
    // argv needs writable characters that outlive the start, which the byte array provides; the
    // null pointer ends the list as in main.
    QByteArray name("ZarvoClean");
    char* argv[] = {name.data(), nullptr};
    {
        SCOPED_TRACE("library 3.1.1.3");
        fake.version[3] = 3;
        asked.clear();
        EXPECT_NE(StartModule(ZarvoModuleProgram(), 1, argv), 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().text,
                  QStringLiteral("Please use libZarvoCleanShutdown.so version 3.1.1.2 with this executable."));
        // The version is checked before the application is made, so a wrong library is refused
        // without looking for other assays.
        EXPECT_FALSE(fake.calls.contains(QStringLiteral("CreateQtApplication")));
        // The program's first forms were made, the progress form among them, and freed again.
        EXPECT_TRUE(ModuleStartTrace().contains(QStringLiteral("create TAProgress")));
        EXPECT_TRUE(ModuleStartTrace().contains(QStringLiteral("free TAProgress")));
    }
    {
        SCOPED_TRACE("another assay program");
        fake.version[3] = 2;
        fake.calls.clear();
        asked.clear();
        // Plays the other assay: it holds the shared id for as long as this block runs, so it must
        // exist before StartModule and outlive it. The assertion makes sure that nobody else held
        // the id first.
        CZarvoSingleApplication holder(QString::fromLatin1(kZarvoApplicationId));
        ASSERT_FALSE(holder.isRunning());
        EXPECT_NE(StartModule(ZarvoModuleProgram(), 1, argv), 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().text,
                  QStringLiteral("An assay is already running. You cannot run more than one assay at a time."));
        // The start ends at the application check; no instrument driver is created after it.
        EXPECT_EQ(fake.calls, QStringList{QStringLiteral("CreateQtApplication")});
    }
    gStart = nullptr;
    qputenv("ZARVO_ROOT", oldRoot);
}

// A complete start with the instrument off: the detached driver is used instead, the forms are
// made in a fixed order, and a refused engine closes the window so that the program ends by
// itself.
TEST_F(CleanWindowTest, AStartWithoutAnInstrumentMakesTheFormsInOrderAndLeavesTheChannelCountAlone)
{
    common.reset();
    QTemporaryDir root;
    const QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    qunsetenv("ZARVO_SIM_PLATE");
    TStartFake fake;
    gStart = &fake;
    auto& t = TZarvoCore::Instance().Table();
    t.GetZarvoDLLVersion = [](uint16_t* a, uint16_t* b, uint16_t* c, uint16_t* d)
    {
        *a = 3;
        *b = 1;
        *c = 1;
        *d = 2;
        return int32_t(0);
    };
    t.CreateQtApplication = [](const char*) -> intptr_t { return 1; };
    // Two handles tell the drivers apart. Just 202, the detached one, can connect, which sends the
    // start down the path for a missing instrument.
    t.CreateZarvoInstrumentDriverTivan96 = []() -> ZarvoHandle { return 101; };
    t.CreateZarvoInstrumentDriverDetached = []() -> ZarvoHandle { return 202; };
    t.ZarvoInstrumentDriverTivan_CanConnect = [](ZarvoHandle driver) { return driver == 202; };
    t.ZarvoInstrumentDriverTivan_Connect = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoInstrumentDriverTivan_Initialize = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoInstrumentDriverTivan_Shutdown = [](ZarvoHandle) { return int32_t(0); };
    t.DestroyZarvoInstrumentDriverTivan = [](ZarvoHandle) {};
    t.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection = [](ZarvoHandle, bool) {};
    t.ZarvoInstrumentDriver_SetSideScatterState = [](ZarvoHandle, bool) {};
    t.ZarvoRunDriver_RegisterGetRAWFileNameCallback = [](ZarvoGetRAWFileNameCallback) {};
    // Recorded because it must not be called: the list of calls is expected to be empty after the
    // run.
    t.ZarvoInstrumentDriver_SetNumChannelsSupported = [](ZarvoHandle, int32_t channels)
    { gStart->calls << QStringLiteral("SetNumChannelsSupported %1").arg(channels); };
    // The engine refuses: the window says so and closes, which ends the program.
    script.engineStatus = 3;
    QByteArray name("ZarvoClean");
    char* argv[] = {name.data(), nullptr};
    // The result is 0 although the engine refused, because by then the program had started; the
    // refusal is told by the window, which then closes.
    EXPECT_EQ(StartModule(ZarvoModuleProgram(), 1, argv), 0);
    EXPECT_TRUE(fake.calls.isEmpty()) << fake.calls.join(QLatin1Char('|')).toStdString();
    QStringList messages;
    for (const TDialogRunner::Request& request : asked)
        messages << request.text;
    // The order counts: the missing instrument is told during the start, the engine's failure
    // later, when the window is shown.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("The instrument appears to be either off or not connected. You "
                                                    "can run in Analysis mode only."),
                                     QStringLiteral("Error trying to initialize the Assay. Please contact Zarvo "
                                                    "suppport.")}));
    EXPECT_TRUE(Contains(script.calls, "ShutdownZarvoAssayEngine 77"));
    const QStringList created = ModuleStartTrace().filter(QStringLiteral("create "));
    // The main window, TACleanShutdown, is seventh, after the message forms and before the wait,
    // loader and log forms. A changed order in the program's start shows up here.
    EXPECT_EQ(created, (QStringList{QStringLiteral("create TACommonZarvo"), QStringLiteral("create TALogo"),
                                    QStringLiteral("create TAZarvoMsg"), QStringLiteral("create TAZarvoWaitMsg"),
                                    QStringLiteral("create TAProgress"), QStringLiteral("create THard"),
                                    QStringLiteral("create TACleanShutdown"), QStringLiteral("create TAWait"),
                                    QStringLiteral("create TAAutoLoaderMsg"), QStringLiteral("create TASessionMsg"),
                                    QStringLiteral("create TAFCSLogForm"), QStringLiteral("create TALogComment")}));
    // The window goes before the forms it asked through.
    const QStringList& trace = ModuleStartTrace();
    EXPECT_LT(trace.indexOf(QStringLiteral("free main window")), trace.indexOf(QStringLiteral("free TAFCSLogForm")));
    gStart = nullptr;
    qputenv("ZARVO_ROOT", oldRoot);
}

namespace
{
// Read by the scripted pump functions, which capture nothing; the test sets both before each
// update.
int32_t gPumpStatus = 0;
bool gValveOpen = false;
} // namespace

// Status 4 lights one lamp, and the intake valve decides which: open lights LEDIntakeValve, closed
// lights LEDCap. Status 0 with the valve open leaves both dark, so the valve alone lights nothing.
TEST_F(CleanWindowTest, TheCleaningPumpLampTakesOverTheSampleLampWhileTheCleaningIntakeIsOpen)
{
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return 0.f; };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return gPumpStatus; };
    t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriver_GetIntakeValveStatus = [](ZarvoHandle, bool* open)
    {
        *open = gValveOpen;
        return int32_t(0);
    };
    struct Row
    {
        int32_t status;
        bool valve;
        bool sample, cleaning;
    };
    const Row rows[] = {{4, true, false, true}, {4, false, true, false}, {0, true, false, false}, {2, false, false, false}};
    Window form(*common);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.status << " " << r.valve);
        gPumpStatus = r.status;
        gValveOpen = r.valve;
        // Lit beforehand, so the rows that expect it dark prove that ShowPumpStatus switches it
        // off.
        form.LEDIntakeValve->SetLit(true);
        form.ShowPumpStatus();
        EXPECT_EQ(form.LEDCap->Lit(), r.sample);
        EXPECT_EQ(form.LEDIntakeValve->Lit(), r.cleaning);
    }
}

// The window's backflush is the super clean: the build's "Super Clean Protocol" started, the loader's buttons
// off while it runs, "Ready to Start" after it; the button itself stays hidden.
TEST_F(CleanWindowTest, TheBackflushStartsTheSuperCleanProtocolAndItsButtonStaysHidden)
{
    Window form(*common);
    // Puts the buttons in their idle state first, so that the disabled ones below are the effect
    // of the backflush.
    form.UpdateLoaderButtons();
    form.StartBackflush();
    EXPECT_TRUE(Contains(script.calls, "StartProtocol 33")) << ::testing::PrintToString(script.calls);
    // The backflush is tracked with the flag of the quick clean.
    EXPECT_TRUE(form.QuickCleanRunning);
    EXPECT_EQ(form.PhaseAfterRun, QStringLiteral("Ready to Start"));
    EXPECT_FALSE(form.Loader().BtStartStop->isEnabled());
    EXPECT_FALSE(form.Loader().BtThreshold->isEnabled());
    EXPECT_TRUE(form.Loader().BtBackflush->isHidden());
    // Hidden and disabled are separate states, and both are expected here.
    EXPECT_FALSE(form.Loader().BtBackflush->isEnabled());
}

// A child's end can be noticed after the status text that follows it. If the end were handled
// later, at a timer tick, it would overwrite "Capillary in Tube no. 7"; the status callback
// therefore has to settle an ended child before it shows the text.
TEST_F(CleanWindowTest, AStatusTextAfterAChildHasEndedIsNotBlankedByThatChildsEnd)
{
    struct Row
    {
        const char* what;
        int32_t childStatus;
        bool childKept;
    };
    // Ended (3) and idle (0) both release the child; a running one (1) stays the current protocol.
    const Row rows[] = {{"the child ended", 3, false}, {"the child idle", 0, false}, {"the child running", 1, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Window form(*common);
        form.RegisterCallbacks();
        const intptr_t host = reinterpret_cast<intptr_t>(static_cast<void*>(&form));
        form.WorklistProtocol = kSequencer;
        // The child starts while the status is still 1, running; the status changes just before
        // the callback, as when a child ends between two reports.
        form.ChildProtocolStarted(kCleanProtocol, false);
        script.protocolStatus1 = r.childStatus;
        script.protocolStatus(host, "Capillary in Tube no. 7", 0, 0);
        EXPECT_EQ(form.CurrentProtocol, r.childKept ? kCleanProtocol : 0);
        // The status timer's next tick changes nothing.
        form.UpdateProtocolStatus(&form);
        if (!r.childKept) {
            EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Capillary in Tube no. 7"));
        }
        // The end of the sequence must also leave the text alone, since it begins with "Capillary
        // in" and tells where the capillary is.
        form.SequenceComplete();
        if (!r.childKept) {
            EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Capillary in Tube no. 7"));
        }
    }
}
