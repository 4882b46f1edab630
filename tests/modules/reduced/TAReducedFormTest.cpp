// The reduced acquisition window over the core seam: the pump lamps, Adjust Settings' checks, the RAW data
// switch, the sample button, the laser warning, the loader arm (the blue instrument's marker file), the access
// levels and permissions, and the status and redraw timers on the test clock.
#include "TReducedTestForm.h"
#include "ReducedWindowFixture.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "reduced/TReducedHard.h"
#include "vcl/TVclControls.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Invented handles with nothing behind them. The replaced calls ignore the handle they are given,
// but a call that is not replaced would receive one it never issued.
constexpr ZarvoHandle kEngine = 0x7ff00001;
constexpr ZarvoHandle kProtocol = 0x7ff00002;

// What the window asked of the library, and what the library answers.
struct Library
{
    // Between the two ends of the stroke, so that a test which does not set a position gets
    // neither end lamp nor a pump at its end.
    float position = 500;
    int32_t status = 0;
    int32_t halfStep = 1;
    bool laserOn = true;
    int accessRights = 2;
    unsigned grantedBits = 0;
    // Set to 1 by the replaced StartProtocol, which makes later polls see a running protocol; the
    // timer test sets 3 to end it.
    int32_t protocolStatus = 0;
    std::string step;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> log;
    std::vector<bool> rawGeneration;
    int statusReads = 0;
};
// Global because the table's lambdas capture nothing. SetUp assigns a fresh Library, so no answer
// or recorded call passes from one test to the next.
Library lib;

struct ReducedFormTest : ReducedWindowFixture
{
    // SetUpSeam comes first because it saves the table that TearDown puts back; entries replaced
    // before it would be saved as if they were the library's own. The ASSERT_NO_FATAL_FAILURE
    // around it is needed because a failed ASSERT inside a helper leaves only the helper, and
    // SetUp would carry on with a table that was not resolved.
    void SetUp() override
    {
        // A file to open is the demo recording below.
        ASSERT_NO_FATAL_FAILURE(SetUpSeam(QStringLiteral("Zarvo Reduced Test"),
                                          [this](TDialogRunner::Request& request)
                                          {
                                              // Answered without being kept in asked, so tests
                                              // that compare asked see only messages. The path
                                              // must stay the one WriteFiles writes to below.
                                              if (request.kind == TDialogRunner::Kind::OpenFile)
                                              {
                                                  request.answer = root.filePath(QStringLiteral("Demo.RAW"));
                                                  return 1;
                                              }
                                              asked.push_back(request.text);
                                              return 1;
                                          }));
        lib = Library();
        // The simulated instrument plays a recording of three channels at 20,000 samples per second.
        ZarvoRawGenerator::Options options;
        options.channels = 3;
        options.rate = 20000;
        options.pulses = 50;
        QString error;
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, root.filePath(QStringLiteral("Demo.RAW")),
                                                  root.filePath(QStringLiteral("truth.csv")), nullptr, &error))
            << error.toStdString();
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return lib.position; };
        t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return lib.status; };
        t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return lib.halfStep; };
        t.ZarvoRunDriverDriverTivan_GetLaserLineState = [](ZarvoHandle, int32_t, bool* on)
        {
            *on = lib.laserOn;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            lib.calls.push_back(std::string("FindProtocol ") + name);
            *protocol = kProtocol;
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle, int32_t)
        {
            lib.calls.emplace_back("StartProtocol");
            lib.protocolStatus = 1;
            return int32_t(0);
        };
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle)
        {
            ++lib.statusReads;
            return lib.protocolStatus;
        };
        t.ZarvoProtocol_GetStepDescription = [](ZarvoHandle, char* buffer, int32_t size)
        {
            std::strncpy(buffer, lib.step.c_str(), size_t(size));
            return int32_t(lib.step.size());
        };
        t.ZarvoProtocol_GetStepTimeAllocated = [](ZarvoHandle) { return int32_t(120000); };
        t.ZarvoProtocol_GetStepTimeRemaining = [](ZarvoHandle) { return int32_t(60000); };
        t.ZarvoProtocol_AllowForcedNextStep = [](ZarvoHandle) { return true; };
        t.ZarvoProtocol_NextStep = [](ZarvoHandle)
        {
            lib.calls.emplace_back("NextStep");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            lib.log.emplace_back(type, text);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle) {};
        t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle) { return 0.5f; };
        t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 2.0f; };
        // In milliseconds: 61000 appears in LDuration as 01:01.
        t.ZarvoAssayEngine_CalculateFlowDuration = [](ZarvoHandle) { return int32_t(61000); };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        // The window shows the counter plus one, so 4 here becomes sample number 5 in
        // EditSampleNo.
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return int32_t(4); };
        t.ZarvoAssayEngine_SetSampleCounter = [](ZarvoHandle, int32_t) { return int32_t(0); };
        t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char*) { return int32_t(0); };
        t.ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t) { return int32_t(0); };
        t.ZarvoUtility_IsMinimumDiskSpaceAvailable = [](const char*, int32_t, int32_t* freeMB)
        {
            *freeMB = 100000;
            return true;
        };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(250); };
        t.GetAccessRights = [] { return lib.accessRights; };
        // Granted as soon as the mask shares one bit with grantedBits, so a test can open single
        // permissions.
        t.GetUserAttributePermission = [](int, unsigned mask) { return (mask & lib.grantedBits) != 0; };
        t.EnableRAWDataFileGeneration = [](bool on)
        {
            lib.rawGeneration.push_back(on);
            return true;
        };
    }

    // The simulated blue instrument of demo mode, its loader switch the marker file.
    std::unique_ptr<TReducedHard> DemoInstrument()
    {
        // The setting is written and synced before the TReducedHard is built, and demo mode also
        // takes the -demo argument. The samples folder is created here because LowerLoader opens
        // its marker file there, and QFile does not create missing folders.
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), QStringLiteral("Allowed"));
        machine.sync();
        QDir().mkpath(ZarvoSystem::SamplesFolder());
        // The instrument's own answers for the loader and the laser.
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoRunDriver_GetSwitchStatus = saved.ZarvoRunDriver_GetSwitchStatus;
        auto hard = std::make_unique<TReducedHard>(QStringLiteral("Zarvo Reduced Test"),
                                                   QStringList{QStringLiteral("p"), QStringLiteral("-demo")});
        EXPECT_TRUE(hard->DemoMode);
        EXPECT_NE(InstrumentDriver(), 0);
        return hard;
    }

    // The loader counts as lowered while the marker file exists; its content does not matter.
    // Raising a loader that is already up is harmless, as removing a missing file only returns
    // false. The function returns void because ASSERT_TRUE needs that, and a failure leaves this
    // function only, not the test calling it.
    static void LowerLoader(bool lowered)
    {
        const QString marker = ZarvoSystem::SamplesFolder() + QStringLiteral("/loaderdown.txt");
        if (lowered)
        {
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        else
            QFile::remove(marker);
    }
};

