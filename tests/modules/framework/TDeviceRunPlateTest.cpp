// The device form's worklist run on the program's build and the simulated plate with its tray: the library's
// sequencer runs a worklist of a few wells to its end and every sample is kept, and a tray door opened in
// the middle of the run ends it with the samples acquired so far kept.
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "device/TDeviceFormParts.h"
#include "editor/TPanelTrovlane.h"
#include "kit/TDialogRunner.h"
#include "loader/TAutoLoaderBase.h"
#include "platform/ZarvoClock.h"
#include "sim/instruments/CZarvoRunSim.h"
#include "vcl/TVclFormat.h"
#include "worklist/TWellArray.h"
#include "worklist/TWorklist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using EngineFactory = ZarvoHandle (*)(ZarvoHandle driver, int* result);

struct TPlateRun
{
    QStringList trace;  // the callbacks as they arrived
    QStringList asked;  // the questions
    QString dataSet;    // New Data Set's answer
    int doorAfter = -1; // the tray door opens when this many samples have started
    CZarvoRunSim* sim = nullptr;
    QString settingsFile;                             // the save-settings dialog's answer
    QString worklistFile;                             // the worklist dialog's answer
    std::vector<std::pair<int32_t, std::string>> log; // the engine's log lines
    // The test's own reaction to a callback, after the operator's.
    std::function<void(TADAQFormDevice& form, const QString& line)> onCallback;
};

// The device form reading its command line from the test.
struct TCommandLineForm : TADAQFormDevice
{
    QStringList arguments;
    QStringList CommandLine() const override { return arguments; }
};

TPlateRun* gRun = nullptr;
TZarvoCore::Functions gReal;
int32_t RecordLog(ZarvoHandle engine, int32_t type, const char* text)
{
    if (gRun)
        gRun->log.emplace_back(type, text);
    return gReal.ZarvoAssayEngine_AddLogEntry(engine, type, text);
}

// The operator: every question answered as a person running the plate would.
int Operator(TPlateRun& run, TDialogRunner::Request& request)
{
    const QString text = request.text.isEmpty() ? request.title : request.text;
    run.asked << text;
    if (request.title == QLatin1String("Select a Worklist"))
    {
        request.answer = run.worklistFile;
        return run.worklistFile.isEmpty() ? 0 : 1; // no file: the dialog cancelled
    }
    if (request.title.contains(QStringLiteral("Save Instrument Settings")))
    {
        request.answer = run.settingsFile;
        return 1;
    }
    if (request.title.contains(QStringLiteral("New Data Set")))
    {
        request.answer = run.dataSet;
        return 1;
    }
    if (text.startsWith(QStringLiteral("Click a well or tube to use for Adjust Settings")))
    {
        // Well A01 clicked on the tray message's picture.
        auto* tray = request.dialog ? request.dialog->findChild<TAutoLoaderBase*>() : nullptr;
        EXPECT_NE(tray, nullptr);
        if (tray)
        {
            tray->SetSelection(1, 1);
            if (tray->OnSelectionChanged)
                tray->OnSelectionChanged();
        }
        return 1;
    }
    const int adjust = int(request.buttons.indexOf(QStringLiteral("Adjust\r\nSettings")));
    if (adjust >= 0)
        return adjust + 1;
    return 1; // OK, Yes, the first button
}

struct PlateRun : ::testing::Test
{
    QTemporaryDir root;
    QByteArray oldRoot;
    void SetUp() override
    {
        oldRoot = qgetenv("ZARVO_ROOT");
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        ZarvoClock::SetTimeScale(200);
    }
    void TearDown() override
    {
        ZarvoClock::SetTimeScale(1);
        TADAQFormDevice::CallbackTrace = nullptr;
        qputenv("ZARVO_ROOT", oldRoot);
    }

    // Runs a worklist of the containers (row, column; row 0 a tube) on the simulated plate; false when the
    // run did not end in time.
    using Begin = std::function<void(TCommandLineForm& form, TPanelTrovlane& page, ZarvoHandle engine)>;

    bool RunWorklist(TPlateRun& run, const std::vector<std::pair<int, int>>& containers, int events)
    {
        return RunWorklist(run, containers, events,
                           [](TCommandLineForm& form, TPanelTrovlane& page, ZarvoHandle engine)
                           {
                               auto& t = TZarvoCore::Instance().Table();
                               page.Worklist().LoadIntoLibrary();
                               t.SetWorklistLoaded(engine, true);
                               t.StartLoadedWorklist(engine);
                               form.UpdateLoaderButtons();
                               form.StartStopWorklist();
                           });
    }

