// The step-machine protocol base and the protocol engine on the manual clock: the step queries, the
// service timers, suspend, resume, abort and shutdown.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace ZarvoLegacy;

namespace
{
// Three steps: a timed one the operator may cut short, an untimed one, then a prompt; the protocol ends
// on the tick after the prompt is answered. It counts its own resets, which abort must reach.
class CTestProtocol : public CZarvoProtocol
{
public:
    // Without an engine the object serves only direct queries. The tests that start it pass one,
    // and it must be the engine they start it on, since Shutdown picks out its own protocols.
    explicit CTestProtocol(CZarvoProtocolEngine* engine = nullptr)
    {
        m_pProtocolEngine = engine;
        AllocateSteps(3);
        // The 500 ms here is repeated as a literal in OnService, which holds the move to step 2
        // until that time has passed, so change both together.
        SetStep(1, "Mixing", 500, true);
        SetStep(2, "Waiting", 0, false);
        SetStep(3, "MSG::Remove the tube##TITLE::Done", 0, true);
    }
    int GetProtocolName(std::string& name) const override
    {
        name = "Test Protocol";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1.0";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    void ReinitializeProtocolState() override
    {
        // The base resets first, then the count goes up. Being an override, it also counts resets
        // that come from the engine, which is how the abort test sees them.
        CZarvoProtocol::ReinitializeProtocolState();
        ++resets;
    }
    // m_nStepIndex is the step to enter next, one ahead of the step that is running. Case 2
    // therefore waits on step 1's clock. Started at 0 ms and ticked every 100, step 1 begins at
    // 100, step 2 at 600 and step 3 at 700.
    int OnService() override
    {
        // The base answers nonzero when the protocol is not running, 1 when idle. Such a tick
        // resets the state and leaves services alone.
        if (const int r = CZarvoProtocol::OnService())
        {
            ReinitializeProtocolState();
            return r;
        }
        ++services;
        // 0 is the index before the first tick, so the first accepted tick enters step 1.
        if (m_nStepIndex == 0)
            m_nStepIndex = 1;
        switch (m_nStepIndex)
        {
        case 1:
            break;
        case 2:
            if (StepElapsed() < 500 && !m_bForcedNextStep)
                return 0;
            break;
        // Step 2 has no wait of its own: the very next tick moves on to the prompt.
        case 3:
            break;
        // The index is 4 once the prompt is up. Ticks then do nothing until NextStep sets the
        // forced flag, and the reset that follows brings the status back to idle.
        default:
            if (!m_bForcedNextStep)
                return 0;
            ReinitializeProtocolState();
            return 0;
        }
        if (m_nStepIndex <= m_nStepCount)
            EnterStep();
        ++m_nStepIndex;
        return 0;
    }
    // Sets only the step the queries report on. m_nStepIndex and the step clock stay as they are,
    // so no step is really entered.
    void SetCurrentStep(int step) { m_nCurrentStep = step; }
    // A protocol deletes its child when it is destroyed, so a child on the stack must be detached
    // again before the parent goes.
    void SetChild(CZarvoProtocol* child) { m_pChildProtocol = child; }

    int resets = 0;
    // Counts accepted ticks only, so it stands still while the protocol is idle or suspended.
    int services = 0;
};

// The engine and the timer service run on the test's own thread here, so nothing is serviced until
// a test calls Service, and the results are exact to the tick.
class LegacyProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
    }
    void TearDown() override
    {
        // The engine goes while the manual clock is still the source. The source must be cleared
        // before the fixture ends, because it points at the member m_clock.
        m_engine.reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // Moves instrument time on a tick at a time, running the timers that are due.
    void Advance(qint64 ms)
    {
        // Steps are capped at 100 ms, the default service interval, so that no tick is jumped
        // over. A rest is moved as it is: 250 goes as 100, 100 and 50.
        for (; ms > 0; ms -= 100)
        {
            m_clock.Advance(std::min<qint64>(ms, 100));
            CZarvoTimerService::ForThisThread().Service();
        }
    }

    CZarvoManualClock m_clock;
    // Built with the fixture, and so before SetUp installs the manual clock.
    std::unique_ptr<CZarvoProtocolEngine> m_engine = std::make_unique<CZarvoProtocolEngine>();
};

TEST_F(LegacyProtocolTest, ServiceIntervalTakesMinusOneAsTheDefaultAndRefusesLess)
{
    struct Case
    {
        int set;
        int result;
        int interval;
    };
    for (const Case& c : {Case{-1, 0, 100}, Case{-2, 6, 250}, Case{0, 0, 0}, Case{6, 0, 6}})
    {
        SCOPED_TRACE(c.set);
        CTestProtocol protocol;
        // 250 differs from the default and from every value tried, so the refused -2 can be seen
        // to leave the old interval in place.
        protocol.SetServiceInterval(250);
        EXPECT_EQ(protocol.SetServiceInterval(c.set), c.result);
        EXPECT_EQ(protocol.GetServiceInterval(), c.interval);
        EXPECT_EQ(protocol.GetDefaultServiceInterval(), 100);
    }
}

TEST_F(LegacyProtocolTest, AnIdleProtocolAnswersZerosAndFiveForItsStartTime)
{
    CTestProtocol protocol;
    int64_t start = 77;
    EXPECT_EQ(protocol.GetStartTime(start), 5);
    // On failure the output keeps its old value, unlike the description below, which is cleared.
    EXPECT_EQ(start, 77);
    EXPECT_EQ(protocol.GetRunTime(), 0);
    EXPECT_EQ(protocol.GetServiceCount(), 0);
    std::string text = "old";
    EXPECT_EQ(protocol.GetStepDescription(text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(protocol.GetStepNumber(), 0);
    EXPECT_EQ(protocol.GetStepTimeRemaining(), 0);
    EXPECT_FALSE(protocol.AllowForcedNextStep());
    EXPECT_EQ(protocol.OnService(), 1); // not running
}

TEST_F(LegacyProtocolTest, StepThousandAsksTheChildAndAnswersOneWithoutIt)
{
    CTestProtocol parent;
    parent.SetCurrentStep(CZarvoProtocol::kChildStep);
    std::string text = "old";
    // The text is cleared even though the answer is 1, so a caller never shows a stale
    // description.
    EXPECT_EQ(parent.GetStepDescription(text), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(parent.GetStepNumber(), 0);
    EXPECT_EQ(parent.GetStepTimeRemaining(), 0);
    EXPECT_EQ(parent.GetStepTimeAllocated(), 0);
    EXPECT_FALSE(parent.AllowForcedNextStep());

    CTestProtocol child;
    child.SetCurrentStep(1);
    parent.SetChild(&child);
    EXPECT_EQ(parent.GetStepDescription(text), 0);
    EXPECT_EQ(text, "Mixing");
    EXPECT_EQ(parent.GetStepNumber(), 1);
    EXPECT_EQ(parent.GetStepTimeAllocated(), 500);
    EXPECT_TRUE(parent.AllowForcedNextStep());
    // The child is on the stack. Left attached, it would be deleted by the parent's destructor.
    parent.SetChild(nullptr);
}

TEST_F(LegacyProtocolTest, StepDescriptionsChangeByIndexFromZero)
{
    CTestProtocol protocol;
    protocol.ChangeStepDescription(0, "First");
    // The valid indexes are 0 to 2 for steps 1 to 3. Both 3 and -1 are ignored, which the loop
    // shows by finding steps 2 and 3 unchanged.
    protocol.ChangeStepDescription(3, "None");
    protocol.ChangeStepDescription(-1, "None");
    std::string text;
    for (const auto& [step, expected] :
         {std::pair{1, "First"}, {2, "Waiting"}, {3, "MSG::Remove the tube##TITLE::Done"}})
    {
        protocol.SetCurrentStep(step);
        protocol.GetStepDescription(text);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(LegacyProtocolTest, AStartedProtocolRunsItsStepsOnTheServiceTimer)
{
    CTestProtocol protocol(m_engine.get());
    EXPECT_EQ(m_engine->StartProtocol(&protocol, 0), 0);
    EXPECT_TRUE(m_engine->IsServiced(&protocol));
    // 99 ms falls just short of the 100 ms interval: the first service comes one full interval
    // after the start, not at once.
    Advance(99);
    EXPECT_EQ(protocol.services, 0);
    Advance(1);
    EXPECT_EQ(protocol.services, 1);
    EXPECT_EQ(protocol.GetStepNumber(), 1);
    EXPECT_EQ(protocol.GetStepTimeRemaining(), 500);
    Advance(200);
    EXPECT_EQ(protocol.GetStepTimeRemaining(), 300);
    EXPECT_EQ(protocol.GetServiceCount(), 3);
    EXPECT_EQ(protocol.GetRunTime(), 300);
    // The clock now reads 600 and step 1 began at 100, so its 500 ms are just used up and this
    // tick enters step 2.
    Advance(300);
    EXPECT_EQ(protocol.GetStepNumber(), 2);
    EXPECT_EQ(protocol.GetStepTimeRemaining(), 0); // no time allocated
    Advance(100);
    EXPECT_EQ(protocol.GetStepNumber(), 3);
    EXPECT_TRUE(protocol.AllowForcedNextStep());
    Advance(1000);
    EXPECT_EQ(protocol.GetStatus(), CZarvoProtocol::kRunning); // waits for the operator
    EXPECT_EQ(protocol.NextStep(), 0);
    Advance(100);
    EXPECT_EQ(protocol.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_FALSE(m_engine->IsServiced(&protocol)); // the tick that found it idle ended its timer

    // Reinitialised, its interval reads 0; started again it is serviced at the default, not spinning.
    EXPECT_EQ(protocol.GetServiceInterval(), 0);
    EXPECT_EQ(m_engine->StartProtocol(&protocol, 0), 0);
    const int before = protocol.services;
    m_clock.Advance(100);
    // Service returns how many timers ran. Exactly 1 shows that the restart left one timer, and
    // that it ran once for the 100 ms.
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 1);
    EXPECT_EQ(protocol.services, before + 1);
}

TEST_F(LegacyProtocolTest, AnOverrunStepHasNegativeTimeRemaining)
{
    CTestProtocol protocol(m_engine.get());
    ASSERT_EQ(m_engine->StartProtocol(&protocol, 0), 0);
    Advance(100);
    ASSERT_EQ(m_engine->SuspendProtocol(&protocol), 0);
    Advance(800); // the step clock runs on while suspended
    // Step 1 was entered at 100 ms and the clock now reads 900: 500 allocated less 800 elapsed
    // gives -300. The value is not held at zero, so callers must expect a negative one.
    EXPECT_EQ(protocol.GetStepTimeRemaining(), -300);
}

TEST_F(LegacyProtocolTest, StartRefusesABusyProtocolAndAnotherThread)
{
    CTestProtocol protocol(m_engine.get());
    // 42 is no thread this engine created. The refusal comes before any change: the status stays
    // idle and no timer is made.
    EXPECT_EQ(m_engine->StartProtocol(&protocol, 42), 3);
    EXPECT_EQ(protocol.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_FALSE(m_engine->IsServiced(&protocol));
    for (int status : {1, 2, 3})
    {
        protocol.SetStatus(status);
        EXPECT_EQ(m_engine->StartProtocol(&protocol, 0), 1);
        EXPECT_FALSE(m_engine->IsServiced(&protocol));
    }
    protocol.SetStatus(0);
    m_clock.Advance(1000);
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 0); // no timer was made
}

TEST_F(LegacyProtocolTest, ASuspendedProtocolKeepsItsTimerButIsNotServiced)
{
    CTestProtocol protocol(m_engine.get());
    EXPECT_EQ(m_engine->SuspendProtocol(&protocol), 3);
    ASSERT_EQ(m_engine->StartProtocol(&protocol, 0), 0);
    Advance(100);
    EXPECT_EQ(m_engine->ResumeProtocol(&protocol), 3); // running, not suspended
    EXPECT_EQ(m_engine->SuspendProtocol(&protocol), 0);
    EXPECT_EQ(m_engine->SuspendProtocol(&protocol), 3);
    // Ten intervals pass, yet neither the protocol's own count nor the base's service count moves.
    Advance(1000);
    EXPECT_EQ(protocol.services, 1);
    EXPECT_EQ(protocol.GetServiceCount(), 1);
    EXPECT_TRUE(m_engine->IsServiced(&protocol));
    EXPECT_EQ(m_engine->ResumeProtocol(&protocol), 0);
    Advance(100);
    EXPECT_EQ(protocol.services, 2);
    EXPECT_EQ(protocol.GetStepNumber(), 2); // the step where it stopped, its time long passed
}

TEST_F(LegacyProtocolTest, AbortResetsThroughTheSubclassAndEndsTheTimer)
{
    CTestProtocol protocol(m_engine.get());
    EXPECT_EQ(m_engine->AbortProtocol(&protocol), 3); // idle
    ASSERT_EQ(m_engine->StartProtocol(&protocol, 0), 0);
    Advance(100);
    ASSERT_EQ(m_engine->SuspendProtocol(&protocol), 0);
    const int resets = protocol.resets;
    // On this thread's timer a suspended protocol can be aborted. One serviced by an engine thread
    // answers 1 instead and stays suspended, as LegacyProtocolThreadTest expects.
    EXPECT_EQ(m_engine->AbortProtocol(&protocol), 0);
    EXPECT_EQ(protocol.resets, resets + 1);
    EXPECT_EQ(protocol.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(protocol.GetStepNumber(), 0);
    EXPECT_FALSE(m_engine->IsServiced(&protocol));
    EXPECT_EQ(m_engine->AbortProtocol(&protocol), 3);
    // The clock is moved directly, not through Advance, so that the return value of the one
    // Service call can be checked.
    m_clock.Advance(1000);
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 0);
}

TEST_F(LegacyProtocolTest, ShutdownAbortsOnlyThisEnginesProtocols)
{
    // Declared before the protocols so that it outlives them. Its protocol shares this thread's
    // timer service with those of m_engine, so Shutdown must choose by engine and not by thread.
    CZarvoProtocolEngine other;
    CTestProtocol first(m_engine.get()), second(m_engine.get()), foreign(&other);
    ASSERT_EQ(m_engine->StartProtocol(&first, 0), 0);
    ASSERT_EQ(m_engine->StartProtocol(&second, 0), 0);
    ASSERT_EQ(other.StartProtocol(&foreign, 0), 0);
    Advance(100);
    ASSERT_EQ(m_engine->SuspendProtocol(&second), 0);
    EXPECT_EQ(m_engine->Shutdown(), 0);
    EXPECT_EQ(first.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(second.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_FALSE(m_engine->IsServiced(&first));
    EXPECT_FALSE(m_engine->IsServiced(&second));
    EXPECT_EQ(foreign.GetStatus(), CZarvoProtocol::kRunning);
    Advance(100);
    // Serviced at 100 and 200 ms: the other engine's shutdown cost it no tick.
    EXPECT_EQ(foreign.services, 2);
    EXPECT_EQ(m_engine->Shutdown(), 0); // nothing left, safe to repeat
    EXPECT_EQ(other.AbortProtocol(&foreign), 0);
}
TEST_F(LegacyProtocolTest, AProtocolGoingAwayAbortsAndDeletesItsChildAndLeavesNoTimer)
{
    auto parent = std::make_unique<CTestProtocol>(m_engine.get());
    // On the heap because the parent takes ownership through SetChild and deletes it. The test
    // must not.
    auto* child = new CTestProtocol(m_engine.get());
    ASSERT_EQ(m_engine->StartProtocol(parent.get(), 0), 0);
    ASSERT_EQ(m_engine->StartProtocol(child, 0), 0);
    parent->SetChild(child);
    Advance(100);
    ASSERT_EQ(child->services, 1);
    // Kept as an address to ask about: the object is gone by the time it is used.
    const CZarvoProtocol* gone = child;
    parent.reset();
    EXPECT_FALSE(m_engine->IsServiced(gone));
    // Both timers ended with their protocols: a tick finds nothing to run (a freed one would be serviced).
    m_clock.Advance(1000);
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 0);
    EXPECT_EQ(m_engine->Shutdown(), 0);
}

TEST_F(LegacyProtocolTest, AProtocolOutlivingItsEngineGoesWithoutCallingIt)
{
    auto parent = std::make_unique<CTestProtocol>(m_engine.get());
    parent->SetChild(new CTestProtocol(m_engine.get()));
    ASSERT_EQ(m_engine->StartProtocol(parent.get(), 0), 0);
    // The protocol still holds its pointer to the engine at this point. Destroying it and its
    // child afterwards must not go through that pointer.
    m_engine.reset();
    parent.reset();
    m_clock.Advance(1000);
    EXPECT_EQ(CZarvoTimerService::ForThisThread().Service(), 0);
}
} // namespace
