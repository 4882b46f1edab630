// The early step service: its ten elements, its waits, time-outs and raw-data buffer, and how a run ends.
#include "generations/early/CZarvoEarlyStepProtocol.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoRawDataWait.h"
#include "EarlyTestDrivers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace early_test;

// Drives the early step service tick by tick against a scripted instrument and a test clock, and
// checks what it logs, which driver calls it makes and how its runs end. The fixture builds an
// engine for each test; Start turns pairs of time and XML into a numbered step table, hands it to
// a protocol added to that engine and starts the run. Tick then advances the clock and services
// the protocol engine, so a test decides exactly when a time-out falls due. Results gather in the
// engine's log, the instrument's call list and the list of ends.
class CSteps : public CZarvoEarlyStepProtocol
{
public:
    CSteps() : CZarvoEarlyStepProtocol(QStringLiteral("Early Steps"), QStringLiteral("1.0")) {}
    using CZarvoEarlyStepProtocol::SetSteps;
};

class EarlySteps : public EarlyLibraryTest
{
protected:
    void SetUp() override
    {
        EarlyLibraryTest::SetUp();
        engine = std::make_unique<CLogEngine>();
        ASSERT_EQ(engine->Initialize(&instrument), 0);
    }
    void TearDown() override
    {
        // Reverse of SetUp: the engine is shut down and destroyed while the instrument it was
        // given and the base fixture are still there.
        engine->Shutdown();
        engine.reset();
        EarlyLibraryTest::TearDown();
    }

    // A protocol of steps (allocated ms, inner XML), started.
    CSteps* Start(std::initializer_list<std::pair<long, QString>> steps)
    {
        // The protocol is moved into the engine, so the pointer returned here is for use only and
        // must not be deleted by a test.
        auto* p = engine->Add(std::make_unique<CSteps>());
        EXPECT_EQ(p->Create(engine.get()), 0);
        std::vector<CZarvoProtocol::ProtocolStep> table;
        int n = 0;
        for (const auto& [ms, xml] : steps)
        {
            CZarvoProtocol::ProtocolStep step;
            // Steps are numbered from 1 in the order given, and the generated descriptions "Step
            // 1", "Step 2" are what the end signal later reports.
            step.nStepNumber = ++n;
            step.strDescription = QStringLiteral("Step %1").arg(n);
            step.lnTimeAllocated = ms;
            step.strXML = QStringLiteral("<Step>%1</Step>").arg(xml);
            table.push_back(step);
        }
        p->SetSteps(table);
        // Records one "name: last step" entry for each end signal. A run stopped by a failing
        // element adds none, so an empty list next to an idle status means the run ended without
        // completion.
        QObject::connect(p, &CZarvoProtocol::EndOfProtocol,
                         [this](const QString& name, const QString& last) { ends << name + ": " + last; });
        EXPECT_EQ(engine->GetProtocolEngine()->StartProtocol(p, 0), 0);
        return p;
    }
    void Tick(qint64 ms = 100)
    {
        // The clock moves before the service runs, so the service already sees the new time:
        // Tick(500) is one service call 500 ms later, not several small ones.
        clock.Advance(ms);
        engine->GetProtocolEngine()->ServiceTick();
    }
    QStringList Calls() const { return instrument.run.calls; }

    CScriptedInstrument instrument;
    std::unique_ptr<CLogEngine> engine;
    QStringList ends;
};
} // namespace

TEST_F(EarlySteps, AOneStepProtocolCompletesOnItsFirstTick)
{
    CSteps* p = Start({{60000, "<AssayLog str=\"one\" logType=\"Action\"/>"}});
    Tick();
    // A log entry starts with the number of its type: "Action" gives 1 here, and the elements
    // without a logType in the other tests give 2.
    EXPECT_EQ(engine->log, QStringList({"1 one"}));
    EXPECT_EQ(ends, QStringList({"Early Steps: Step 1"}));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
}

TEST_F(EarlySteps, AProtocolWithoutStepsEndsItsRun)
{
    CSteps* p = Start({});
    Tick();
    // With no step to name, the signal still comes, with an empty text behind the colon.
    EXPECT_EQ(ends, QStringList({"Early Steps: "}));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
}