    bool RunWorklist(TPlateRun& run, const std::vector<std::pair<int, int>>& containers, int events,
                     const Begin& begin)
    {
        TScopedDialogHandler answers([&run](TDialogRunner::Request& request)
                                     { return Operator(run, request); });
        CZarvoRunSim::Config config;
        config.kind = QStringLiteral("plate");
        config.channels = 8;
        config.trayMotionMs = 200;
        auto sim = std::make_unique<CZarvoRunSim>(config);
        EXPECT_EQ(sim->Plug(), QString());
        run.sim = sim.get();
        bool ended = false;
        {
            THard hard(QStringLiteral("Zarvo SolvanePro"), {QStringLiteral("ZarvoFrameworkTest")},
                       TModuleProgram().switches);
            EXPECT_TRUE(hard.ConnectedAtStart);
            auto factory =
                reinterpret_cast<EngineFactory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
            int status = 0;
            const ZarvoHandle engine = factory(InstrumentDriver(), &status);
            EXPECT_NE(engine, 0);
            auto& t = TZarvoCore::Instance().Table();
            {
                TVersionInfo info;
                TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
                TCommandLineForm form;
                form.EngineHandle = engine;
                form.RealDriver = InstrumentDriver();
                form.RegisterCallbacks();
                form.WorklistPage = DeviceFormParts().MakeWorklistPage(form, form.PAppClient);
                auto& page = *static_cast<TPanelTrovlane*>(form.WorklistPage->Widget());
                TADAQFormDevice::CallbackTrace = [&run, &form](const QString& line)
                {
                    run.trace << line;
                    // The sequencer pauses after Adjust Settings: the operator looks and resumes.
                    if (line == QLatin1String("SetPauseResumeBtnText 0"))
                        QTimer::singleShot(0, &form, [&form] { form.PauseResumeWorklist(); });
                    if (run.onCallback)
                        run.onCallback(form, line);
                    if (line == QLatin1String("StartSampling") && run.doorAfter >= 0 &&
                        run.trace.filter(QStringLiteral("StartSampling")).size() == run.doorAfter + 1)
                        run.sim->SetTrayErrorReply("INT", 1);
                };
                TWorklist& worklist = page.Worklist();
                for (const auto& [row, column] : containers)
                {
                    TWell* well = worklist.Plate->GetWell(row, column);
                    well->Acquire = true;
                    well->EventsToAcquire = events;
                    well->TimeToAcquire = 60;
                }
                worklist.MixerOn = false;
                gRun = &run;
                gReal = t;
                t.ZarvoAssayEngine_AddLogEntry = &RecordLog;
                begin(form, page, engine);
                QDeadlineTimer deadline(60000);
                while (form.WorklistProtocol && !deadline.hasExpired())
                {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    run.sim->Service();
                }
                ended = form.WorklistProtocol == 0;
                if (!ended)
                    form.AbortAllTasks();
                t.ZarvoAssayEngine_AddLogEntry = gReal.ZarvoAssayEngine_AddLogEntry;
                gRun = nullptr;
                TADAQFormDevice::CallbackTrace = nullptr;
            }
            t.ShutdownZarvoAssayEngine(engine);
        }
        run.sim = nullptr;
        return ended;
    }

    // The data sets of the FCS file as the suite's reader sees them: one line each, "ID events".
    QStringList DataSets(const QString& fcs)
    {
        QProcess reader;
        reader.start(QStringLiteral(ZARVO_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys; sys.path.insert(0, '%1'); import fcs_reader as r\n"
                                     "result = r.read_fcs(open(sys.argv[1], 'rb').read())\n"
                                     "print('valid' if result['valid'] else result['errors'])\n"
                                     "for d in result['datasets']:\n"
                                     "    print(d['keywords'].get('ZRV$SAMPLEID'), d['tot'])")
                          .arg(QStringLiteral(ZARVO_TOOLS_DIR)),
                      fcs});
        reader.waitForFinished(30000);
        return QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
} // namespace

std::vector<std::string> Lines(const QStringList& list)
{
    std::vector<std::string> lines;
    for (const QString& line : list)
        lines.push_back(line.toStdString());
    return lines;
}

// The callbacks of the run's order: the questions, the adjust settings and each container's four.
QStringList RunOrder(const QStringList& trace)
{
    return trace.filter(QRegularExpression(QStringLiteral(
        "^(LoadSampleMsg|StartNewSession|DisplaySettings|TraySelection|StartAdjustSettings|"
        "AdjustSettingsComplete|"
        "ShowSelectedWell|SetSampleInfo|StartSampling|SamplingRunComplete|SequencerProtocolComplete)")));
}

