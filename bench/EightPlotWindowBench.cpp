// The protein-expression window: one refresh tick (one plot, 5,000 new events; target 3 ms), a full redraw
// of the eight plots over 250,000 events (target 100 ms) and one report into a PDF file (target 1 s), over
// the program's build with the events served from memory. With ten markers on every plot, their test of an
// event served from memory too: the redraw (target 150 ms), a tick (target 5 ms); and one toggle of the CSV
// template over plots of ten markers (target 1 ms).
#include "TCSVTemplatePanel.h"
#include "TSallowmarStub.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "app/TZarvoCore.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
using SallowmarStub::Shown;

// Ten markers a plot, kept here while a benchmark wants them: ranges of the x parameter on histograms,
// rectangles on dot plots, in the engine's units (decades on logarithmic parameters).
struct BenchMarker
{
    float x1, x2, y1, y2;
    int32_t colour;
};
std::array<std::vector<BenchMarker>, 8> markers;
int MarkerIndex(const char* name) { return name[4] == '1' && name[5] == '0' ? 9 : name[4] - '1'; } // "Pn.Mk"

// A window over the build's engine whose sample the stand-in serves: 250,000 events of two populations, and
// the markers' test of an event served from memory too.
TASallowmar& Window()
{
    static TASallowmar* window = [] {
        std::mt19937 random(7);
        std::normal_distribution<float> unit(0, 1);
        SallowmarStub::MakeSample(250000, [&](int e, int p) {
            const bool bright = e % 3 == 0;
            const bool log = p >= 2 && p < 10;
            return log ? std::clamp((bright ? 2.7f : 1.6f) + 0.2f * unit(random), 0.f, 3.99f)
                       : std::max(0.f, (bright ? 6000.f : 3500.f) + 700.f * unit(random));
        });
        SallowmarStub::Engine("zarvo_bench_solvanepro_window");
        auto& t = TZarvoCore::Instance().Table();
        TZarvoCore::BlocksThroughSingleRows(t);
        t.ZarvoAssayEngine_EvaluateMarker = [](ZarvoHandle, int32_t plot, int32_t e, const char* name) {
            const std::vector<BenchMarker>& list = markers[size_t(plot)];
            const int k = MarkerIndex(name);
            if (k < 0 || k >= int(list.size()))
                return int32_t(-1);
            const BenchMarker& m = list[size_t(k)];
            const float x = SallowmarStub::Value(e, SallowmarStub::XOf(plot));
            const bool inside = m.x1 <= x && x <= m.x2 &&
                                (SallowmarStub::Kinds[plot] == 2 || (m.y1 <= SallowmarStub::Value(e, SallowmarStub::YParams[plot]) &&
                                                                     SallowmarStub::Value(e, SallowmarStub::YParams[plot]) <= m.y2));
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
        // Eight plots in the narrow columns, as the figures so far were taken.
        return new TSallowmarStubWindow({.workWidth = 0, .application = "zarvo_bench_solvanepro_window"});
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
        Shown = 105000;
        state.ResumeTiming();
        window.DrawEvents(0, 2);
    }
    state.counters["points"] = plot.Curve->Data().Count();
}

void RedrawOfEightPlots(benchmark::State& state, bool withMarkers)
{
    TASallowmar& window = Window();
    PutTenMarkers(window, withMarkers);
    Shown = 250000;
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
    Shown = 5000;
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
