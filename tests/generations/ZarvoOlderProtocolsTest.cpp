// The older generation's well mixing and plate cleaning on the scripted plate and tray with the test
// clock: which wells are mixed and when, the log lines, and how the quick clean and backflush choose,
// load, wait for the tray and tell the host.
#include "ProtocolRigs.h"

#include "generations/older/CZarvoSequencerProtocolOlder.h"
#include "generations/older/CZarvoTrayProtocolsOlder.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWell.h"

#include <memory>

namespace
{
class OlderMixTest : public ProtocolRigTest
{
protected:
    // The base set-up comes first because it provides the engine used here. The clock then moves
    // on by 1000 seconds, so a mix start time of 0 lies well beyond the 60 seconds allowed and
    // marks a well as due.
    void SetUp() override
    {
        ProtocolRigTest::SetUp();
        clock.Advance(1000000);
        worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        worklist.GetTray(tray);
        worklist.SetMaxAllowedTimeAfterMix(60);
        engine->SetActiveWorklist(&worklist);
    }
    // The worklist is a member of this fixture, so the engine lets go of it before the base takes
    // the engine down.
    void TearDown() override
    {
        engine->SetActiveWorklist(nullptr);
        ProtocolRigTest::TearDown();
    }
    // The engine takes ownership and the tests keep a plain pointer, which is valid only as long
    // as the engine holds the protocol.
    CZarvoSequencerProtocolOlder* Sequencer()
    {
        auto* sequencer = engine->Add(std::make_unique<CZarvoSequencerProtocolOlder>());
        EXPECT_EQ(sequencer->Create(engine.get()), 0);
        return sequencer;
    }
    // Rows and columns count from 1, while the loader's index counts from 0 along the rows of 12.
    // Well(3, 5) is C05 with index 2 * 12 + 4 = 28, and Well(8, 12) has index 7 * 12 + 11 = 95.
    CZarvoWell* Well(int row, int column)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(row, column, well);
        return well;
    }
    QStringList Mixes() const { return engine->log.filter("Mixing"); }
    // Mix start times are whole seconds of the monotonic clock, so the milliseconds are divided
    // down before comparing.
    int Now() const { return static_cast<int>(ZarvoClock::MonotonicMs() / 1000); }

    CZarvoWorklist worklist;
    CZarvoTray* tray = nullptr;
};

TEST_F(OlderMixTest, AWellIsMixedAtItsIndexWithTheLogLineOfItsEngine)
{
    worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixMedium);
    worklist.SetMixTime(CZarvoWorklist::ZarvoMixTimeMax);
    struct Case
    {
        const char* engineName;
        const char* line;
    };
    // The two lines differ only in the blank beside the comma after the well, which follows the
    // engine's name. The loader is given 9 where the line says 10 sec.
    for (const Case& c : {Case{"Test", "STATUS Mixing Well C05 ,for 10 sec, Speed: medium rpm (1) rpm"},
                          Case{"Check", "STATUS Mixing Well C05, for 10 sec, Speed: medium rpm (1) rpm"}})
    {
        SCOPED_TRACE(c.engineName);
        engine->name = c.engineName;
        engine->log.clear();
        instrument.Load().calls.clear();
        CZarvoSequencerProtocolOlder* sequencer = Sequencer();
        // The first pass renews the well's time, so it is set back to 0 to make the well due for
        // the second engine name as well.
        Well(3, 5)->SetMixStartTime(0);
        EXPECT_TRUE(sequencer->CheckMixTimeForWell(Well(3, 5)));
        EXPECT_EQ(instrument.Load().calls, QStringList({"SetMixWellPosition(0,28)", "MixWell(0,28,1,9)"}));
        EXPECT_EQ(Mixes(), QStringList({c.line}));
    }
    EXPECT_EQ(CZarvoSequencerProtocolOlder::SpeedText(0), "low rpm (0)");
    EXPECT_EQ(CZarvoSequencerProtocolOlder::SpeedText(3), "high (3)");
}

