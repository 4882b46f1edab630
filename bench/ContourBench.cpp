// Contour plots of 1,000,000 events: the density grid (target 10 ms; also timed over records of fourteen
// parameters), its smoothing (target 8 ms) and the lines at 10 levels drawn into a 400 x 400 image (target
// 3 ms).
#include "BenchRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TContourPlotter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
// A million (x, y) pairs in three clouds of different weight and spread over 0 .. 1024.
std::vector<float> cloudPairs(int events)
{
    const float clouds[3][4] = {{300, 250, 50, 40}, {650, 550, 90, 60}, {450, 800, 30, 30}};
    std::mt19937 random(17);
    std::discrete_distribution<int> pick({6, 3, 1});
    std::normal_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> data(size_t(events) * 2);
    for (size_t e = 0; e < size_t(events); ++e)
    {
        const float* c = clouds[pick(random)];
        data[2 * e] = c[0] + c[2] * unit(random);
        data[2 * e + 1] = c[1] + c[3] * unit(random);
    }
    return data;
}

// A 400 x 400 contour plot of an analysed item over a million events.
struct TContourBench
{
    std::unique_ptr<TRunItem> run;
    TAnalysisMethod method;
    TAnalysedGroup group;
    TPlotBase plot;
    TContourPlotter* plotter = nullptr;

    TContourBench(std::unique_ptr<TRunItem> events, const char* x, const char* y)
        : run(std::move(events))
    {
        group.setAnalysisMethod(&method);
        TAnalysedGroupItem* item = group.addRun(run.get());
        plot.setPlotter(plot.createPlotter(QStringLiteral("contourPlot")), false);
        plotter = qobject_cast<TContourPlotter*>(plot.plotter());
        plot.resize(400, 400);
        plot.show();
        QApplication::sendPostedEvents();
        plot.slotSetBaseGroupItem(item);
        plot.setXParameter(QString::fromLatin1(x));
        plot.setYParameter(QString::fromLatin1(y));
        plot.mapping();
    }
    ~TContourBench() { group.setGroup(nullptr); }
};

// The events, shared by the runs: plain numbers, which may outlive the application.
const std::vector<float>& millionPairs()
{
    static const std::vector<float> pairs = cloudPairs(1000000);
    return pairs;
}

// The plot is a widget: the fixture owns it for each run, so none outlives the application.
class ContourFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State&) override { b = make(); }
    void TearDown(const benchmark::State&) override { b.reset(); }

protected:
    virtual std::unique_ptr<TContourBench> make()
    {
        return std::make_unique<TContourBench>(
            std::make_unique<TPairBenchRun>("FSC-HLin", "SSC-HLin", millionPairs()), "FSC-HLin", "SSC-HLin");
    }
    std::unique_ptr<TContourBench> b;
};

// Records of fourteen parameters.
class WideContourFixture : public ContourFixture
{
protected:
    std::unique_ptr<TContourBench> make() override
    {
        return std::make_unique<TContourBench>(std::make_unique<TBenchRun>(1000000, 17), "FSC-HLog",
                                               "SSC-HLog");
    }
};

void timeGrid(benchmark::State& state, TContourBench& b)
{
    b.plotter->buildDensityGrid(); // the region bits are computed once, before the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(b.plotter->buildDensityGrid());
}

BENCHMARK_DEFINE_F(ContourFixture, BM_ContourGridMillion)(benchmark::State& state)
{
    timeGrid(state, *b);
}
BENCHMARK_REGISTER_F(ContourFixture, BM_ContourGridMillion)->Unit(benchmark::kMillisecond);

// The same count in records of fourteen parameters: most of the time goes into reading 56 MB.
BENCHMARK_DEFINE_F(WideContourFixture, BM_ContourGridMillionWideRecords)(benchmark::State& state)
{
    timeGrid(state, *b);
}
BENCHMARK_REGISTER_F(WideContourFixture, BM_ContourGridMillionWideRecords)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(ContourFixture, BM_ContourSmoothing)(benchmark::State& state)
{
    const TContourGrid raw = b->plotter->buildDensityGrid();
    TContourGrid grid = raw;
    grid.smooth(1.5); // the kernel of this sigma is kept from then on
    for (auto _ : state)
    {
        grid = raw;
        grid.smooth(1.5);
        benchmark::DoNotOptimize(grid.maximum);
    }
}
BENCHMARK_REGISTER_F(ContourFixture, BM_ContourSmoothing)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(ContourFixture, BM_ContourLinesTenLevels)(benchmark::State& state)
{
    b->plot.setPlotProperty(QStringLiteral("contourPlot.numLevels"), 10);
    TContourGrid grid = b->plotter->computeGrid();
    QImage image(b->plot.size(), QImage::Format_ARGB32_Premultiplied);
    int lines = 0;
    for (const TContourLevel& level : grid.contourLevels(10))
        lines += int(level.lines.size());
    for (auto _ : state)
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        b->plotter->drawData(&painter, &grid);
    }
    state.counters["lines"] = lines;
}
BENCHMARK_REGISTER_F(ContourFixture, BM_ContourLinesTenLevels)->Unit(benchmark::kMillisecond);
} // namespace
