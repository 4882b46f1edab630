// The built-in backflush and quick clean, generic and plate forms: positioning, steps, reports.
#include "ProtocolRigs.h"

#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

namespace
{
using Signals = ProtocolSignals;

// The fixture puts a protocol into the rig's engine, starts it through the protocol engine and
// advances it tick by tick. Each test then compares what the rig recorded on the way: driver
// calls, host calls, worklist lines, the engine log and the protocol's start and end signals. Many
// checks compare whole lists, so an extra or repeated call fails as well as a lost one. Settings
// such as the tube or the pump flags have to be made before StartProtocol.
class BuiltInTest : public ProtocolRigTest
{
protected:
    // The engine takes the unique_ptr, so the returned pointer is borrowed and a test must not
    // delete it. A failed Create is recorded but does not stop the test, because ASSERT macros
    // cannot be used in a function that returns a value.
    template <typename T> T* Make()
    {
        T* protocol = engine->Add(std::make_unique<T>());
        EXPECT_EQ(protocol->Create(engine.get()), 0);
        return protocol;
    }
    bool Idle(CZarvoProtocol* p) { return p->GetStatus() == CZarvoProtocol::ProtocolIdle; }
    // The descriptions the steps logged, in order (an "AssayLog" with an empty text logs the description).
    QStringList StepsLogged(const QStringList& descriptions)
    {
        QStringList seen;
        // The first seven characters are cut off as the prefix: "STATUS Filling Pump" becomes
        // "Filling Pump". The rest must equal a description exactly, and a step logged twice is
        // listed twice.
        for (const QString& line : engine->log)
            if (descriptions.contains(line.mid(7)))
                seen << line.mid(7);
        return seen;
    }
};
} // namespace

TEST_F(BuiltInTest, NamesVersionsAndStepCounts)
{
    struct Case
    {
        CZarvoProtocol* protocol;
        const char* name;
        int steps;
        bool plate;
    } cases[] = {
        {Make<CZarvoBackFlushProtocol>(), "Back Flush Protocol", 7, false},
        {Make<CZarvoBackFlushProtocolTivan96>(), "Back Flush Protocol", 8, true},
        {Make<CZarvoQuickCleanProtocol>(), "Quick Clean Protocol", 8, false},
        {Make<CZarvoQuickCleanProtocolTivan96>(), "Quick Clean Protocol", 9, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.protocol->GetProtocolName(), QString(c.name));
        QString version;
        c.protocol->GetProtocolVersion(version);
        EXPECT_EQ(version, "1.3");
        EXPECT_EQ(c.protocol->GetStepCount(), c.steps);
        // True for the plate backflush alone; the plate quick clean answers false although it is a
        // plate form too.
        EXPECT_EQ(c.protocol->IsBackFlushTivan96(), c.plate);
        EXPECT_EQ(c.protocol->GetServiceInterval(), 100);
    }
    // Never added to an engine: Create reports a null engine with 1.
    CZarvoBackFlushProtocol orphan;
    EXPECT_EQ(orphan.Create(nullptr), 1);
}

// The generic backflush runs its pump steps on the run driver alone and ends with its last description.
TEST_F(BuiltInTest, GenericBackflushRunsItsSevenSteps)
{
    auto* p = Make<CZarvoBackFlushProtocol>();
    Signals s(p);
    // Drops the calls recorded so far, so that StartBackFlush below can only come from this run.
    instrument.Run().calls.clear();
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    ASSERT_TRUE(TickUntil([&] { return Idle(p); }, 400));
    EXPECT_EQ(s.seen, QStringList({"start Back Flush Protocol", "end Ready for Sample"}));
    // Six descriptions for seven steps: the last one, "Ready for Sample", shows up as the text of
    // the end signal above.
    EXPECT_EQ(StepsLogged({"Filling Pump", "End of Filling Pump", "Backflushing...", "End of Backflush",
                           "Waste Cycle", "End of Waste Cycle"}),
              QStringList({"Filling Pump", "End of Filling Pump", "Backflushing...", "End of Backflush",
                           "Waste Cycle", "End of Waste Cycle"}));
    EXPECT_TRUE(engine->log.contains("STATUS Backflush Protocol Started"));
    EXPECT_TRUE(engine->log.contains("STATUS Backflush Protocol completed"));
    EXPECT_TRUE(instrument.Run().calls.contains("StartBackFlush"));
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
}

