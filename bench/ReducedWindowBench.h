// The two drawing benchmarks of a reduced window over its rig (EngineWindowRig.h): one redraw tick taking
// the last tick events of the gating dot plot as new, and a restart over all events.
#pragma once

#include "plot/KrelGraphs32.h"

#include <benchmark/benchmark.h>

#include <functional>

template <class TRig>
void RunRedrawTick(benchmark::State& state, TRig* rig, int events, int tick,
                   const std::function<void()>& emptyOthers = {})
{
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
    {
        // The tick resumes where the gating dot plot stands: the last tick events are new.
        state.PauseTiming();
        rig->window->GatingDotPlot.Curve->Data().Clear();
        rig->window->GatingDotPlot.Curve->Data().AddedCount = events - tick;
        if (emptyOthers)
            emptyOthers();
        state.ResumeTiming();
        rig->window->RedrawPlots(false);
    }
    state.counters["new events"] = tick;
}

template <class TRig> void RunRestart(benchmark::State& state, TRig* rig, int events)
{
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
        rig->window->RedrawPlots(true);
    state.counters["events"] = events;
}
