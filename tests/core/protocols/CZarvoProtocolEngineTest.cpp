/*
 * Drives the protocol engine through start, suspend, resume, abort and shutdown, checking return
 * codes, protocol status and how often each protocol is serviced. The second argument of
 * StartProtocol picks the mode: 0 services the protocol from timers in the caller's event loop, an
 * id from CreateThread services it on that thread. Some tests use the rig, where ticks and clock
 * are moved by hand; others build a bare engine and wait for real timers or threads. In those, the
 * protocols are declared before the engine so that they outlive it.
 */
#include "ProtocolTestRig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Runs the event loop until the condition holds; false when it does not within the time allowed.
bool processUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds gives true whatever
    // time is allowed.
    while (!condition())
    {
        if (deadline.hasExpired())
            return false;
        // Timers of this thread fire only while events are processed. The call returns as soon as
        // nothing is pending, so the short sleep after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

// Waits (without an event loop of our own) until the condition holds.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    // No events are processed here, so timers of the calling thread stand still. Progress seen
    // through this function must come from another thread, which is what the thread mode tests
    // want to show.
    QDeadlineTimer deadline(ms);
    while (!condition())
    {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return true;
}

// A protocol that stays in its only step until it is skipped, serviced every millisecond.
std::unique_ptr<TestProtocol> waiting(const QString& name)
{
    // A duration of 0 gives "wait" no time limit. NextStep moves on to "end", and reaching that
    // finishes the run.
    auto p = std::make_unique<TestProtocol>(
        name, std::vector<TestStep>{{"wait", 0, "<Step/>"}, {"end", 0, "<Step/>"}});
    p->SetServiceInterval(1);
    return p;
}
} // namespace

// A null protocol gives 6, an unknown thread id 3, and a protocol already in service 1, whether it
// is running or suspended.
TEST(ProtocolEngine, StartRefusals)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("P", {{"wait", 0, "<Step/>"}, {"end", 0, "<Step/>"}});
    EXPECT_EQ(rig.Engine()->StartProtocol(nullptr, 0), 6);
    EXPECT_EQ(rig.Engine()->StartProtocol(p, 77), 3);
    // A refused start must leave the protocol idle, so that the valid start on the next line can
    // still succeed.
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    EXPECT_EQ(rig.Engine()->StartProtocol(p, 0), 1);
    ASSERT_EQ(rig.Engine()->SuspendProtocol(p), 0);
    EXPECT_EQ(rig.Engine()->StartProtocol(p, 0), 1);
    // The refused second and third starts must not have entered the protocol again.
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 1);
}

TEST(ProtocolEngine, SuspendedProtocolKeepsItsTimerButIsNotServiced)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("P", {{"timed", 1000, "<Step/>"}, {"end", 0, "<Step/>"}});
    // Never started, so the engine does not know it and answers 3; a null pointer gives 1 instead.
    TestProtocol never("Never", {});
    EXPECT_EQ(rig.Engine()->SuspendProtocol(&never), 3);
    EXPECT_EQ(rig.Engine()->ResumeProtocol(&never), 3);
    EXPECT_EQ(rig.Engine()->SuspendProtocol(nullptr), 1);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    EXPECT_EQ(rig.Engine()->ResumeProtocol(p), 0); // running: nothing to resume
    rig.Tick(2);
    ASSERT_EQ(rig.Engine()->SuspendProtocol(p), 0);
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolSuspended);
    // In timer mode, suspending twice is accepted with 0. In thread mode the second call gives 1.
    EXPECT_EQ(rig.Engine()->SuspendProtocol(p), 0);
    const int services = p->services;
    rig.Tick(20);
    EXPECT_EQ(p->services, services);
    // A suspended protocol still counts as in service, although it gets no service calls.
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 1);
    ASSERT_EQ(rig.Engine()->ResumeProtocol(p), 0);
    // The allocation counted on through the suspension: the step ends at the first tick.
    rig.Tick();
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
}

TEST(ProtocolEngine, AbortOfIdleOrUnknownProtocols)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("P", {{"wait", 0, "<Step/>"}, {"end", 0, "<Step/>"}});
    TestProtocol never("Never", {});
    EXPECT_EQ(rig.Engine()->AbortProtocol(nullptr), 1);
    EXPECT_EQ(rig.Engine()->AbortProtocol(&never), 3);
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    // Makes a state in which the engine still lists the protocol but it has nothing to abort. The
    // abort then returns 0 without reaching the protocol, and the entry stays until the next tick
    // clears it.
    p->ReinitializeProtocolState(); // in service, but idle
    EXPECT_EQ(rig.Engine()->AbortProtocol(p), 0);
    EXPECT_EQ(p->aborts, 0);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 1);
    rig.Tick();
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
    long thread = 0;
    EXPECT_EQ(rig.Engine()->GetProtocolThread(p, thread), 3);
    // The variable started at 0, so -1 shows that a failed lookup overwrites it and cannot be
    // mistaken for timer mode.
    EXPECT_EQ(thread, -1);
}