// The stand-in with its sample's saving answered by the test.
struct Form : TReducedTestForm
{
    // False stands for a sample that was not saved, on which ActionThresholdExecute gives up
    // without a message or a protocol.
    bool SaveResult = true;

    // The empty factory supplies no engine and most tests never show the window, so the handle and
    // the availability that they depend on are set by hand.
    explicit Form(TACommonZarvo& common) : TReducedTestForm(common, EngineFactory{})
    {
        EngineHandle = kEngine;
        InstrumentAvailable = true;
    }
    bool SaveCurrentSample() override { return SaveResult; }
    // Keeps the argument of each SetCursorsActive call. The override does not pass the call on, so
    // the cursors themselves are not touched.
    std::vector<bool> cursors;
    void SetCursorsActive(bool active) override { cursors.push_back(active); }
};

// Asks isHidden and not isVisible: a child of a window that was never shown is not visible even
// when nobody hid it, while isHidden tells whether the widget itself was hidden.
bool Shown(const QWidget* widget)
{
    return !widget->isHidden();
}
} // namespace

TEST_F(ReducedFormTest, PumpLampsFollowPositionAndStatusBits)
{
    // One action bit is set at a time: 0x02 purge, 0x04 sample, 0x08 waste cycle, 0x10 pump reset,
    // and each of them lights the motor lamp too. The end lamps go by the position and not by the
    // rounded text: 999.6 reads "1000" but leaves LEDIsWaste and LEDEOS dark. LEDEOS lights at
    // both ends, 0 and 1000.
    struct Case
    {
        float position;
        int32_t status;
        const char* shownPosition;
        bool waste, home, endOfStroke;
        bool pumpReset, wasteCycle, purge, sample, motor;
    } cases[] = {
        {0, 0, "0", false, true, true, false, false, false, false, false},
        {500, 0, "500", false, false, false, false, false, false, false, false},
        {999.6f, 0, "1000", false, false, false, false, false, false, false, false},
        {1000, 0, "1000", true, false, true, false, false, false, false, false},
        {500, 0x02, "500", false, false, false, false, false, true, false, true},
        {500, 0x04, "500", false, false, false, false, false, false, true, true},
        {500, 0x08, "500", false, false, false, false, true, false, false, true},
        {500, 0x10, "500", false, false, false, true, false, false, false, true},
        // Bit 0 is no pump action.
        {500, 0x01, "500", false, false, false, false, false, false, false, false},
    };
    // One form goes through all cases, so a lamp lit by one case must be put out again by the poll
    // of the next.
    Form form(*common);
    for (const Case& c : cases)
    {
        lib.position = c.position;
        lib.status = c.status;
        // Texts other than 0 are put in before the poll, so the checks can tell a label left alone
        // from one set to 0.
        form.LbActSpeed->setText(QStringLiteral("12.5"));
        form.LbSpeed->setText(QStringLiteral("5"));
        form.PollInstrumentStatus();
        const std::string at = std::to_string(c.position) + " status " + std::to_string(c.status);
        EXPECT_EQ(form.LbPos->text(), QLatin1String(c.shownPosition)) << at;
        EXPECT_EQ(form.LEDIsWaste->Lit(), c.waste) << at;
        EXPECT_EQ(form.LEDIsHome->Lit(), c.home) << at;
        EXPECT_EQ(form.LEDEOS->Lit(), c.endOfStroke) << at;
        EXPECT_EQ(form.LEDHome->Lit(), c.pumpReset) << at;
        EXPECT_EQ(form.LEDWaste->Lit(), c.wasteCycle) << at;
        EXPECT_EQ(form.LEDFlush->Lit(), c.purge) << at;
        EXPECT_EQ(form.LEDCap->Lit(), c.sample) << at;
        EXPECT_EQ(form.LEDMotor->Lit(), c.motor) << at;
        EXPECT_TRUE(form.LEDNOCARD->Lit()) << at;
        // The half step shows only while the motor runs; stopped, both speeds read 0.
        EXPECT_EQ(Shown(form.LHalf), c.motor) << at;
        EXPECT_EQ(form.LbActSpeed->text(), c.motor ? QStringLiteral("12.5") : QStringLiteral("0")) << at;
        EXPECT_EQ(form.LbSpeed->text(), c.motor ? QStringLiteral("5") : QStringLiteral("0")) << at;
    }
    // The pump's end for Adjust Settings and runs lies above 998.
    const std::pair<float, bool> ends[] = {{998.0f, false}, {998.5f, true}, {1000.0f, true}, {0.0f, false}};
    // The limit itself does not count: 998.0 is not at the end, 998.5 is. This is wider than the
    // lamps' rule, as 999.6 above is at the end here though LEDIsWaste stays dark. Position 0 is
    // no end in this sense, although LEDEOS lights there.
    for (const auto& [position, atEnd] : ends)
    {
        lib.position = position;
        EXPECT_EQ(form.IsPumpAtEnd(), atEnd) << position;
    }
}