TEST_F(OlderMixTest, AWellIsMixedAgainOnlyOnceItsAllowedTimeHasPassed)
{
    CZarvoSequencerProtocolOlder* sequencer = Sequencer();
    CZarvoWell* well = Well(1, 1);
    // The limit itself is not yet due: at exactly 60 seconds nothing is sent to the loader, and
    // one second later, at 61, the well is mixed.
    well->SetMixStartTime(Now() - 60);
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(well));
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    clock.Advance(1000);
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(well));
    // A mix that was done restarts the allowed time from the present.
    EXPECT_EQ(well->GetMixStartTime(), Now());
    EXPECT_EQ(Mixes().size(), 1);
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(nullptr));
}

// A mix the loader refuses is not done: nothing is logged and the well stays due (these builds renewed
// its time first, so the well went unmixed for another allowed time).
TEST_F(OlderMixTest, ARefusedMixLeavesTheWellDue)
{
    CZarvoSequencerProtocolOlder* sequencer = Sequencer();
    CZarvoWell* well = Well(2, 3);
    well->SetMixStartTime(0);
    for (const char* refusing : {"SetMixWellPosition", "MixWell"})
    {
        SCOPED_TRACE(refusing);
        // The assignment replaces the whole table, so only one of the two calls refuses in each
        // pass. The refusal is seen both before the mix, at the positioning, and at the mix
        // itself.
        instrument.Load().results = {{refusing, 5}};
        EXPECT_FALSE(sequencer->CheckMixTimeForWell(well));
        EXPECT_EQ(well->GetMixStartTime(), 0);
        EXPECT_TRUE(Mixes().isEmpty());
    }
    // The clock has not moved, so the mix that now succeeds shows that the well was still due from
    // its old time of 0.
    instrument.Load().results.clear();
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(well));
}

TEST_F(OlderMixTest, TheInstrumentCheckMixesEveryWellAndKeepsItsTime)
{
    engine->name = "Check";
    CZarvoSequencerProtocolOlder* sequencer = Sequencer();
    CZarvoWell* well = Well(8, 12);
    // A well mixed just now would be refused under another engine name. Under "Check" it is mixed
    // twice in a row without the clock moving.
    well->SetMixStartTime(Now());
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(well));
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(well));
    EXPECT_EQ(well->GetMixStartTime(), Now());
    EXPECT_EQ(instrument.Load().calls.filter("MixWell(0,95").size(), 2);
}

// ---- quick clean and backflush ------------------------------------------------------------------------

class OlderCleanTest : public ProtocolRigTest
{
protected:
    // Create must succeed before the protocol can be started. The engine owns the protocol, so two
    // of them can live side by side in one test.
    template <typename T> T* Make()
    {
        T* protocol = engine->Add(std::make_unique<T>());
        EXPECT_EQ(protocol->Create(engine.get()), 0);
        return protocol;
    }
    bool Idle(CZarvoProtocol* p) { return p->GetStatus() == CZarvoProtocol::ProtocolIdle; }
};

TEST_F(OlderCleanTest, TheDefaultTubesAreLoadedWithoutAskingAndTheHostHearsThroughCallbacks)
{
    // Both pointers of a case lead to the same object, seen once as a protocol to start and watch
    // and once as the positioning that takes the tube setting.
    struct Case
    {
        CZarvoProtocol* protocol;
        CZarvoTrayPositioning* positioning;
        const char* tube;
        QStringList load;
        QStringList host;
    };
    auto* backflush = Make<CZarvoBackFlushProtocolTivan96Older>();
    auto* quickClean = Make<CZarvoQuickCleanProtocolTivan96Older>();
    const Case cases[] = {
        {backflush, backflush, "4 *** STATUS: Perform backflush using tube T11.",
         {"SetLoadTubePosition(11)", "LoadTube(11)"},
         {"ShowSlectedWell(0,11)", "StartBackflush", "ShowProtocolStatusMsg(Backflush Completed)", "BackflushComplete"}},
        {quickClean, quickClean, "4 *** STATUS: Perform quick clean using tube T14.",
         {"SetLoadTubePosition(14)", "LoadTube(14)"},
         {"ShowSlectedWell(0,14)", "StartQuickClean", "ShowProtocolStatusMsg(Quick Clean Completed)",
          "QuickCleanComplete"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.protocol->GetProtocolName().toStdString());
        // Both cases share one rig, so the recorded calls and lines of the first run are cleared
        // before the second is compared.
        host.calls.clear();
        instrument.Load().calls.clear();
        WorklistLines().clear();
        ProtocolSignals seen(c.protocol);
        c.positioning->UseDefaultTube(true);
        // The tray reports loading from the start, which holds the run after its load until the
        // state is set back to 0.
        instrument.Load().state = 0x02; // loading
        ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(c.protocol, 0), 0);
        Tick(); // choose
        Tick(); // load
        EXPECT_EQ(instrument.Load().calls, c.load);
        EXPECT_EQ(WorklistLines(), QStringList({c.tube}));
        // Two further ticks with the tray still loading must neither advance the step nor tell the
        // host of a start.
        Tick();
        Tick();
        EXPECT_EQ(c.protocol->GetStepNumber(), 0); // the XML steps wait for the tray
        EXPECT_FALSE(host.calls.join(' ').contains("Start"));
        instrument.Load().state = 0;
        ASSERT_TRUE(TickUntil([&] { return Idle(c.protocol); }, 600));
        // The full list is compared in order, so a selection question or a second start call would
        // fail here.
        EXPECT_EQ(host.calls, c.host); // the start call-back once, no selection asked
        // No start signal of the positioning's; the run's end is the base's, with the last step's text.
        EXPECT_FALSE(seen.seen.join(' ').contains("start "));
        EXPECT_LE(seen.seen.size(), 1);
    }
}