TEST_F(PlateRun, AWorklistOfAFewWellsRunsToItsEndAndKeepsEverySample)
{
    TPlateRun run;
    run.dataSet = root.filePath(QStringLiteral("run1"));
    ASSERT_TRUE(RunWorklist(run, {{1, 1}, {1, 2}, {0, 2}}, 300))
        << run.trace.join(QLatin1Char('\n')).toStdString();
    // The tube first, then the wells by row; the adjust well loaded before Adjust Settings, the quick clean's
    // w4 at the end.
    EXPECT_EQ(Lines(RunOrder(run.trace)),
              Lines({"LoadSampleMsg",           "StartNewSession",         "DisplaySettings",
                     "TraySelection",           "ShowSelectedWell 1 1",    "StartAdjustSettings",
                     "AdjustSettingsComplete",  "ShowSelectedWell 0 2",    "SetSampleInfo 1 T02 300",
                     "StartSampling",           "SamplingRunComplete",     "ShowSelectedWell 1 1",
                     "SetSampleInfo 2 A01 300", "StartSampling",           "SamplingRunComplete",
                     "ShowSelectedWell 1 2",    "SetSampleInfo 3 A02 300", "StartSampling",
                     "SamplingRunComplete",     "ShowSelectedWell 0 14",   "SequencerProtocolComplete 1"}));
    // Every sample is in the data set file, with its ID and its events.
    const QStringList sets = DataSets(root.filePath(QStringLiteral("run1.PRO.FCS")));
    ASSERT_EQ(sets.size(), 4) << sets.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sets[0], QStringLiteral("valid"));
    const QStringList ids = {QStringLiteral("T02"), QStringLiteral("A01"), QStringLiteral("A02")};
    for (int i = 0; i < 3; ++i)
    {
        const QStringList fields = sets[i + 1].split(QLatin1Char(' '));
        EXPECT_EQ(fields.value(0), ids[i]);
        EXPECT_GE(fields.value(1).toInt(), 300) << sets[i + 1].toStdString();
    }
    // The worklist is kept beside the data file.
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("run1.PRO.zwl"))));
}

TEST_F(PlateRun, ADoorOpenedMidRunEndsEveryTaskAndKeepsTheSamplesAcquired)
{
    TPlateRun run;
    run.dataSet = root.filePath(QStringLiteral("run2"));
    run.doorAfter = 1; // as the second sample starts: its well is in, the next load meets the door
    ASSERT_TRUE(RunWorklist(run, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}, 300))
        << run.trace.join(QLatin1Char('\n')).toStdString();
    const QStringList door = run.trace.filter(QStringLiteral("ShowLoadErrMesg The tray door was opened."));
    ASSERT_EQ(door.size(), 1) << run.trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.trace.filter(QStringLiteral("WorklistAbort")).size(), 1);
    EXPECT_TRUE(run.asked.contains(door[0].mid(QStringLiteral("ShowLoadErrMesg ").size())));
    EXPECT_EQ(run.trace.filter(QStringLiteral("SequencerProtocolComplete")).size(), 0);
    // The core's words for the door are logged as an error, as any load error.
    const auto logged =
        std::find_if(run.log.begin(), run.log.end(),
                     [](const auto& entry)
                     { return entry.first == 8 && entry.second.rfind("The tray door was opened.", 0) == 0; });
    EXPECT_NE(logged, run.log.end());
    const QStringList sets = DataSets(root.filePath(QStringLiteral("run2.PRO.FCS")));
    ASSERT_GE(sets.size(), 3) << sets.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sets[0], QStringLiteral("valid"));
    EXPECT_TRUE(sets[1].startsWith(QStringLiteral("A01 ")));
    EXPECT_TRUE(sets[2].startsWith(QStringLiteral("A02 ")));
    EXPECT_LT(sets.size(), 5); // the wells after the door were not run
}

TEST_F(PlateRun, AWorklistAndSettingsFromTheCommandLineRunAtOnceWithoutQuestions)
{
    TPlateRun run;
    run.dataSet = root.filePath(QStringLiteral("run3"));
    run.settingsFile = root.filePath(QStringLiteral("plate.PRO.ZST"));
    const QString worklist = root.filePath(QStringLiteral("plate.zwl"));
    const bool ended =
        RunWorklist(run, {{1, 1}, {1, 2}}, 300,
                    [&](TCommandLineForm& form, TPanelTrovlane& page, ZarvoHandle)
                    {
                        // The files the operator made earlier: the worklist and the settings.
                        ASSERT_TRUE(form.WorklistPage->SaveAs(worklist));
                        ASSERT_TRUE(form.BtnSaveSettingsClick());
                        page.BtClearClick();
                        run.asked.clear();
                        form.arguments = {QStringLiteral("ZarvoFrameworkTest"), QStringLiteral("-w"),
                                          worklist, QStringLiteral("-s"), run.settingsFile};
                        Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
                        form.show();
                    });
    ASSERT_TRUE(ended) << run.trace.join(QLatin1Char('\n')).toStdString();
    // Neither the worklist question nor the settings question: the command line answered both.
    for (const QString& question : run.asked)
    {
        EXPECT_FALSE(question.contains(QStringLiteral("Select one of the following choices")))
            << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("Failed to Start")));
    }
    EXPECT_EQ(run.trace.filter(QStringLiteral("DisplaySettings")).size(), 1);
    const std::pair<int32_t, std::string> retrieved{
        1, ("Retrieve settings from file:" + run.settingsFile).toStdString()};
    EXPECT_NE(std::find(run.log.begin(), run.log.end(), retrieved), run.log.end());
    EXPECT_EQ(Lines(run.trace.filter(QStringLiteral("SetSampleInfo"))),
              Lines({"SetSampleInfo 1 A01 300", "SetSampleInfo 2 A02 300"}));
}

