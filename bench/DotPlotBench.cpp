// Dot plots: 1,000,000 events into a 400 x 400 plot with three colouring gates, into the backing image and
// through the temporary image (target 20 ms), and the live run at its plot limit of 5,000 events (target
// 0.5 ms).
#include "BenchRun.h"
#include "LiveRepository.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TPlotIterator.h"
#include "model/TRunItem.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TPlotAxis.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include "base/ZarvoLibrary.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kEvents = 1000000;

// Three rectangles over the middle of the plot, each the definition of a colouring gate.
void addColouringGates(TAnalysisMethod& method, const QString& x, const QString& y)
{
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (int i = 0; i < 3; ++i)
    {
        auto* rect = new TRectRegion;
        rect->setParameters(x, y);
        rect->setXRange(0, 1000);
        rect->setYRange(0, 1000);
        rect->setCenter(QPointF(300 + 200 * i, 500));
        method.regionManager()->setRegion(rect, i);
        rect->setName(QStringLiteral("R%1").arg(i + 1));
        TGate* gate = method.gateManager()->gate(i);
        gate->setDefinition(rect->name());
        gate->setName(QStringLiteral("G%1").arg(i + 1));
        gate->setColor(colours[i]);
        gate->setColorGate(true);
    }
}

// A 400 x 400 plot of an analysed item over 0 .. 1000 on both axes.
struct TDotBenchPlot
{
    TDotBenchPlot(TGroupItem* item, bool backing, const QString& x, const QString& y, double max)
        : plot(nullptr, nullptr, backing)
    {
        plot.resize(400, 400);
        plot.show();
        QApplication::sendPostedEvents();
        plot.slotSetBaseGroupItem(item);
        plot.setXParameter(x);
        plot.setYParameter(y);
        TPlotAxis axis(TPlotAxis::LinearMode);
        axis.setAxisMin(0.0);
        axis.setAxisMax(max);
        plot.setXAxis(axis);
        plot.setYAxis(axis);
        plot.mapping();
    }

    // The data step of the paint pipeline: into the backing image, else onto the screen's image.
    void draw(QImage& screen)
    {
        if (QImage* image = plot.backingImage())
        {
            QPainter painter(image);
            plot.plotter()->drawData(&painter, nullptr);
        }
        else
        {
            QPainter painter(&screen);
            plot.plotter()->drawData(&painter, nullptr);
        }
    }

    TPlotBase plot;
};

struct TMillionDots
{
    TPairBenchRun run {"FSC-HLin", "SSC-HLin", uniformPairs(kEvents, 11)};
    TAnalysisMethod method;
    TAnalysedGroup group;
    TAnalysedGroupItem* item = nullptr;

    TMillionDots()
    {
        addColouringGates(method, QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        group.setAnalysisMethod(&method);
        item = group.addRun(&run);
    }
    ~TMillionDots() { group.setGroup(nullptr); }
};

TMillionDots& millionDots()
{
    static TMillionDots shared;
    return shared;
}

void drawMillion(benchmark::State& state, bool backing)
{
    TMillionDots& dots = millionDots();
    TDotBenchPlot bench(dots.item, backing, QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"), 1000.0);
    QImage screen(400, 400, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    bench.draw(screen); // the region bits are computed once, before the timing
    for (auto _ : state)
        bench.draw(screen);
}

void BM_DotPlotMillionBackingImage(benchmark::State& state)
{
    drawMillion(state, true);
}
BENCHMARK(BM_DotPlotMillionBackingImage)->Unit(benchmark::kMillisecond);

void BM_DotPlotMillionTemporaryImage(benchmark::State& state)
{
    drawMillion(state, false);
}
BENCHMARK(BM_DotPlotMillionTemporaryImage)->Unit(benchmark::kMillisecond);

// The acquisition plot: the live run of 200,000 events in the repository, drawn at its plot limit.
void BM_DotPlotLiveRun(benchmark::State& state)
{
    constexpr int kLiveEvents = 200000;
    CTestInstrumentDriver driver(4, 40000, 16);
    CTestAssayEngine engine;
    if (!fillLiveRepository(engine, driver, kLiveEvents, 1000.0f, 5))
    {
        state.SkipWithError("engine");
        return;
    }
    {
        TAcqManager manager;
        manager.setEngine(&engine);
        TAcqSession session(&manager);
        TAcqRunItem* run = session.acqRunItem();
        run->updateParameters(&session);
        run->setPlotEventLimit(5000);
        TAnalysisMethod method;
        addColouringGates(method, QStringLiteral("D0-HLin"), QStringLiteral("D1-HLin"));
        TAnalysedGroup group;
        group.setAnalysisMethod(&method);
        TAnalysedGroupItem* item = group.addRun(run);
        if (run->eventCount() != kLiveEvents || !item || TPlotIterator(item, nullptr, 0).count != 5000)
            state.SkipWithError("events");
        else
        {
            TDotBenchPlot bench(item, true, QStringLiteral("D0-HLin"), QStringLiteral("D1-HLin"), 1000.0);
            QImage screen(400, 400, QImage::Format_ARGB32_Premultiplied);
            screen.fill(Qt::white);
            bench.draw(screen);
            for (auto _ : state)
                bench.draw(screen);
        }
        group.setGroup(nullptr);
    }
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}
BENCHMARK(BM_DotPlotLiveRun)->Unit(benchmark::kMicrosecond);
} // namespace
