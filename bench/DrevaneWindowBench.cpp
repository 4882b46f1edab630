// The apoptosis-enzyme window over the build's engine holding a data set of 250,000 events of live,
// apoptotic and dead cells (written into the engine's own data set and read back by the engine), plot 2 gated by plot
// 1's rectangle: one fill of the results table (target 20 ms) and one full redraw of the three plots of mode
// 2 (target 60 ms).
#include "TDrevaneCore.h"
#include "UDrevane.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include "EngineSampleFile.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include <memory>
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

struct Rig
{
    QTemporaryDir folder;
    ZarvoHandle engine = 0;
    ZarvoHandle session = 0;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> answers;
    std::unique_ptr<TADrevane> window;

    std::string Error;
    bool Fail(const std::string& why)
    {
        Error = why;
        return false;
    }
    bool Prepare()
    {
        TZarvoCore& core = TZarvoCore::Instance();
        QStringList missing;
        if (!core.Resolve(&missing) || !ResolveDrevaneCore(&missing) || !folder.isValid())
            return Fail("missing: " + missing.join(QLatin1Char(' ')).toStdString());
        auto& t = core.Table();
        t.CreateQtApplication("zarvo_bench_drevane_window");
        InstrumentDriver() = t.CreateZarvoInstrumentDriverDetached();
        int status = 0;
        engine = DrevaneCore().CreateZarvoDrevaneAssayEngine(InstrumentDriver(), &status);
        if (!engine)
            return Fail("no engine");
        session = ReadEngineSample(t, engine, folder, QStringLiteral("DVN.FCS"), kEvents, Fill(), Error);
        if (!session)
            return false;
        TVersionInfo info;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        answers = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        window = std::make_unique<TADrevane>(*common);
        window->EngineHandle = engine;
        window->SetupChannels(t.ZarvoAssayEngine_GetInstrumentType(engine));
        window->ApplyPlotParams();
        window->OnDrevaneOptionChanged(nullptr, 0);
        window->Adjusting = true;
        window->OnPlotActionMenuClicked(1, 4, 0);
        window->SetMarkerGeometry(1, window->Plots[1].Markers[0], {1000, 1, 9000, 9000});
        window->SetMarkerGeometry(2, QStringLiteral("P2.M1"), {100, 100, 10, 0});
        return window->Plots[1].MarkerCount == 1 && window->Plots[2].GateIndex == 0 ? true : Fail("plot 1's gate");
    }
};

Rig* TheRig()
{
    static Rig* rig = [] {
        auto* r = new Rig;
        if (r->Prepare())
            return r;
        std::fprintf(stderr, "%s\n", r->Error.c_str());
        return static_cast<Rig*>(nullptr);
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
} // namespace