// Longest run first; protocols started in the same millisecond are all there, the earlier started first.
TEST(ProtocolEngine, ServicedProtocolsByDecreasingRunTime)
{
    // Only the clock moves in this test and no tick runs, so the protocols without steps stay in
    // service.
    ProtocolRig rig;
    TestProtocol* a = rig.Add("A", {});
    TestProtocol* b = rig.Add("B", {});
    TestProtocol* c = rig.Add("C", {});
    TestProtocol* d = rig.Add("D", {});
    CZarvoProtocolEngine* engine = rig.Engine();
    ASSERT_EQ(engine->StartProtocol(a, 0), 0);
    rig.clock.Advance(1000);
    ASSERT_EQ(engine->StartProtocol(b, 0), 0);
    rig.clock.Advance(1000);
    ASSERT_EQ(engine->StartProtocol(c, 0), 0);
    // By now A has run for 2000 ms, B for 1000 and C for 0, which gives the order A, B, C. An
    // index past the end or below zero gives null.
    EXPECT_EQ(engine->GetServicedProtocol(0), a);
    EXPECT_EQ(engine->GetServicedProtocol(1), b);
    EXPECT_EQ(engine->GetServicedProtocol(2), c);
    EXPECT_EQ(engine->GetServicedProtocol(3), nullptr);
    EXPECT_EQ(engine->GetServicedProtocol(-1), nullptr);
    // D starts in the same millisecond as C, so both have run for 0 ms. Neither may hide the
    // other, and C keeps its place ahead of D.
    ASSERT_EQ(engine->StartProtocol(d, 0), 0);
    EXPECT_EQ(engine->GetServicedProtocol(2), c);
    EXPECT_EQ(engine->GetServicedProtocol(3), d);
    // Starts at -1 so that the 0 checked below must have been written by the call; 0 stands for a
    // protocol serviced by timers.
    long thread = -1;
    EXPECT_EQ(engine->GetProtocolThread(d, thread), 0);
    EXPECT_EQ(thread, 0);
}

TEST(ProtocolEngine, TimerEventsOfUnknownTimersAreIgnored)
{
    ProtocolRig rig;
    TestProtocol* p = rig.Add("P", {{"wait", 0, "<Step/>"}, {"end", 0, "<Step/>"}});
    ASSERT_EQ(rig.Engine()->StartProtocol(p, 0), 0);
    QTimerEvent stray(987654);
    // sendEvent delivers the event before it returns, so the service count can be checked at once
    // without running the event loop.
    QCoreApplication::sendEvent(rig.Engine(), &stray);
    EXPECT_EQ(p->services, 0);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 1);
}

// The service timers are real Qt timers at the protocol's interval, divided by the time scale.
TEST(ProtocolEngine, TimersServiceTheProtocols)
{
    auto p = waiting("P");
    CZarvoProtocolEngine engine;
    p->SetServiceInterval(5000);
    // 5000 ms divided by 5000 gives a timer of 1 ms. If the scale were ignored, the first service
    // would come only after five seconds and the wait below would run out.
    ZarvoClock::SetTimeScale(5000.0);
    ASSERT_EQ(engine.StartProtocol(p.get(), 0), 0);
    EXPECT_TRUE(processUntil([&] { return p->services >= 3; }));
    // Three services have not moved the protocol on; only NextStep does.
    EXPECT_EQ(p->GetStepNumber(), 1);
    p->NextStep();
    EXPECT_TRUE(processUntil([&] { return engine.GetServicedProtocolCount() == 0; }));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    // The scale is static and would otherwise carry over into the tests that follow in this
    // process.
    ZarvoClock::SetTimeScale(1.0);
}

