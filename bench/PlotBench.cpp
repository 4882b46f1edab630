// The plot package's speed targets: fast and incremental drawing, histograms, sorted curves, the dot
// buffer and eight live panels.
#include "plot/KrelAxes32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace Vcl;

namespace
{
struct TBenchPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x, y;
    TKrelCourbe32 curve;

    TBenchPlot(int width, int height, bool log)
    {
        for (TKrelAxes32* axis : {&x, &y})
        {
            axis->SetVisibleGrid(false);
            if (log)
            {
                axis->SetLogMin(1);
                axis->SetLogMax(1e4L);
                axis->SetLogarithmic(true);
            }
        }
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
        graph.SetArea({0, 0, width, height});
        curve.SetGraph(&graph);
        curve.SetSortedX(false);
        curve.PenCourbe.Style = psClear;
        curve.Marker.Size = 1;
    }
};

void AddEvents(TKrelCourbe32& curve, int count, std::mt19937& random)
{
    std::normal_distribution<double> spread(1.8, 0.5);
    for (int i = 0; i < count; ++i)
        curve.AddLogPoint(int32_t(random() & 0xFFFFFF), spread(random), spread(random));
}

// A dot plot of 100,000 events drawn whole into an 800 x 800 image: dots, then with lines between them.
void BM_PlotFastDrawAll(benchmark::State& state)
{
    TBenchPlot plot(800, 800, true);
    std::mt19937 random(1);
    AddEvents(plot.curve, 100000, random);
    if (state.range(0))
        plot.curve.PenCourbe.Style = psSolid;
    for (auto _ : state)
    {
        plot.graph.ClearBitmap();
        TCanvas canvas(plot.graph.Background());
        plot.curve.FastDrawAll(canvas, plot.graph.Area(), false);
    }
    state.SetLabel(state.range(0) ? "lines" : "dots");
}
BENCHMARK(BM_PlotFastDrawAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2,000 new events of a 100,000-event plot.
void BM_PlotDrawNew(benchmark::State& state)
{
    TBenchPlot plot(800, 800, true);
    std::mt19937 random(2);
    AddEvents(plot.curve, 100000, random);
    const int count = plot.curve.Data().Count();
    for (auto _ : state)
    {
        plot.curve.Data().SetDrawn(count - 2000);
        TCanvas canvas(plot.graph.Background());
        plot.curve.DrawNew(canvas, plot.graph.Area(), false);
    }
}
BENCHMARK(BM_PlotDrawNew)->Unit(benchmark::kMicrosecond);

// 100,000 events binned into the 256 bins of a histogram curve, which is then drawn.
void BM_PlotHistogram(benchmark::State& state)
{
    TBenchPlot plot(512, 400, false);
    plot.x.LinMax = 1024;
    plot.y.LinMax = 2000;
    plot.curve.Fast = false;
    plot.curve.SetSortedX(true);
    plot.curve.Marker.Style = msHisto;
    plot.curve.PenCourbe.Style = psSolid;
    for (int bin = 0; bin < 256; ++bin)
        plot.curve.AddPoint(false, false, bin < 100 ? 0x008000 : bin < 180 ? clRed : clNone, bin * 4, 0);
    std::mt19937 random(3);
    std::normal_distribution<double> value(400, 120);
    std::vector<int> events(100000);
    for (int& e : events)
        e = std::clamp(int(value(random)), 0, 1023);
    for (auto _ : state)
    {
        int bins[256] = {};
        for (int e : events)
            ++bins[e >> 2];
        for (int bin = 0; bin < 256; ++bin)
            plot.curve.Data().SetY(bin, bins[bin]);
        plot.graph.ClearBitmap();
        TCanvas canvas(plot.graph.Background());
        plot.curve.DrawAll(canvas, plot.graph.Area(), false);
    }
}
BENCHMARK(BM_PlotHistogram)->Unit(benchmark::kMillisecond);

// 100,000 points added to a sorted curve and read: in order (bins), and in random order.
void BM_PlotSortedAdd(benchmark::State& state)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<double> u(0, 4096);
    std::vector<double> xs(100000);
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = state.range(0) ? u(random) : double(i) / 25;
    for (auto _ : state)
    {
        TKrelCourbe32 curve;
        for (double x : xs)
            curve.AddPoint(false, false, clRed, x, 1);
        benchmark::DoNotOptimize(curve.Data().GetX(50000));
    }
    state.SetLabel(state.range(0) ? "random x" : "ascending x");
}
BENCHMARK(BM_PlotSortedAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DotBufferAddDot(benchmark::State& state)
{
    auto buffer = std::make_unique<TDotBuffer>();
    buffer->SetCapacity(1000);
    for (auto _ : state)
    {
        for (int i = 0; i < 10000000; ++i)
            benchmark::DoNotOptimize(buffer->AddDot(i, i >> 3, 0xFF));
    }
    state.SetLabel("10 million dots");
}
BENCHMARK(BM_DotBufferAddDot)->Unit(benchmark::kMillisecond);

// Eight dot-plot panels of 250,000 events each, as an eight-plot assay window while acquiring.
struct TEightPanels
{
    struct Plot
    {
        TKrelGraph32 graph;
        TKrelAxes32 x, y;
        TKrelCourbe32 curve;
        TKrelSystemeAxe32 panel;
    };
    std::vector<std::unique_ptr<Plot>> plots;
    std::mt19937 random{5};

    TEightPanels()
    {
        for (int i = 0; i < 8; ++i)
        {
            auto plot = std::make_unique<Plot>();
            for (TKrelAxes32* axis : {&plot->x, &plot->y})
            {
                axis->SetLogMin(1);
                axis->SetLogMax(1e4L);
                axis->SetLogarithmic(true);
            }
            plot->graph.SetAxeX1(&plot->x);
            plot->graph.SetAxeY1(&plot->y);
            plot->curve.SetGraph(&plot->graph);
            plot->curve.SetSortedX(false);
            plot->curve.PenCourbe.Style = psClear;
            plot->curve.Marker.Size = 1;
            plot->panel.resize(420, 400);
            plot->panel.SetGraphe(&plot->graph);
            AddEvents(plot->curve, 250000, random);
            plots.push_back(std::move(plot));
        }
    }
};

void BM_PlotEightPanelsTick(benchmark::State& state)
{
    TEightPanels eight;
    for (auto& plot : eight.plots)
    {
        plot->panel.RedrawAll();
        plot->panel.DrawNewPoints();
    }
    for (auto _ : state)
        for (auto& plot : eight.plots)
        {
            AddEvents(plot->curve, 2000, eight.random);
            plot->panel.DrawNewPoints();
        }
    state.SetLabel("2,000 new events on each of 8 panels");
}
BENCHMARK(BM_PlotEightPanelsTick)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_PlotEightPanelsRedrawAll(benchmark::State& state)
{
    TEightPanels eight;
    for (auto _ : state)
        for (auto& plot : eight.plots)
            plot->panel.RedrawAll();
    state.SetLabel("8 panels of 250,000 events");
}
BENCHMARK(BM_PlotEightPanelsRedrawAll)->Unit(benchmark::kMillisecond);
} // namespace
