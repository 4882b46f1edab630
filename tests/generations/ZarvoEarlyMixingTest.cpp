// The early sequencer's mixing on the scripted plate and tray with the test clock: which wells and tubes
// are mixed and when, the log lines, mixing ahead, and an abort without a word.
#include "ProtocolRigs.h"

#include "generations/early/CZarvoSequencerProtocolEarly.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoTube.h"
#include "worklist/CZarvoWell.h"

#include <memory>

namespace
{
// Drives the early sequencer's mixing checks directly, without running a protocol. The worklist
// supplies the speed, the duration and the allowed time after a mix, the test clock supplies the
// time, and the scripted loader records its calls and can be told to fail. Each test then compares
// the loader's calls, the engine's log lines and the well's mix start time, which moves on only
// when a mix succeeds.
class EarlyMixTest : public ProtocolRigTest
{
protected:
    void SetUp() override
    {
        ProtocolRigTest::SetUp();
        // Moves the clock on by 1000 s, so that a mix start time of 0 lies well beyond the 60 s
        // allowed below and counts as due.
        clock.Advance(1000000);
        worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        worklist.GetTray(tray);
        worklist.SetMaxAllowedTimeAfterMix(60);
        engine->SetActiveWorklist(&worklist);
        // The engine takes ownership; sequencer is only a borrowed pointer.
        sequencer = engine->Add(std::make_unique<CZarvoSequencerProtocolEarly>());
        ASSERT_EQ(sequencer->Create(engine.get()), 0);
    }
    void TearDown() override
    {
        // The worklist belongs to this fixture, so the engine has to let go of it before the base
        // class takes the rig down.
        engine->SetActiveWorklist(nullptr);
        ProtocolRigTest::TearDown();
    }
    // Rows and columns count from 1: Well(3, 5) is C05.
    CZarvoWell* Well(int row, int column)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(row, column, well);
        return well;
    }
    // Catches status and warning lines alike; tests that need one kind filter again.
    QStringList Mixes() const { return engine->log.filter("Mixing"); }
    // Mix start times are in whole seconds, whereas the clock counts milliseconds.
    int Now() const { return static_cast<int>(ZarvoClock::MonotonicMs() / 1000); }

    CZarvoWorklist worklist;
    CZarvoTray* tray = nullptr;
    CZarvoSequencerProtocolEarly* sequencer = nullptr;
};
} // namespace

TEST_F(EarlyMixTest, AWellIsMixedAtItsIndexWithTheWorklistsCodes)
{
    // Speed 3 has no name of its own, so its number is logged.
    const struct
    {
        int speed;
        const char* line;
    } cases[] = {{1, "STATUS Mixing Well C05 ,for 10 sec, Speed: Medium rpm"},
                 {3, "STATUS Mixing Well C05 ,for 10 sec, Speed: 3"}};
    // The duration is a code that starts at 0: 9 is logged as 10 sec, but the loader is handed the
    // 9 itself.
    worklist.SetMixTime(CZarvoWorklist::ZarvoMixTime(9));
    for (const auto& c : cases)
    {
        engine->log.clear();
        instrument.Load().calls.clear();
        worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(c.speed));
        Well(3, 5)->SetMixStartTime(0); // never mixed
        EXPECT_TRUE(sequencer->CheckMixTimeForWell(Well(3, 5)));
        // The loader counts wells from 0, row by row: C05 is 2 * 12 + 4 = 28. The position must be
        // set before the mix.
        EXPECT_EQ(instrument.Load().calls,
                  QStringList({"SetMixWellPosition(0,28)", QStringLiteral("MixWell(0,28,%1,9)").arg(c.speed)}));
        EXPECT_EQ(Mixes(), QStringList({c.line}));
    }
    EXPECT_EQ(CZarvoSequencerProtocolEarly::SpeedText(0), "Low rpm");
    EXPECT_EQ(CZarvoSequencerProtocolEarly::SpeedText(2), "High rpm");
}

TEST_F(EarlyMixTest, AContainerIsMixedAgainOnlyOnceItsAllowedTimeHasPassed)
{
    CZarvoWell* well = Well(1, 1);
    // Exactly 60 s is still within the allowed time; the well falls due one second later.
    well->SetMixStartTime(Now() - 60);
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(well));
    EXPECT_TRUE(instrument.Load().calls.isEmpty());
    clock.Advance(1000);
    EXPECT_TRUE(sequencer->CheckMixTimeForWell(well));
    EXPECT_EQ(well->GetMixStartTime(), Now());
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(nullptr));
    // A refused mix is not done: a warning, the well stays due.
    clock.Advance(61000);
    // 61 s after the last mix the well is due again, so a false below can only come from the
    // loader's refusal.
    const int before = well->GetMixStartTime();
    instrument.Load().results = {{"MixWell", 5}};
    EXPECT_FALSE(sequencer->CheckMixTimeForWell(well));
    EXPECT_EQ(well->GetMixStartTime(), before);
    // The log was not cleared, so the one status line is that of the successful mix above.
    EXPECT_EQ(Mixes().filter("STATUS").size(), 1);
    EXPECT_EQ(Mixes().filter("WARNING"), QStringList({"WARNING Mixing Well A01 failed: the loader answered 5"}));
}

