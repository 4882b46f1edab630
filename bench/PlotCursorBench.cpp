// The cursors' speed targets: one drag step over a 1000 x 800 plot and the ellipse's outline.
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGeometry.h"
#include "plot/ZRVEllipseCursor.h"

#include <QPainter>

#include <benchmark/benchmark.h>

using namespace Vcl;

namespace
{
struct TCursorPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x, y;

    TCursorPlot()
    {
        x.LinMax = 1000;
        y.LinMax = 1000;
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
        graph.SetArea({0, 0, 1000, 800});
        graph.SetCursorsArea(graph.Area());
    }
};

// Move a captured cross cursor, recompose background plus cursors, copy the result as the paint does.
void BM_CursorDragStep(benchmark::State& state)
{
    TCursorPlot plot;
    TKrelCrossCursor cross;
    TZRVEllipseCursor gate;
    cross.SetGraph(&plot.graph);
    gate.SetGraph(&plot.graph);
    plot.graph.SetCursorsArea(plot.graph.Area());
    plot.graph.RefreshDisplay();
    cross.SetCaptured(true);
    QImage screen(1001, 801, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state)
    {
        cross.MouseMove(100 + step % 800, 100 + step % 600);
        ++step;
        QPainter painter(&screen);
        painter.drawImage(0, 0, plot.graph.Compose());
    }
    state.SetLabel("cross cursor dragged over a 1000 x 800 plot with an elliptical gate");
}
BENCHMARK(BM_CursorDragStep)->Unit(benchmark::kMillisecond);

void BM_EllipseOutline(benchmark::State& state)
{
    TCursorPlot plot;
    TZRVEllipseCursor gate;
    gate.SetGraph(&plot.graph);
    plot.graph.SetCursorsArea(plot.graph.Area());
    QImage image(1001, 801, QImage::Format_RGB32);
    TCanvas canvas(image);
    for (auto _ : state)
        gate.Draw(canvas);
    state.SetLabel("5,001 points into a 1000 x 800 plot");
}
BENCHMARK(BM_EllipseOutline)->Unit(benchmark::kMillisecond);
} // namespace