TEST_F(BuiltInTest, PlateBackflushOnTheDefaultTubeWaitsForTheTrayThenRunsItsSteps)
{
    auto* p = Make<CZarvoBackFlushProtocolTivan96>();
    Signals s(p);
    p->UseDefaultTube(true);
    // Set before the start, this status makes the tray look busy, and the protocol holds back its
    // start signal until it clears.
    instrument.Load().state = 0x02;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    Tick(); // choose
    Tick(); // load
    EXPECT_EQ(instrument.Load().calls, QStringList({"SetLoadTubePosition(11)", "LoadTube(11)"}));
    EXPECT_EQ(WorklistLines(), QStringList({"4 *** STATUS: Perform backflush using tube T11."}));
    Tick();
    Tick();
    EXPECT_TRUE(s.seen.isEmpty()); // still loading
    instrument.Load().state = 0;
    Tick();
    EXPECT_EQ(s.seen, QStringList({"start Back Flush Protocol"}));
    ASSERT_TRUE(TickUntil([&] { return Idle(p); }, 400));
    // One end signal, one completion report.
    EXPECT_EQ(s.seen, QStringList({"start Back Flush Protocol", "end Backflush Completed"}));
    // The list is complete, so it also proves that the host was not asked to select a well. A tube
    // is shown as row 0 with the tube number as column, here (0,11).
    EXPECT_EQ(host.calls, QStringList({"ShowSlectedWell(0,11)", "StartBackflush",
                                       "ShowProtocolStatusMsg(Backflush Completed)", "BackflushComplete"}));
    EXPECT_TRUE(engine->log.contains("STATUS Backflush Protocol Completed"));
}

TEST_F(BuiltInTest, GivenPositionSkipsTheChoiceAndLastsOneRun)
{
    auto* p = Make<CZarvoBackFlushProtocolTivan96>();
    // Row and column count from 1, the tray's well index from 0: with twelve wells a row, (2,5) is
    // well B5 and index (2 - 1) * 12 + (5 - 1) = 16.
    p->UseSpecifiedTube(2, 5);
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    // One tick is enough to load, as no tick goes to choosing a position.
    Tick();
    EXPECT_EQ(instrument.Load().calls, QStringList({"SetLoadWellPosition(0,16)", "LoadWell(0,16)"}));
    EXPECT_EQ(WorklistLines(), QStringList({"4 *** STATUS: Perform backflush using well B5."}));
    ASSERT_TRUE(TickUntil([&] { return Idle(p); }, 400));
    EXPECT_FALSE(host.calls.join(" ").contains("Selection"));

    // The next run chooses again.
    instrument.Load().calls.clear();
    // Row 0 stands for a tube, so this answer means tube 3 and leads to LoadTube rather than
    // LoadWell.
    host.selectRow = 0;
    host.selectColumn = 3;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    Tick();
    Tick();
    // The selection is offered (0,0), not the (2,5) of the run before.
    EXPECT_TRUE(host.calls.contains("BackFlushWellSelection(0,0)"));
    EXPECT_EQ(instrument.Load().calls, QStringList({"SetLoadTubePosition(3)", "LoadTube(3)"}));
}

TEST_F(BuiltInTest, AutomationTakesTheWorklistsPositionOrTheDefaultTube)
{
    engine->SetAutomationMode(true);
    CZarvoWorklist worklist;
    worklist.Create(CZarvoTray::ZarvoPlate96, 10);
    worklist.SetBackflushWell("w3");
    struct Case
    {
        CZarvoWorklist* active;
        const char* expected;
    } cases[] = {{&worklist, "LoadTube(13)"}, {nullptr, "LoadTube(11)"}};
    // Both cases use the same protocol object, so the second also shows that tube 13 from the
    // worklist is not kept: without a worklist the run falls back to tube 11.
    auto* p = Make<CZarvoBackFlushProtocolTivan96>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        engine->SetActiveWorklist(c.active);
        instrument.Load().calls.clear();
        ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
        Tick();
        Tick();
        EXPECT_TRUE(instrument.Load().calls.contains(c.expected))
            << instrument.Load().calls.join(" ").toStdString();
        ASSERT_TRUE(TickUntil([&] { return Idle(p); }, 400));
    }
    // The engine was given the address of a local worklist and must not hold it after the test,
    // whatever the order of the cases.
    engine->SetActiveWorklist(nullptr);
}

