// The engine's acquisition cycle, termination, listeners, gate statistics, settings and event log.
#include "engine/CZarvoAssayEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "engine/CZarvoCellularEventListener.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Records every call a listener receives.
struct RecordingListener : CZarvoCellularEventListener
{
    // Holds the begin, end and terminated calls in the order they came; the per-event calls go to
    // the counter instead, so a test can compare this list even after a thousand events.
    QStringList calls;
    // Adds up over the listener's whole life. A test that measures one tick sets it to 0 just
    // before that tick.
    long announced = 0;
    int BeginUpdateCellularEvents(long first, long last) override
    {
        calls << QString("begin %1 %2").arg(first).arg(last);
        return 0;
    }
    int UpdateCellularEvent(long) override
    {
        ++announced;
        return 0;
    }
    int EndUpdateCellularEvents() override
    {
        calls << "end";
        return 0;
    }
    int TerminationCountReached() override
    {
        calls << "terminated";
        return 0;
    }
};

// An engine whose repository holds "X" and "TIME"; the events a test hands to Tick arrive during the
// acquisition tick, as detection would add them.
class CycleEngine : public CTestAssayEngine
{
public:
    std::vector<float> pending;
    // Stands in for detection: the samples and their count are ignored, and the pending values
    // become events, with the value in cell 0 and the event's own index in cell 1, the "TIME"
    // parameter.
    int ProcessRAWData(short*, long) override
    {
        CZarvoEventRepository* r = GetActiveEventRepository();
        for (float v : pending)
        {
            float* row = nullptr;
            // When the repository refuses a row the loop ends, and the values not yet stored are
            // dropped by the clear below.
            if (r->CreateEventA(row) != 0)
                break;
            row[0] = v;
            // The new row is already counted here, hence the minus 1: the first event gets time 0
            // and the thousandth gets 999. Several tests work out their expected figures from
            // this.
            row[1] = static_cast<float>(r->GetNumEvents() - 1);
        }
        // Without the clear, a further call would store the same values a second time.
        pending.clear();
        return 0;
    }
};

// Brings up a complete engine on a simulated driver and takes it down again. The engine is given
// pointers to the driver and the listener, so the destructor shuts it down in its body, while the
// members still exist.
struct CycleRig
{
    CTestInstrumentDriver driver{4, 40000, 16};
    CycleEngine engine;
    RecordingListener listener;
    CZarvoEventRepository* repository = nullptr;

    CycleRig()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A failed step is therefore reported, but the set-up runs on.
        EXPECT_TRUE(InitZarvo13());
        CZarvoLibraryContext::Instance().GetBufferPool()->SetConsumerActive(0, true);
        // The hook is handed over before Initialize, so that the repository has its two parameters
        // by the time the listener is registered and the first tick arrives.
        engine.prepareDetection = [](CTestAssayEngine& e) {
            CZarvoEventRepository* r = e.GetActiveEventRepository();
            if (r->Create(2, false) != 0)
                return 1;
            // The third argument is the short name, and it is this one ("X") that the regions and
            // the statistics calls of the tests ask for.
            r->SetParameterName(0, "X value", "X", false, false);
            r->SetParameterName(1, "Time", "TIME", false, false);
            return 0;
        };
        EXPECT_EQ(engine.Initialize(&driver), 0);
        repository = engine.GetActiveEventRepository();
        engine.RegisterCellularEventListener(&listener);
    }
    ~CycleRig()
    {
        // The engine goes down before the process-wide library context is reset; the next rig then
        // starts from its own InitZarvo13 call.
        engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
    }
    // One acquisition tick that brings these events (an empty list: a tick without new events).
    void Tick(const std::vector<float>& values = {})
    {
        // The values must be in place before the timer procedure runs, because the engine's
        // ProcessRAWData picks them up from there.
        engine.pending = values;
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        CAcqBuffer* b = pool->GetFreeBuffer();
        // The samples are zeroed but have no bearing on the events, since the overriding
        // ProcessRAWData does not look at them. The buffer is there to give the tick something to
        // process.
        std::memset(b->GetData(), 0, 400 * sizeof(short));
        b->SetCount(400);
        pool->QueueFilledBuffer(b);
        pool->ProducerStopped();
        // The procedure is static and takes no engine, so it has to find the initialized one by
        // itself. It runs on the test's own thread, and its results can be checked as soon as it
        // returns.
        CZarvoAssayEngine::DataAcqTimerProc();
    }
    // The events are alike in X (1.0) and differ in their time, which is enough for tests that
    // count.
    void TickCount(int n) { Tick(std::vector<float>(static_cast<size_t>(n), 1.0f)); }
    // Events stored outside a tick (for statistics).
    void Add(const std::vector<float>& values)
    {
        // Calls the override directly, without a buffer or the timer procedure, so the events are
        // stored without a pass through the acquisition cycle. The null pointer is fine because
        // the override does not read it.
        engine.pending = values;
        engine.ProcessRAWData(nullptr, 0);
    }
};
} // namespace

