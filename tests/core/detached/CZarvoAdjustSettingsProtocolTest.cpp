// The adjust-settings preparation and the instrument check's shorter form, over a stand-in tray.
#include "ProtocolRigs.h"

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"

namespace
{
// Drives the preparation one tick at a time, as a subclass's service tick does.
class CTestAdjust : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    // A negative row means that the engine has no position to offer; GetCheckEnginePosition then
    // returns false and leaves its outputs alone.
    int checkRow = -1;
    int checkColumn = -1;

    int GetProtocolName(QString& name) override
    {
        name = QStringLiteral("Adjust Settings Protocol");
        return 0;
    }
    using CZarvoAdjustSettingsProtocolTivan96::GetProtocolName;
    int GetProtocolVersion(QString& version) override
    {
        version = QStringLiteral("1.0");
        return 0;
    }
    // One call is one tick. Zero means that the preparation goes on, is done or was cancelled, so
    // tests also look at the phase; any other value ends it with an error.
    int Prepare() { return DoAdjustSteps(); }
    int PrepareCheck() { return DoCheckAdjustSteps(); }
    void Start() { StartPreparation(); }
    int Phase() const { return m_nPreparationPhase; }
    void SetPhase(int phase) { m_nPreparationPhase = phase; }
    bool Busy() const { return m_bBusy; }

protected:
    bool GetCheckEnginePosition(int& row, int& column) override
    {
        if (checkRow < 0)
            return false;
        row = checkRow;
        column = checkColumn;
        return true;
    }
};

class AdjustTest : public ProtocolRigTest
{
protected:
    void SetUp() override
    {
        ProtocolRigTest::SetUp();
        // Tests set mix start times up to 121 s in the past. Moving the clock on by 1000 s first
        // keeps those times positive.
        clock.Advance(1000000);
        worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        // The tray belongs to the worklist, so this pointer must be fetched again after another
        // Create.
        worklist.GetTray(tray);
        // The engine takes ownership; the pointer kept here is only borrowed.
        adjust = engine->Add(std::make_unique<CTestAdjust>());
        ASSERT_EQ(adjust->Create(engine.get()), 0);
    }
    void TearDown() override
    {
        // The worklist is a member of this fixture and is destroyed before the base fixture's
        // members, so the engine must let go of it first.
        engine->SetActiveWorklist(nullptr);
        ProtocolRigTest::TearDown();
    }
    CZarvoWell* Well(int row, int column)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(row, column, well);
        return well;
    }
    // Ticks until the preparation is done or limit ticks, applying the tray's state word per tick.
    void PrepareUntilDone(int limit = 30)
    {
        // The limit ends the loop when a phase never moves on, and also after a failure, which
        // returns the phase to 0 and so never reaches the done value.
        for (int i = 0; i < limit && adjust->Phase() < CZarvoAdjustSettingsProtocolTivan96::kPreparationDone;
             ++i)
            adjust->Prepare();
    }

    CZarvoWorklist worklist;
    CZarvoTray* tray = nullptr;
    CTestAdjust* adjust = nullptr;
};
} // namespace

// Phase 0 answers 1 and the finished phase 9 answers 0, however often it is asked. Neither may
// reach the tray or the host.
TEST_F(AdjustTest, IdleOrFinishedPreparationDoesNothing)
{
    EXPECT_EQ(adjust->Prepare(), 1);
    adjust->SetPhase(9);
    EXPECT_EQ(adjust->Prepare(), 0);
    EXPECT_EQ(adjust->Prepare(), 0);
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}