TEST_F(EarlySteps, AWasteStepEndsWhenThePumpIsIdle)
{
    CSteps* p = Start({{60000, "<Motor action=\"Waste\" speed=\"500\"/>"}, {0, "<AssayLog str=\"after\"/>"}});
    Tick();
    EXPECT_TRUE(Calls().contains("PrepareForWaste"));
    EXPECT_TRUE(Calls().contains("StartWaste"));
    // About 300 ms of the step's 60 s have passed and the pump still counts as busy, so the second
    // step must not have logged yet.
    Tick();
    Tick();
    EXPECT_TRUE(engine->log.isEmpty());
    // Only the pump's state changes here. The next tick both ends the waste step and runs the last
    // step, long before the 60 s are up.
    instrument.run.pumpBusy = false;
    Tick();
    EXPECT_EQ(engine->log, QStringList({"2 after"}));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
}

TEST_F(EarlySteps, AStepWithoutTimeOrWaitWaitsForTheOperator)
{
    // An allocated time of 0 sets no time-out: 50 ticks of one second leave the first step in
    // place until NextStep releases it.
    CSteps* p = Start({{0, ""}, {0, "<AssayLog str=\"second\"/>"}});
    for (int i = 0; i < 50; ++i)
        Tick(1000);
    EXPECT_TRUE(engine->log.isEmpty());
    p->NextStep();
    Tick();
    EXPECT_EQ(engine->log, QStringList({"2 second"}));
}

TEST_F(EarlySteps, AnAcquisitionThatRunsOutOfTimeIsLoggedOnceAndTheRunMovesOn)
{
    Start({{1000, "<DataAcq state=\"Start\"/>"}, {0, "<DataAcq state=\"Stop\"/>"}});
    Tick();
    ASSERT_TRUE(instrument.run.IsEventDetectionOn());
    Tick(500);
    EXPECT_TRUE(engine->log.isEmpty());
    // 500 + 600 = 1100 ms since the first tick, past the step's 1000. The same tick logs the
    // time-out and runs the Stop step, so detection is off and the run has ended.
    Tick(600);
    EXPECT_EQ(engine->log, QStringList({"4 The run timed out before enough events were acquired."}));
    EXPECT_FALSE(instrument.run.IsEventDetectionOn());
    EXPECT_EQ(ends.size(), 1);
}

// The tick count wraps during the step: the time-out still comes after the step's time.
TEST_F(EarlySteps, TimeOutsSurviveTheTickWrap)
{
    // Puts the clock 300 ms before the largest 32-bit value. The first tick starts the step 200 ms
    // before it; 700 ms later a 32-bit count reads 499, yet the time elapsed, taken modulo 2^32,
    // is 700 and below 1000. The tick of 400 ms makes it 1100.
    clock.Advance(qint64(0xFFFFFFFFu) - 300 - clock.MonotonicMs());
    Start({{1000, ""}, {0, "<AssayLog str=\"late\"/>"}});
    Tick();
    Tick(700);
    EXPECT_TRUE(engine->log.isEmpty());
    Tick(400);
    EXPECT_EQ(engine->log, QStringList({"2 late"}));
}

TEST_F(EarlySteps, RawDataFillOneMillionBytesForTheBaseline)
{
    // A block size that does not divide one million: three blocks make 900003 bytes, so the fourth
    // fits only in part and the count must stop exactly at the buffer's size.
    instrument.run.rawBlock = 300001;
    CSteps* p = Start({{60000, "<RawDataColl state=\"Start\"/>"},
                       {0, "<RawDataColl state=\"Stop\"/><ComputeBaseline/><AssayLog str=\"done\"/>"}});
    Tick();
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(p->GetCollectedRawBytes(), CZarvoEarlyStepProtocol::kRawBufferBytes);
    p->NextStep();
    Tick();
    EXPECT_EQ(engine->log, QStringList({"2 done"}));
    // The collected bytes are gone once the run has computed its baseline and ended.
    EXPECT_EQ(p->GetCollectedRawBytes(), 0);
}

