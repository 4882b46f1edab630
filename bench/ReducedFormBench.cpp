// One status tick (100 ms) and one redraw tick (250 ms) of the reduced chain's stand-in window, which draws
// nothing of its own, with 250,000 events of the DNA-fragmentation build in its engine (targets: at most 5 ms
// each).
#include "EngineSampleFile.h"

#include "TReducedTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "vcl/TVclFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

extern "C" ZarvoHandle CreateZarvoMarloAssayEngine(ZarvoHandle driver, int* result);

namespace
{
constexpr int kEvents = 250000;

struct Rig
{
    QTemporaryDir folder;
    ZarvoHandle engine = 0;
    ZarvoHandle session = 0;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> answers;
    std::unique_ptr<TReducedTestForm> window;
    std::string Error;

    bool Prepare()
    {
        TZarvoCore& core = TZarvoCore::Instance();
        QStringList missing;
        if (!core.Resolve(&missing) || !folder.isValid())
        {
            Error = "missing: " + missing.join(QLatin1Char(' ')).toStdString();
            return false;
        }
        auto& t = core.Table();
        t.CreateQtApplication("zarvo_bench_reduced_form");
        InstrumentDriver() = t.CreateZarvoInstrumentDriverDetached();
        int status = 0;
        engine = CreateZarvoMarloAssayEngine(InstrumentDriver(), &status);
        if (!engine)
        {
            Error = "no engine";
            return false;
        }
        std::mt19937 random(84);
        std::lognormal_distribution<float> height(std::log(300.0f), 0.8f);
        session = ReadEngineSample(
            t, engine, folder, QStringLiteral("MRL.FCS"), kEvents,
            [&](int, const std::vector<QByteArray>& names, float* row)
            {
                for (size_t p = 0; p < names.size(); ++p)
                    row[p] = names[p].endsWith("Log") ? std::log10(height(random)) : height(random);
            },
            Error);
        if (!session)
            return false;
        Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
        TVersionInfo info;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        answers = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        window = std::make_unique<TReducedTestForm>(*common, TADAQFormBase::EngineFactory{});
        window->EngineHandle = engine;
        return t.Zarvo13_GetNumEvents(engine) == kEvents || (Error = "events not loaded", false);
    }
};

Rig* TheRig()
{
    static Rig* rig = []
    {
        auto* r = new Rig;
        if (r->Prepare())
            return r;
        std::fprintf(stderr, "%s\n", r->Error.c_str());
        return static_cast<Rig*>(nullptr);
    }();
    return rig;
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