// Washes, waits for the washing, does not mix a fresh sample, loads and waits for the loading.
TEST_F(AdjustTest, WashesWaitsLoadsAndWaits)
{
    worklist.SetMixerWashState(true);
    worklist.SetMixerState(true);
    worklist.SetMaxAllowedTimeAfterMix(120);
    engine->SetActiveWorklist(&worklist);
    // The sample was mixed 60 s ago and 120 s are allowed, so mixing is skipped although the mixer
    // is on.
    Well(2, 5)->SetMixStartTime(int(clock.MonotonicMs() / 1000) - 60);
    host.selectRow = 2;
    host.selectColumn = 5;
    instrument.Load().state = 0x40;
    adjust->Start();
    // More ticks than it takes to reach phase 4, so the check shows that the preparation stays
    // there while the state word reads 0x40.
    for (int i = 0; i < 5; ++i)
        adjust->Prepare();
    EXPECT_EQ(adjust->Phase(), 4); // waiting while the tray washes
    // This word no longer holds up phase 4 but does hold up phase 8, so each wait looks for its
    // own state.
    instrument.Load().state = 0x02;
    for (int i = 0; i < 5; ++i)
        adjust->Prepare();
    EXPECT_EQ(adjust->Phase(), 8); // waiting while the tray loads
    instrument.Load().state = 0;
    adjust->Prepare();
    EXPECT_EQ(adjust->Phase(), 9);
    // Rows and columns count from 1 and the tray's wells from 0, with 12 to a row: row 2, column 5
    // is (2 - 1) * 12 + (5 - 1) = 16.
    EXPECT_EQ(instrument.Load().calls,
              QStringList({"WashCapillaryAndMixer(0,2,2,0)", "SetLoadWellPosition(0,16)", "LoadWell(0,16)"}));
    EXPECT_EQ(engine->log, QStringList({"STATUS Washing capillary and mixer."}));
    EXPECT_TRUE(host.calls.contains("ShowSlectedWell(2,5)"));
    short row = 0;
    short column = 0;
    adjust->GetCurrentRowCol(&row, &column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 5);
}

TEST_F(AdjustTest, MixesOnlyOnceTheSampleHasStoodTooLong)
{
    worklist.SetMixerWashState(false);
    worklist.SetMixerState(true);
    worklist.SetMaxAllowedTimeAfterMix(120);
    engine->SetActiveWorklist(&worklist);
    host.selectRow = 2;
    host.selectColumn = 5;
    Well(2, 5)->SetMixSpeed(3);
    Well(2, 5)->SetMixTime(2);
    struct Case
    {
        int standing;
        bool mixed;
    } cases[] = {{120, false}, {121, true}};
    // The limit itself still counts as fresh: 120 s of standing does not mix, 121 s does.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.standing);
        // Both logs must start empty, or the mixing of one case could be found in another.
        instrument.Load().calls.clear();
        engine->log.clear();
        // Worked out anew for each case from the current clock, so the standing time is exact when
        // the preparation starts.
        Well(2, 5)->SetMixStartTime(int(clock.MonotonicMs() / 1000) - c.standing);
        adjust->Start();
        PrepareUntilDone();
        EXPECT_EQ(instrument.Load().calls.contains("MixWell(0,16,3,2)"), c.mixed);
        EXPECT_EQ(engine->log.contains("STATUS Mixing Well B05, for 3 sec, Speed: high (3)"), c.mixed);
    }
}

TEST_F(AdjustTest, TubeMixTextNamesWashTubes)
{
    worklist.Create(CZarvoTray::ZarvoPlate96, 16);
    // Create has set up another tray, so the pointer taken in SetUp is fetched again.
    worklist.GetTray(tray);
    worklist.SetMixerWashState(false);
    worklist.SetMixerState(true);
    engine->SetActiveWorklist(&worklist);
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(tray->GetTube(12, tube), 0) << "the tray has wash tubes";
    tube->SetMixSpeed(0);
    // Row 0 stands for the tubes, and the column is then the tube number: column 12 leads to
    // LoadTube(12), which the operator sees as w2.
    host.selectRow = 0;
    host.selectColumn = 12;
    adjust->Start();
    PrepareUntilDone();
    EXPECT_TRUE(engine->log.contains("STATUS Mixing Tube w2, Time: 3 sec, Speed: low (0)"));
    EXPECT_TRUE(instrument.Load().calls.contains("LoadTube(12)"));
}

// Without a way to choose, nothing is loaded: no stale position, no "T00" to the tray.
TEST_F(AdjustTest, NoWayToChooseFailsWithoutLoading)
{
    engine->RegisterAdjustWellSelectionCallback(nullptr);
    adjust->Start();
    EXPECT_EQ(adjust->Prepare(), 1);
    EXPECT_EQ(adjust->Phase(), 0);
    // Automation takes its position from the active worklist, and none is set here, so this way of
    // choosing fails as well.
    engine->SetAutomationMode(true);
    adjust->Start();
    EXPECT_EQ(adjust->Prepare(), 1);
    for (int i = 0; i < 10; ++i)
        adjust->Prepare();
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    // One for each Start. The ten ticks after the second failure find the preparation idle and
    // tell the host nothing more.
    EXPECT_EQ(host.calls.count("AdjustSettingsAborted"), 2);
}

