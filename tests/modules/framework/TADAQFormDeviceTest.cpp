// The device form over a scripted core: the loader buttons by the run and tray flags, closing with a
// worklist, the beeps of a new error, the instrument's removal through the USB registry with the simulated
// plate, the tray's load and eject, and the loader frame's commands through the command component.
#include "TScriptedCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "kit/TDialogRunner.h"
#include "device/ILoaderPanel.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "device/TDeviceFormParts.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "sim/instruments/CZarvoRunSim.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QLabel>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
struct Script
{
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> log;
    std::map<std::string, ZarvoHandle> protocols = {{"Adjust Settings Protocol", 11},
                                                    {"Back Flush Protocol", 14},
                                                    {"Quick Clean Protocol", 15}};
    int32_t protocolStatus = 1;
    int32_t trayResult = 0;
    int32_t errors = 0;
    int32_t warnings = 0;
    // What the program's event log held when the engine's log took each line.
    std::vector<QStringList> eventLogAtEngineLog;
};
Script script;

struct DeviceFormTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    std::vector<QString> asked;
    std::vector<int> answers; // empty: 1
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;

    void SetUp() override
    {
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        script = Script();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            auto it = script.protocols.find(name);
            *protocol = it == script.protocols.end() ? 0 : it->second;
            return int32_t(it == script.protocols.end() ? 1 : 0);
        };
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle protocol, int32_t)
        {
            script.calls.push_back("StartProtocol " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle protocol)
        {
            script.calls.push_back("AbortProtocol " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AbortSequencerProtocol = [](ZarvoHandle)
        {
            script.calls.push_back("AbortSequencerProtocol");
            return int32_t(0);
        };
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle) { return script.protocolStatus; };
        t.ZarvoProtocol_NextStep = [](ZarvoHandle protocol)
        {
            script.calls.push_back("NextStep " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoLoadDriver_LoadEjectTray = [](ZarvoHandle, bool load)
        {
            script.calls.push_back(load ? "LoadTray" : "EjectTray");
            return script.trayResult;
        };
        t.ZarvoAssayEngine_ResetLastMixTimeForTray = [](ZarvoHandle)
        {
            script.calls.push_back("ResetLastMixTimeForTray");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t type)
        { return type == 8 ? script.errors : type == 4 ? script.warnings : int32_t(0); };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            script.log.emplace_back(type, text);
            script.eventLogAtEngineLog.push_back(TACommonZarvo::Instance() ? QStringList(TACommonZarvo::Instance()->EventLog())
                                                                           : QStringList());
            return int32_t(0);
        };
        t.ZarvoInstrumentDriverTivan96_RegisterDeviceNotification = [](ZarvoHandle, int32_t window)
        {
            // As the plate driver registers it.
            CZarvoUsbRegistry::Instance().RegisterWindow(QUuid(QString::fromLatin1(ZarvoUsb::kPlateInterfaceId)),
                                                         window);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char*) { return int32_t(0); };
        ScriptIdleInstrument(t);
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked.push_back(request.text);
                if (answers.empty())
                    return 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }

    void TearDown() override
    {
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
    }
};

struct Form : TADAQFormDevice
{
    bool demo = false;
    Form() { EngineHandle = 1; }
    bool InDemoMode() const override { return demo; }
    TAutoLoader& Loader() { return *static_cast<TAutoLoader*>(AutoLoader->PanelWidget()); }
};

// The standard work area while a test shows the form: a smaller screen would close the window at its show.
struct TStandardWorkArea
{
    TStandardWorkArea() { Vcl::SetWorkArea(QRect(0, 0, 1280, 1024)); }
    ~TStandardWorkArea() { Vcl::SetWorkArea(QRect()); }
};

// Shown at the standard window size with an instrument (the show itself finds none).
void ShowAtTheStandardSize(Form& form)
{
    form.resize(1272, 770);
    form.show();
    QApplication::processEvents();
    form.InstrumentAvailable = true;
}

QString Enabled(Form& form)
{
    TAutoLoader& l = form.Loader();
    QString bits;
    for (QWidget* w : std::initializer_list<QWidget*>{l.BtStartStop, l.BtThreshold, l.BtPauseResume, l.BtNext,
                                                      l.BtAbort, l.BtBackflush, l.BtQuickClean, l.BtLoadEject,
                                                      form.BtnAcqAnalysis, l.BtTrovlane})
        bits += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}
} // namespace