TEST(EngineCycle, TickWithoutNewEventsCallsNoHook)
{
    CycleRig rig;
    // A buffer is queued and processed here all the same; what is missing is a new event, and then
    // not even a begin and end pair may reach the listener.
    rig.Tick();
    EXPECT_TRUE(rig.listener.calls.isEmpty());
}

TEST(EngineCycle, TerminationCutsTheRepositoryAndEndsTheSampleOnce)
{
    CycleRig rig;
    rig.engine.SetTerminationCount(1000, nullptr);
    rig.TickCount(900);
    // The first tick has announced its 900 events by now; with the counter back at 0 the check
    // below sees the second tick alone.
    rig.listener.announced = 0;
    // Takes the total to 1050, which is 50 past the limit. Events 1000 to 1049 are cut and must
    // not be announced, which leaves 1000 - 900 = 100 announcements.
    rig.TickCount(150);
    EXPECT_EQ(rig.repository->GetNumEvents(), 1000);
    EXPECT_EQ(rig.listener.announced, 100); // events 900 to 999
    EXPECT_TRUE(rig.driver.Run().calls.contains("DisableEventDetection"));
    EXPECT_EQ(rig.listener.calls.count("terminated"), 1);
    rig.TickCount(10); // late events of a still-running driver cannot end the sample twice
    EXPECT_EQ(rig.listener.calls.count("terminated"), 1);
    EXPECT_EQ(rig.repository->GetNumEvents(), 1000);
}

TEST(EngineCycle, TerminationCutKeepsTheReadingsOfTheLastEventKept)
{
    // The events' times are seconds (here the event's number); no data set has been written yet.
    CycleRig rig;
    rig.engine.SetTerminationCount(1000, nullptr);
    rig.TickCount(1050);
    ASSERT_EQ(rig.repository->GetNumEvents(), 1000);
    // The last event kept has index 999 and so a time of 999 s; at 40,000 readings per second that
    // makes 39,960,000. Taking the last event detected (index 1049) would give 41,960,000.
    EXPECT_EQ(rig.repository->GetNumReadingsProcessed(), 999L * 40000);
}

TEST(EngineCycle, ExactTerminationCountEndsTheSampleOnceAndStopsDetection)
{
    CycleRig rig;
    rig.engine.SetTerminationCount(100, nullptr);
    // The limit is met exactly, so there is nothing to cut. The sample must still end here and not
    // wait for one event more.
    rig.TickCount(100);
    EXPECT_EQ(rig.repository->GetNumEvents(), 100);
    EXPECT_EQ(rig.listener.calls.count("terminated"), 1);
    EXPECT_TRUE(rig.driver.Run().calls.contains("DisableEventDetection"));
    rig.TickCount(5);
    EXPECT_EQ(rig.listener.calls.count("terminated"), 1);

    // The next sample (repository cleared) counts afresh.
    rig.repository->ClearAllEvents();
    // Goes together with clearing the repository: the end of the sample has been reported once,
    // and that progress has to be forgotten before a second sample can report its own. The
    // listener's list is not cleared, hence the 2 below.
    CZarvoAssayEngine::ResetAllTerminationProgress();
    rig.TickCount(100);
    EXPECT_EQ(rig.listener.calls.count("terminated"), 2);
}

TEST(EngineCycle, TerminationGateCutsAfterTheTenthGatedEvent)
{
    CycleRig rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    auto* region = new CZarvoRectRegion();
    region->SetName("R");
    ASSERT_EQ(region->SetEngineAndParameters(gating, "X", "X"), 0);
    // Both axes use X, so an event lies on the diagonal and passes when its X is between 1.5 and
    // 10.
    region->SetRect(1.5f, 1.5f, 10.0f, 10.0f); // X of 2 passes, X of 1 does not
    ASSERT_EQ(gating->AddRegion(region), 0);
    // The gate's expression names the region by its place in the list, R0 for the first one added,
    // and not by the name "R" set above.
    ASSERT_EQ(gating->CreateGate("G", "R0"), 0);
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(gating->FindGate("G", gate), 0);
    gate->SetState(true);
    rig.engine.SetTerminationCount(10, gate);
    std::vector<float> values;
    // Odd indexes get 2.0, so the gated events are 1, 3, 5 and so on, and the tenth is 2 * 10 - 1
    // = 19. Events 0 to 19 stay and the other 20 are cut.
    for (int i = 0; i < 40; ++i)
        values.push_back(i % 2 ? 2.0f : 1.0f); // every second event is gated
    rig.Tick(values);
    // The range includes both ends: 0 to 19 are the 20 events kept, half of them gated.
    EXPECT_EQ(rig.engine.GetEventCount(gate, 0, 19), 10) << rig.engine.GetEventCount(gate);
    EXPECT_EQ(rig.repository->GetNumEvents(), 20); // the tenth gated event is event 19
    EXPECT_EQ(rig.listener.calls.count("terminated"), 1);
}