TEST_F(EarlyMixTest, TubesAreNamedByTheirNumbers)
{
    worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(0));
    worklist.SetMixTime(CZarvoWorklist::ZarvoMixTime(2));
    // Tube numbers are padded to two digits after a T, but tube 12 is written w2. The time code 2
    // is logged as 3 and passed on as 2.
    const struct
    {
        int number;
        const char* line;
    } cases[] = {{10, "STATUS Mixing Tube T10, Time: 3, Speed: Low rpm"},
                 {3, "STATUS Mixing Tube T03, Time: 3, Speed: Low rpm"},
                 {12, "STATUS Mixing Tube w2, Time: 3, Speed: Low rpm"}};
    for (const auto& c : cases)
    {
        engine->log.clear();
        instrument.Load().calls.clear();
        CZarvoTube tube;
        tube.SetTubeNumber(c.number);
        EXPECT_TRUE(sequencer->CheckMixTimeForTube(&tube));
        EXPECT_EQ(instrument.Load().calls, QStringList({QStringLiteral("SetMixTubePosition(%1)").arg(c.number),
                                                        QStringLiteral("MixTube(%1,0,2)").arg(c.number)}));
        EXPECT_EQ(Mixes(), QStringList({c.line}));
    }
    // A well handed to the tube check is turned down.
    EXPECT_FALSE(sequencer->CheckMixTimeForTube(Well(1, 1)));
    // A tube the loader cannot mix: a warning, no line of a mix done.
    engine->log.clear();
    instrument.Load().results = {{"MixTube", 4}};
    CZarvoTube tube;
    tube.SetTubeNumber(12);
    EXPECT_FALSE(sequencer->CheckMixTimeForTube(&tube));
    EXPECT_EQ(Mixes(), QStringList({"WARNING Mixing Tube w2 failed: the loader answered 4"}));
}

TEST_F(EarlyMixTest, MixingAheadTargetsTheWellTwoColumnsOn)
{
    worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(0));
    worklist.SetMixTime(CZarvoWorklist::ZarvoMixTime(0));
    // The whole row is to be acquired, so only the edge of the plate can stop a mix in the first
    // checks.
    for (int column = 1; column <= 12; ++column)
        Well(2, column)->SetAcquisitionState(true);
    // Two columns on from 11 and 12 would be 13 and 14, past the last column; from 10 it is 12,
    // hence B12 below.
    EXPECT_FALSE(sequencer->DoForwardMix(Well(2, 11)));
    EXPECT_FALSE(sequencer->DoForwardMix(Well(2, 12)));
    EXPECT_TRUE(Mixes().isEmpty());
    EXPECT_TRUE(sequencer->DoForwardMix(Well(2, 10)));
    EXPECT_EQ(Mixes(), QStringList({"STATUS Mixing Well B12 ,for 1 sec, Speed: Low rpm"}));
    // A refused mix is not logged as done: it is a warning, and the well stays due.
    engine->log.clear();
    instrument.Load().results = {{"MixWell", 5}};
    const int before = Well(2, 3)->GetMixStartTime();
    EXPECT_FALSE(sequencer->DoForwardMix(Well(2, 1)));
    EXPECT_EQ(Mixes(), QStringList({"WARNING Mixing Well B03 failed: the loader answered 5"}));
    EXPECT_EQ(Well(2, 3)->GetMixStartTime(), before);
    // A well not to be acquired is not mixed.
    Well(2, 5)->SetAcquisitionState(false);
    engine->log.clear();
    // Targets column 5, which has just been switched off. The loader is still set to fail, so even
    // an attempt would have logged a warning; an empty list shows that there was none.
    EXPECT_FALSE(sequencer->DoForwardMix(Well(2, 3)));
    EXPECT_TRUE(Mixes().isEmpty());
}

TEST_F(EarlyMixTest, AnAbortedRunEndsWithoutALogLine)
{
    int ends = 0;
    QObject::connect(sequencer, &CZarvoProtocol::EndOfProtocol, [&] { ++ends; });
    // Clears whatever the setup logged, so that a line found afterwards must come from the abort.
    engine->log.clear();
    EXPECT_EQ(sequencer->OnAbort(), 0);
    EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join("\n").toStdString();
    // An abort does not emit EndOfProtocol either, so a listener cannot rely on that signal to
    // learn of it.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(sequencer->GetStatus(), 0);
    EXPECT_EQ(sequencer->GetServiceCount(), 0);
}