TEST_F(ReducedFormTest, AdjustSettingsStartsOnlyAfterItsChecks)
{
    // Held for the whole test: the loader state that the checks ask for comes from this instrument
    // and its marker file.
    auto hard = DemoInstrument();
    const QString loaderText = QStringLiteral("The Sample Loader is not pushed up...");
    const QString laserText = QStringLiteral(
        "The laser is off. Please restart the laser and wait 15 minutes before starting adjust settings.");
    // Each of the first four cases fails exactly one check and leaves the others satisfied, so the
    // outcome belongs to that check. The last two pass them all and differ only in the open data
    // file, which decides the text kept in PhaseAfterRun.
    struct Case
    {
        const char* name;
        bool available, saved, loaderDown, laserOn, dataFile;
        QString message;   // empty: none
        const char* phase; // the end text of a started protocol; null: none started
    } cases[] = {
        {"no instrument", false, true, false, true, false, QString(), nullptr},
        {"sample not saved", true, false, false, true, false, QString(), nullptr},
        {"loader down", true, true, true, true, false, loaderText, nullptr},
        {"laser off", true, true, false, false, false, laserText, nullptr},
        {"no data file", true, true, false, true, false, QString(), "Begin a New Data Set"},
        {"data file open", true, true, false, true, true, QString(), "Ready for next sample"},
    };
    for (const Case& c : cases)
    {
        // A new form for each case, because a started protocol leaves Adjusting set and would
        // spoil the next case.
        Form form(*common);
        lib.calls.clear();
        asked.clear();
        form.InstrumentAvailable = c.available;
        form.SaveResult = c.saved;
        form.SessionOpen = c.dataFile;
        // Ticked beforehand and expected to be off in every case, even without an instrument, so
        // the autostart is switched off whether or not a protocol starts.
        form.CBAutoLoader->setChecked(true);
        form.LedLaser->SetLit(true);
        lib.laserOn = c.laserOn;
        LowerLoader(c.loaderDown);
        form.ActionThresholdExecute(&form);
        EXPECT_FALSE(form.CBAutoLoader->isChecked()) << c.name;
        if (c.message.isEmpty())
        {
            EXPECT_TRUE(asked.empty()) << c.name;
        }
        else
        {
            // Compares the whole list, so a second message or a repeated one fails as well.
            EXPECT_EQ(asked, std::vector<QString>{c.message}) << c.name;
        }
        if (!c.phase)
        {
            EXPECT_TRUE(lib.calls.empty()) << c.name;
            EXPECT_FALSE(form.Adjusting) << c.name;
            continue;
        }
        // The order counts too: the protocol is looked up by its name first and only then started.
        EXPECT_EQ(lib.calls, (std::vector<std::string>{"FindProtocol Adjust Settings Protocol", "StartProtocol"}))
            << c.name;
        EXPECT_TRUE(form.Adjusting) << c.name;
        EXPECT_EQ(form.PhaseAfterRun, QLatin1String(c.phase)) << c.name;
    }
    // Laser off: the lamp shows it before the message.
    Form form(*common);
    form.LedLaser->SetLit(true);
    lib.laserOn = false;
    LowerLoader(false);
    form.ActionThresholdExecute(&form);
    EXPECT_FALSE(form.LedLaser->Lit());
    // The blue instrument's own laser always reads on.
    TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_GetLaserLineState =
        saved.ZarvoRunDriverDriverTivan_GetLaserLineState;
    // Starts as false, so the true expected below can only have been written by the library's own
    // function.
    bool on = false;
    EXPECT_EQ(saved.ZarvoRunDriverDriverTivan_GetLaserLineState(InstrumentDriver(), 0, &on), 0);
    EXPECT_TRUE(on);
}