TEST(EngineCycle, UnknownTerminationGateCountsAllEvents)
{
    CycleRig rig;
    CZarvoGate stranger;
    // This gate was not created through the gating engine, so no count can be kept for it. The
    // limit then applies to the total: of 25 events, 10 remain.
    rig.engine.SetTerminationCount(10, &stranger);
    rig.TickCount(25);
    EXPECT_EQ(rig.repository->GetNumEvents(), 10);
    long count = 0;
    QString name;
    rig.engine.SetTerminationCount(5, nullptr);
    rig.engine.GetTerminationCount(count, name);
    // Without a gate the name comes back as this text rather than empty, so a caller can show it
    // as it is.
    EXPECT_EQ(name, "All Events");
}

TEST(EngineCycle, RequestedUpdatesAnnounceEveryEventOnce)
{
    CycleRig rig;
    rig.TickCount(7);
    rig.listener.announced = 0;
    // A range whose two ends are equal is refused with 1. The valid request that follows includes
    // both its ends, 0 to 6, and so covers all 7 events.
    EXPECT_EQ(rig.engine.PerformCellularEventUpdate(5, 5), 1);
    EXPECT_EQ(rig.engine.PerformCellularEventUpdate(0, 6), 0);
    // No buffer is queued this time. The call shows that a stored request is carried out by the
    // timer procedure even when no data has arrived.
    CZarvoAssayEngine::DataAcqTimerProc();
    EXPECT_EQ(rig.listener.announced, 7);
    EXPECT_EQ(rig.listener.calls.last(), "end");
}

TEST(EngineCycle, ChangingARegionReannouncesEvenALoneEvent)
{
    CycleRig rig;
    auto* region = new CZarvoRectRegion();
    region->SetName("R");
    ASSERT_EQ(region->SetEngineAndParameters(rig.engine.GetRegionGatingEngine(), "X", "X"), 0);
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->AddRegion(region), 0);
    // With one event the range to announce is 0 to 0, and the test above shows that equal ends are
    // refused in a plain request. A region change must get through nevertheless, or the lone event
    // would keep its old gating on display.
    rig.TickCount(1);
    rig.listener.announced = 0;
    EXPECT_EQ(rig.engine.OnRegionChanged(region), 0);
    CZarvoAssayEngine::DataAcqTimerProc();
    EXPECT_EQ(rig.listener.announced, 1);
    // A null region is answered with 1 and must not be dereferenced.
    EXPECT_EQ(rig.engine.OnRegionChanged(nullptr), 1);
}

namespace
{
// An assay engine of its own that follows every event through the per-event hook, passing only every
// other one on to the base so that the listeners see gaps.
class FollowingEngine : public CycleEngine
{
public:
    // Shows repeated calls by index, while the vector below shows the order in which they came.
    std::map<long, int> seen; // event index: how often the hook was called with it
    std::vector<long> order;
    bool passOnEvenOnly = false;
    int OnUpdateCellularEvent(int index) override
    {
        ++seen[index];
        order.push_back(index);
        // An odd index held back still returns 0, so the hook reports success and the update goes
        // on to the next event.
        if (!passOnEvenOnly || index % 2 == 0)
            return CZarvoAssayEngine::OnUpdateCellularEvent(index);
        return 0;
    }
};

// Same set-up as the rig above, but with the engine that records its per-event hook and a listener
// that notes the indexes it gets. Comparing the two lists shows what the engine saw and what it
// passed on.
struct FollowingRig
{
    CTestInstrumentDriver driver{4, 40000, 16};
    FollowingEngine engine;
    std::vector<long> listenerOrder;
    struct OrderListener : RecordingListener
    {
        // Belongs to the rig and is used unchecked in UpdateCellularEvent, so it must be set
        // before the listener is registered.
        std::vector<long>* order = nullptr;
        int UpdateCellularEvent(long index) override
        {
            order->push_back(index);
            // The base call keeps the announced counter going.
            return RecordingListener::UpdateCellularEvent(index);
        }
    } ordered;

