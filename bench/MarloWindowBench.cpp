// The DNA-fragmentation window's drawing over its build's engine holding 250,000 events with three markers:
// one redraw tick taking 10,000 new events (target: at most 25 ms), and a restart over all of them (target:
// at most 500 ms).
#include "EngineWindowRig.h"
#include "ReducedWindowBench.h"

#include "UMarlo.h"

#include "app/TZarvoCore.h"
#include "vcl/TVclFormat.h"

#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

// Times the drawing of one window over an engine filled with generated events. TheRig describes
// the set-up to the rig: how the engine is created, how each event's row is filled and how the
// window is laid out before timing. Both benchmarks take their rig from TheRig and leave the timed
// loop to RunRedrawTick and RunRestart, passing the event count the rig was filled with.
extern "C" ZarvoHandle CreateZarvoMarloAssayEngine(ZarvoHandle driver, int* result);

namespace
{
constexpr int kEvents = 250000;
constexpr int kTick = 10000;

using Rig = TEngineWindowRig<TAMarlo>;

Rig* TheRig()
{
    return Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_marlo_window";
        setup.ResolveOwn = [](QStringList*) { return true; };
        setup.Create = [](ZarvoHandle driver, int* status) { return CreateZarvoMarloAssayEngine(driver, status); };
        setup.Extension = QStringLiteral("MRL.FCS");
        setup.Events = kEvents;
        // The generator and the distribution live in the lambda, so it must be mutable, and each
        // row goes on from the last draw instead of starting again at the seed. Names ending in
        // "Log" get the base-10 logarithm: a draw of 1000 is stored as 3.
        setup.Fill = [random = std::mt19937(85), height = std::lognormal_distribution<float>(std::log(600.0f), 1.1f)](
                         int, const std::vector<QByteArray>& names, float* row) mutable {
            for (size_t p = 0; p < names.size(); ++p)
                row[p] = names[p].endsWith("Log") ? std::log10(height(random)) : height(random);
        };
        setup.Arrange = [](TAMarlo& w, ZarvoCoreTable::Functions& t, ZarvoHandle engine) {
            Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
            for (size_t i = 0; i < w.ParameterNumbers.size(); ++i)
                w.ParameterNumbers[i] = t.Zarvo13_FindParameterNum(engine, Marlo::Parameters()[i].toLatin1().constData());
            // The marker count is set before the gate states are refreshed and markers 1 to 3 are
            // selected; markers count from 1.
            w.NbGates2->setValue(3);
            w.SetGateStates();
            for (int k = 1; k <= 3; ++k)
                w.SelectMarker(k);
            if (t.Zarvo13_GetNumEvents(engine) != kEvents)
                return std::string("events not loaded");
            for (int32_t p : w.ParameterNumbers)
                if (p < 0)
                    return std::string("a parameter is missing");
            return std::string();
        };
        return setup;
    });
}

void BM_MarloRedrawTick(benchmark::State& state)
{
    RunRedrawTick(state, TheRig(), kEvents, kTick);
}
BENCHMARK(BM_MarloRedrawTick)->Unit(benchmark::kMillisecond);

void BM_MarloRestart(benchmark::State& state)
{
    RunRestart(state, TheRig(), kEvents);
}
BENCHMARK(BM_MarloRestart)->Unit(benchmark::kMillisecond);
} // namespace