TEST(ProtocolEngine, ShutdownAbortsEveryProtocolInService)
{
    auto running = waiting("Running");
    auto idle = waiting("Idle");
    CZarvoProtocolEngine engine;
    ASSERT_EQ(engine.StartProtocol(running.get(), 0), 0);
    ASSERT_EQ(engine.StartProtocol(idle.get(), 0), 0);
    // Idle but still listed, as in the abort test. Shutdown treats it differently from
    // AbortProtocol: it does reach the protocol, so its abort count becomes 1.
    idle->ReinitializeProtocolState();
    EXPECT_EQ(engine.Shutdown(), 0);
    EXPECT_EQ(running->aborts, 1);
    EXPECT_EQ(idle->aborts, 1);
    EXPECT_EQ(engine.GetServicedProtocolCount(), 0);
}

// One engine's shutdown leaves the other engines' protocols in service.
TEST(ProtocolEngine, ShutdownLeavesOtherEnginesAlone)
{
    auto a = waiting("A");
    auto b = waiting("B");
    auto first = std::make_unique<CZarvoProtocolEngine>();
    CZarvoProtocolEngine second;
    ASSERT_EQ(first->StartProtocol(a.get(), 0), 0);
    ASSERT_EQ(second.StartProtocol(b.get(), 0), 0);
    EXPECT_EQ(first->Shutdown(), 0);
    // Destroying the first engine as well shows that the second needs nothing from it.
    first.reset();
    const int before = b->services;
    // Three further services after the other engine is gone prove that B's timer is still alive;
    // the count is taken first so that earlier services do not help.
    EXPECT_TRUE(processUntil([&] { return b->services >= before + 3; }));
    second.ServiceTick();
    EXPECT_EQ(second.GetServicedProtocolCount(), 1);
    EXPECT_EQ(a->aborts, 1);
    EXPECT_EQ(b->aborts, 0);
}

// A failing abort does not end the shutdown half-way: every timer stops, so none ticks into a freed engine.
TEST(ProtocolEngine, ShutdownStopsAllTimersWhenAnAbortFails)
{
    auto stubborn = waiting("Stubborn");
    auto other = waiting("Other");
    auto engine = std::make_unique<CZarvoProtocolEngine>();
    stubborn->abortResult = 7;
    ASSERT_EQ(engine->StartProtocol(stubborn.get(), 0), 0);
    ASSERT_EQ(engine->StartProtocol(other.get(), 0), 0);
    // Both timers must have fired before the shutdown; otherwise the silence checked at the end
    // would prove nothing.
    EXPECT_TRUE(processUntil([&] { return stubborn->services > 0 && other->services > 0; }));
    // The failing protocol's own code is passed on as the result, yet the other protocol is still
    // aborted and the list is emptied.
    EXPECT_EQ(engine->Shutdown(), 7);
    EXPECT_EQ(engine->GetServicedProtocolCount(), 0);
    EXPECT_EQ(other->aborts, 1);
    engine.reset();
    const int services = stubborn->services + other->services;
    // At an interval of 1 ms, a timer left running would fire several times in these 20 ms. The
    // engine is already destroyed, so the counts must not move.
    QDeadlineTimer deadline(20);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(stubborn->services + other->services, services);
}

// The numbers come from one sequence shared by all engines, so an id names one thread across them:
// if the first is 5, the others are 6, 7 and 8. They start above 0 because 0 means timer mode.
TEST(ProtocolEngine, ThreadNumbersGrowAcrossEngines)
{
    CZarvoProtocolEngine first;
    CZarvoProtocolEngine second;
    int a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(first.CreateThread(a, QThread::NormalPriority), 0);
    ASSERT_EQ(first.CreateThread(b, QThread::TimeCriticalPriority), 0);
    ASSERT_EQ(second.CreateThread(c, QThread::LowPriority), 0);
    ASSERT_EQ(second.CreateThread(d, QThread::InheritPriority), 0);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(d, a + 3);
    EXPECT_EQ(first.Shutdown(), 0);
    EXPECT_EQ(second.Shutdown(), 0);
}