TEST_F(OlderCleanTest, TheHostsChoiceIsLoadedAndShown)
{
    auto* backflush = Make<CZarvoBackFlushProtocolTivan96Older>();
    // Row 2 and column 5 mean well B5, with loader index 12 + 4 = 16.
    host.selectRow = 2;
    host.selectColumn = 5;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(backflush, 0), 0);
    Tick();
    Tick();
    EXPECT_EQ(instrument.Load().calls, QStringList({"SetLoadWellPosition(0,16)", "LoadWell(0,16)"}));
    EXPECT_EQ(WorklistLines(), QStringList({"4 *** STATUS: Perform backflush using well B5."}));
    EXPECT_TRUE(host.calls.contains("ShowSlectedWell(2,5)"));
    ASSERT_TRUE(TickUntil([&] { return Idle(backflush); }, 600));

    auto* quickClean = Make<CZarvoQuickCleanProtocolTivan96Older>();
    instrument.Load().calls.clear();
    WorklistLines().clear();
    // Row 0 stands for the tubes, and the column is then the tube's number, so column 3 loads T3
    // by the tube calls instead of the well calls.
    host.selectRow = 0;
    host.selectColumn = 3;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(quickClean, 0), 0);
    Tick();
    Tick();
    EXPECT_EQ(instrument.Load().calls, QStringList({"SetLoadTubePosition(3)", "LoadTube(3)"}));
    EXPECT_EQ(WorklistLines(), QStringList({"4 *** STATUS: Perform quick clean using tube T3."}));
    ASSERT_TRUE(TickUntil([&] { return Idle(quickClean); }, 600));
    // The next run asks again: the choice lasted one run.
    host.calls.clear();
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(quickClean, 0), 0);
    Tick();
    EXPECT_TRUE(host.calls.join(' ').contains("QuickCleanWellSelection"));
    // The run has only just asked for its well, so it is ended here instead of being left active
    // at the tear-down.
    ASSERT_EQ(engine->GetProtocolEngine()->AbortProtocol(quickClean), 0);
}

// A declined choice completes the run for the host, then the protocol engine aborts it: nothing is loaded.
TEST_F(OlderCleanTest, ADeclinedSelectionCompletesThenAborts)
{
    auto* backflush = Make<CZarvoBackFlushProtocolTivan96Older>();
    // The recorder is attached before the start so that it sees the signals of the whole run.
    ProtocolSignals seen(backflush);
    host.selectionAnswer = false;
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(backflush, 0), 0);
    Tick();
    ASSERT_TRUE(TickUntil([&] { return Idle(backflush); }, 20));
    // The exact list also shows that no well was displayed and no backflush start was announced
    // after the refusal.
    EXPECT_EQ(host.calls, QStringList({"BackFlushWellSelection(0,0)", "BackflushComplete"}));
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    // No "BackFlush protocol aborted" end signal of the positioning's own.
    EXPECT_FALSE(seen.seen.join(' ').contains("aborted"));
}
} // namespace
