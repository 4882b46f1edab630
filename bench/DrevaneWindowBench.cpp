// The apoptosis-enzyme window over the build's engine holding a data set of 250,000 events of live,
// apoptotic and dead cells (written into the engine's own data set and read back by the engine), plot 2 gated by plot
// 1's rectangle: one fill of the results table (target 20 ms) and one full redraw of the three plots of mode
// 2 (target 60 ms), also painted with the window at 1272 x 770 as the operator sees it.
#include "TDrevaneCore.h"
#include "UDrevane.h"

#include "EngineWindowRig.h"

#include <QFile>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <random>

namespace
{
constexpr int kEvents = 250000;

// The cells' heights of the apoptosis populations, event by event, for the engine's own data set
// (EngineSampleFile.h).
std::function<void(int, const std::vector<QByteArray>&, float*)> Fill()
{
    std::mt19937 random(140);
    std::lognormal_distribution<float> live(std::log(30.0f), 0.3f), bright(std::log(900.0f), 0.3f),
        fsc(std::log(1500.0f), 0.1f);
    const char* const roles[] = {"FSC-HLin", "FSC-HLog", "YLW-HLin", "YLW-HLog", "RED-HLin", "RED-HLog"};
    return [=](int e, const std::vector<QByteArray>& names, float* row) mutable {
        const int kind = e % 10; // 5 live, 3 apoptotic, 2 dead
        const float ylw = kind < 5 ? live(random) : bright(random);
        const float red = kind < 8 ? live(random) : bright(random);
        const float f = fsc(random);
        const float v[6] = {f, std::log10(f), ylw, std::log10(ylw), red, std::log10(red)};
        for (size_t p = 0; p < names.size(); ++p)
        {
            row[p] = 1.0f;
            for (int r = 0; r < 6; ++r)
                if (names[p] == roles[r])
                    row[p] = v[r];
        }
    };
}

using Rig = TEngineWindowRig<TADrevane>;

Rig* TheRig()
{
    return Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_drevane_window";
        setup.ResolveOwn = [](QStringList* missing) { return ResolveDrevaneCore(missing); };
        setup.Create = [](ZarvoHandle driver, int* status) { return DrevaneCore().CreateZarvoDrevaneAssayEngine(driver, status); };
        setup.Extension = QStringLiteral("DVN.FCS");
        setup.Events = kEvents;
        setup.Fill = Fill();
        setup.Arrange = [](TADrevane& window, ZarvoCoreTable::Functions& t, ZarvoHandle engine) {
            window.SetupChannels(t.ZarvoAssayEngine_GetInstrumentType(engine));
            window.ApplyPlotParams();
            window.OnDrevaneOptionChanged(nullptr, 0);
            window.Adjusting = true;
            window.OnPlotActionMenuClicked(1, 4, 0);
            window.SetMarkerGeometry(1, window.Plots[1].Markers[0], {1000, 1, 9000, 9000});
            window.SetMarkerGeometry(2, QStringLiteral("P2.M1"), {100, 100, 10, 0});
            return window.Plots[1].MarkerCount == 1 && window.Plots[2].GateIndex == 0 ? std::string()
                                                                                       : std::string("plot 1's gate");
        };
        return setup;
    });
}

void BM_DrevaneFillApoptosisResults(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->window->OnDrevaneOptionChanged(nullptr, 0);
    for (auto _ : state)
        rig->window->FillApoptosisResults();
    state.counters["live"] = rig->window->Results[0].values[0][0]->text().toInt();
    state.counters["late"] = rig->window->Results[0].values[3][0]->text().toInt();
}
BENCHMARK(BM_DrevaneFillApoptosisResults)->Unit(benchmark::kMillisecond);

void BM_DrevaneRedrawThreePlots(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->window->OnDrevaneOptionChanged(nullptr, 2);
    for (auto _ : state)
        rig->window->RedrawPlots(true);
    state.counters["plot3"] = rig->window->PlotEventCount(3);
}
BENCHMARK(BM_DrevaneRedrawThreePlots)->Unit(benchmark::kMillisecond);

void BM_DrevaneRedrawThreePlotsPainted(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->Size(1272, 770);
    rig->window->OnPAppClientResize(); // the plots placed in the window as its resize places them
    rig->window->OnDrevaneOptionChanged(nullptr, 2);
    QImage image;
    for (auto _ : state)
    {
        rig->window->RedrawPlots(true);
        rig->Paint(image);
    }
    state.counters["plot3"] = rig->window->PlotEventCount(3);
    state.counters["bound_ms"] = 60;
}
BENCHMARK(BM_DrevaneRedrawThreePlotsPainted)->Unit(benchmark::kMillisecond);
} // namespace