// In thread mode the protocol is started, serviced, suspended, resumed and aborted on its thread.
TEST(ProtocolEngine, ThreadModeRunsTheProtocolOnItsThread)
{
    auto p = waiting("Threaded"); // outlives the engine
    CZarvoProtocolEngine engine;
    int threadId = 0;
    ASSERT_EQ(engine.CreateThread(threadId, QThread::NormalPriority), 0);
    ASSERT_EQ(engine.StartProtocol(p.get(), threadId), 0);
    long reported = 0;
    EXPECT_EQ(engine.GetProtocolThread(p.get(), reported), 0);
    EXPECT_EQ(reported, threadId);
    // This thread only sleeps while waiting, so the three services cannot come from a timer here.
    ASSERT_TRUE(waitUntil([&] { return p->services >= 3; }));
    EXPECT_NE(p->serviceThread.load(), QThread::currentThread());
    EXPECT_EQ(engine.StartProtocol(p.get(), threadId), 1);

    ASSERT_EQ(engine.SuspendProtocol(p.get()), 0);
    EXPECT_EQ(engine.SuspendProtocol(p.get()), 1); // the thread refuses what is not running
    // Read after SuspendProtocol has returned. The count then has to hold still for 5 ms at an
    // interval of 1 ms, so the suspension must already be in force on the thread by the time the
    // call returns.
    const int services = p->services;
    QThread::msleep(5);
    EXPECT_EQ(p->services, services);
    ASSERT_EQ(engine.ResumeProtocol(p.get()), 0);
    ASSERT_TRUE(waitUntil([&] { return p->services > services; }));

    ASSERT_EQ(engine.AbortProtocol(p.get()), 0);
    // Checked without waiting: AbortProtocol returns only after the thread has carried out the
    // abort.
    EXPECT_EQ(p->aborts, 1);
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(engine.GetServicedProtocolCount(), 0);
    EXPECT_EQ(engine.GetProtocolThread(p.get(), reported), 3);

    // Started again, it ends by itself on the thread and leaves both maps.
    ASSERT_EQ(engine.StartProtocol(p.get(), threadId), 0);
    // The protocol begins on its own thread, so the test waits until step 1 has been entered
    // before it asks for the next one.
    ASSERT_TRUE(waitUntil([&] { return p->GetStepNumber() == 1; }));
    p->NextStep();
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both lookups have to agree in the same pass, since the thread clears them on its own
            // while this one is polling.
            return engine.GetServicedProtocolCount() == 0 && engine.GetProtocolThread(p.get(), reported) == 3;
        }));
    EXPECT_EQ(p->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(engine.Shutdown(), 0);
}

// A child starts in the mode of its parent: on the parent's thread, started from the parent's tick.
TEST(ProtocolEngine, ChildOfAThreadedProtocolRunsOnTheSameThread)
{
    ProtocolRig rig;
    int threadId = 0;
    ASSERT_EQ(rig.Engine()->CreateThread(threadId, QThread::NormalPriority), 0);
    TestProtocol* child = rig.Add("Child", {{"wait", 0, "<Step/>"}, {"end", 0, "<Step/>"}});
    // The first step names the child to start. The parent then stays in "wait", so it is still
    // running when the abort comes.
    TestProtocol* parent = rig.Add("Parent", {{"start", 0, "<Step><ChildProtocol name=\"Child\"/></Step>"},
                                              {"wait", 0, "<Step/>"},
                                              {"end", 0, "<Step/>"}});
    child->SetServiceInterval(1);
    parent->SetServiceInterval(1);
    ASSERT_EQ(rig.Engine()->StartProtocol(parent, threadId), 0);
    ASSERT_TRUE(waitUntil([&] { return child->services > 0; }));
    long reported = 0;
    EXPECT_EQ(rig.Engine()->GetProtocolThread(child, reported), 0);
    EXPECT_EQ(reported, threadId);
    // The reported id alone could be right while the work ran elsewhere, so the threads that
    // actually serviced the two are compared as well.
    EXPECT_EQ(child->serviceThread.load(), parent->serviceThread.load());
    // Aborting the parent takes the child along, on their thread.
    EXPECT_EQ(rig.Engine()->AbortProtocol(parent), 0);
    EXPECT_EQ(child->aborts, 1);
    EXPECT_EQ(rig.Engine()->GetServicedProtocolCount(), 0);
}

// Shutdown aborts the threaded protocols and ends the threads.
TEST(ProtocolEngine, ShutdownEndsTheThreads)
{
    auto p = waiting("Threaded");
    auto engine = std::make_unique<CZarvoProtocolEngine>();
    int threadId = 0;
    ASSERT_EQ(engine->CreateThread(threadId, QThread::NormalPriority), 0);
    ASSERT_EQ(engine->StartProtocol(p.get(), threadId), 0);
    ASSERT_TRUE(waitUntil([&] { return p->services > 0; }));
    EXPECT_EQ(engine->Shutdown(), 0);
    EXPECT_EQ(p->aborts, 1);
    // After the shutdown the thread id is unknown, and a start with it is refused with 3 just like
    // an invented id.
    EXPECT_EQ(engine->StartProtocol(p.get(), threadId), 3);
    const int services = p->services;
    // The engine is destroyed while the protocol lives on, so a thread still running would show up
    // as a growing service count.
    engine.reset();
    QThread::msleep(5);
    EXPECT_EQ(p->services, services);
}