    FollowingRig()
    {
        EXPECT_TRUE(InitZarvo13());
        CZarvoLibraryContext::Instance().GetBufferPool()->SetConsumerActive(0, true);
        engine.prepareDetection = [](CTestAssayEngine& e) {
            CZarvoEventRepository* r = e.GetActiveEventRepository();
            if (r->Create(2, false) != 0)
                return 1;
            r->SetParameterName(0, "X value", "X", false, false);
            r->SetParameterName(1, "Time", "TIME", false, false);
            return 0;
        };
        EXPECT_EQ(engine.Initialize(&driver), 0);
        ordered.order = &listenerOrder;
        engine.RegisterCellularEventListener(&ordered);
    }
    ~FollowingRig()
    {
        engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
    }
    void TickCount(int n)
    {
        // Replaces whatever was left. With n of 0 the list is empty, but the tick still brings a
        // buffer.
        engine.pending.assign(static_cast<size_t>(n), 1.0f);
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        CAcqBuffer* b = pool->GetFreeBuffer();
        std::memset(b->GetData(), 0, 400 * sizeof(short));
        b->SetCount(400);
        pool->QueueFilledBuffer(b);
        pool->ProducerStopped();
        CZarvoAssayEngine::DataAcqTimerProc();
    }
    // Every index below n seen exactly once, in ascending order, and nothing else.
    void ExpectEachOnce(const std::vector<long>& order, long n)
    {
        // The size comes first because the loop indexes the vector up to n - 1. A failing ASSERT
        // leaves just this helper; the calling test carries on.
        ASSERT_EQ(static_cast<long>(order.size()), n);
        for (long i = 0; i < n; ++i)
            ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
};
} // namespace

// Ticks of every size, one with nothing new, and the tick that ends the sample at its termination count
// (cutting what came after): the overriding engine is called once for every event the sample keeps.
TEST(EngineCycle, OverriddenPerEventHookSeesEveryEventOfTheAcquisitionOnce)
{
    FollowingRig rig;
    rig.engine.SetTerminationCount(1000, nullptr);
    // The running totals are 1, 1, 8, 258, 260, 260, 860 and then 1160, so the tick of 300 crosses
    // the limit: 140 of its events stay and 160 are cut. The last 40 come after the end and must
    // not reach the hook.
    for (int n : {1, 0, 7, 250, 2, 0, 600, 300, 40})
        rig.TickCount(n);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    ASSERT_EQ(repository->GetNumEvents(), 1000);
    rig.ExpectEachOnce(rig.engine.order, 1000);
    for (const auto& [index, calls] : rig.engine.seen)
        ASSERT_EQ(calls, 1) << index;
    // The base hook the override calls still reaches the listeners, each event once.
    rig.ExpectEachOnce(rig.listenerOrder, 1000);
    EXPECT_EQ(rig.ordered.calls.count("terminated"), 1);
}

// Listeners get exactly the events the override passes on, and before the end of the update.
TEST(EngineCycle, ListenersGetWhatTheOverridePassesOn)
{
    FollowingRig rig;
    rig.engine.passOnEvenOnly = true;
    rig.TickCount(9);
    rig.ExpectEachOnce(rig.engine.order, 9);
    EXPECT_EQ(rig.listenerOrder, (std::vector<long>{0, 2, 4, 6, 8}));
    // The begin call names the whole range of the update, 0 to 8, although five of its nine events
    // were passed on.
    EXPECT_EQ(rig.ordered.calls, (QStringList{"begin 0 8", "end"}));
}

// After the first tick the update bounds are back at 0: a request re-announces from event 0 whatever
// first event it names, each event once.
TEST(EngineCycle, RequestAfterATickStartsAtTheFirstEvent)
{
    FollowingRig rig;
    rig.TickCount(10);
    rig.engine.order.clear();
    rig.engine.seen.clear();
    // Two overlapping requests before one tick have to merge into a single update, or events 6 to
    // 8 would be announced twice.
    ASSERT_EQ(rig.engine.PerformCellularEventUpdate(4, 9), 0);
    ASSERT_EQ(rig.engine.PerformCellularEventUpdate(6, 8), 0);
    // Adds events 10 to 12 to the 10 already stored. The requested range and the new events make
    // one run from 0 to 12.
    rig.TickCount(3); // with new events in the same tick
    rig.ExpectEachOnce(rig.engine.order, 13);
}

TEST(EngineStatistics, CountsMeansMediansAndDeviations)
{
    CycleRig rig;
    rig.Add({4, 1, 3, 2});
    // With an even number of events the median is the average of the middle two, here 2 and 3 of
    // the sorted 1, 2, 3, 4.
    EXPECT_FLOAT_EQ(rig.engine.CalculateMedian("X", nullptr), 2.5f);
    EXPECT_FLOAT_EQ(rig.engine.CalculateMean("X", nullptr), 2.5f);
    // An unknown parameter gives -1, as does a range that runs backwards further down.
    EXPECT_FLOAT_EQ(rig.engine.CalculateMean("Nope", nullptr), -1.0f);
    // The mean is 2 and the squared differences add up to 2. Divided by n - 1 = 2 that gives 1, so
    // this is the sample deviation; dividing by n would give about 0.816.
    EXPECT_NEAR(rig.engine.CalculateStdev("X", nullptr, 1, 3), std::sqrt(1.0f), 1e-6); // 1, 3, 2
    // A single event would mean dividing by n - 1 = 0; the result is defined as 0 instead.
    EXPECT_NEAR(rig.engine.CalculateStdev("X", nullptr, 3, 3), 0.0f, 0);
    EXPECT_FLOAT_EQ(rig.engine.CalculateMean("X", nullptr, 3, 1), -1.0f);
    rig.Add({5});
    EXPECT_FLOAT_EQ(rig.engine.CalculateMedian("X", nullptr), 3.0f);
    EXPECT_EQ(rig.engine.GetEventCount(nullptr), 5);
    EXPECT_EQ(rig.engine.GetEventCount(nullptr, 10, 5), -1);
    // Without a gate the count is the length of the range, 10 - 5 + 1 = 6, and is not limited to
    // the five events stored.
    EXPECT_EQ(rig.engine.GetEventCount(nullptr, 5, 10), 6);
    CZarvoGate stranger;
    // Here an unknown gate is an error, unlike in the termination count, which falls back to the
    // total.
    EXPECT_EQ(rig.engine.GetEventCount(&stranger), -1);
}

TEST(EngineStatistics, MeanOverAMillionEventsKeepsItsPrecision)
{
    CycleRig rig;
    // 1,000,000 values of 0.1 and 1000.1: a float running sum drifts by several percent.
    std::vector<float> values(1000000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 2 ? 1000.1f : 0.1f;
    rig.Add(values);
    EXPECT_NEAR(rig.engine.CalculateMean("X", nullptr), 500.1, 1e-3);
    // Half the values lie 500 below the mean and half 500 above. Dividing by n - 1 instead of n
    // raises 500 by a factor of about 1 + 0.5 / 1,000,000, hence 500.00025.
    EXPECT_NEAR(rig.engine.CalculateStdev("X", nullptr), 500.00025, 1e-2);
}

TEST(EngineStatistics, FlowFigures)
{
    CycleRig rig;
    rig.driver.Run().SetFlowConstant(0.118f);
    // The rate is five times the flow constant: 5 * 0.118 = 0.59.
    EXPECT_FLOAT_EQ(rig.engine.CalculateFlowRate(), 0.59f);
    // No readings and no events yet, so the volume is 0 and the result must be 0 rather than a
    // division by it.
    EXPECT_FLOAT_EQ(rig.engine.GetConcForClogDetection(), 0.0f);
    rig.repository->SetNumReadingsProcessed(600000);
    // 600,000 readings at 40,000 per second last 15 s, given here in milliseconds.
    EXPECT_EQ(rig.engine.CalculateFlowDuration(), 15000);
    EXPECT_NEAR(rig.engine.CalculateFlowVolume(), 15 * 0.59, 1e-4);
    rig.Add(std::vector<float>(10, 1.0f));
    EXPECT_FLOAT_EQ(rig.engine.CalculateFlowVolume(7, 7), 0.0f);
    // The times of the two events, 0 and 8, count as reading numbers here: 8 readings at 40,000
    // per second last 0.2 ms, and 0.0002 s * 0.59 = 0.000118.
    EXPECT_NEAR(rig.engine.CalculateFlowVolume(0, 8), 8 * 1000.0 / 40000 * 0.59 / 1000.0, 1e-7);
    // Ten events in 15 * 0.59 = 8.85 volume units, about 1.13.
    EXPECT_NEAR(rig.engine.GetConcForClogDetection(), 10 / (15 * 0.59), 1e-3);
    EXPECT_EQ(rig.engine.GetHighConcentrationTrigger(), 500);
}

TEST(EngineSettings, ApplicationParametersFromTheSettingsImage)
{
    CTestInstrumentDriver driver(3, 40000, 16);
    driver.SetSettingsWord(0, 120);
    driver.Run().SetPDGainCorrectionFactor(5);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    int value = 0;
    driver.Run().GetPDGain(0, value);
    // The gain from the settings (120) plus the correction (5).
    EXPECT_EQ(value, 125);
    driver.Run().GetPMHighVoltage(0, value);
    EXPECT_EQ(value, 400);
    driver.Run().GetPMHighVoltage(1, value);
    EXPECT_EQ(value, 400);
    // PMT 3 is outside the mask 0x3 checked below, which covers PMT 0 and 1, and so it gets no
    // voltage.
    driver.Run().GetPMHighVoltage(3, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), 3);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    EXPECT_EQ(engine.GetPMTMask(), 0x3);
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}

TEST(EngineSettings, InvalidSettingsMarkerFailsInitializeWith8)
{
    for (char marker : {'4', '1'})
    {
        CTestInstrumentDriver driver;
        driver.SettingsImage()[420] = marker;
        CTestAssayEngine engine;
        EXPECT_EQ(engine.Initialize(&driver), 8);
        // The failure must come before the detection engine exists; a caller gets null from the
        // getter, not a half-built object.
        EXPECT_EQ(engine.GetEventDetectionEngine(), nullptr);
    }
    CTestInstrumentDriver silent;
    // Settings that cannot be read at all end in the same code as a wrong marker.
    silent.SetSettingsReadable(false);
    CTestAssayEngine engine;
    EXPECT_EQ(engine.Initialize(&silent), 8);
}

TEST(EngineSettings, CalibrationVoltagesAndTenfoldGain)
{
    CTestInstrumentDriver driver(14, 40000, 16);
    // Words 6 to 17 get 506 to 517, so that a voltage read back tells which word it came from.
    for (int w = 6; w < 18; ++w)
        driver.SetSettingsWord(w, static_cast<short>(500 + w));
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.ResetLogFile(), 0);
    EXPECT_EQ(engine.ResetPMTVoltage(10, true), 0);
    // The high voltages start at word 6, so slot 1 reads word 7, which holds 507. The low ones
    // start at word 12, as the check on PMT 3 below shows.
    EXPECT_EQ(engine.ResetPMTVoltage(8, true), 507); // channel 8 is PMT 0, calibration slot 1
    int value = 0;
    driver.Run().GetPMHighVoltage(0, value);
    EXPECT_EQ(value, 507);

