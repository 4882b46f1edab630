// One status tick (100 ms) and one redraw tick (250 ms) of the reduced chain's stand-in window, which draws
// nothing of its own, with 250,000 events of the DNA-fragmentation build in its engine (targets: at most 5 ms
// each).
#include "EngineWindowRig.h"

#include "TReducedTestForm.h"

#include "app/TZarvoCore.h"
#include "vcl/TVclFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

extern "C" ZarvoHandle CreateZarvoMarloAssayEngine(ZarvoHandle driver, int* result);

namespace
{
constexpr int kEvents = 250000;

using Rig = TEngineWindowRig<TReducedTestForm>;

Rig* TheRig()
{
    return Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_reduced_form";
        setup.ResolveOwn = [](QStringList*) { return true; };
        setup.Create = [](ZarvoHandle driver, int* status) { return CreateZarvoMarloAssayEngine(driver, status); };
        setup.Extension = QStringLiteral("MRL.FCS");
        setup.Events = kEvents;
        setup.Fill = [random = std::mt19937(84), height = std::lognormal_distribution<float>(std::log(300.0f), 0.8f)](
                         int, const std::vector<QByteArray>& names, float* row) mutable
        {
            for (size_t p = 0; p < names.size(); ++p)
                row[p] = names[p].endsWith("Log") ? std::log10(height(random)) : height(random);
        };
        setup.Arrange = [](TReducedTestForm&, ZarvoCoreTable::Functions& t, ZarvoHandle engine)
        {
            Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
            return t.Zarvo13_GetNumEvents(engine) == kEvents ? std::string() : std::string("events not loaded");
        };
        return setup;
    });
}

void BM_ReducedStatusTick(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
    {
        // The run as the tick meets it while a sample goes on.
        if (!rig->window->IsProtocolRunning())
        {
            state.PauseTiming();
            rig->window->StartProtocol(nullptr, TADAQFormBase::kSamplingProtocol);
            state.ResumeTiming();
        }
        rig->window->UpdateProtocolStatus(nullptr);
    }
    auto& t = TZarvoCore::Instance().Table();
    if (rig->window->IsProtocolRunning())
        t.ZarvoProtocolEngine_AbortProtocol(rig->engine, rig->window->CurrentProtocol);
    rig->window->CurrentProtocol = 0;
}
BENCHMARK(BM_ReducedStatusTick)->Unit(benchmark::kMicrosecond);

void BM_ReducedRedrawTick(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
        rig->window->RefreshDuringRun();
    state.counters["events"] = TZarvoCore::Instance().Table().Zarvo13_GetNumEvents(rig->engine);
}
BENCHMARK(BM_ReducedRedrawTick)->Unit(benchmark::kMicrosecond);
} // namespace
