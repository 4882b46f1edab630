// The apoptosis-enzyme window over the build's engine holding 250,000 events of live, apoptotic and dead
// cells, plot 2 gated by plot 1's rectangle: one fill of the results table (target 20 ms) and one full
// redraw of the three plots of mode 2 (target 60 ms).
#include "TDrevaneCore.h"
#include "UDrevane.h"

#include "CZarvoDrevaneAssayEngine.h"
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "base/CZarvoHandleRegistry.h"
#include "events/CZarvoEventRepository.h"
#include "kit/TDialogRunner.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
constexpr int kEvents = 250000;

struct Rig
{
    CTestInstrumentDriver driver{6, 40000, 12};
    CZarvoDrevaneAssayEngine engine;
    ZarvoHandle handle = 0;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> answers;
    std::unique_ptr<TADrevane> window;

    bool Prepare()
    {
        if (engine.Initialize(&driver) != 0 || !TZarvoCore::Instance().Resolve() || !ResolveDrevaneCore())
            return false;
        CZarvoEventRepository* repository = engine.GetActiveEventRepository();
        std::mt19937 random(140);
        std::lognormal_distribution<float> live(std::log(30.0f), 0.3f), bright(std::log(900.0f), 0.3f);
        for (int e = 0; e < kEvents; ++e)
        {
            float* row = nullptr;
            if (repository->CreateEventA(row) != 0)
                return false;
            const int kind = e % 10; // 5 live, 3 apoptotic, 2 dead
            const float ylw = kind < 5 ? live(random) : bright(random);
            const float red = kind < 8 ? live(random) : bright(random);
            row[5] = 3.0f + 0.1f * float(kind % 3);
            row[7] = ylw;
            row[8] = red;
            row[2] = std::log10(ylw);
            row[3] = std::log10(red);
        }
        handle = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoAssayEngine*>(&engine),
                                                      CZarvoHandleRegistry::Kind::Engine);
        TVersionInfo info;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        answers = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        window = std::make_unique<TADrevane>(*common);
        window->EngineHandle = handle;
        window->SetupChannels(TZarvoCore::Instance().Table().ZarvoAssayEngine_GetInstrumentType(handle));
        window->ApplyPlotParams();
        window->OnDrevaneOptionChanged(nullptr, 0);
        window->Adjusting = true;
        window->OnPlotActionMenuClicked(1, 4, 0);
        return window->Plots[1].MarkerCount == 1 && window->Plots[2].GateIndex == 0;
    }
    ~Rig()
    {
        window.reset();
        engine.Shutdown();
    }
};

Rig* TheRig()
{
    static Rig* rig = [] {
        auto* r = new Rig;
        return r->Prepare() ? r : nullptr;
    }();
    return rig;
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
    state.counters["plot2"] = rig->window->PlotEventCount(2);
}
BENCHMARK(BM_DrevaneRedrawThreePlots)->Unit(benchmark::kMillisecond);
} // namespace