TEST_F(ReducedFormTest, RawDataFilesAreNeverWrittenWhileAdjusting)
{
    // Generated is ticked and not adjusting: the tick is overruled while adjusting and followed
    // otherwise.
    struct Case
    {
        bool adjusting, ticked, generated;
    } cases[] = {{true, true, false}, {true, false, false}, {false, true, true}, {false, false, false}};
    Form form(*common);
    for (const Case& c : cases)
    {
        form.cbDumpRAWData->setChecked(c.ticked);
        // Cleared before the switch, so the comparison also proves that SetAdjustMode sets the RAW
        // generation exactly once, even when it stays off.
        lib.rawGeneration.clear();
        form.SetAdjustMode(c.adjusting);
        EXPECT_EQ(lib.rawGeneration, std::vector<bool>{c.generated}) << c.adjusting << c.ticked;
        EXPECT_EQ(Shown(form.GBOrgSample), !c.adjusting);
        EXPECT_EQ(Shown(form.Vimo2AcquisitionGroupBox), !c.adjusting);
    }
}

TEST_F(ReducedFormTest, TheSampleButtonSaysWhatItWillDo)
{
    // Not ready comes first, so the loop ends in the ready state that the checks after it rely on.
    // The \r is part of the caption and breaks it into two lines.
    struct Case
    {
        bool ready;
        const char* button;
        const char* sampleLabel;
    } cases[] = {{false, "Save and Close\rCurrent Sample", "Current Sample #"},
                 {true, "Acquire Next Sample", "Next Sample #"}};
    Form form(*common);
    form.LAutoTitle->setText(QStringLiteral("Current Sample Acquired"));
    for (const Case& c : cases)
    {
        form.SetReadyForNextSample(c.ready);
        EXPECT_EQ(form.BtViability->text(), QLatin1String(c.button));
        EXPECT_EQ(form.LbSampleNo->text(), QLatin1String(c.sampleLabel));
        EXPECT_EQ(form.ReadyForNextSample, c.ready);
    }
    EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready for Next Sample"));
    // The engine's sample counter plus one is the next sample.
    EXPECT_EQ(form.EditSampleNo->value(), 5);
    // Not ready, Start makes the next sample ready instead of starting.
    form.SetReadyForNextSample(false);
    // Emptied so that the check below shows that this press started no protocol. Only a further
    // press, with the sample now ready, could do that.
    lib.calls.clear();
    form.ActionStartExecute();
    EXPECT_TRUE(form.ReadyForNextSample);
    EXPECT_TRUE(lib.calls.empty());
}

