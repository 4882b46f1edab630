// The analysis workspace while samples arrive: one tick of the redraw pass over eleven 400 x 400 dot plots
// of a generated run (target 3 ms: the redraw and the paint it brings), and laying eleven plots out in the
// 3 x 4 grid (target 20 ms).
#include "BenchRun.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TPlainMainWindow.h"
#include "model/TGroupItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kPlots = 11;
constexpr int kPlotSize = 400;
constexpr int kEvents = 50000;

// The window the workspace lays its plots out in.
struct TBenchMainWindow : TPlainMainWindow
{
    TBenchMainWindow() { addPlotArea(QSize(4 * kPlotSize, 3 * kPlotSize)); }
};

struct WorkspaceScene
{
    WorkspaceScene()
        : run(kEvents, 26)
        , item(&run)
    {
        workspace = new TAssayManager(main.window());
        main.plateCell()->setWidget(workspace->plateView());
        const char* yParameters[] = {"SSC-HLin", "GRN-B-HLog", "YEL-B-HLog", "RED-B-HLog"};
        for (int i = 0; i < kPlots; ++i)
        {
            auto* container = new TAspectRatioWidget(main.plotArea());
            auto* plot = new TPlotBase(nullptr, workspace, true);
            plot->setPlotName(QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            plot->setXParameter(i % 2 ? QStringLiteral("FSC-HLin") : QStringLiteral("GRN-B-HLog"));
            plot->setYParameter(QString::fromLatin1(yParameters[i % 4]));
            container->setWidget(plot);
            container->resize(kPlotSize, kPlotSize);
            plot->resize(kPlotSize, kPlotSize);
            workspace->addPlot(plot);
            plot->slotSetBaseGroupItem(&item);
            plots.push_back(plot);
        }
        main.window()->show();
        QApplication::processEvents();
    }

    TBenchMainWindow main;
    TBenchRun run;
    TGroupItem item;
    TAssayManager* workspace = nullptr;
    std::vector<TPlotBase*> plots;
};

// A tick redraws the next visible plot; its paint is rendered into an image of the plot's size, as the
// screen update that follows would paint it.
void BM_WorkspaceRedrawTick11Plots(benchmark::State& state)
{
    WorkspaceScene scene;
    QImage image(kPlotSize, kPlotSize, QImage::Format_ARGB32_Premultiplied);
    for (TPlotBase* plot : scene.plots)
        plot->render(&image);
    for (auto _ : state)
    {
        if (!scene.workspace->isRedrawPassRunning())
            scene.workspace->startPlotRefresh();
        scene.workspace->redrawTick();
        for (TPlotBase* plot : scene.plots)
        {
            if (plot->repaintPending())
                plot->render(&image);
        }
    }
}
BENCHMARK(BM_WorkspaceRedrawTick11Plots)->Unit(benchmark::kMillisecond);

void BM_WorkspaceLayoutGrid3x4(benchmark::State& state)
{
    WorkspaceScene scene;
    for (auto _ : state)
    {
        scene.workspace->layoutPlotsInGrid(3, 4, 2, 0);
        // The grid takes effect when the plot area lays itself out.
        scene.main.plotArea()->layout()->activate();
    }
}
BENCHMARK(BM_WorkspaceLayoutGrid3x4)->Unit(benchmark::kMillisecond);
} // namespace
