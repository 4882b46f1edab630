// One tick of the acquisition form's 100 ms status timer and one of its 50 ms refresh timer, on the
// protein-expression build with the simulated plate instrument (targets: at most 5 ms each).
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "forms/TADAQFormBase.h"
#include "sim/instruments/ZarvoSimInstrumentEnvironment.h"
#include "vcl/TVclFormat.h"

#include <benchmark/benchmark.h>

#include <string>

// Declared by hand, so it must be kept equal to the definition: a C name carries no parameter
// types, and the linker would not notice a difference.
extern "C" ZarvoHandle CreateZarvoSallowmarAssayEngine(ZarvoHandle driver, int* result);

namespace
{
// Start fills the members in order of dependence, and the destructor takes down what was made,
// also after a Start that failed half way. A handle of 0 means not made.
struct Bench
{
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
    std::unique_ptr<TADAQFormBase> form;
    std::unique_ptr<ZarvoSimInstrumentEnvironment::TPlugged> sim;

    bool Start(benchmark::State& state)
    {
        auto& core = TZarvoCore::Instance();
        // The table belongs to a single shared core, so a later benchmark in the same process
        // finds it resolved.
        if (!core.IsResolved() && !core.Resolve())
        {
            state.SkipWithError("the core's functions are missing");
            return false;
        }
        qputenv("ZARVO_SIM_PLATE", "plate");
        CZarvoRunSim::Config defaults;
        defaults.channels = 8;
        defaults.populations = QStringLiteral("expression");
        QString error;
        // Plugged in before the driver is created and connected, so that the driver meets the
        // simulated instrument.
        sim = ZarvoSimInstrumentEnvironment::PlugFromEnvironment(defaults, &error);
        if (!sim)
        {
            state.SkipWithError(qPrintable(error));
            return false;
        }
        auto& t = core.Table();
        driver = t.CreateZarvoInstrumentDriverTivan96();
        // The chain stops at the first step that fails. The driver handle stays set, and the
        // destructor shuts it down and destroys it.
        if (!driver || !t.ZarvoInstrumentDriverTivan_CanConnect(driver) ||
            t.ZarvoInstrumentDriverTivan_Connect(driver) != 0 ||
            t.ZarvoInstrumentDriverTivan_Initialize(driver) != 0)
        {
            state.SkipWithError("the simulated instrument did not connect");
            return false;
        }
        int result = 0;
        engine = CreateZarvoSallowmarAssayEngine(driver, &result);
        if (!engine || result != 0)
        {
            // A handle can come back together with an error code. It is shut down here and then
            // zeroed, or the destructor would shut it down a second time.
            if (engine)
                TZarvoCore::Instance().Table().ShutdownZarvoAssayEngine(engine);
            engine = 0;
            state.SkipWithError(("the engine did not start: " + std::to_string(result)).c_str());
            return false;
        }
        // Set before the form is constructed and cleared in the destructor before the driver is
        // destroyed, so this shared handle does not outlive its driver.
        InstrumentDriver() = driver;
        Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
        form = std::make_unique<TADAQFormBase>();
        form->EngineHandle = engine;
        return true;
    }

    // The form goes first because it holds the engine's handle, then the engine, then the driver
    // it was created with. The simulation is a member and is released after this body, so it is
    // still plugged in while the driver shuts down.
    ~Bench()
    {
        form.reset();
        if (engine)
            TZarvoCore::Instance().Table().ShutdownZarvoAssayEngine(engine);
        InstrumentDriver() = 0;
        if (driver)
        {
            TZarvoCore::Instance().Table().ZarvoInstrumentDriverTivan_Shutdown(driver);
            TZarvoCore::Instance().Table().DestroyZarvoInstrumentDriverTivan(driver);
        }
    }
};

void BM_FormStatusTick(benchmark::State& state)
{
    Bench bench;
    if (!bench.Start(state))
        return;
    ZarvoHandle protocol = 0;
    TZarvoCore::Instance().Table().ZarvoAssayEngine_FindProtocol(bench.engine, "Sampling Protocol",
                                                                 &protocol);
    if (!protocol)
    {
        state.SkipWithError("no sampling protocol");
        return;
    }
    int64_t running = 0;
    for (auto _ : state)
    {
        // The protocol as the tick meets it while a run goes on.
        if (!bench.form->IsProtocolRunning())
        {
            // A protocol that has ended is started again with the clock stopped, so the start does
            // not count as part of a tick.
            state.PauseTiming();
            bench.form->StartProtocol(nullptr, QStringLiteral("Sampling Protocol"));
            state.ResumeTiming();
        }
        bench.form->UpdateProtocolStatus(nullptr);
        // Adds 1 or 0 after the tick; averaged over the iterations, 990 running ticks of 1,000 are
        // reported as 0.99.
        running += bench.form->IsProtocolRunning();
    }
    // The share of ticks that met the run going on (not its end).
    state.counters["running"] = benchmark::Counter(double(running), benchmark::Counter::kAvgIterations);
    // A run still going is aborted here, while the engine exists; Bench shuts it down on leaving
    // the function.
    if (bench.form->IsProtocolRunning())
        TZarvoCore::Instance().Table().ZarvoProtocolEngine_AbortProtocol(bench.engine,
                                                                         bench.form->CurrentProtocol);
    bench.form->CurrentProtocol = 0;
}
BENCHMARK(BM_FormStatusTick)->Unit(benchmark::kMicrosecond);

void BM_FormRefreshTick(benchmark::State& state)
{
    Bench bench;
    if (!bench.Start(state))
        return;
    for (auto _ : state)
        bench.form->RefreshDuringRun();
}
BENCHMARK(BM_FormRefreshTick)->Unit(benchmark::kMicrosecond);
} // namespace