// A collection step whose time is up waits for its first whole block, by the runner's one rule: data that
// starts late still feeds the baseline; none at all ends the step at the limit, and the baseline step
// then stops the run with an ERROR instead of leaving the baseline unset.
TEST_F(EarlySteps, RawDataCollectionWaitsForItsFirstBlockOrTheBaselineFails)
{
    for (const bool late : {true, false})
    {
        SCOPED_TRACE(late);
        // Both passes share one engine, clock and instrument, so the log, the ends and the block
        // size of the previous pass have to be reset.
        engine->log.clear();
        ends.clear();
        instrument.run.rawBlock = 0;
        CSteps* p = Start({{1000, "<RawDataColl state=\"Start\"/>"},
                           {0, "<RawDataColl state=\"Stop\"/><ComputeBaseline/><AssayLog str=\"done\"/>"}});
        Tick();
        for (int i = 0; i < 20; ++i)
            Tick();
        // Twice its time, still collecting.
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolRunning);
        EXPECT_TRUE(engine->log.isEmpty());
        if (late)
            instrument.run.rawBlock = 40000;
        // Enough ticks of 100 ms to cover the whole wait limit and 500 ms more, so the pass
        // without data is sure to reach it.
        for (int i = 0; i < int(ZarvoRawDataWait::kLimitMs / 100) + 5; ++i)
            Tick();
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
        if (late)
        {
            EXPECT_EQ(engine->log, QStringList({"2 done"}));
            EXPECT_EQ(ends.size(), 1);
        }
        else
        {
            // The log holds the ERROR alone: the AssayLog behind ComputeBaseline did not run.
            EXPECT_EQ(engine->log, QStringList({QStringLiteral("8 ") + ZarvoRawDataWait::NoRawDataText()}));
            EXPECT_TRUE(ends.isEmpty());
        }
    }
}

// Elements these builds do not know, a Motor action they do not run and a missing speed end the run at
// that step without completion; the elements before a failing one have run, those after it have not.
TEST_F(EarlySteps, AFailingElementEndsTheRunWithoutCompletion)
{
    // The last two elements are known to these builds, but come without the "line" and "freq"
    // attributes that the driver test below gives them.
    const char* texts[] = {
        "<AssayLog str=\"first\"/><Motor action=\"Clean\" speed=\"100\"/><AssayLog str=\"third\"/>",
        "<AssayLog str=\"first\"/><Motor action=\"Waste\"/><AssayLog str=\"third\"/>",
        "<AssayLog str=\"first\"/><Dialog text=\"x\"/><AssayLog str=\"third\"/>",
        "<AssayLog str=\"first\"/><GoTo step=\"1\"/><AssayLog str=\"third\"/>",
        "<AssayLog str=\"first\"/><Laser color=\"Red\" state=\"On\"/><AssayLog str=\"third\"/>",
        "<AssayLog str=\"first\"/><RawDataRate useMax=\"yes\"/><AssayLog str=\"third\"/>",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        engine->log.clear();
        ends.clear();
        CSteps* p = Start({{0, text}, {0, "<AssayLog str=\"never\"/>"}});
        Tick();
        EXPECT_EQ(engine->log, QStringList({"2 first"}));
        EXPECT_TRUE(ends.isEmpty());
        EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
        // One more tick shows that the stopped run neither goes on to its second step nor repeats
        // the first.
        Tick();
        EXPECT_EQ(engine->log, QStringList({"2 first"}));
    }
}

TEST_F(EarlySteps, LaserPmtAndRateElementsReachTheRunDriver)
{
    Start({{0, "<Laser line=\"0\" state=\"On\"/><PMT param=\"1\" state=\"True\"/><RawDataRate freq=\"20000\"/>"}});
    Tick();
    // An end signal means that none of the three elements failed, since a failing one ends the run
    // without it.
    EXPECT_EQ(ends.size(), 1);
    bool on = false;
    instrument.run.GetLaserLineState(0, on);
    EXPECT_TRUE(on);
    instrument.run.GetPMParameterState(1, on);
    EXPECT_TRUE(on);
    EXPECT_EQ(instrument.run.GetRawDataRate(), 20000);
}