TEST_F(DeviceFormTest, TheLoaderFrameStaysClearOfTheSlidInButtonGroup)
{
    for (const int width : {1024, 1280})
    {
        Form form;
        form.resize(width, 768);
        form.show();
        QApplication::processEvents();
        QWidget* frame = form.AutoLoader->PanelWidget();
        const QRect onForm(frame->mapTo(&form, QPoint(0, 0)), frame->size());
        EXPECT_LE(onForm.right(), form.GBButtonGroup->x() - 1) << width;
        EXPECT_GE(onForm.left(), 0) << width;
    }
}

TEST_F(DeviceFormTest, TheLoaderFrameStandsInFrontOfWhatTheAssayWindowLaysOutLater)
{
    const TStandardWorkArea area;
    Form form;
    form.SetAnalysisMode(true);
    ShowAtTheStandardSize(form);
    // A plot made after the frame, over the client's lower right corner, as the eight-plot window's are.
    auto* plot = new QWidget(form.PAppClient);
    plot->setAutoFillBackground(true);
    plot->setGeometry(form.PAppClient->rect());
    plot->show();
    form.SetAnalysisMode(false);
    QApplication::processEvents();
    QPushButton* start = form.Loader().BtStartStop;
    ASSERT_TRUE(start->isVisible());
    QWidget* top = &form;
    QWidget* atMiddle = top->childAt(start->mapTo(top, start->rect().center()));
    EXPECT_TRUE(atMiddle == start || start->isAncestorOf(atMiddle)) << (atMiddle ? atMiddle->objectName().toStdString() : "");
    // Beside the frame the sliding group has nothing to show in acquisition: it does not stand over it.
    EXPECT_FALSE(form.GBButtonGroup->isVisible());
    form.SetAnalysisMode(true);
    EXPECT_TRUE(form.GBButtonGroup->isVisible());
}

TEST_F(DeviceFormTest, TheTitleBarEditorButtonOpensThePageInAnalysisModeOnly)
{
    const TStandardWorkArea area;
    Form form;
    ShowAtTheStandardSize(form);
    ASSERT_NE(form.WorklistPage, nullptr);
    form.SetAnalysisMode(false);
    EXPECT_FALSE(!form.BtnShowTrovlane->isHidden()) << "acquisition has the frame's Worklist Editor";
    form.SetAnalysisMode(true);
    ASSERT_TRUE(!form.BtnShowTrovlane->isHidden());
    form.BtnShowTrovlane->click();
    QApplication::processEvents();
    QWidget* page = form.WorklistPage->Widget();
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(!form.BtnShowTrovlane->isHidden()) << "hidden while the page is up";
    EXPECT_EQ(form.LabelAcqAnalysisMode->text(), QStringLiteral("Worklist Editor"));
    // The left panel gives way and the page takes the whole client.
    EXPECT_FALSE(form.PAppLeftPanel->isVisible());
    EXPECT_EQ(page->geometry(), form.PAppClient->rect());
    EXPECT_EQ(page->width(), form.width());
    form.WorklistPage->Toggle();
    QApplication::processEvents();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(!form.BtnShowTrovlane->isHidden());
    EXPECT_EQ(form.LabelAcqAnalysisMode->text(), QStringLiteral("Analysis"));
}