TEST_F(ReducedFormTest, InstrumentControlsFollowTheAccessAndTheThresholdOnlyWhileAdjusting)
{
    struct Case
    {
        // GroupBox4 holds the threshold and needs both conditions, enabled and adjusting; the
        // other groups follow enabled alone.
        bool enabled, adjusting, threshold;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    Form form(*common);
    for (const Case& c : cases)
    {
        form.cursors.clear();
        // Set before the call, because EnableInstrumentControls looks at Adjusting at that moment
        // and a later change would not reach GroupBox4.
        form.Adjusting = c.adjusting;
        form.EnableInstrumentControls(c.enabled);
        EXPECT_EQ(form.GBMotorStatus->isEnabled(), c.enabled);
        EXPECT_EQ(form.GBMotorAction->isEnabled(), c.enabled);
        EXPECT_EQ(form.GroupBox4->isEnabled(), c.threshold) << c.enabled << c.adjusting;
        EXPECT_EQ(form.CBFCS->isEnabled(), c.enabled);
        EXPECT_EQ(form.cursors, std::vector<bool>{c.enabled});
    }
    // An analysis file's settings: as the user's access.
    const std::pair<int, bool> access[] = {{2, true}, {1, false}};
    for (const auto& [level, enabled] : access)
    {
        // Level 2 is full access and 1 the restricted one, as AccessLevelOf gives them.
        form.AccessLevel = level;
        form.LoadAnalysisSettings();
        EXPECT_EQ(form.GBMotorStatus->isEnabled(), enabled) << level;
    }
}

TEST_F(ReducedFormTest, TheWindowAcquiresInDemoModeOrWithAnInstrumentElseAnalyses)
{
    // The window's own show, without an engine.
    struct Shown : Form
    {
        using Form::Form;
        void FormShow() override { TAReducedForm::FormShow(); }
    };
    struct Case
    {
        const char* name;
        bool demo, connected, analysis;
    } cases[] = {{"demo mode", true, false, false},
                 {"an instrument connected", false, true, false},
                 {"neither", false, false, true}};
    for (const Case& c : cases)
    {
        // Declared before the form so that it is destroyed after it, and the form never outlives
        // the instrument it works with. It is null in the cases without demo mode.
        std::unique_ptr<TReducedHard> hard = c.demo ? DemoInstrument() : nullptr;
        Connected() = c.connected;
        Shown form(*common);
        // Takes back the handle Form's constructor set. InstrumentAvailable is still true from
        // there, so in the last case it is the show that must turn it off.
        form.EngineHandle = 0;
        form.show();
        EXPECT_EQ(form.InstrumentAvailable, !c.analysis) << c.name;
        EXPECT_EQ(form.AnalysisMode, c.analysis) << c.name;
        EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("Ready For First Sample")) << c.name;
        // Asked directly because the local struct Shown hides the helper function of the same
        // name.
        EXPECT_TRUE(form.cbDumpRAWData->isHidden()) << c.name;
        form.hide();
        // Connected() is shared by the whole program and TearDown does not restore it, so a value
        // left true would change how later windows open.
        Connected() = false;
    }
}