TEST_F(AdjustTest, AutomationTakesTheWorklistsPosition)
{
    engine->SetAutomationMode(true);
    engine->SetActiveWorklist(&worklist);
    worklist.SetAdjustSettingsWellName("A1");
    adjust->Start();
    PrepareUntilDone();
    EXPECT_TRUE(instrument.Load().calls.contains("LoadWell(0,0)"));
    // With the position named in the worklist, the host is never asked to choose. A1 becomes well
    // 0.
    EXPECT_FALSE(host.calls.join(" ").contains("AdjustWellSelection"));
}

TEST_F(AdjustTest, CancelledChoiceAbortsThisProtocolWithoutASequencer)
{
    host.selectionAnswer = false;
    // The protocol has to be running first, or the idle status checked below would prove nothing.
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(adjust, 0), 0);
    adjust->Start();
    // Cancelling is not an error: the result is 0 and the phase stays at 1, while a failure gives
    // a code and goes back to phase 0.
    EXPECT_EQ(adjust->Prepare(), 0);
    EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(adjust->Phase(), 1);
    EXPECT_TRUE(engine->log.contains("STATUS AdjustSettings protocol aborted"));
    EXPECT_EQ(host.calls.count("AdjustSettingsAborted"), 1);
    EXPECT_EQ(host.calls.count("AbortProtocol"), 0);
}

TEST_F(AdjustTest, UsedUpWashTubesAbortTheRunningSequencer)
{
    auto* sequencer = engine->Add(std::make_unique<CZarvoSequencerProtocol>());
    ASSERT_EQ(sequencer->Create(engine.get()), 0);
    ASSERT_EQ(engine->GetProtocolEngine()->StartProtocol(sequencer, 0), 0);
    engine->SetAutomationMode(true);
    worklist.SetMixerWashState(true);
    engine->SetActiveWorklist(&worklist);
    // In automation a 7 from the wash call means that no wash tubes are left, which stops the
    // whole sequence and not just this preparation.
    instrument.Load().results["WashCapillaryAndMixer"] = 7;
    adjust->Start();
    PrepareUntilDone(3);
    EXPECT_TRUE(
        engine->log.contains("ERROR All the wash tubes have been used up, aborting sequencer protocol."));
    EXPECT_EQ(sequencer->GetStatus(), CZarvoProtocol::ProtocolIdle);
    // The cancelled choice above never calls this; here a sequencer is running, so the host is
    // told once.
    EXPECT_EQ(host.calls.count("AbortProtocol"), 1);

    // Outside automation the 7 goes back and the preparation moves on without washing.
    engine->SetAutomationMode(false);
    // The wash call is still set to answer 7, so the second half differs only in the automation
    // mode and the chosen well.
    engine->log.clear();
    instrument.Load().calls.clear();
    host.selectRow = 1;
    host.selectColumn = 1;
    adjust->Start();
    PrepareUntilDone();
    EXPECT_EQ(adjust->Phase(), 9);
    EXPECT_TRUE(instrument.Load().calls.contains("LoadWell(0,0)"));
}

TEST_F(AdjustTest, FailedLoadEndsThePreparationWithTheTraysCode)
{
    host.selectRow = 1;
    host.selectColumn = 1;
    instrument.Load().results["LoadWell"] = 5;
    WorklistLines().clear();
    adjust->Start();
    int result = 0;
    // Stops at the first code other than zero, so result holds the tray's own 5 and not the 1 that
    // an idle tick would give.
    for (int i = 0; i < 10 && result == 0; ++i)
        result = adjust->Prepare();
    EXPECT_EQ(result, 5);
    EXPECT_EQ(adjust->Phase(), 0);
    // Idle again looks like an end: the host is told the adjustment stopped, and why.
    EXPECT_TRUE(host.calls.contains("AdjustSettingsAborted")) << host.calls.join(',').toStdString();
    EXPECT_TRUE(WorklistLines().contains(
        "1 *** ERROR: The sample could not be loaded (tray error 5): Adjust Settings stopped."))
        << WorklistLines().join('|').toStdString();
}