    engine.SetLowCaliberationVoltageForAllChannels(); // the factory state is high: applies low
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogStatus), 1);
    driver.Run().GetPMHighVoltage(3, value);
    EXPECT_EQ(value, 512); // PMT 3, slot 0, low word 12
    engine.SetLowCaliberationVoltageForAllChannels(); // already low: nothing, no log
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogStatus), 1);

    driver.Run().SetPMGain(2, 32);
    engine.Apply10xGain();
    EXPECT_FLOAT_EQ(driver.Run().GetPMGainFactor(2), 40.0f);
    // If this call took the raised gain for the normal one, the restore below would bring back
    // that value and not 32.
    engine.Apply10xGain(); // a toggle: the second time does nothing
    engine.RestoreNormalGain();
    driver.Run().GetPMGain(2, value);
    EXPECT_EQ(value, 32);
    // The call accepts -1 with a 0, and the speed then reads 5.
    EXPECT_EQ(engine.SetCapillaryRunSpeed(-1), 0);
    int speed = 0;
    engine.GetCapillaryRunSpeed(speed);
    EXPECT_EQ(speed, 5);
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}

namespace
{
char* g_lastLogMessage = nullptr;
// A global, because the callback is a plain function pointer and can carry no state. The bar after
// each message shows where one ends and how many arrived.
QByteArray g_logMessages;
void logMessage(intptr_t, char* text)
{
    g_logMessages += text;
    g_logMessages += '|';
}
} // namespace

