// The five-parameter window over the build's engine holding a data set of 250,000 events of four
// populations in the quadrants (written into the engine's own data set and read back by the engine), plot 2
// with its quadrant marker and plot 3 a histogram with its three markers, gated on plot 1's rectangle: one
// full redraw of the three plots (target 60 ms, also painted with the window at 1280 x 800), one refresh tick over 5,000 new events (target 5 ms) and
// one computation of the results (target 40 ms); one report of the sample to PDF (target 1 s).
#include "TSolvanePlusCore.h"
#include "U5ParamSolvanePlus.h"
#include "U5ParamSolvanePlusPrint.h"

#include "plot/KrelGraphs32.h"

#include "EngineWindowRig.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
constexpr int kEvents = 250000;

// The four quadrant populations of yellow and green, event by event, for the engine's own data set
// (EngineSampleFile.h).
std::function<void(int, const std::vector<QByteArray>&, float*)> Fill()
{
    std::mt19937 random(81);
    std::lognormal_distribution<float> dim(std::log(25.0f), 0.25f), bright(std::log(700.0f), 0.25f),
        scatter(std::log(800.0f), 0.15f);
    return [=](int e, const std::vector<QByteArray>& names, float* row) mutable {
        // Quadrant by event: yellow bright in 1 and 3, green bright in 2 and 3.
        const int q = e % 4;
        const float ylw = q & 1 ? bright(random) : dim(random);
        const float grn = q & 2 ? bright(random) : dim(random);
        const float red = dim(random), fsc = scatter(random), ssc = scatter(random);
        for (size_t p = 0; p < names.size(); ++p)
        {
            const QByteArray& n = names[p];
            const float v = n.startsWith("YLW") ? ylw : n.startsWith("GRN") ? grn : n.startsWith("RED") ? red
                            : n.startsWith("FSC") ? fsc : n.startsWith("SSC") ? ssc : float(e);
            row[p] = n.endsWith("Log") ? std::log10(v) : v;
        }
    };
}

using Rig = TEngineWindowRig<TA5ParamSolvanePlus>;

Rig* TheRig()
{
    return Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_solvaneplus_window";
        setup.ResolveOwn = [](QStringList* missing) { return ResolveSolvanePlusCore(missing); };
        setup.Create = [](ZarvoHandle driver, int* status) {
            return SolvanePlusCore().CreateZarvo5ParamSolvanePlusAssayEngine(driver, status);
        };
        setup.Extension = QStringLiteral("SP5.FCS");
        setup.Events = kEvents;
        setup.Fill = Fill();
        setup.Arrange = [](TA5ParamSolvanePlus& window, ZarvoCoreTable::Functions& t, ZarvoHandle engine) {
            window.LastParameter = t.ZarvoAssayEngine_GetNumParameters(engine) - 1;
            window.SetupChannels(t.ZarvoAssayEngine_GetInstrumentType(engine));
            auto choose = [&](int plot, SolvanePlus::TRegionOption option) {
                window.Plot(plot).RegionOption->setCurrentIndex(SolvanePlus::RegionOptionItem(plot, option));
                window.OnRegionOptionChanged(plot);
            };
            choose(1, SolvanePlus::TRegionOption::Rectangle);
            window.SetMarkerGeometry(1, QStringLiteral("rectangle"), {100, 100, 3000, 3000});
            choose(2, SolvanePlus::TRegionOption::Quadrant);
            window.SetMarkerGeometry(2, QStringLiteral("quadrant"), {100, 100, 0, 0});
            window.ShowClick(3);
            window.OnGatedOnChanged(2, 1);
            window.OnGatedOnChanged(3, 1);
            return window.Plot(3).HistogramShown() && window.Gating.Plot2 == 1 ? std::string() : std::string("the plot set");
        };
        return setup;
    });
}

void BM_SolvanePlusRedrawThreePlots(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
        rig->window->RedrawPlots(true);
    state.counters["binned3"] = rig->window->Plot(3).Bins.Next;
}
BENCHMARK(BM_SolvanePlusRedrawThreePlots)->Unit(benchmark::kMillisecond);

void BM_SolvanePlusRedrawThreePlotsPainted(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->Size(1280, 800);
    QImage image;
    for (auto _ : state)
    {
        rig->window->RedrawPlots(true);
        rig->Paint(image);
    }
    state.counters["binned3"] = rig->window->Plot(3).Bins.Next;
    state.counters["bound_ms"] = 60;
}
BENCHMARK(BM_SolvanePlusRedrawThreePlotsPainted)->Unit(benchmark::kMillisecond);

// A tick of a run: the plots drawn on from 245,000 events to all 250,000, without starting over.
void BM_SolvanePlusTickOf5000Events(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    TA5ParamSolvanePlus& w = *rig->window;
    for (auto _ : state)
    {
        state.PauseTiming();
        w.RedrawPlots(true);
        for (int n = 1; n <= 3; ++n)
        {
            TA5ParamSolvanePlus::TPlot& p = w.Plot(n);
            // As if the last 5,000 had not yet arrived: the dot plots' points and the bins lose them again.
            if (!p.HistogramShown())
            {
                p.Drawn = kEvents - 5000;
                p.Dot.Curve->Data().Clear();
            }
            else
            {
                p.Bins.Count.fill(0);
                p.Bins.Next = kEvents - 5000;
            }
        }
        state.ResumeTiming();
        w.RefreshDuringRun();
    }
}
BENCHMARK(BM_SolvanePlusTickOf5000Events)->Unit(benchmark::kMillisecond);

void BM_SolvanePlusUpdateDisplays(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    for (auto _ : state)
        rig->window->UpdateDisplays();
}
BENCHMARK(BM_SolvanePlusUpdateDisplays)->Unit(benchmark::kMillisecond);

// The report filled from the window (three plot pictures, both tables, the sample block) and written to PDF.
void BM_SolvanePlusReportToPdf(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    TForm5ParamSolvanePlusPrint& report = *rig->window->FormPrint;
    const QString path = rig->folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
    {
        report.BuildReport();
        if (!report.Report.PrintToPdf(path))
            state.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(BM_SolvanePlusReportToPdf)->Unit(benchmark::kMillisecond);
} // namespace

// A gating change: plot 1's region switched between its rectangle and its ellipse while plots 2 and 3 are
// gated on it: the gate definitions written, the gates evaluated again, the three plots redrawn and the
// results computed (target 100 ms).
void BM_SolvanePlusGatingChange(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    TA5ParamSolvanePlus& w = *rig->window;
    bool ellipse = false;
    for (auto _ : state)
    {
        ellipse = !ellipse;
        const auto option = ellipse ? SolvanePlus::TRegionOption::Ellipse : SolvanePlus::TRegionOption::Rectangle;
        w.Plot(1).RegionOption->setCurrentIndex(SolvanePlus::RegionOptionItem(1, option));
        w.OnRegionOptionChanged(1);
    }
    state.counters["gated2"] = w.Gating.Plot2;
}
BENCHMARK(BM_SolvanePlusGatingChange)->Unit(benchmark::kMillisecond);
