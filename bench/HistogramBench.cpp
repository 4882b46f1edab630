// Histograms: 1,000,000 events of one well counted, smoothed with sigma 1.5 and drawn (target 6 ms), and
// eight wells of 100,000 events drawn as overlays on top of each other (target 8 ms), each in a 420 x 260
// plot of an analysed group. The runs have four parameters, as the dot plot's benchmark has two: the count is
// one pass over the event records, so that its time follows their size (with the fourteen parameters of the
// generated analysis runs the million events take about twice as long, the time a bare read of them takes).
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TRunItem.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace
{
// "FSC-HLin", "SSC-HLin", "GRN-B-HLin" and its logarithm over 4 decades.
class THistBenchRun : public TRunItem
{
public:
    THistBenchRun(int events, unsigned seed)
    {
        for (const char* name : {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "GRN-B-HLog"})
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = 100000.0;
            info.decades = info.name.endsWith(QLatin1String("Log")) ? 4.0 : 0.0;
            info.sourceIndex = int16_t(info.decades > 0.0 ? 2 : mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mEventSize = 16;
        std::mt19937 random(seed);
        std::lognormal_distribution<float> brightness(6.0f, 1.2f);
        std::vector<float> data(size_t(events) * 4);
        for (int e = 0; e < events; ++e)
        {
            const float v = brightness(random);
            data[size_t(e) * 4] = brightness(random);
            data[size_t(e) * 4 + 1] = brightness(random);
            data[size_t(e) * 4 + 2] = v;
            data[size_t(e) * 4 + 3] = std::log10(v);
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mEventCount = events;
    }
};

// Wells A01, A02, ... of one analysed group, each a run of generated events.
struct THistBenchWells
{
    THistBenchWells(int wells, int events)
    {
        group.setAnalysisMethod(&method);
        for (int i = 0; i < wells; ++i)
        {
            THistBenchRun& run = runs.emplace_back(events, unsigned(31 + i));
            run.setRow(0);
            run.setColumn(i);
            items.append(group.addRun(&run));
        }
    }
    ~THistBenchWells() { group.setGroup(nullptr); }

    TAnalysisMethod method;
    TAnalysedGroup group;
    std::deque<THistBenchRun> runs;
    QList<TGroupItem*> items;
};

// A histogram of GRN-B-HLog of the first well with the other wells as overlays.
struct THistBenchPlot
{
    explicit THistBenchPlot(THistBenchWells& wells) : plot(nullptr, nullptr, false)
    {
        plot.setPlotter(new THistPlotter(&plot), false);
        plot.resize(420, 260);
        plot.show();
        QApplication::sendPostedEvents();
        plot.slotSetBaseGroupItem(wells.items.first());
        plot.setXParameter(QStringLiteral("GRN-B-HLog"));
        plot.setPlotProperty(QStringLiteral("histPlot.smoothing"), 1.5);
        auto data = std::make_unique<TGroupItemListMimeData>();
        data->setItems(wells.items.mid(1));
        plot.attachedModel()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
        plot.mapping();
    }

    void draw(QImage& screen)
    {
        QPainter painter(&screen);
        plot.plotter()->drawData(&painter, nullptr);
    }

    TPlotBase plot;
};

void drawWells(benchmark::State& state, int wells, int events)
{
    THistBenchWells group(wells, events);
    THistBenchPlot bench(group);
    QImage screen(420, 260, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    bench.draw(screen); // the region bits are computed once, before the timing
    for (auto _ : state)
        bench.draw(screen);
}

void BM_HistogramMillionOneHead(benchmark::State& state)
{
    drawWells(state, 1, 1000000);
}
BENCHMARK(BM_HistogramMillionOneHead)->Unit(benchmark::kMillisecond);

void BM_HistogramEightHeads(benchmark::State& state)
{
    drawWells(state, 8, 100000);
}
BENCHMARK(BM_HistogramEightHeads)->Unit(benchmark::kMillisecond);
} // namespace
