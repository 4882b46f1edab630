// The protein-expression window: one refresh tick (one plot, 5,000 new events; target 3 ms), a full redraw
// of the eight plots over 250,000 events (target 100 ms) and one report into a PDF file (target 1 s), over
// the program's build with the events served from memory.
#include "TSallowmarCore.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <random>
#include <vector>

namespace
{
constexpr int kParameters = 17;
std::vector<float> events; // event-major
int32_t shown = 0;

TACommonZarvo& Common()
{
    static TACommonZarvo common = [] {
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        return TACommonZarvo(info, TUserName(QStringLiteral("bench\\technician")));
    }();
    return common;
}

// A window over the build's engine whose repository the benchmark serves: 250,000 events of two populations.
TASallowmar& Window()
{
    static TASallowmar* window = [] {
        using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
        TZarvoCore& core = TZarvoCore::Instance();
        core.Resolve();
        ResolveSallowmarCore();
        core.Table().CreateQtApplication("zarvo_bench_solvanepro_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        const ZarvoHandle engine = factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
        std::mt19937 random(7);
        std::normal_distribution<float> unit(0, 1);
        events.resize(size_t(250000) * kParameters);
        for (size_t e = 0; e < 250000; ++e)
            for (int p = 0; p < kParameters; ++p)
            {
                const bool bright = e % 3 == 0;
                const bool log = p >= 2 && p < 10;
                events[e * kParameters + size_t(p)] =
                    log ? std::clamp((bright ? 2.7f : 1.6f) + 0.2f * unit(random), 0.f, 3.99f)
                        : std::max(0.f, (bright ? 6000.f : 3500.f) + 700.f * unit(random));
            }
        auto& t = core.Table();
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return shown; };
        t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) { return events[size_t(e) * kParameters + size_t(p)]; };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t, const char*) { return int32_t(0); };
        t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle) { return int32_t(kParameters); };
        static int32_t kinds[8] = {}, xs[8] = {}, ys[8] = {}, histos[8] = {};
        t.ZarvoAssayEngine_SetPlotType = [](ZarvoHandle, int32_t plot, int32_t type, uint16_t*) {
            kinds[plot] = type;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetPlotType = [](ZarvoHandle, int32_t plot) { return kinds[plot]; };
        t.ZarvoAssayEngine_SetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t x, int32_t y, uint16_t*) {
            xs[plot] = x;
            ys[plot] = y;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t* x, int32_t* y) {
            *x = xs[plot];
            *y = ys[plot];
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetHistoParam = [](ZarvoHandle, int32_t plot, int32_t p, uint16_t*) {
            histos[plot] = p;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t plot, int32_t* p) {
            *p = histos[plot];
            return int32_t(0);
        };
        EightPlot2011().GetParameterName = [](ZarvoHandle, int32_t p, char* longName, int32_t longSize, char* shortName,
                                              int32_t shortSize) {
            const QByteArray name = QStringLiteral("P%1").arg(p).toLatin1();
            qstrncpy(longName, name.constData(), size_t(longSize));
            qstrncpy(shortName, name.constData(), size_t(shortSize));
            return int32_t(0);
        };
        EightPlot2011().GetParamType = [](ZarvoHandle, int32_t p, int32_t* linear, int32_t* kind) {
            *linear = (p >= 2 && p < 10) ? 0 : 1;
            *kind = 0;
            return int32_t(0);
        };
        auto* form = new TASallowmar(Common());
        form->ProcessMessages = nullptr;
        form->resize(1280, 770);
        form->EngineHandle = engine;
        form->InstrumentType = 7;
        form->SetupChannels(7);
        form->ApplyPlotParams();
        form->OnPAppClientResize();
        return form;
    }();
    return *window;
}

void BM_EightPlotRefreshTick(benchmark::State& state)
{
    TASallowmar& window = Window();
    TPlotStructure& plot = window.Plots[2];
    for (auto _ : state)
    {
        state.PauseTiming();
        plot.Curve->Data().Clear();
        plot.Curve->Data().AddedCount = 100000;
        shown = 105000;
        state.ResumeTiming();
        window.DrawEvents(0, 2);
    }
    state.counters["points"] = plot.Curve->Data().Count();
}
BENCHMARK(BM_EightPlotRefreshTick)->Unit(benchmark::kMillisecond);

void BM_EightPlotRedrawAll(benchmark::State& state)
{
    TASallowmar& window = Window();
    shown = 250000;
    for (auto _ : state)
        window.RedrawPlots(true);
    state.counters["points"] = window.Plots[1].Curve->Data().Count();
}
BENCHMARK(BM_EightPlotRedrawAll)->Unit(benchmark::kMillisecond);

void BM_EightPlotReportToPdf(benchmark::State& state)
{
    TASallowmar& window = Window();
    shown = 5000;
    window.RedrawPlots(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
    {
        window.FormSallowmarPrint->BuildReport();
        if (!window.FormSallowmarPrint->Report.PrintToPdf(path))
            state.SkipWithError("the report was not written");
    }
}
BENCHMARK(BM_EightPlotReportToPdf)->Unit(benchmark::kMillisecond);
} // namespace
