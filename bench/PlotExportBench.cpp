// The vector copy of a dot plot of 5,000 events: recording, SVG, PDF and bitmap and the clipboard, as the
// plot's copy command does it (target 50 ms), and the playback alone.
#include "BenchRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "kit/TEmfGenerator.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace
{
// A shown 400 x 300 dot plot of an analysed run of 5,000 events.
struct TExportBenchPlot
{
    TBenchRun run {5000, 17};
    TAnalysisMethod method;
    TAnalysedGroup group;
    TPlotBase plot {nullptr, nullptr, true};

    TExportBenchPlot()
    {
        group.setAnalysisMethod(&method);
        TAnalysedGroupItem* item = group.addRun(&run);
        plot.setPlotName(QStringLiteral("1"));
        plot.setXParameter(QStringLiteral("FSC-HLin"));
        plot.setYParameter(QStringLiteral("SSC-HLog"));
        plot.slotSetBaseGroupItem(item);
        plot.resize(400, 300);
        plot.show();
        QApplication::sendPostedEvents();
    }
    ~TExportBenchPlot() { group.setGroup(nullptr); }
};

void BM_PlotVectorCopy5000Dots(benchmark::State& state)
{
    TExportBenchPlot bench;
    bench.plot.copyPlot(false);
    for (auto _ : state)
        bench.plot.copyPlot(false);
}
BENCHMARK(BM_PlotVectorCopy5000Dots)->Unit(benchmark::kMillisecond);

void BM_PlotVectorPlayback5000Dots(benchmark::State& state)
{
    TExportBenchPlot bench;
    TEmfGenerator generator(QSize(250, 187));
    {
        QPainter painter(&generator);
        bench.plot.paintTo(&painter);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.playBack());
}
BENCHMARK(BM_PlotVectorPlayback5000Dots)->Unit(benchmark::kMillisecond);
} // namespace
