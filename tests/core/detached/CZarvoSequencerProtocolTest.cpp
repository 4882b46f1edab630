// The worklist sequencer over a stand-in tray: run list, status lines, replicates, quick cleans, pause,
// stop, abort, wrong worklists and clogs.
#include "ProtocolRigs.h"

#include "files/CZarvoFCSSession.h"
#include "platform/ZarvoSystem.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"

#include <QTemporaryDir>

namespace
{
// Both steps a stub gets carry number 1 and the same minimal XML; only description and allocation
// tell them apart. The default allocation of 0 suits a final step, which has nothing left to wait
// for.
CZarvoProtocol::ProtocolStep Step(const char* description, long allocation = 0)
{
    CZarvoProtocol::ProtocolStep step;
    step.nStepNumber = 1;
    step.strDescription = description;
    step.lnTimeAllocated = allocation;
    step.strXML = "<Step/>";
    return step;
}

// A protocol whose first step lasts allocation ms (a step of 0 ms would wait for ever).
class CStubProtocol : public CZarvoProtocol
{
public:
    CStubProtocol(const QString& name, long allocation) : CZarvoProtocol(name)
    {
        // The floor of 1 ms is what lets "Adjust Settings Protocol", created with 0, ever leave
        // its first step. The literal must be 1L, because std::max needs both arguments to be of
        // the same type.
        m_vecSteps = {Step("run", std::max(allocation, 1L)), Step("done")};
        UseXML(true);
    }
    // Counts starts, not completions: it goes up before the base class handles the start, so a run
    // that is aborted later is counted too.
    int runs = 0;
    int OnStart() override
    {
        ++runs;
        return CZarvoProtocol::OnStart();
    }
};

// Runs the real sequencer and quick clean against stubs for adjusting and sampling, so a test
// controls how long a sample takes and what happens when it ends. Tests judge a run by four
// records: host.calls, engine->log, WorklistLines() and ends.
class SequencerTest : public ProtocolRigTest
{
protected:
    void SetUp() override
    {
        ProtocolRigTest::SetUp();
        clock.Advance(1000000); // the system has been up longer than any mix allows
        ASSERT_TRUE(folder.isValid());
        ZarvoSystem::Services services;
        // The lambda reads the member at each call, so a test can lower freeBytes after SetUp and
        // the run sees the new value. It captures this, which is why TearDown has to reset the
        // services.
        services.freeBytes = [this](const QString&) { return freeBytes; };
        ZarvoSystem::SetServices(services);
        ASSERT_EQ(session.Open(folder.path() + "/run.fcs", ZarvoCreate), 0);
        host.session = reinterpret_cast<intptr_t>(&session);
        // Stands in for the counting done when a sample ends. A test that replaces this hook loses
        // the increment and has to repeat it if its sample numbers are to advance.
        host.onSamplingComplete = [this] { engine->SetSampleCounter(engine->GetSampleCounter() + 1); };

        worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        worklist.SetAssayName("Test");
        worklist.SetWorklistLoaded(true);
        worklist.StartLoadedWorklist(true);
        // The tray stays part of the worklist: what Well() and Tube() hand out are its own
        // containers, so changes made through them are what the sequencer reads.
        worklist.GetTray(tray);
        engine->SetWorklist(&worklist);

        // The engine owns the protocols from here on; the members keep plain pointers that must
        // not be deleted. The sequencer looks this stub up by name, so the text has to match
        // exactly, as MissingAdjustSettingsProtocolAbortsWithOne shows by renaming it.
        adjust = engine->Add(std::make_unique<CStubProtocol>("Adjust Settings Protocol", 0));
        sampling = engine->Add(std::make_unique<CStubProtocol>("Sampling Protocol", 300));
        quickClean = engine->Add(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
        quickClean->Create(engine.get());
        sequencer = engine->Add(std::make_unique<CZarvoSequencerProtocol>());
        ASSERT_EQ(sequencer->Create(engine.get()), 0);

        CTestLoadDriver& fake = instrument.Load();
        // Makes the fake loader's state follow the tray calls. Only bit 0x8 changes, so other bits
        // a test has set survive: 0x1 becomes 0x9 on ejecting and 0x1 again on homing. A state not
        // yet set counts as 0.
        fake.onCall = [&fake](const QString& call)
        {
            if (call == "EjectTray()")
                fake.state = fake.state.value_or(0) | 0x8;
            else if (call == "HomeTray()")
                fake.state = fake.state.value_or(0) & ~0x8L;
        };
        // Each end of the sequencer adds one text. Tests compare the whole list, so a run that
        // reported its end twice would fail as surely as one with the wrong text.
        QObject::connect(sequencer, &CZarvoProtocol::EndOfProtocol,
                         [this](const QString&, const QString& text) { ends << text; });
    }
    void TearDown() override
    {
        // A worklist the sequencer read is the engine's, which deletes it.
        if (engine->GetWorklist() == &worklist)
            engine->SetWorklist(nullptr);
        // The active worklist and session can be members of this fixture, which are destroyed
        // before the inherited ones, so the engine has to let go of them first.
        engine->SetActiveWorklist(nullptr);
        engine->SetActiveFCSSession(nullptr);
        ZarvoSystem::ResetServices();
        ProtocolRigTest::TearDown();
    }

    // Rows and columns count from 1, so Well(2, 5) is B5. The position must exist on the plate:
    // callers use the result without checking for null.
    CZarvoSampleContainer* Well(int row, int column)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(row, column, well);
        return well;
    }
    CZarvoSampleContainer* Tube(int number)
    {
        CZarvoTube* tube = nullptr;
        tray->GetTube(number, tube);
        return tube;
    }
    // Only positions marked here enter the run list; an untouched tray gives an empty one. Being
    // static and taking the container itself, it also serves trays of other worklists, as in
    // WorklistReadFromTheHostsFileIsLoaded.
    static void Use(CZarvoSampleContainer* container, const QString& id, int replicates = 1)
    {
        container->SetAcquisitionState(true);
        container->SetSampleID(id);
        container->SetNumReplicates(replicates);
    }
    // Idle is also the state before the first start, so this means "finished" only once
    // StartProtocol has succeeded. A suspended or holding sequencer is not done.
    bool Done() { return sequencer->GetStatus() == CZarvoProtocol::ProtocolIdle; }
    // Runs the sequencer; a pause is resumed at the next tick when autoResume is set.
    bool Run(int limit = 5000, bool autoResume = true)
    {
        // False can mean a refused start or a run still going after limit ticks; either way the
        // caller's ASSERT_TRUE ends the test.
        if (engine->GetProtocolEngine()->StartProtocol(sequencer, 0) != 0)
            return false;
        return Continue(limit, autoResume);
    }
    // Drives a run that has already been started, for tests that step through its beginning
    // themselves. The limit turns a sequencer that never ends into a failed test instead of an
    // endless loop.
    bool Continue(int limit = 5000, bool autoResume = true)
    {
        for (int i = 0; i < limit && !Done(); ++i)
        {
            if (autoResume && sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
                engine->GetProtocolEngine()->ResumeProtocol(sequencer);
            Tick();
        }
        return Done();
    }
    // Picks lines by how they begin, keeping their order. The default takes the status lines; "1 "
    // picks the error lines in WrongOrBetaWorklistIsReportedOnceThenHolds.
    QStringList Lines(const QString& prefix = "4 *** STATUS:") const
    {
        QStringList picked;
        for (const QString& line : WorklistLines())
            if (line.startsWith(prefix))
                picked << line;
        return picked;
    }

    // Holds the session's file. Declared before session, it is destroyed after it, so the folder
    // is not removed while the session object still exists.
    QTemporaryDir folder;
    // 2 to the power of 40 bytes, far more than any test needs. The cast comes before the shift
    // because a 32-bit int cannot be shifted by 40.
    qint64 freeBytes = qint64(1) << 40;
    CZarvoFCSSession session;
    CZarvoWorklist worklist;
    CZarvoTray* tray = nullptr;
    CStubProtocol* adjust = nullptr;
    CStubProtocol* sampling = nullptr;
    CZarvoQuickCleanProtocolTivan96* quickClean = nullptr;
    CZarvoSequencerProtocol* sequencer = nullptr;
    QStringList ends;
};
} // namespace

TEST_F(SequencerTest, RunListTakesTubesFirstThenWellsInTheWorklistsOrder)
{
    // The positions are marked in an order that matches neither expected list, so the result can
    // only come from sorting by the acquisition order. By row, A2 precedes B1; by column, B1
    // precedes A2.
    Use(Tube(2), "t2");
    Use(Well(1, 2), "a2");
    Use(Well(2, 1), "b1");
    Use(Well(1, 1), "a1");
    struct Case
    {
        CZarvoWorklist::ZarvoAcquisitionOrder order;
        QStringList ids;
    } cases[] = {{CZarvoWorklist::ZarvoByRow, {"t2", "a1", "a2", "b1"}},
                 {CZarvoWorklist::ZarvoByColumn, {"t2", "a1", "b1", "a2"}}};
    for (const Case& c : cases)
    {
        worklist.SetAcquisitionOrder(c.order);
        // The list is built directly, without a run, so it has to be emptied for the second case
        // to start afresh.
        sequencer->ClearRunList();
        sequencer->ConstructRunList();
        QStringList ids;
        for (int i = 0; i < sequencer->GetRunListSize(); ++i)
        {
            QString id;
            sequencer->GetRunListEntry(i)->GetSampleID(id);
            ids << id;
        }
        EXPECT_EQ(ids, c.ids);
    }
}

// A01, B05 with two replicates and tube T03.
TEST_F(SequencerTest, WorklistRunsEveryPositionAndReplicateInOrder)
{
    Use(Well(1, 1), "first");
    Use(Well(2, 5), "second", 2);
    Use(Tube(3), "tube");
    ASSERT_TRUE(Run());
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
    // Three positions give four samplings because B5 has two replicates, while the settings are
    // adjusted once for the whole worklist.
    EXPECT_EQ(sampling->runs, 4);
    EXPECT_EQ(adjust->runs, 1);
    // Sample numbers and replicate suffixes.
    QStringList infos;
    for (const QString& call : host.calls)
        if (call.startsWith("SetSampleInfo"))
            infos << call;
    // The number runs on across positions and replicates. The "-Rep" suffix appears only where
    // there is more than one replicate, so 'first' and 'tube' keep their plain IDs.
    EXPECT_EQ(infos,
              QStringList({"SetSampleInfo(1,tube,1000)", "SetSampleInfo(2,first,1000)",
                           "SetSampleInfo(3,second-Rep 001,1000)", "SetSampleInfo(4,second-Rep 002,1000)"}));
    const QStringList lines = Lines();
    const QStringList expected = {
        "4 *** STATUS: Adjust Settings protocol complete.",
        "4 *** STATUS: Acquisition starting for tube T3.",
        "4 *** STATUS: Acquisition info :-",
        "4 *** STATUS:    SampleNo      : 1.",
        "4 *** STATUS:    SampleID      : 'tube'.",
        "4 *** STATUS:    Events to Acq : 1000.",
        "4 *** STATUS: Acquisition starting for well A1.",
        "4 *** STATUS: Acquisition info :-",
        "4 *** STATUS:    SampleNo      : 2.",
        "4 *** STATUS:    SampleID      : 'first'.",
        "4 *** STATUS:    Events to Acq : 1000.",
        "4 *** STATUS: Acquisition starting for well B5.",
        "4 *** STATUS: Acquisition info :-",
        "4 *** STATUS:    SampleNo      : 3.",
        "4 *** STATUS:    SampleID      : 'second-Rep 001'.",
        "4 *** STATUS:    Events to Acq : 1000.",
        "4 *** STATUS: Acquisition starting for well B5.",
        "4 *** STATUS: Acquisition info :-",
        "4 *** STATUS:    SampleNo      : 4.",
        "4 *** STATUS:    SampleID      : 'second-Rep 002'.",
        "4 *** STATUS:    Events to Acq : 1000.",
        "4 *** STATUS: Quick Clean Protocol started.",
        "4 *** STATUS: Perform quick clean using tube T14.",
        "4 *** STATUS: Quick Clean Protocol complete.",
        "4 *** STATUS: Worklist Complete.",
    };
    EXPECT_EQ(lines, expected);
    // Washing before the first replicate (and after each mix); each position mixed once.
    const QStringList begins = engine->log.filter("Begin");
    EXPECT_EQ(begins,
              QStringList({"STATUS \nBegin Tube T03", "STATUS \nBegin Well A01", "STATUS \nBegin Well B05"}));
    // Two washes for each of the three positions. The second replicate of B5 adds neither a wash
    // nor a mix.
    EXPECT_EQ(engine->log.filter("Washing capillary and mixer.").size(), 6);
    EXPECT_EQ(engine->log.filter("Mixing").size(), 3);
    EXPECT_TRUE(engine->log.contains("STATUS Mixing Tube T03, Time: 3, Speed: high (2)"));
    EXPECT_TRUE(engine->log.contains("STATUS Mixing Well A01 ,for 3 sec, Speed: high (2) rpm"));
    EXPECT_TRUE(instrument.Load().calls.contains("LoadTube(3)"));
    // The driver counts wells from 0 along the rows of 12: B5 is (2 - 1) * 12 + (5 - 1) = 16.
    EXPECT_TRUE(instrument.Load().calls.contains("LoadWell(0,16)"));
    EXPECT_EQ(instrument.Load().calls.last(), "UnloadTray()");
    EXPECT_TRUE(host.calls.contains("SequencerProtocolComplete(0)"));
    EXPECT_EQ(host.calls.count("AbortProtocol"), 0);
    // After the adjust-settings protocol the sequencer pauses before the first sample, once.
    EXPECT_EQ(host.calls.count("SetPauseResumeBtnText(0)"), 1);
    EXPECT_EQ(engine->GetActiveWorklist(), nullptr);
}

// An engine that skips adjust settings gets the sequencer's one pause before the first sample instead, and
// no pause before the later ones.
TEST_F(SequencerTest, SkippingAdjustSettingsPausesOnceBeforeTheFirstSample)
{
    engine->skipAdjustSettings = true;
    Use(Well(1, 1), "a1");
    Use(Well(1, 2), "a2");
    // Starts at -1 so that a run without any pause cannot pass for one that paused before the
    // first sample, which leaves 0.
    int samplingRunsAtPause = -1;
    host.onPauseText = [&](bool resumed)
    {
        if (!resumed)
            samplingRunsAtPause = sampling->runs;
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(adjust->runs, 0);
    EXPECT_EQ(sampling->runs, 2);
    EXPECT_EQ(host.calls.count("SetPauseResumeBtnText(0)"), 1);
    EXPECT_EQ(samplingRunsAtPause, 0);
    EXPECT_TRUE(host.calls.contains("SequencerProtocolComplete(0)"));
}

TEST_F(SequencerTest, EmptyRunListGoesStraightToTheQuickCleanAndCompletes)
{
    ASSERT_TRUE(Run());
    EXPECT_EQ(sampling->runs, 0);
    EXPECT_EQ(Lines(), QStringList({"4 *** STATUS: Adjust Settings protocol complete.",
                                    "4 *** STATUS: Quick Clean Protocol started.",
                                    "4 *** STATUS: Perform quick clean using tube T14.",
                                    "4 *** STATUS: Quick Clean Protocol complete.",
                                    "4 *** STATUS: Worklist Complete."}));
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
}

TEST_F(SequencerTest, QuickCleanFrequencyCountsReplicates)
{
    // Seven wells with two replicates make 14 samples. A frequency of 12 is reached once, and the
    // final clean makes two; 96 is never reached and 0 asks for none in between, so only the final
    // clean remains.
    for (int c = 1; c <= 7; ++c)
        Use(Well(1, c), QString::number(c), 2);
    struct Case
    {
        int frequency;
        int cleans;
    } cases[] = {{12, 2}, {96, 1}, {0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        // The three cases share one fixture, so lines of the previous run would otherwise be
        // counted again.
        WorklistLines().clear();
        worklist.SetGeneralProperties("Test", 0, 1, true, false, 4, c.frequency, 500, 1);
        worklist.StartLoadedWorklist(true);
        ASSERT_TRUE(Run());
        const QStringList lines = Lines();
        EXPECT_EQ(lines.count("4 *** STATUS: Quick Clean Protocol started."), c.cleans);
        if (c.frequency == 12)
        {
            // After the twelfth sample, counting replicates, and at the end.
            const int clean = int(lines.indexOf("4 *** STATUS: Quick Clean Protocol started."));
            // Takes the lines before the first clean. Each sample writes one SampleNo line, so
            // twelve of them mean six wells with two replicates, not twelve wells.
            EXPECT_EQ(lines.mid(0, clean).filter("SampleNo").size(), 12);
        }
    }
}

// The stop is seen at the next sample: the running sample is finished, no quick clean, the tray unloaded.
TEST_F(SequencerTest, StopFinishesTheSampleThenUnloads)
{
    Use(Well(1, 1), "a", 2);
    Use(Well(1, 2), "b");
    host.onSamplingComplete = [this]
    {
        engine->SetSampleCounter(engine->GetSampleCounter() + 1);
        // Called while the first of two replicates is ending. That only one sampling ran shows
        // that a stop takes effect between replicates too, not just between wells.
        sequencer->StopWorklist();
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(sampling->runs, 1);
    EXPECT_EQ(ends, QStringList({"Worklist Stopped"}));
    EXPECT_TRUE(Lines().contains("4 *** STATUS: Worklist Stopped."));
    EXPECT_FALSE(Lines().contains("4 *** STATUS: Quick Clean Protocol started."));
    EXPECT_EQ(instrument.Load().calls.last(), "UnloadTray()");
    EXPECT_TRUE(host.calls.contains("ShowProtocolStatusMsg(Worklist Stopped)"));
}

// A pause asked for while a sample runs happens when the next sample would start; the worklist is put
// aside and comes back with the resume.
TEST_F(SequencerTest, PauseWaitsForTheNextSampleAndResumeRestoresTheWorklist)
{
    Use(Well(1, 1), "a");
    Use(Well(1, 2), "b");
    bool paused = false;
    host.onSamplingComplete = [this, &paused]
    {
        engine->SetSampleCounter(engine->GetSampleCounter() + 1);
        // Asks for a pause after the first sample only; without the flag the second sample would
        // suspend the run again.
        if (!paused)
        {
            engine->GetProtocolEngine()->SuspendProtocol(sequencer);
            paused = true;
        }
    };
    // Started by hand because Run() would resume every pause at the next tick and there would be
    // nothing to look at.
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    // Past the pause after the adjust-settings protocol.
    ASSERT_TRUE(TickUntil([&] { return sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended; }));
    engine->GetProtocolEngine()->ResumeProtocol(sequencer);
    ASSERT_TRUE(TickUntil([&] { return sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended; }));
    EXPECT_EQ(sampling->runs, 1);
    EXPECT_EQ(sequencer->GetState(), 10);
    // While paused, the engine has no active worklist, but the sequencer keeps its own pointer,
    // from which the resume puts it back.
    EXPECT_EQ(engine->GetActiveWorklist(), nullptr);
    EXPECT_EQ(sequencer->GetWorklistPtr(), &worklist);
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_EQ(sampling->runs, 1); // nothing moves while paused
    ASSERT_EQ(engine->GetProtocolEngine()->ResumeProtocol(sequencer), 0);
    EXPECT_EQ(engine->GetActiveWorklist(), &worklist);
    EXPECT_TRUE(host.calls.contains("SetPauseResumeBtnText(1)"));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(sampling->runs, 2);
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
}

TEST_F(SequencerTest, AbortInTheMiddleOfAWellStopsItsSamplingOnce)
{
    Use(Well(1, 1), "a");
    sampling->ChangeStepDescription(0, "long");
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    // The condition also resumes the pause after adjusting, without which the run would never get
    // as far as state 20, where the sampling protocol is running.
    ASSERT_TRUE(TickUntil(
        [&]
        {
            if (sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
                engine->GetProtocolEngine()->ResumeProtocol(sequencer);
            return sequencer->GetState() == 20;
        }));
    ASSERT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolRunning);
    ASSERT_EQ(engine->GetProtocolEngine()->AbortProtocol(sequencer), 0);
    EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_TRUE(Done());
    EXPECT_EQ(ends, QStringList({"Aborting worklist run."}));
    EXPECT_EQ(engine->log.filter("Aborting worklist run.").size(), 1);
    EXPECT_EQ(engine->GetActiveWorklist(), nullptr);
    // Aborting the sequencer has to take the sampling protocol with it; one left behind would
    // still be serviced and counted here.
    EXPECT_EQ(engine->GetProtocolEngine()->GetServicedProtocolCount(), 0);
}

// A protocol the run needs is missing: the tick ends the run with 1, reported once.
TEST_F(SequencerTest, MissingAdjustSettingsProtocolAbortsWithOne)
{
    adjust->SetProtocolName("Something Else");
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    int result = 0;
    // Calls OnService directly to get at its return value, and so has to move the clock itself: at
    // most 200 steps of 100 ms. The loop stops at the first result other than 0.
    for (int i = 0; i < 200 && result == 0 && !Done(); ++i)
    {
        clock.Advance(100);
        result = sequencer->OnService();
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Done());
    EXPECT_EQ(host.calls.count("AbortProtocol"), 1);
    EXPECT_EQ(ends, QStringList({"Worklist Aborted"}));
}

// The operator cancelling the load prompt ends the run: the host is told once.
TEST_F(SequencerTest, CancelledLoadPromptAbortsOnce)
{
    host.loadSampleAnswer = false;
    ASSERT_TRUE(Run());
    EXPECT_EQ(host.calls.count("AbortProtocol"), 1);
    EXPECT_EQ(ends, QStringList({"Worklist Aborted"}));
    EXPECT_FALSE(worklist.GetStartLoadedFlag());
}

// A worklist the operator must replace is reported once; the sequencer then holds until aborted.
TEST_F(SequencerTest, WrongOrBetaWorklistIsReportedOnceThenHolds)
{
    QTemporaryDir files;
    // The assay name is checked against this name: "Tramo" differs and is refused. The second case
    // matches, so only its version, 1, can be the reason for the refusal.
    engine->name = "Marlo";
    struct Case
    {
        const char* assay;
        int version;
        const char* message;
    } cases[] = {{"Tramo", 4, "WorkListErrMsg(WRONG worklist selected."},
                 {"Marlo", 1, "WorkListErrMsg(Unable to use Beta Worklists.)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assay);
        CZarvoWorklist file;
        file.Create(CZarvoTray::ZarvoPlate96, 10);
        file.SetGeneralProperties(c.assay, 0, 1, true, false, 4, 0, 500, 1);
        file.SetWorklistLoaded(true);
        const QString path = files.path() + "/" + c.assay + ".wl";
        ASSERT_EQ(file.SaveToFile(path), 0);
        // A beta worklist cannot be written any more: the host hands it over in memory.
        file.SetGeneralProperties(c.assay, 0, 1, true, false, c.version, 0, 500, 1);
        file.SetWorklistLoaded(false);
        // Without a worklist in the engine the sequencer reads the host's file, which is the
        // "Tramo" case. The beta case is below version 2 and gets the object in memory instead.
        engine->SetWorklist(c.version < 2 ? &file : nullptr);
        host.worklistFile = path.toLocal8Bit();
        host.calls.clear();
        WorklistLines().clear();
        ends.clear();
        ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
        // Keeps ticking long after the error, so a message repeated on every service would show up
        // in the counts below.
        for (int i = 0; i < 200; ++i)
            Tick();
        const QStringList errors = host.calls.filter("WorkListErrMsg");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
        EXPECT_EQ(Lines("1 ").size(), 1);
        EXPECT_EQ(sequencer->GetState(), 4);
        EXPECT_TRUE(sequencer->IsHolding());
        ASSERT_EQ(engine->GetProtocolEngine()->AbortProtocol(sequencer), 0);
        EXPECT_EQ(ends, QStringList({"Aborting worklist run."}));
        // A worklist read from the file is a separate heap object, while file is a local that must
        // not be deleted. The engine's pointer is cleared in both cases, since file ceases to
        // exist at the end of this pass.
        if (engine->GetWorklist() != &file)
            delete engine->GetWorklist();
        engine->SetWorklist(nullptr);
    }
}

TEST_F(SequencerTest, WorklistReadFromTheHostsFileIsLoaded)
{
    QTemporaryDir files;
    engine->name = "Marlo";
    CZarvoWorklist file;
    file.Create(CZarvoTray::ZarvoPlate96, 10);
    file.SetAssayName("Marlo");
    file.SetWorklistLoaded(true);
    CZarvoTray* fileTray = nullptr;
    file.GetTray(fileTray);
    CZarvoWell* well = nullptr;
    fileTray->GetWell(3, 4, well);
    Use(well, "from file");
    const QString path = files.path() + "/run.wl";
    ASSERT_EQ(file.SaveToFile(path), 0);
    // Leaves the engine without a worklist, so the fixture's own one is out of play and the path
    // given to the host is used.
    engine->SetWorklist(nullptr);
    host.worklistFile = path.toLocal8Bit();
    ASSERT_TRUE(Run());
    // This line has a line break right after its leading "4 ", so the default prefix of Lines()
    // would not pick it.
    EXPECT_TRUE(WorklistLines().contains("4 \nStarting Worklist = '" + path + "'"));
    EXPECT_TRUE(Lines().contains("4 *** STATUS: Worklist loaded for Zarvo Marlo assay."));
    EXPECT_EQ(sampling->runs, 1);
    EXPECT_TRUE(host.calls.contains("SetSampleInfo(1,from file,1000)"));
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
}

// The samples not run are lost: the host hears the stop and why at once, and the run never completes.
TEST_F(SequencerTest, TooLittleDiskSpaceStopsTheRunAndTellsTheHost)
{
    Use(Well(1, 1), "a");
    // Exactly 5 MB of 1048576 bytes each, the figure expected in the messages below.
    freeBytes = 5 * 1048576;
    ASSERT_TRUE(Run());
    EXPECT_EQ(sampling->runs, 0);
    EXPECT_EQ(engine->log.filter("ERROR Only 5 MB of free disk space left.").size(), 1);
    EXPECT_EQ(host.calls.count("WorklistAbort"), 1);
    EXPECT_TRUE(sequencer->GetStopReason().startsWith("Only 5 MB of free disk space left."));
    EXPECT_EQ(ends, QStringList({"Worklist Stopped"}));
}

// Automation mode with automatic clog detection: a clog runs the quick clean and goes on; the third in a
// row holds for the host; a concentration equal to the threshold is no clog.
TEST_F(SequencerTest, ClogsInAutomationModeFollowTheWorklist)
{
    engine->SetAutomationMode(true);
    instrument.Load().state = 0x1;
    worklist.SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogQuickClean);
    worklist.SetClogThreshold(10.0);
    engine->SetActiveWorklist(&worklist);
    for (int c = 1; c <= 5; ++c)
        Use(Well(1, c), QString::number(c));
    // With a threshold of 10.0 the first sample passes. The second and third count as clogs one
    // and two, each followed by a quick clean; the fourth is the third in a row and holds the run,
    // so the fifth well is never sampled.
    std::vector<float> concentrations = {10.0f, 5.0f, 5.0f, 5.0f, 5.0f};
    size_t sample = 0;
    host.onSamplingComplete = [&]
    { engine->concentration = concentrations[std::min(sample++, concentrations.size() - 1)]; };
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    // Nothing here resumes a pause, so the run has to reach the hold without an operator.
    for (int i = 0; i < 3000 && !sequencer->IsHolding(); ++i)
        Tick();
    EXPECT_EQ(sampling->runs, 4);
    EXPECT_EQ(engine->log.filter("Clog detected in the last acquisition. Starting QuickClean.").size(), 2);
    EXPECT_EQ(engine->log.filter("Clog detected for three sequential samples").size(), 1);
    EXPECT_EQ(host.calls.count("WorklistAbort"), 1);
    EXPECT_EQ(sequencer->GetConsecutiveClogs(), 3);
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_EQ(sampling->runs, 4);
    ASSERT_EQ(engine->GetProtocolEngine()->AbortProtocol(sequencer), 0);
}

TEST_F(SequencerTest, NoForwardMixBeyondTheLastColumn)
{
    Use(Well(1, 11), "a11");
    // Column 9, so that two columns on is A11, the other well in use. By row, A9 comes first.
    Use(Well(1, 13 - 4), "a9");
    ASSERT_TRUE(Run());
    // A09 mixes A11 ahead of its turn; A11 has no well two columns on.
    EXPECT_EQ(engine->log.filter("Mixing Well A11").size(), 1);
    EXPECT_EQ(engine->log.filter("Mixing Well A13").size(), 0);
}

// A mix the loader refuses is not done: the well's mixing time stays as it was, so it is still due.
TEST_F(SequencerTest, ARefusedMixLeavesTheWellsMixingTime)
{
    Use(Well(1, 1), "a1");
    // Two columns after A1, so the refusal meets A3 both as the well mixed ahead and in its own
    // turn.
    Use(Well(1, 3), "a3");
    instrument.Load().results = {{"MixWell", 5}};
    ASSERT_TRUE(Run());
    // The "Mixing Well" line is written only for a mix that was accepted. The run itself still
    // completes.
    EXPECT_EQ(engine->log.filter("Mixing Well").size(), 0);
    // SetUp moved the clock well past 0, so a start time taken from it could not be mistaken for
    // the untouched value.
    EXPECT_EQ(Well(1, 1)->GetMixStartTime(), 0);
    EXPECT_EQ(Well(1, 3)->GetMixStartTime(), 0);
}
