// Statistics over analysed runs: a gated pass of the statistics iterator (shared in slices, and on one
// thread for comparison) and the mean, median and %CV over 1,000,000 events (targets 5, 10, 60 and 20 ms,
// in real time: large runs are shared by a few threads), and the pooled metrics of 96 runs of 10,000 events
// (target 50 ms); the count and mean within a region, read from its bits and tested per event.
#include "BenchRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// An analysed group over the runs with a quadrant region on FSC x SSC and a gate on its upper right.
struct BenchAnalysis
{
    std::vector<std::unique_ptr<TBenchRun>> runs;
    TAnalysisMethod method;
    TAnalysedGroup group;
    TGate* gate = nullptr;
    std::vector<TAnalysedGroupItem*> items;

    BenchAnalysis(int runCount, int events)
    {
        auto* quad = new TQuadRegion;
        quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        quad->setXRange(0, 800);
        quad->setYRange(0, 800);
        quad->setFlags(TQuadRegion::kUpperRight);
        quad->setName(QStringLiteral("Q1"));
        method.regionManager()->setRegion(quad, 0);
        gate = method.gateManager()->gate(0);
        gate->setDefinition(QStringLiteral("Q1"));
        gate->setName(QStringLiteral("G1"));
        group.setAnalysisMethod(&method);
        for (int i = 0; i < runCount; ++i)
        {
            runs.push_back(std::make_unique<TBenchRun>(events, 7u + unsigned(i)));
            items.push_back(group.addRun(runs.back().get()));
            TStatIterator warm(items.back(), gate, true);
        }
    }
    ~BenchAnalysis() { group.setGroup(nullptr); }
};

BenchAnalysis& million()
{
    static BenchAnalysis analysis(1, 1000000);
    return analysis;
}

// The sum of one parameter over the events passing the gate, the pass shared in slices as the statistics
// share it.
void BM_GatedStatIteratorPass(benchmark::State& state)
{
    BenchAnalysis& a = million();
    for (auto _ : state)
    {
        TStatIterator it(a.items[0], a.gate, true);
        const int offset = it.run->parameter(2).byteOffset;
        const int slices = it.sliceCount();
        std::vector<double> sums(size_t(slices), 0.0);
        it.runSlices(slices, [&](TEventListIterator& part, int slice, int) {
            double sum = 0.0;
            for (int i = 0; i < part.count; ++i)
            {
                if (part.fetchRegionBits())
                    sum += part.value(offset);
                part.advance();
            }
            sums[size_t(slice)] = sum;
        });
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_GatedStatIteratorPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pass on one thread.
void BM_GatedStatIteratorPassOneThread(benchmark::State& state)
{
    BenchAnalysis& a = million();
    for (auto _ : state)
    {
        TStatIterator it(a.items[0], a.gate, true);
        double sum = 0.0;
        const int offset = it.run->parameter(2).byteOffset;
        for (int i = 0; i < it.count; ++i)
        {
            if (it.fetchRegionBits())
                sum += it.value(offset);
            it.advance();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GatedStatIteratorPassOneThread)->Unit(benchmark::kMillisecond);

void BM_ComputeMeanMillion(benchmark::State& state)
{
    BenchAnalysis& a = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.items[0]->computeMean(QStringLiteral("GRN-B-HLog"), nullptr, 0, a.gate, true));
}
BENCHMARK(BM_ComputeMeanMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeMedianMillion(benchmark::State& state)
{
    BenchAnalysis& a = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.items[0]->computeMedian(QStringLiteral("GRN-B-HLin"), nullptr, 0, a.gate, false));
}
BENCHMARK(BM_ComputeMedianMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputePercentCVMillion(benchmark::State& state)
{
    BenchAnalysis& a = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.items[0]->computePercentCV(QStringLiteral("GRN-B-HLog"), nullptr, 0, a.gate));
}
BENCHMARK(BM_ComputePercentCVMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

// The count and the mean within the quadrant region over 1,000,000 events: with the region's own selector
// (argument 1) its bits in the region words answer; with another quadrant (0) each event is tested.
void BM_ComputeCountInRegionMillion(benchmark::State& state)
{
    BenchAnalysis& a = million();
    TRegion* quad = a.method.regionManager()->regionAt(0);
    const quint32 quadrant = state.range(0) ? quint32(TQuadRegion::kUpperRight) : quint32(TQuadRegion::kLowerLeft);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.items[0]->computeCount(quad, quadrant, nullptr));
}
BENCHMARK(BM_ComputeCountInRegionMillion)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeMeanInRegionMillion(benchmark::State& state)
{
    BenchAnalysis& a = million();
    TRegion* quad = a.method.regionManager()->regionAt(0);
    const quint32 quadrant = state.range(0) ? quint32(TQuadRegion::kUpperRight) : quint32(TQuadRegion::kLowerLeft);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            a.items[0]->computeMean(QStringLiteral("GRN-B-HLin"), quad, quadrant, nullptr, false));
}
BENCHMARK(BM_ComputeMeanInRegionMillion)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Count, percent, concentration, mean, median and %CV of a pool head over all 96 runs.
void BM_PooledMetricsNinetySixRuns(benchmark::State& state)
{
    static BenchAnalysis a(96, 10000);
    TAnalysedGroupItem* head = a.items[0];
    head->setPoolMembers(QList<TAnalysedGroupItem*>(a.items.begin() + 1, a.items.end()));
    const QString grn = QStringLiteral("GRN-B-HLin");
    for (auto _ : state)
    {
        double v = head->computeCount(nullptr, 0, a.gate);
        v += head->computePercent(nullptr, 0, a.gate, nullptr);
        v += head->computeConcentration(nullptr, 0, a.gate);
        v += head->computeMean(grn, nullptr, 0, a.gate, false);
        v += head->computeMedian(grn, nullptr, 0, a.gate, false);
        v += head->computePercentCV(grn, nullptr, 0, a.gate);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PooledMetricsNinetySixRuns)->Unit(benchmark::kMillisecond);
} // namespace