TEST_F(ReducedFormTest, InstrumentSettingsShowTheEventsToAcquireAndTheForwardScatterGain)
{
    auto hard = DemoInstrument();
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_GetTerminationCount = [](ZarvoHandle) { return int32_t(3000); };
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pm, int32_t* volts)
    {
        *volts = pm == 0 ? 725 : 650;
        return int32_t(0);
    };
    // The factor doubles with each step and starts at 1, that is 2 to the power of step minus 1:
    // step 1 gives x 1, step 5 gives x 16 and step 8 gives x 128.
    const std::pair<int32_t, const char*> gains[] = {{5, "FSC Gain: x 16"}, {1, "FSC Gain: x 1"}, {8, "FSC Gain: x 128"}};
    for (const auto& [step, text] : gains)
    {
        // Static so that the lambda below can read it without a capture; it is assigned anew for
        // each step.
        static int32_t gain;
        gain = step;
        t.ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* value)
        {
            *value = gain;
            return int32_t(0);
        };
        Form form(*common);
        form.ShowInstrumentSettings();
        EXPECT_EQ(form.LPeakNb->value(), 3000);
        // The termination count has two places, the field and the progress bar's maximum, and they
        // must agree or the bar would fill at the wrong number of events.
        EXPECT_EQ(form.PbEvents->maximum(), 3000);
        EXPECT_EQ(form.LbPM1->value(), 725);
        EXPECT_EQ(form.LbPM2->value(), 650);
        EXPECT_EQ(form.LPDGain->text(), QLatin1String(text));
    }
}

TEST_F(ReducedFormTest, LeavingTheEventsToAcquireSetsTheProgressMaximum)
{
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetTerminationCount = [](ZarvoHandle) { return int32_t(5000); };
    struct Case
    {
        const char* typed; // empty: cleared
        int value;
    } cases[] = {{"", 5000}, {"300", 300}, {"20000", 20000}};
    Form form(*common);
    // The spin box's inner line edit, reached so that a text can be put in as if typed, including
    // an empty one that setValue could not produce.
    auto* edit = form.LPeakNb->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    for (const Case& c : cases)
    {
        edit->setText(QLatin1String(c.typed));
        // Called directly in place of the user leaving the field. A cleared field falls back to
        // the engine's termination count, 5000; a number typed in is kept.
        form.LPeakNbChange();
        EXPECT_EQ(form.LPeakNb->value(), c.value) << c.typed;
        EXPECT_EQ(form.PbEvents->maximum(), c.value) << c.typed;
    }
}

TEST_F(ReducedFormTest, ALaserChangeIsLoggedOnlyWithADataFileOpen)
{
    // A warning needs both a change and an open data file. Without the file the lamp still follows
    // the laser, but nothing is logged.
    struct Case
    {
        bool dataFile, before, after;
        const char* warning; // null: none
    } cases[] = {
        {true, true, false, "Laser state changed. Switched Off"},
        {true, false, true, "Laser state changed. Switched On"},
        {true, true, true, nullptr},
        {false, true, false, nullptr},
        {false, false, true, nullptr},
    };
    Form form(*common);
    for (const Case& c : cases)
    {
        lib.log.clear();
        form.SessionOpen = c.dataFile;
        // The lamp serves as the memory of the last known state: ShowLaserState compares the new
        // reading with it, so what is set here decides whether there is a change.
        form.LedLaser->SetLit(c.before);
        lib.laserOn = c.after;
        form.ShowLaserState();
        EXPECT_EQ(form.LedLaser->Lit(), c.after);
        if (c.warning)
        {
            EXPECT_EQ(lib.log, (std::vector<std::pair<int32_t, std::string>>{{4, c.warning}}));
        }
        else
        {
            EXPECT_TRUE(lib.log.empty());
        }
    }
}