TEST_F(DeviceFormTest, TheLoaderButtonsFollowTheRunAndTrayFlags)
{
    struct Row
    {
        const char* what;
        bool R, P, E, Q, B, M, C, I;
        const char* enabled; // Start, Settings, Pause, Next, Abort, Backflush, Quick Clean, Load/Eject,
                             // BtnAcqAnalysis, Worklist Editor
        bool mayClose;
        const char* startCaption;
    };
    const Row rows[] = {
        {"idle", 0, 0, 0, 0, 0, 0, 0, 1, "1100011111", true, "Start Worklist"},
        {"worklist sampling", 1, 0, 0, 0, 0, 0, 1, 1, "1011100000", false, "Stop Worklist"},
        {"worklist between samples", 1, 0, 0, 0, 0, 0, 0, 1, "1010100000", false, "Stop Worklist"},
        {"worklist paused", 1, 1, 0, 0, 0, 0, 0, 1, "1110111111", true, "Stop Worklist"},
        {"paused, tray moving", 1, 1, 0, 0, 0, 1, 0, 1, "0000000000", false, "Stop Worklist"},
        {"tray out", 0, 0, 1, 0, 0, 0, 0, 1, "0000000111", true, "Start Worklist"},
        {"quick clean", 0, 0, 0, 1, 0, 0, 1, 1, "0001100000", true, "Start Worklist"},
        {"backflush", 0, 0, 0, 0, 1, 0, 1, 1, "0001100000", true, "Start Worklist"},
        {"no instrument", 0, 0, 0, 0, 0, 0, 0, 0, "1100011101", true, "Start Worklist"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Form form;
        form.Loader().BtPauseResume->setText(QStringLiteral("Resume"));
        form.WorklistProtocol = r.R ? 20 : 0;
        form.WorklistPaused = r.P;
        form.TrayEjected = r.E;
        form.QuickCleanRunning = r.Q;
        form.BackflushRunning = r.B;
        form.TrayMoving = r.M;
        form.CurrentProtocol = r.C ? 12 : 0;
        form.InstrumentAvailable = r.I;
        form.UpdateLoaderButtons();
        EXPECT_EQ(Enabled(form), QLatin1String(r.enabled));
        EXPECT_EQ(form.MayClose, r.mayClose);
        EXPECT_EQ(form.Loader().BtStartStop->text(), QLatin1String(r.startCaption));
        EXPECT_EQ(form.Loader().BtPauseResume->text(), r.R ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        // The sample fields are the sequencer's.
        EXPECT_FALSE(form.EditSampleNo->isEnabled());
        EXPECT_FALSE(form.LPeakNb->isEnabled());
        EXPECT_FALSE(form.EditSampleID->isEnabled());
    }
}

TEST_F(DeviceFormTest, TheTrayOutLeavesStartEnabledAndTheStatesSetTheCaption)
{
    Form form;
    form.TrayStateChanged(1);
    EXPECT_EQ(form.Loader().BtLoadEject->text(), QStringLiteral("Load Tray"));
    EXPECT_TRUE(form.TrayEjected);
    EXPECT_TRUE(form.Loader().BtStartStop->isEnabled());
    EXPECT_FALSE(form.Loader().BtThreshold->isEnabled());
    form.TrayStateChanged(7); // changes neither
    EXPECT_EQ(form.Loader().BtLoadEject->text(), QStringLiteral("Load Tray"));
    form.TrayStateChanged(0);
    EXPECT_EQ(form.Loader().BtLoadEject->text(), QStringLiteral("Eject Tray"));
    EXPECT_FALSE(form.TrayEjected);
    EXPECT_TRUE(form.Loader().BtThreshold->isEnabled());
}

TEST_F(DeviceFormTest, LoadAndEjectGoToTheDriverAndARefusedOneLeavesTheButtonEnabled)
{
    struct Case
    {
        const char* caption;
        bool paused;
        int32_t result;
        const char* call;
        bool ejectedAfter;
        bool enabledAfter;
        bool mixReset;
    };
    const Case cases[] = {
        {"Eject Tray", false, 0, "EjectTray", true, false, false},
        {"Eject Tray", false, 1, "EjectTray", false, true, false},
        {"Load Tray", true, 0, "LoadTray", true, false, true},
        {"Load Tray", true, 3, "LoadTray", true, true, true},
        {"Load Tray", false, 0, "LoadTray", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.result));
        script.calls.clear();
        Form form;
        form.Loader().BtLoadEject->setText(QLatin1String(c.caption));
        form.TrayEjected = QLatin1String(c.caption) == QLatin1String("Load Tray");
        form.WorklistPaused = c.paused;
        form.WorklistProtocol = c.paused ? 20 : 0;
        script.trayResult = c.result;
        form.UpdateLoaderButtons();
        form.Loader().BtLoadEject->click();
        std::vector<std::string> expected{c.call};
        if (c.mixReset)
            expected.push_back("ResetLastMixTimeForTray");
        EXPECT_EQ(script.calls, expected);
        EXPECT_EQ(form.TrayEjected, c.ejectedAfter);
        EXPECT_EQ(form.Loader().BtLoadEject->isEnabled(), c.enabledAfter);
    }
}

TEST_F(DeviceFormTest, ClosingWithAWorklistAsksOrRefuses)
{
    {
        Form form;
        form.WorklistProtocol = 20;
        form.UpdateLoaderButtons();
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(asked.empty()); // running unpaused: refused without asking
    }
    for (int answer : {2, 1})
    {
        SCOPED_TRACE(answer);
        asked.clear();
        answers = {answer};
        Form form;
        form.WorklistProtocol = 20;
        form.WorklistPaused = true;
        script.protocolStatus = 2; // suspended
        form.UpdateLoaderButtons();
        EXPECT_EQ(form.close(), answer == 1);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QStringLiteral("Current Worklist will be terminated. Do you want to proceed?"));
    }
}