// A tray that stops answering while it washes, mixes or loads (phases 4, 6 and 8) leaves the protocol idle
// again, which a host cannot tell from its end: each is told as a stop, the host hears the adjustment was
// aborted, and the next tick starts nothing (it once went on as if the well had been adjusted).
TEST_F(AdjustTest, ATrayThatStopsAnsweringInAnyWaitIsToldAsAStop)
{
    const struct
    {
        int phase;
        const char* line;
    } cases[] = {
        {4, "1 *** ERROR: The tray did not answer while washing the sample (tray error 7): Adjust Settings stopped."},
        {6, "1 *** ERROR: The tray did not answer while mixing the sample (tray error 7): Adjust Settings stopped."},
        {8, "1 *** ERROR: The tray did not answer while loading the sample (tray error 7): Adjust Settings stopped."},
    };
    // Washing and mixing are both switched on so that the preparation passes through all three
    // waits.
    worklist.SetMixerWashState(true);
    worklist.SetMixerState(true);
    engine->SetActiveWorklist(&worklist);
    host.selectRow = 1;
    host.selectColumn = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        // The failing status from the previous case must go first, or this case would stop before
        // reaching its own phase.
        instrument.Load().results.erase("GetStatus");
        host.calls.clear();
        WorklistLines().clear();
        adjust->Start();
        // Each tick on the way must succeed, so the failure can only come from the wait under
        // test. The limit of 20 keeps a stalled phase from looping forever.
        for (int i = 0; i < 20 && adjust->Phase() != c.phase; ++i)
            ASSERT_EQ(adjust->Prepare(), 0);
        ASSERT_EQ(adjust->Phase(), c.phase);
        instrument.Load().results["GetStatus"] = 7;
        EXPECT_EQ(adjust->Prepare(), 7);
        EXPECT_EQ(adjust->Phase(), 0);
        EXPECT_EQ(host.calls.count("AdjustSettingsAborted"), 1) << host.calls.join(',').toStdString();
        EXPECT_TRUE(WorklistLines().contains(c.line)) << WorklistLines().join('|').toStdString();
        // Idle, not busy: a later start prepares again.
        instrument.Load().results.erase("GetStatus");
        adjust->Start();
        EXPECT_EQ(adjust->Prepare(), 0);
        // The first tick after a start gets from phase 1 to 2, so nothing of the failed attempt
        // blocks a new one.
        EXPECT_EQ(adjust->Phase(), 2);
    }
}

// No worklist is active and the host is not asked: the position comes from GetCheckEnginePosition.
// Unlike the full preparation, this one mixes in both cases without a standing time being set.
TEST_F(AdjustTest, CheckPreparationWashesMixesAndLoadsTheEnginesPosition)
{
    struct Case
    {
        int row;
        int column;
        QStringList calls;
    } cases[] = {{2,
                  5,
                  {"WashCapillaryAndMixer(0,1,2,0)", "SetMixWellPosition(0,16)", "MixWell(0,16,1,2)",
                   "SetLoadWellPosition(0,16)", "LoadWell(0,16)"}},
                 {0,
                  12,
                  {"WashCapillaryAndMixer(0,1,2,0)", "SetMixTubePosition(12)", "MixTube(12,1,2)",
                   "SetLoadTubePosition(12)", "LoadTube(12)"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        instrument.Load().calls.clear();
        adjust->checkRow = c.row;
        adjust->checkColumn = c.column;
        adjust->Start();
        // More ticks than the steps need. The exact list of calls below shows that the surplus
        // ones add nothing once the check's own done phase is reached.
        for (int i = 0; i < 10; ++i)
            adjust->PrepareCheck();
        EXPECT_EQ(adjust->Phase(), CZarvoAdjustSettingsProtocolTivan96::kCheckPreparationDone);
        EXPECT_EQ(instrument.Load().calls, c.calls);
        short row = 0;
        short column = 0;
        adjust->GetCurrentRowCol(&row, &column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    // Phase 0 gives 1, the same answer as the full preparation gives when idle.
    adjust->SetPhase(0);
    EXPECT_EQ(adjust->PrepareCheck(), 1);
}