TEST_F(ReducedFormTest, TheLoaderArmSkipsAcquiringOrStartsTheNextSample)
{
    auto hard = DemoInstrument();
    // With autostart on, a lowered arm during a run gives the warning whatever the step, but skips
    // ahead only in "Acquiring...". A raised arm starts the sampling protocol only if nothing runs
    // and the window is not in analysis mode. With autostart off, a lowered arm does nothing.
    struct Case
    {
        const char* name;
        bool lowered, running, ready, analysis, autostart;
        const char* step;
        std::vector<std::string> calls;
        bool warned;
    } cases[] = {
        {"lowered while acquiring", true, true, true, false, true, "Acquiring...", {"NextStep"}, true},
        {"lowered in another step", true, true, true, false, true, "Waste Cycle", {}, true},
        {"raised, nothing running", false, false, false, false, true, "",
         {"FindProtocol Sampling Protocol", "StartProtocol"}, false},
        {"raised while running", false, true, true, false, true, "Acquiring...", {}, false},
        {"lowered without autostart", true, true, true, false, false, "Acquiring...", {}, false},
        {"raised in analysis mode", false, false, true, true, true, "", {}, false},
    };
    for (const Case& c : cases)
    {
        Form form(*common);
        // Both are set so that neither a missing data file nor unadjusted settings can be the
        // reason why a case starts nothing.
        form.SessionOpen = form.SettingsAdjusted = true;
        form.AnalysisMode = c.analysis;
        form.CBAutoLoader->setChecked(c.autostart);
        form.CurrentProtocol = c.running ? kProtocol : 0;
        form.ReadyForNextSample = c.ready;
        lib.step = c.step;
        lib.calls.clear();
        lib.log.clear();
        LowerLoader(c.lowered);
        // The argument is true for a raised arm. It is read from the instrument after LowerLoader
        // has changed the marker file, so the demo switch is tested along with the window.
        form.LoaderArmChanged(hard->IsSampleLoaderUp());
        EXPECT_EQ(lib.calls, c.calls) << c.name;
        const bool warned =
            !lib.log.empty() && lib.log.back() == std::pair<int32_t, std::string>{4, "The loader arm is lowered during sampling."};
        EXPECT_EQ(warned, c.warned) << c.name;
        // The case that starts sampling begins with a sample that is not ready, so the arm must
        // have made it ready first. The Start button in the test above stops after that step; the
        // arm goes on to start.
        if (!c.calls.empty() && !c.running)
        {
            EXPECT_TRUE(form.ReadyForNextSample) << c.name;
        }
    }
}

TEST_F(ReducedFormTest, RawFilesAreOfferedWithTheSwitchAndTheDemoSetting)
{
    // Both conditions are needed: the argument with its dash, in upper or lower case, and the
    // setting at Allowed. A missing setting counts as not allowed.
    struct Case
    {
        const char* argument; // null: none
        const char* demoMode;
        bool offered;
    } cases[] = {{"-raw", "Allowed", true},  {"-RAW", "Allowed", true}, {"-raw", "Denied", false},
                 {"-raw", nullptr, false},    {nullptr, "Allowed", false}, {"raw", "Allowed", false}};
    for (const Case& c : cases)
    {
        // Each case writes or removes the setting itself, as the file keeps its value from one
        // pass of the loop to the next.
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        if (c.demoMode)
            machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), QLatin1String(c.demoMode));
        else
            machine.remove(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"));
        machine.sync();
        QStringList arguments{QStringLiteral("ZarvoReducedTest")};
        if (c.argument)
            arguments << QLatin1String(c.argument);
        EXPECT_EQ(TAReducedForm::OffersRawFiles(arguments), c.offered)
            << (c.argument ? c.argument : "none") << " " << (c.demoMode ? c.demoMode : "unset");
    }
}

TEST_F(ReducedFormTest, AccessLevelsAndPermissions)
{
    // No role (0) and an unknown one are restricted, as the operator (1); supervisor and administrator full.
    const std::pair<int, int> levels[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 1}, {-1, 1}};
    for (const auto& [rights, level] : levels)
        EXPECT_EQ(TADAQFormBase::AccessLevelOf(rights), level) << rights;
    // Seven permissions from the bits 1, 2, 8, 16, 32, 64, the third always granted.
    struct Case
    {
        // In order, the bits 1 and 2 give the first two permissions and 8, 16, 32 and 64 the
        // fourth to the seventh. So 2 | 32 opens the second and the sixth beside the constant
        // third, while 4 and 128 open nothing.
        unsigned granted;
        std::array<bool, TAReducedForm::kPermissions> permissions;
    } cases[] = {
        {0, {false, false, true, false, false, false, false}},
        {1 | 2 | 8 | 16 | 32 | 64, {true, true, true, true, true, true, true}},
        {4 | 128, {false, false, true, false, false, false, false}},
        {2 | 32, {false, true, true, false, false, true, false}},
        {64, {false, false, true, false, false, false, true}},
    };
    for (const Case& c : cases)
    {
        lib.grantedBits = c.granted;
        EXPECT_EQ(TAReducedForm::PermissionsOf(2), c.permissions) << c.granted;
    }
}