TEST_F(DeviceFormTest, ANewErrorEntryBeepsThreeTimesOnTheTimer)
{
    Form form;
    int beeps = 0;
    form.BeepHook = [&] { ++beeps; };
    form.UpdateErrorCounts();
    EXPECT_EQ(beeps, 0);
    script.errors = 1;
    form.UpdateErrorCounts();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(form.BeepTimer->isActive());
    EXPECT_EQ(form.BeepTimer->interval(), 200);
    form.BeepTick();
    form.BeepTick();
    EXPECT_EQ(beeps, 3);
    EXPECT_FALSE(form.BeepTimer->isActive());
    form.BeepTick();
    EXPECT_EQ(beeps, 3);
    // Counted already: no beep; a warning is new.
    form.UpdateErrorCounts();
    EXPECT_EQ(beeps, 3);
    script.warnings = 1;
    form.UpdateErrorCounts();
    EXPECT_EQ(beeps, 4);
}

TEST_F(DeviceFormTest, UnpluggingTheSimulatedPlateEndsTheWorkOrLeavesAnalysisOnly)
{
    struct Case
    {
        const char* what;
        bool analysis;
        bool demo;
        const char* message; // empty: nothing happens
    };
    const Case cases[] = {
        {"acquisition", false, false, kRemovedAcquiring},
        {"analysis", true, false, kRemovedAnalysing},
        {"demo mode", false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        asked.clear();
        script.calls.clear();
        ZarvoSimPlateConfig config;
        config.path = QStringLiteral("sim:device-form-test");
        CZarvoSimPlateDevice plate(config);
        ASSERT_TRUE(plate.Plug());
        Form form;
        form.demo = c.demo;
        form.SetAnalysisMode(c.analysis);
        form.WorklistProtocol = 20;
        form.RegisterDeviceNotification();
        plate.Unplug();
        if (!*c.message)
        {
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(script.calls.empty());
            EXPECT_TRUE(form.InstrumentAvailable);
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QLatin1String(c.message));
        EXPECT_FALSE(form.InstrumentAvailable);
        EXPECT_FALSE(form.BtnAcqAnalysis->isEnabled());
        if (c.analysis)
            EXPECT_TRUE(script.calls.empty());
        else
        {
            EXPECT_EQ(script.calls, std::vector<std::string>{"AbortSequencerProtocol"});
            EXPECT_EQ(Enabled(form), QStringLiteral("0000000000"));
            EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("All tasks Aborted."));
        }
    }
}