TEST_F(PlateRun, ASelectedWorklistOfAnotherAssayShowsTheLibrarysTextAndClearsThePage)
{
    TPlateRun run;
    run.dataSet = root.filePath(QStringLiteral("run4"));
    run.worklistFile = root.filePath(QStringLiteral("other.zwl"));
    // The sequencer holds after refusing the file: the operator reads the text and aborts.
    bool cleared = false;
    run.onCallback = [&cleared](TADAQFormDevice& form, const QString& line)
    {
        if (!line.startsWith(QLatin1String("WorkListErrMsg ")))
            return;
        QTimer::singleShot(0, &form,
                           [&form, &cleared]
                           {
                               auto& page = *static_cast<TPanelTrovlane*>(form.WorklistPage->Widget());
                               cleared = page.Worklist().CountToAcquire() == 0 &&
                                         form.WorklistPage->FileName().isEmpty();
                               form.AbortWorklist();
                           });
    };
    const bool ended = RunWorklist(run, {{1, 1}}, 300,
                                   [&](TCommandLineForm& form, TPanelTrovlane& page, ZarvoHandle)
                                   {
                                       // The library's own file of this worklist, its assay code (after the
                                       // 8-byte header) another's.
                                       ASSERT_TRUE(form.WorklistPage->SaveAs(run.worklistFile));
                                       QFile file(run.worklistFile);
                                       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                       file.seek(8);
                                       const char code[4] = {14, 0, 0, 0};
                                       file.write(code, 4);
                                       file.close();
                                       page.BtClearClick();
                                       run.asked.clear();
                                       // Nothing loaded: Start asks, "Select\rWorklist" (the first button)
                                       // lets the sequencer ask the file.
                                       form.UpdateLoaderButtons();
                                       form.StartStopWorklist();
                                   });
    ASSERT_TRUE(ended) << run.trace.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.trace.filter(QStringLiteral("GetWorklistFileName")).size(), 1)
        << run.trace.join(QLatin1Char('\n')).toStdString();
    const QStringList refused = run.trace.filter(QStringLiteral("WorkListErrMsg "));
    ASSERT_EQ(refused.size(), 1) << run.trace.join(QLatin1Char('\n')).toStdString();
    const QString text = refused[0].mid(QStringLiteral("WorkListErrMsg ").size());
    EXPECT_TRUE(text.startsWith(QStringLiteral("WRONG worklist selected.")) ||
                text.startsWith(QStringLiteral("Wrong assay selected.")))
        << text.toStdString();
    EXPECT_TRUE(run.asked.contains(text));
    EXPECT_TRUE(cleared); // nothing of the file stays on the page
    EXPECT_EQ(run.trace.filter(QStringLiteral("StartSampling")).size(), 0);
}

TEST_F(PlateRun, ACancelledWorklistDialogStartsNothing)
{
    TPlateRun run;
    run.dataSet = root.filePath(QStringLiteral("run5"));
    const bool ended = RunWorklist(run, {{1, 1}}, 300,
                                   [&](TCommandLineForm& form, TPanelTrovlane& page, ZarvoHandle)
                                   {
                                       page.BtClearClick();
                                       run.asked.clear();
                                       form.UpdateLoaderButtons();
                                       form.StartStopWorklist();
                                   });
    ASSERT_TRUE(ended) << run.trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.asked.contains(QStringLiteral("Select a Worklist"))) << run.asked.join(QLatin1Char('|')).toStdString();
    // No data set is asked for, no container sampled, nothing written.
    EXPECT_EQ(run.trace.filter(QStringLiteral("StartNewSession")).size(), 0) << run.trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.trace.filter(QStringLiteral("StartSampling")).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(run.dataSet + QStringLiteral(".SLV.FCS")));
}