// The host hears once that the run is over, and why.
TEST_F(BuiltInTest, CancelledChoiceEndsTheRunReportedOnce)
{
    auto* p = Make<CZarvoBackFlushProtocolTivan96>();
    Signals s(p);
    host.selectionAnswer = false;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    Tick();
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    // The completion calls come even though StartBackflush never did, so a host waiting for the
    // end is released.
    EXPECT_EQ(host.calls, QStringList({"BackFlushWellSelection(0,0)",
                                       "ShowProtocolStatusMsg(Backflush Completed)", "BackflushComplete"}));
    // No start signal precedes the end, because that one is sent only after a load has finished.
    EXPECT_EQ(s.seen, QStringList({"end BackFlush protocol aborted"}));
    EXPECT_TRUE(Idle(p));
    EXPECT_EQ(engine->GetProtocolEngine()->GetServicedProtocolCount(), 0);
}

TEST_F(BuiltInTest, FailedLoadEndsTheRunWithTheTraysCode)
{
    auto* p = Make<CZarvoQuickCleanProtocolTivan96>();
    Signals s(p);
    p->UseSpecifiedTube(1, 1);
    instrument.Load().results["LoadWell"] = 5;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    p->GetStatus();
    clock.Advance(100);
    // OnService is called directly, after one service interval of 100, because the test needs its
    // return value: the load's result 5 must come through unchanged.
    EXPECT_EQ(p->OnService(), 5);
    EXPECT_EQ(s.seen, QStringList({"end QuickClean protocol aborted"}));
    EXPECT_EQ(host.calls.count("QuickCleanComplete"), 1);
    EXPECT_TRUE(Idle(p));
}

TEST_F(BuiltInTest, HostAbortOfAPlateBackflushEndsItOnce)
{
    auto* p = Make<CZarvoBackFlushProtocolTivan96>();
    Signals s(p);
    p->UseDefaultTube(true);
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
    // Six ticks take the run past choosing and loading, so the start signal is already out when
    // the abort comes.
    for (int i = 0; i < 6; ++i)
        Tick();
    ASSERT_EQ(engine->GetProtocolEngine()->AbortProtocol(p), 0);
    // The end text tells the cases apart: "Backflush Completed" after a full run, "aborted" after
    // a cancelled choice, and this one after a host abort.
    EXPECT_EQ(s.seen, QStringList({"start Back Flush Protocol", "end BackFlush protocol complete"}));
    EXPECT_EQ(host.calls.count("BackflushComplete"), 1);
}

// After a pump reset the pump-filling steps are skipped.
TEST_F(BuiltInTest, QuickCleanAfterAPumpResetSkipsTheFilling)
{
    // The position in this list is the step number less one. "Waste Cycle" stands twice, for steps
    // 4 and 8, so order and count matter in the comparison.
    const QStringList all = {
        "Prepare to QuickClean System", "Filling Pump",       "End of Filling Pump", "Waste Cycle",
        "End of Waste Cycle",           "Cleaning System...", "End of Cleaning",     "Waste Cycle",
        "Quick Clean Completed"};
    // A pump reset drops steps 2 to 5; asking for the waste as well brings back 4 and 5 but not
    // the filling steps 2 and 3.
    struct Case
    {
        bool reset;
        bool waste;
        std::vector<int> steps;
    } cases[] = {{false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                 {true, false, {1, 6, 7, 8, 9}},
                 {true, true, {1, 4, 5, 6, 7, 8, 9}}};
    auto* p = Make<CZarvoQuickCleanProtocolTivan96>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.steps.size());
        // The log would otherwise still hold the steps of the previous case.
        engine->log.clear();
        p->SetPumpResetFlag(c.reset);
        p->DoWasteWithoutPumpReset(c.waste);
        p->UseDefaultTube(true);
        ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
        ASSERT_TRUE(TickUntil([&] { return Idle(p); }, 2000));
        QStringList expected;
        // For the second case, steps 1, 6, 7, 8 and 9 leave "Cleaning System...", "End of
        // Cleaning" and "Waste Cycle" once both ends are removed.
        for (int step : c.steps)
            expected << all[step - 1];
        // Step 1 and the last log fixed texts; the others their descriptions.
        expected.removeFirst();
        expected.removeLast();
        EXPECT_EQ(StepsLogged(all), expected);
        EXPECT_TRUE(engine->log.contains("STATUS Quick Clean Protocol Started"));
        EXPECT_TRUE(engine->log.contains("STATUS Quick Clean Protocol Completed"));
    }
}