TEST(EngineLog, LinesCountsSelectionAndExport)
{
    // Installed for the whole process, so the time in the lines is known in advance. It is a local
    // object, which is why the source is set back to null at the end of the test.
    CZarvoManualClock clock(1000, 1796547907); // 6 Dec 2026 09:05:07 UTC
    ZarvoClock::SetSource(&clock);
    CTestAssayEngine engine;
    engine.AddLogEntry(ZarvoLogStatus, "before the log exists"); // reaches no file
    ASSERT_EQ(engine.ResetLogFile(), 0);
    EXPECT_EQ(engine.GetNumLogEntries(), 0);
    engine.AddLogEntry(ZarvoLogAction, "\n\nStart pressed");
    engine.AddLogEntry(ZarvoLogStatus, "the ACTION word inside a status");
    engine.AddLogEntry(ZarvoLogWarning, "");          // counted, not written
    engine.AddLogEntry(static_cast<EZarvoLogType>(16), "odd severity"); // an ERROR
    // The entry made before ResetLogFile is not among them; the four made since are, though the
    // text below has three lines.
    EXPECT_EQ(engine.GetNumLogEntries(), 4);
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogError), 1);
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(16), 0);
    EXPECT_TRUE(engine.IsWorkListErrorLogAvailable());

    QString all;
    engine.GetAllLogEntries(0xF, all);
    EXPECT_EQ(all, "6-Dec-2026 09:05:07  ACTION : Start pressed \r\n"
                   "6-Dec-2026 09:05:07  STATUS : the ACTION word inside a status \r\n"
                   "6-Dec-2026 09:05:07  ERROR : odd severity \r\n");
    // The lines are appended to what the string already holds, hence the "kept " in front.
    QString actions = "kept ";
    engine.GetAllLogEntries(ZarvoLogAction, actions);
    // The selection looks for the severity's word in the line's text, so the status entry that
    // mentions ACTION is picked as well.
    EXPECT_EQ(actions.count("\r\n"), 2); // the STATUS line names ACTION
    EXPECT_TRUE(actions.startsWith("kept "));
    int severity = 0;
    QString line;
    // The index runs over the lines written, not over the entries counted: 2 is the third and last
    // line, and 3 is refused.
    EXPECT_EQ(engine.GetLogEntry(2, severity, line), 0);
    EXPECT_EQ(severity, static_cast<int>(ZarvoLogError));
    EXPECT_EQ(engine.GetLogEntry(3, severity, line), 1);

    QTemporaryDir dir;
    const QString exported = dir.filePath("log.txt");
    ASSERT_EQ(engine.ExportLog(exported), 0);
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), all); // CRLF lines copied byte for byte
    EXPECT_EQ(engine.ExportLog(dir.filePath("missing/log.txt")), 1);
    ZarvoClock::SetSource(nullptr);
}

