// The protein-expression window as the operator sees it: the build's own engine holding a data set of
// 250,000 events (written into the engine's own data set and read back by the engine), the window at
// 1272 x 770 with its eight plots, plots 2 to 8 gated by a marker of plot 1, and each redraw painted into an
// image. A full redraw of the eight plots painted, with no markers and with ten markers on every plot
// (target 150 ms).
#include "TSallowmarCore.h"
#include "USallowmar.h"

#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "vcl/TVclFormat.h"

#include "EngineWindowRig.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
constexpr int kEvents = 250000;

// The window as the program lays it out on a wide desktop, without the start of a run.
class TBenchSallowmar : public TASallowmar
{
public:
    explicit TBenchSallowmar(TACommonZarvo& common) : TASallowmar(common) { mWideScreen = true; }

protected:
    void FormShow() override {}
    void FormHide() override {}
};

// Two populations, every third event bright; logarithmic parameters in decades.
std::function<void(int, const std::vector<QByteArray>&, float*)> Fill()
{
    std::mt19937 random(7);
    std::normal_distribution<float> unit(0, 1);
    return [=](int e, const std::vector<QByteArray>& names, float* row) mutable {
        const bool bright = e % 3 == 0;
        for (size_t p = 0; p < names.size(); ++p)
        {
            const float linear = std::max(1.f, (bright ? 6000.f : 3500.f) + 700.f * unit(random));
            row[p] = names[p].endsWith("Log") ? std::log10(linear) : names[p].startsWith("TIME") ? float(e) / 200.f
                                                                                                : linear;
        }
    };
}

// The eight-channel instrument's seventeen parameters, as its acquisitions write them.
TEngineSampleKeywords Parameters()
{
    static const char* const names[] = {"FSC-HLin", "SSC-HLin", "GRN-HLog", "YEL-HLog", "RED-HLog", "NIR-HLog",
                                        "RED2-HLog", "NIR2-HLog", "FSC-HLog", "SSC-HLog", "GRN-HLin", "YEL-HLin",
                                        "RED-HLin", "NIR-HLin", "RED2-HLin", "NIR2-HLin", "TIME"};
    TEngineSampleKeywords keywords {{"ZRV$INSTRUMENTTYPE", "7"}, {"$PAR", "17"}};
    for (int p = 1; p <= 17; ++p)
    {
        const QByteArray n = "$P" + QByteArray::number(p);
        const QByteArray name = names[p - 1];
        // Four decades make a logarithmic parameter.
        keywords += {{n + "N", name}, {n + "S", name}, {n + "B", "32"}, {n + "E", name.endsWith("Log") ? "4,0" : "0,0"},
                     {n + "R", "10000"}};
    }
    return keywords;
}

// Ten markers side by side over the x range (dot plots: in the middle of y); plot 1's first, over nearly
// all of it, the gate of plots 2 to 8.
std::string PutMarkers(TASallowmar& window, int perPlot)
{
    for (int n = 1; n <= 8; ++n)
    {
        TPlotStructure& p = window.Plots[n];
        for (int k = 0; k < perPlot; ++k)
        {
            if (!(p.IsHistogram ? window.AddHistogramMarker(n, true) : window.AddRectMarker(n, true)))
                return "marker " + std::to_string(k + 1) + " of plot " + std::to_string(n);
            const bool logX = p.AxeX->Logarithmic(), logY = !p.IsHistogram && p.AxeY->Logarithmic();
            const double top = double(p.AxeX->GetMaxValue());
            auto along = [&](double f) { return logX ? std::pow(top, f) : top * f; };
            const double topY = p.IsHistogram ? 0 : double(p.AxeY->GetMaxValue());
            const double y1 = logY ? std::pow(topY, 0.2) : topY * 0.2, y2 = logY ? std::pow(topY, 0.9) : topY * 0.9;
            const QString name = p.Markers[size_t(k)];
            std::vector<double> geometry = p.IsHistogram
                                               ? std::vector<double>{along(0.1 * k), along(0.1 * k + 0.09), 40.0}
                                               : std::vector<double>{along(0.1 * k), y1, along(0.1 * k + 0.09), y2};
            if (n == 1 && k == 0)
                geometry = {1, 1, top - 1, topY - 1}; // the gate's: nearly every event

            if (!window.SetMarkerGeometry(n, name, geometry))
                return "the geometry of " + name.toStdString();
        }
    }
    if (perPlot == 0)
        return {};
    // Plot 1's first marker made a region of the list, R1, the gate G1.
    auto& t = TZarvoCore::Instance().Table();
    const QByteArray region = window.Plots[1].Markers[0].toLatin1();
    if (t.ZarvoAssayEngine_AddPlotMarkerToRegionList(window.EngineHandle, 0, region.constData()) != 0 ||
        t.ZarvoAssayEngine_AddGate(window.EngineHandle, "G1", "R1") != 0)
        return "the gate on " + region.toStdString();
    for (int n = 2; n <= 8; ++n)
        window.ApplyPlotGate(n, QStringLiteral("G1"));
    return window.Plots[2].GateIndex >= 0 ? std::string() : std::string("plot 2's gate");
}

using Rig = TEngineWindowRig<TBenchSallowmar>;

Rig* TheRig(int markers)
{
    static int made = -1;
    Rig* rig = Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_solvanepro_engine_window";
        setup.ResolveOwn = [](QStringList* missing) { return ResolveSallowmarCore(missing); };
        setup.Create = [](ZarvoHandle driver, int* status) {
            return SallowmarCore().CreateZarvoSallowmarAssayEngine(driver, status);
        };
        setup.Extension = QStringLiteral("SPR.FCS");
        setup.Events = kEvents;
        setup.Fill = Fill();
        setup.Keywords = Parameters();
        setup.Arrange = [](TBenchSallowmar& window, ZarvoCoreTable::Functions& t, ZarvoHandle engine) {
            Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
            window.ProcessMessages = nullptr;
            window.InstrumentType = 7;
            window.SetupChannels(t.ZarvoAssayEngine_GetInstrumentType(engine));
            window.SetupCompensationPanel();
            window.ApplyPlotParams();
            window.resize(1272, 770);
            window.setAttribute(Qt::WA_DontShowOnScreen);
            window.show();
            QCoreApplication::processEvents();
            window.OnPAppClientResize();
            return std::string();
        };
        return setup;
    });
    if (rig && made != markers)
    {
        if (made > 0)
            return nullptr; // the markers are put once, after the runs without them
        const std::string error = PutMarkers(*rig->window, markers);
        if (!error.empty())
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return nullptr;
        }
        made = markers;
    }
    return rig;
}

void RedrawPainted(benchmark::State& state, int markers)
{
    Rig* rig = TheRig(markers);
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    TBenchSallowmar& window = *rig->window;
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        window.RedrawPlots(true);
        QPainter painter(&image);
        window.render(&painter);
    }
    state.counters["plot2"] = window.PlotEventCount(2);
    state.counters["plot5"] = window.PlotEventCount(5);
    state.counters["bound_ms"] = 150;
}

void BM_EightPlotEngineRedrawPainted(benchmark::State& state) { RedrawPainted(state, 0); }
BENCHMARK(BM_EightPlotEngineRedrawPainted)->Unit(benchmark::kMillisecond);

void BM_EightPlotEngineRedrawPaintedTenMarkersEach(benchmark::State& state) { RedrawPainted(state, 10); }
BENCHMARK(BM_EightPlotEngineRedrawPaintedTenMarkersEach)->Unit(benchmark::kMillisecond);
} // namespace
