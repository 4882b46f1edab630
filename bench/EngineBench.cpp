// The assay engine: one acquisition tick adding 5,000 events with 4 regions, 4 gates and 2 listeners
// (target under 2 ms); re-evaluating and re-announcing 1,000,000 events after a region change (under
// 250 ms); mean and standard deviation of a gate over 1,000,000 events (under 10 ms each), the median
// (under 40 ms).
#include "acq/CAcqBuffMgr.h"
#include "detect/CZarvoChannelEngine.h"
#include "engine/CZarvoCellularEventListener.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace
{
// The callbacks do nothing beyond counting, so the timings reflect the engine's work and not a
// listener's.
struct CountingListener : CZarvoCellularEventListener
{
    long events = 0;
    int BeginUpdateCellularEvents(long, long) override { return 0; }
    int UpdateCellularEvent(long) override
    {
        ++events;
        return 0;
    }
    int EndUpdateCellularEvents() override { return 0; }
    int TerminationCountReached() override { return 0; }
};

// Adds the next batch of generated events during the tick, as detection would.
class BatchEngine : public CZarvoChannelEngine
{
public:
    BatchEngine() : CZarvoChannelEngine({"FSC", "SSC", "FL1", "FL2"}) {}
    int batch = 0;
    // The samples are ignored: rows are requested from the repository and filled in place through
    // the pointer CreateEventA sets. The loop stops early once CreateEventA returns non-zero, so a
    // tick may add fewer events than batch. Four values per row match the four names given to the
    // constructor.
    int ProcessRAWData(short*, long) override
    {
        CZarvoEventRepository* r = GetActiveEventRepository();
        float* row = nullptr;
        for (int i = 0; i < batch && r->CreateEventA(row) == 0; ++i)
            for (int p = 0; p < 4; ++p)
                row[p] = m_values(m_random);
        return 0;
    }
    // The fixed seed gives each setup the same sequence of values, which keeps runs comparable.
    std::mt19937 m_random{7};
    std::normal_distribution<float> m_values{500.0f, 150.0f};
};

// Member order matters: the driver is declared before the engine that receives its address, so it
// is destroyed after it. firstRegion and firstGate stay null when ready is false.
struct EngineSetup
{
    CZarvoRecordingInstrumentDriver driver{4, 40000, 16};
    BatchEngine engine;
    CountingListener listeners[2];
    CZarvoRectRegion* firstRegion = nullptr;
    CZarvoGate* firstGate = nullptr;
    // False when the library did not start (another program holds it): it then has no buffer pool.
    bool ready = false;

    explicit EngineSetup(int poolSize)
    {
        ready = InitZarvo13();
        if (!ready)
            return;
        CZarvoLibraryContext::Instance().GetBufferPool()->SetConsumerActive(0, true);
        engine.Initialize(&driver);
        CZarvoEventRepository* r = engine.GetActiveEventRepository();
        r->SetPoolSize(poolSize);
        engine.PrepareEventDetection();
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        gating->SetEventRepository(r);
        const char* pairs[4][2] = {
            {"FSC-HLin", "SSC-HLin"}, {"FL1-HLin", "FL2-HLin"}, {"FSC-HLin", "FL1-HLin"}, {"SSC-HLin", "FL2-HLin"}};
        for (int i = 0; i < 4; ++i)
        {
            auto* rect = new CZarvoRectRegion;
            rect->SetName(QStringLiteral("R%1").arg(i));
            rect->SetEngineAndParameters(gating, pairs[i][0], pairs[i][1]);
            // Each region gets a slightly smaller rectangle: i = 0 passes 300, 300, 700, 700 and i
            // = 3 passes 360, 300, 700, 640.
            rect->SetRect(300.0f + 20 * i, 300, 700, 700.0f - 20 * i);
            gating->AddRegion(rect);
            if (!firstRegion)
                firstRegion = rect;
        }
        // The definitions name the regions added above. R0 appears in G0, G1 and G3 but not in G2,
        // so a change of the first region concerns three of the four gates.
        const char* definitions[4] = {"R0", "R0 AND R1", "R2 OR NOT R3", "NOT R0 AND R2"};
        for (int i = 0; i < 4; ++i)
        {
            gating->CreateGate(QStringLiteral("G%1").arg(i), definitions[i]);
            CZarvoGate* gate = nullptr;
            // CreateGate is given only a name and a definition, so the gate is looked up again by
            // name to switch it on.
            gating->FindGate(QStringLiteral("G%1").arg(i), gate);
            gate->SetState(true);
            if (!firstGate)
                firstGate = gate;
        }
        for (auto& l : listeners)
            engine.RegisterCellularEventListener(&l);
    }
    ~EngineSetup()
    {
        // Without a started library the constructor returned before initializing the engine, so
        // there is nothing to shut down.
        if (!ready)
            return;
        // This body runs before the members are destroyed, so the driver and the registered
        // listeners still exist during Shutdown.
        engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
    }
    // Runs one acquisition tick by hand. The buffer must be queued before DataAcqTimerProc is
    // called, as it gives the tick data to process; its zeros don't matter because BatchEngine
    // takes only the event count from batch. With events = 0 the tick adds no rows.
    void Tick(int events)
    {
        engine.batch = events;
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        CAcqBuffer* b = pool->GetFreeBuffer();
        std::memset(b->GetData(), 0, 400 * sizeof(short));
        b->SetCount(400);
        pool->QueueFilledBuffer(b);
        pool->ProducerStopped();
        CZarvoAssayEngine::DataAcqTimerProc();
    }
};

// A caller must return at once on false, before it touches the buffer pool through Tick.
bool started(benchmark::State& state, const EngineSetup& setup)
{
    if (!setup.ready)
        state.SkipWithError("the core library did not start");
    return setup.ready;
}

void EngineTickOf5000Events(benchmark::State& state)
{
    EngineSetup setup(1000000);
    if (!started(state, setup))
        return;
    CZarvoEventRepository* r = setup.engine.GetActiveEventRepository();
    for (auto _ : state)
    {
        // Keeps the repository below its pool size of 1,000,000: after 199 ticks it holds 995,000
        // events, so it is emptied before the next tick, outside the timing.
        if (r->GetNumEvents() > 990000)
        {
            state.PauseTiming();
            r->ClearAllEvents();
            state.ResumeTiming();
        }
        setup.Tick(5000);
    }
}

void RegionChangeOverAMillionEvents(benchmark::State& state)
{
    EngineSetup setup(1000000);
    if (!started(state, setup))
        return;
    // Fills the repository in a single tick before timing starts.
    setup.Tick(1000000);
    for (auto _ : state)
    {
        // The rectangle itself is not altered; the engine is only told that it changed. The empty
        // tick that follows belongs to the measurement, though it adds no events.
        setup.engine.OnRegionChanged(setup.firstRegion);
        setup.Tick(0);
    }
    // This is the first listener's running total since registration, including the filling tick,
    // and not a count per iteration.
    state.counters["announced"] = static_cast<double>(setup.listeners[0].events);
}

void GateStatistic(benchmark::State& state)
{
    EngineSetup setup(1000000);
    if (!started(state, setup))
        return;
    setup.Tick(1000000);
    // The benchmark argument picks the statistic: 0 mean, 1 standard deviation, anything else the
    // median. All three use G0, which is defined as R0 alone.
    const int which = static_cast<int>(state.range(0));
    float result = 0;
    for (auto _ : state)
    {
        switch (which)
        {
        case 0:
            result = setup.engine.CalculateMean(QStringLiteral("FSC-HLin"), setup.firstGate);
            break;
        case 1:
            result = setup.engine.CalculateStdev(QStringLiteral("FSC-HLin"), setup.firstGate);
            break;
        default:
            result = setup.engine.CalculateMedian(QStringLiteral("FSC-HLin"), setup.firstGate);
            break;
        }
        // Keeps the compiler from dropping a calculation whose result is otherwise unused.
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(which == 0 ? "mean" : which == 1 ? "stdev" : "median");
}
} // namespace

BENCHMARK(EngineTickOf5000Events)->Unit(benchmark::kMicrosecond);
BENCHMARK(RegionChangeOverAMillionEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(GateStatistic)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