// Warnings and errors are told per session: setting the next session (the next worklist) clears the flag,
// so one warning does not make every later worklist of the engine report errors.
TEST(EngineLog, WarningsFlagStartsAfreshWithEachSession)
{
    CTestAssayEngine engine;
    ASSERT_EQ(engine.ResetLogFile(), 0);
    CZarvoFCSSession first, second;
    const struct
    {
        int severity;
        bool flags;
    } cases[] = {{ZarvoLogAction, false}, {ZarvoLogStatus, false}, {ZarvoLogWarning, true},
                 {ZarvoLogError, true},   {16, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.severity);
        // Raises the flag first, so that each case really tests the clearing and does not pass on
        // a flag that was down from the start.
        engine.AddLogEntry(ZarvoLogWarning, "left over from the previous worklist");
        ASSERT_TRUE(engine.IsWorkListErrorLogAvailable());
        EXPECT_EQ(engine.SetActiveFCSSession(&first), 0);
        EXPECT_FALSE(engine.IsWorkListErrorLogAvailable());
        engine.AddLogEntry(static_cast<EZarvoLogType>(c.severity), "entry");
        // The unlisted severity 16 is treated like an error and raises the flag; actions and
        // statuses leave it down.
        EXPECT_EQ(engine.IsWorkListErrorLogAvailable(), c.flags);
        engine.SetActiveFCSSession(nullptr); // closing the session clears it too
        EXPECT_FALSE(engine.IsWorkListErrorLogAvailable());
        // Raises the flag while no session is set; the next session must not inherit it.
        engine.AddLogEntry(ZarvoLogError, "late");
        engine.SetActiveFCSSession(&second);
        EXPECT_FALSE(engine.IsWorkListErrorLogAvailable());
        EXPECT_EQ(engine.GetActiveFCSSession(), &second);
    }
}

TEST(EngineLog, AutomationModeHandsEveryEntryToTheHost)
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    engine.RegisterDisplayFCSLogMsgCallback(logMessage);
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_EQ(engine.CallDisplayFCSLogMsg(), nullptr); // Initialize removes it
    engine.RegisterDisplayFCSLogMsgCallback(logMessage);
    // Drops what was collected before, since the string outlives the test.
    g_logMessages.clear();
    engine.AddLogEntry(ZarvoLogWarning, "not in automation");
    engine.SetAutomationMode(true);
    engine.AddLogEntry(ZarvoLogWarning, "clog");
    // The host gets a "> " prefix and no date or time, and nothing of the entry made before
    // automation mode was on.
    EXPECT_EQ(g_logMessages, "> WARNING : clog|");
    engine.RegisterDisplayFCSLogMsgCallback(nullptr);
    engine.AddLogEntry(ZarvoLogWarning, "unregistered");
    EXPECT_EQ(g_logMessages, "> WARNING : clog|");
    (void)g_lastLogMessage;
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}