namespace
{
// The form's two timers fired as a clock moving in 10 ms steps fires them: each active timer once a whole
// interval has passed since it started or last fired.
struct TimerClock
{
    CZarvoManualClock clock{0};
    // The time from which each active timer's interval is counted. It is kept between calls of
    // Run, so an interval begun in one call goes on in the next.
    std::map<QTimer*, qint64> since;

    void Run(qint64 ms, const std::vector<std::pair<QTimer*, std::function<void()>>>& timers)
    {
        for (qint64 t = 0; t < ms; t += 10)
        {
            // Start times are noted before the clock moves, so a timer counts from the step in
            // which it was first seen active. A stopped timer loses its entry and begins a whole
            // new interval when it starts again.
            for (const auto& [timer, fire] : timers)
            {
                if (!timer->isActive())
                    since.erase(timer);
                else if (!since.count(timer))
                    since[timer] = clock.MonotonicMs();
            }
            clock.Advance(10);
            const qint64 now = clock.MonotonicMs();
            // Activity is asked again here because a callback fired earlier in this loop may have
            // stopped the timer. One that a callback has just started has no start time yet and
            // waits for the next step.
            for (const auto& [timer, fire] : timers)
                if (timer->isActive() && since.count(timer) && now - since[timer] >= timer->interval())
                {
                    since[timer] = now;
                    fire();
                }
        }
    }
};
} // namespace

TEST_F(ReducedFormTest, StatusEveryTenthAndRedrawEveryQuarterSecondWhileAcquiring)
{
    Form form(*common);
    lib.step = "Establishing Steady Flow";
    // Runs through the replaced calls, which set the protocol status to 1. The test runs no event
    // loop of its own; TimerClock calls the two handlers.
    form.StartProtocol(&form, TADAQFormBase::kSamplingProtocol);
    ASSERT_TRUE(form.StatusTimer->isActive());
    EXPECT_EQ(form.StatusTimer->interval(), 100);
    TimerClock clock;
    // The status timer stands first, so when both are due in the same step the poll acts before
    // the redraw.
    const std::vector<std::pair<QTimer*, std::function<void()>>> timers = {
        {form.StatusTimer, [&] { form.UpdateProtocolStatus(form.StatusTimer); }},
        {form.RefreshTimer, [&] { form.RefreshDuringRun(); }}};
    // A second before acquisition: polls, no redraw.
    clock.Run(1000, timers);
    EXPECT_EQ(lib.statusReads, 10);
    EXPECT_EQ(form.PlotsRedrawn, 0);
    // Two seconds of acquisition: the redraw starts with the first poll that sees the step.
    lib.step = "Acquiring...";
    // Counters back to 0, while the clock stays at 1000 and the status timer's interval goes on
    // from there.
    lib.statusReads = 0;
    form.FlowInfoShown = 0;
    clock.Run(2000, timers);
    EXPECT_EQ(lib.statusReads, 20);
    EXPECT_EQ(form.RefreshTimer->interval(), 250);
    // The poll at 1100 sees the step and starts the redraw timer, which then fires at 1350, 1600,
    // 1850, 2100, 2350, 2600 and 2850. The next would be at 3100, after this run's end at 3000,
    // hence seven and not eight.
    EXPECT_EQ(form.PlotsRedrawn, 7);
    EXPECT_EQ(form.FlowInfoShown, 7);
    EXPECT_FALSE(form.RedrawRestarted);
    EXPECT_EQ(form.LEventsShown->text(), QStringLiteral("Events shown"));
    EXPECT_EQ(form.LFlowrate->text(), QStringLiteral("    0.50"));
    EXPECT_EQ(form.LDuration->text(), QStringLiteral("01:01"));
    // The end: the last redraw, then neither timer.
    lib.protocolStatus = 3;
    // Both timers are due at 3100, the poll from 3000 and the redraw from 2850. The poll comes
    // first and sees the end; once it has stopped the redraw timer, TimerClock passes that one
    // over, so the count rises by one and not by two.
    const int redrawn = form.PlotsRedrawn;
    clock.Run(1000, timers);
    EXPECT_FALSE(form.StatusTimer->isActive());
    EXPECT_FALSE(form.RefreshTimer->isActive());
    EXPECT_EQ(form.PlotsRedrawn, redrawn + 1);
}