TEST_F(DeviceFormTest, RemovalOfAnotherInterfaceClassChangesNothing)
{
    const QUuid other(QStringLiteral("{0E5E1B7A-1111-4D2E-9B7B-5A5E4C3D2B1A}"));
    CZarvoSimPlateDevice device;
    Form form;
    form.RegisterDeviceNotification();
    CZarvoUsbRegistry::Instance().RegisterWindow(other, form.WindowNumber());
    ASSERT_TRUE(CZarvoUsbRegistry::Instance().Attach(other, QStringLiteral("sim:other-class"), &device));
    CZarvoUsbRegistry::Instance().Detach(QStringLiteral("sim:other-class"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(form.InstrumentAvailable);
    // Straight to the handler: only removal complete of a device interface counts, compared without case.
    TDeviceChangeMessage message{0x8000, 5, TADAQFormDevice::kInstrumentInterface};
    form.DeviceChange(message);
    message = {0x8004, 3, TADAQFormDevice::kInstrumentInterface};
    form.DeviceChange(message);
    EXPECT_TRUE(asked.empty());
    message = {0x8004, 5, TADAQFormDevice::kInstrumentInterface.toLower()};
    form.DeviceChange(message);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(DeviceFormTest, NextShowsTheActionBeforeTheEngineLogsIt)
{
    Form form;
    form.CurrentProtocol = 12;
    form.UpdateLoaderButtons();
    form.Loader().BtNext->click();
    EXPECT_EQ(form.Loader().SB->PanelText(0), QStringLiteral("Next Step button clicked."));
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0], std::make_pair(int32_t(1), std::string("Next Step button Clicked")));
    EXPECT_TRUE(script.eventLogAtEngineLog[0].contains(QStringLiteral("Next Step button clicked.")));
    EXPECT_EQ(script.calls, std::vector<std::string>{"NextStep 12"});
}

TEST_F(DeviceFormTest, BackflushAndQuickCleanFromTheFrameStartTheirProtocols)
{
    struct Case
    {
        bool backflush;
        const char* start;
    };
    for (const Case& c : {Case{true, "StartProtocol 14"}, Case{false, "StartProtocol 15"}})
    {
        SCOPED_TRACE(c.start);
        script.calls.clear();
        Form form;
        form.UpdateLoaderButtons();
        (c.backflush ? form.Loader().BtBackflush : form.Loader().BtQuickClean)->click();
        EXPECT_EQ(script.calls, std::vector<std::string>{c.start});
        EXPECT_EQ(form.BackflushRunning, c.backflush);
        EXPECT_EQ(form.QuickCleanRunning, !c.backflush);
        EXPECT_EQ(form.PhaseAfterRun, QStringLiteral("Ready to Start"));
        EXPECT_EQ(Enabled(form).left(8), QStringLiteral("00000000"));
        EXPECT_FALSE(form.Loader().BtTrovlane->isEnabled());
    }
}

namespace
{
struct OwnCleanForm : Form
{
    int cleans = 0;
    void StartQuickClean() override { ++cleans; }
};
} // namespace

TEST_F(DeviceFormTest, AFormOverridingQuickCleanChangesBothCleanButtons)
{
    OwnCleanForm form;
    form.UpdateLoaderButtons();
    form.Loader().BtQuickClean->click();
    form.Loader().BtMaybeClean->click();
    EXPECT_EQ(form.cleans, 2);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(DeviceFormTest, TheCommandComponentIsTheFormsAndTheWindowNumbersDiffer)
{
    Form a;
    Form b;
    EXPECT_NE(a.WindowNumber(), b.WindowNumber());
    ASSERT_NE(a.AutoManager, nullptr);
    EXPECT_EQ(a.Loader().Clicks, a.AutoManager);
    EXPECT_NE(a.findChild<QObject*>(QStringLiteral("AutoManager")), nullptr);
    EXPECT_EQ(TADAQFormDevice::Current(), &b);
    // A component of the descendant's own takes the frame's buttons.
    struct Own : IAutoLoaderClicks
    {
        int next = 0;
        void OpenSettings() override {}
        void StartStopWorklist() override {}
        void PauseResumeWorklist() override {}
        void NextStep() override { ++next; }
        void AbortWorklist() override {}
        void StartBackflush() override {}
        void StartQuickClean() override {}
        void LoadEjectTray() override {}
        void OpenWorklistEditor() override {}
    } own;
    b.SetAutoManager(&own);
    b.CurrentProtocol = 12;
    b.UpdateLoaderButtons();
    b.Loader().BtNext->click();
    EXPECT_EQ(own.next, 1);
    EXPECT_TRUE(script.log.empty());
}

namespace
{
// The protein-expression window's overrides, as its stand-in: the dilution fields and its own tool
// button after the framework's lock.
struct ProteinStandIn : Form
{
    QLineEdit* EDilution = new QLineEdit(this);
    QLineEdit* ETotalVolume = new QLineEdit(this);
    QPushButton* TbGates = new QPushButton(this);
    bool fieldsLockedFirst = false;
    void SetDilutionInfo(float dilution, float volume) override
    {
        TADAQFormDevice::SetDilutionInfo(dilution, volume);
        EDilution->setText(Vcl::FormatFloat(QStringLiteral("###0.##"), dilution));
        ETotalVolume->setText(Vcl::FormatFloat(QStringLiteral("###0.##"), volume));
    }
    void LockSampleControls() override
    {
        TADAQFormDevice::LockSampleControls();
        fieldsLockedFirst = !LPeakNb->isEnabled() && !EditSampleID->isEnabled();
        TbGates->setEnabled(!IsProtocolRunning());
    }
};
} // namespace

TEST_F(DeviceFormTest, TheAssayWindowsOverridesShowTheDilutionAndLockAfterTheFramework)
{
    ProteinStandIn form;
    form.SetDilutionInfo(2.5f, 125.125f);
    EXPECT_EQ(form.EDilution->text(), QStringLiteral("2.5"));
    EXPECT_EQ(form.ETotalVolume->text(), QStringLiteral("125.13"));
    form.LPeakNb->setEnabled(true);
    form.CurrentProtocol = 12;
    form.UpdateLoaderButtons();
    EXPECT_TRUE(form.fieldsLockedFirst);
    EXPECT_FALSE(form.TbGates->isEnabled());
}

namespace
{
using EngineFactory = ZarvoHandle (*)(ZarvoHandle driver, int* result);
} // namespace

// On the program's build and the simulated plate with its tray: the plate's load driver takes the eject, and
// the frame's Backflush and Quick Clean start the library's protocols, and unplugging the plate reaches the
// form through the driver's notification.
TEST(DeviceFormOnTheSimulatedPlate, TheTrayAndTheCleansReachTheInstrument)
{
    QTemporaryDir root;
    const QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    ASSERT_TRUE(TZarvoCore::Instance().Resolve());
    auto& t = TZarvoCore::Instance().Table();
    QStringList asked;
    TScopedDialogHandler answers(
        [&](TDialogRunner::Request& request)
        {
            asked.append(request.text);
            return 1;
        });
    CZarvoRunSim::Config config;
    config.kind = QStringLiteral("plate");
    config.channels = 8;
    auto sim = std::make_unique<CZarvoRunSim>(config);
    ASSERT_EQ(sim->Plug(), QString());
    {
        THard hard(QStringLiteral("Zarvo SolvanePro"), {QStringLiteral("ZarvoFrameworkTest")}, TModuleProgram().switches);
        ASSERT_TRUE(hard.ConnectedAtStart);
        auto factory = reinterpret_cast<EngineFactory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        ASSERT_NE(factory, nullptr);
        int status = 0;
        const ZarvoHandle engine = factory(InstrumentDriver(), &status);
        ASSERT_NE(engine, 0);
        {
            TVersionInfo info;
            TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
            TADAQFormDevice form;
            form.EngineHandle = engine;
            form.RealDriver = InstrumentDriver();
            auto& loader = *static_cast<TAutoLoader*>(form.AutoLoader->PanelWidget());
            form.UpdateLoaderButtons();
            loader.BtLoadEject->setText(QStringLiteral("Eject Tray"));
            loader.BtLoadEject->click();
            EXPECT_TRUE(form.TrayEjected);
            EXPECT_FALSE(loader.BtLoadEject->isEnabled()); // the plate's load driver took it: until the tray reports

            for (QPushButton* clean : {loader.BtBackflush, loader.BtQuickClean})
            {
                SCOPED_TRACE(clean->text().toStdString());
                form.TrayEjected = form.BackflushRunning = form.QuickCleanRunning = false;
                form.CurrentProtocol = 0;
                form.UpdateLoaderButtons();
                ASSERT_TRUE(clean->isEnabled());
                clean->click();
                EXPECT_EQ(clean == loader.BtBackflush ? form.BackflushRunning : form.QuickCleanRunning, true);
                ASSERT_NE(form.CurrentProtocol, 0);
                EXPECT_EQ(t.ZarvoProtocol_GetStatus(form.CurrentProtocol), 1);
                t.ZarvoProtocolEngine_AbortProtocol(engine, form.CurrentProtocol);
                form.StatusTimer->stop();
            }

            // Unplugged: the plate driver's registration brings the removal to the form.
            form.CurrentProtocol = 0;
            form.QuickCleanRunning = false;
            form.RegisterDeviceNotification();
            asked.clear();
            sim.reset();
            EXPECT_EQ(asked, QStringList{QStringLiteral("Device has been either disconnected or switched off. Please "
                                                        "relaunch the assay after reconnecting the instrument.")});
            EXPECT_FALSE(form.BtnAcqAnalysis->isEnabled());
            EXPECT_FALSE(loader.BtStartStop->isEnabled());
        }
        t.ShutdownZarvoAssayEngine(engine);
    }
    qputenv("ZARVO_ROOT", oldRoot);
}