TEST(EngineLog, ExtractLogTakesTheStoredBlockOrNotesItsAbsence)
{
    QTemporaryDir dir;
    const QString withLog = dir.filePath("with.fcs");
    {
        // The text starts at offset 58, right behind the header, and gives the log's place as
        // offsets from the start of the file.
        QByteArray head(58, ' ');
        QByteArray text = "/ZRV$BEGINLOG/0000000200/ZRV$ENDLOG/0000000271/";
        QByteArray file = head + text;
        file.resize(200, ' ');
        // The two lines are 36 and 35 bytes long, so the block runs from 200 to 270 and offset
        // 271, named as its end, already holds the text that follows.
        file += "1-Jan-2026 10:00:00  STATUS : one \r\n2-Jan-2026 10:00:00  ERROR : two \r\n";
        file.resize(271, 'x');
        file += "after the block";
        QFile f(withLog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    CTestAssayEngine engine;
    ASSERT_EQ(engine.ExtractLog(withLog), 0);
    // The counts are worked out from the severity words in the stored lines, as this engine logged
    // nothing itself.
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogStatus), 1);
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogError), 1);
    QString all;
    engine.GetAllLogEntries(0xF, all);
    EXPECT_TRUE(all.startsWith("1-Jan-2026 10:00:00  STATUS : one \r\n"));

    const QString without = dir.filePath("without.fcs");
    {
        QFile f(without);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, ' '));
    }
    ASSERT_EQ(engine.ExtractLog(without), 0);
    // The two entries of the first file are gone: extracting replaces the log, and the one entry
    // is the note about the absence.
    EXPECT_EQ(engine.GetNumLogEntries(), 1);
    engine.GetAllLogEntries(0xF, all);
    EXPECT_TRUE(all.contains("File opened for Analysis does not contain any previous Event Log."));
}

TEST(EngineCallbacks, RegistrationStoresAndNullRemoves)
{
    CTestAssayEngine engine;
    EXPECT_EQ(engine.CallLoadSampleMsg(), nullptr);
    // A lambda without captures converts to the plain function pointer that the registration
    // takes.
    auto load = [](intptr_t) { return true; };
    engine.RegisterLoadSampleMsgCallback(load);
    ASSERT_NE(engine.CallLoadSampleMsg(), nullptr);
    EXPECT_TRUE(engine.CallLoadSampleMsg()(0));
    engine.RegisterLoadSampleMsgCallback(nullptr);
    EXPECT_EQ(engine.CallLoadSampleMsg(), nullptr);
    // Without a callback the answer is 1; with one, the host value is passed through and the
    // callback's own result comes back.
    EXPECT_EQ(engine.DisplaySettings(0), 1);
    engine.RegisterDisplaySettingsCallback([](intptr_t host) { return static_cast<int>(host) + 1; });
    EXPECT_EQ(engine.DisplaySettings(41), 42);
}

// Another process sets a gain and a voltage on the control page; the engine applies them.
TEST(EngineControlPage, ValuesWrittenByAnotherProcessReachTheRunDriver)
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The child is a true second process, so the values can reach the engine through the shared
    // segment alone and not through common memory.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        CZarvoSharedSegment page(QStringLiteral("ZarvoControlPage"));
        // The lock keeps the engine from seeing a value without its mark. Exit code 1 carries a
        // failure to the parent, where the child's own assertions would not show.
        if (!page.Attach() || !page.Lock())
            _exit(1);
        auto* bytes = static_cast<unsigned char*>(page.Data());
        const qint16 gain = 77;
        const qint16 voltage = 612;
        std::memcpy(bytes, &gain, 2);
        bytes[2] = 1;
        // The gain takes bytes 0 and 1 and its mark byte 2. Voltages follow from byte 3, two bytes
        // per PMT, so PMT 5 sits at 13 and its mark at 19 + 5 = 24. The copy by memcpy is needed
        // because these offsets are odd.
        std::memcpy(bytes + 3 + 2 * 5, &voltage, 2);
        bytes[19 + 5] = 1;
        page.Unlock();
        page.Detach();
        // Leaves at once, without running the destructors and exit handlers the child inherited,
        // which belong to the parent's engine and test run.
        _exit(0);
    }
    int status = -1;
    // The page may be checked only after the child has ended; before that its values might not be
    // there yet.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(engine.CheckShMemControlPage());
    int value = 0;
    driver.Run().GetPDGain(0, value);
    EXPECT_EQ(value, 77);
    driver.Run().GetPMHighVoltage(5, value);
    EXPECT_EQ(value, 612);
    EXPECT_FALSE(engine.CheckShMemControlPage()); // the changed bytes were cleared
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}
