// The protein-expression window: one refresh tick (one plot, 5,000 new events; target 3 ms), a full redraw
// of the eight plots over 250,000 events (target 100 ms) and one report into a PDF file (target 1 s), over
// the program's build with the events served from memory. With ten markers on every plot, their test of an
// event served from memory too: the redraw (target 150 ms), a tick (target 5 ms); and one toggle of the CSV
// template over plots of ten markers (target 1 ms).
#include "TCSVTemplatePanel.h"
#include "TSallowmarCore.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr int kParameters = 17;
std::vector<float> events; // event-major
int32_t shown = 0;

// Ten markers a plot, kept here while a benchmark wants them: ranges of the x parameter on histograms,
// rectangles on dot plots, in the engine's units (decades on logarithmic parameters).
struct BenchMarker
{
    float x1, x2, y1, y2;
    int32_t colour;
};
std::array<std::vector<BenchMarker>, 8> markers;
int32_t xOf[8] = {}, yOf[8] = {};
bool histogramPlot[8] = {};
int MarkerIndex(const char* name) { return name[4] == '1' && name[5] == '0' ? 9 : name[4] - '1'; } // "Pn.Mk"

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
            histogramPlot[plot] = type == 2;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetPlotType = [](ZarvoHandle, int32_t plot) { return kinds[plot]; };
        t.ZarvoAssayEngine_SetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t x, int32_t y, uint16_t*) {
            xs[plot] = xOf[plot] = x;
            ys[plot] = yOf[plot] = y;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t* x, int32_t* y) {
            *x = xs[plot];
            *y = ys[plot];
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetHistoParam = [](ZarvoHandle, int32_t plot, int32_t p, uint16_t*) {
            histos[plot] = xOf[plot] = p;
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
        t.ZarvoAssayEngine_EvaluateMarker = [](ZarvoHandle, int32_t plot, int32_t e, const char* name) {
            const std::vector<BenchMarker>& list = markers[size_t(plot)];
            const int k = MarkerIndex(name);
            if (k < 0 || k >= int(list.size()))
                return int32_t(-1);
            const BenchMarker& m = list[size_t(k)];
            const float* row = &events[size_t(e) * kParameters];
            const float x = row[xOf[plot]];
            const bool inside = histogramPlot[plot] ? m.x1 <= x && x <= m.x2
                                                    : m.x1 <= x && x <= m.x2 && m.y1 <= row[yOf[plot]] && row[yOf[plot]] <= m.y2;
            return inside ? m.colour : int32_t(32768);
        };
        t.ZarvoAssayEngine_GetMarkerColor = [](ZarvoHandle, int32_t plot, const char* name, int32_t* colour) {
            const int k = MarkerIndex(name);
            if (k < 0 || k >= int(markers[size_t(plot)].size()))
                return int32_t(6);
            *colour = markers[size_t(plot)][size_t(k)].colour;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistogramMarkerPos = [](ZarvoHandle, int32_t plot, const char* name, float* lo, float* hi) {
            const int k = MarkerIndex(name);
            if (k < 0 || k >= int(markers[size_t(plot)].size()))
                return int32_t(6);
            *lo = markers[size_t(plot)][size_t(k)].x1;
            *hi = markers[size_t(plot)][size_t(k)].x2;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumMarkersInPlot = [](ZarvoHandle, int32_t plot) { return int32_t(markers[size_t(plot)].size()); };
        t.ZarvoAssayEngine_GetMarkerName = [](ZarvoHandle, int32_t plot, int32_t k, char* buffer, int32_t size) {
            if (k < 0 || k >= int(markers[size_t(plot)].size()))
                return int32_t(6);
            qstrncpy(buffer, QStringLiteral("P%1.M%2").arg(plot + 1).arg(k + 1).toLatin1().constData(), size_t(size));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotMarkerType = [](ZarvoHandle, int32_t plot, int32_t k) {
            return k >= 0 && k < int(markers[size_t(plot)].size()) ? int32_t(1) : int32_t(-1);
        };
        t.ZarvoAssayEngine_GetCSVSettingsForPlot = [](ZarvoHandle, int32_t, uint16_t* flags) {
            *flags = 0x1BF;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetCSVSettingsForMarker = [](ZarvoHandle, int32_t, int32_t, uint16_t* flags) {
            *flags = 0x1FF;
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

// Ten markers on every plot, side by side over the x range of its parameter (and the middle of y), or none.
void PutTenMarkers(TASallowmar& window, bool put = true)
{
    for (int n = 1; n <= 8; ++n)
    {
        TPlotStructure& plot = window.Plots[n];
        const bool log = plot.AxeX->Logarithmic();
        const float top = log ? 4.f : 10000.f;
        std::vector<BenchMarker>& list = markers[size_t(n - 1)];
        list.clear();
        plot.Markers.assign(20, QString());
        for (int k = 0; put && k < 10; ++k)
        {
            list.push_back({top * k / 10, top * (k + 1) / 10, log ? 1.f : 2000.f, log ? 3.f : 8000.f, int32_t(0x10000 * k + 255)});
            plot.Markers[size_t(k)] = QStringLiteral("P%1.M%2").arg(n).arg(k + 1);
        }
        plot.MarkerCount = put ? 10 : 0;
    }
}

// One tick of plot 2: 5,000 new events after 100,000 drawn.
void TickOfPlotTwo(benchmark::State& state, bool withMarkers)
{
    TASallowmar& window = Window();
    PutTenMarkers(window, withMarkers);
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

void RedrawOfEightPlots(benchmark::State& state, bool withMarkers)
{
    TASallowmar& window = Window();
    PutTenMarkers(window, withMarkers);
    shown = 250000;
    for (auto _ : state)
        window.RedrawPlots(true);
    state.counters["points"] = window.Plots[1].Curve->Data().Count();
}

void BM_EightPlotRefreshTick(benchmark::State& state) { TickOfPlotTwo(state, false); }
BENCHMARK(BM_EightPlotRefreshTick)->Unit(benchmark::kMillisecond);

void BM_EightPlotRedrawAll(benchmark::State& state) { RedrawOfEightPlots(state, false); }
BENCHMARK(BM_EightPlotRedrawAll)->Unit(benchmark::kMillisecond);

void BM_EightPlotRedrawAllTenMarkersEach(benchmark::State& state) { RedrawOfEightPlots(state, true); }
BENCHMARK(BM_EightPlotRedrawAllTenMarkersEach)->Unit(benchmark::kMillisecond);

void BM_EightPlotRefreshTickTenMarkers(benchmark::State& state) { TickOfPlotTwo(state, true); }
BENCHMARK(BM_EightPlotRefreshTickTenMarkers)->Unit(benchmark::kMillisecond);

// "All Stats" of a marker column turned on and off again: two toggles an iteration.
void BM_CSVTemplateToggle(benchmark::State& state)
{
    TASallowmar& window = Window();
    PutTenMarkers(window);
    window.ShowCSVTemplate(1);
    TCSVTemplatePanel& panel = *window.CSVTemplatePanel;
    for (auto _ : state)
    {
        panel.ToggleCSVTemplateCell(5, 1);
        panel.ToggleCSVTemplateCell(5, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["toggle"] = benchmark::Counter(double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    window.CSVTemplatePanel->hide();
    PutTenMarkers(window, false);
}
BENCHMARK(BM_CSVTemplateToggle)->Unit(benchmark::kMicrosecond);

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
