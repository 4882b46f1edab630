// Statistics tables: a full recalculation of 96 runs of 10,000 events with 20 gated stats (4 medians, 4 % CV,
// 2 expressions; target 250 ms), and building that table's rows and columns (target 30 ms).
#include "BenchRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Gate G1 is the upper right of Q1 (FSC x SSC); Q2 (GRN-B x YEL-B) marks regions of some stats.
struct StatsBenchTable
{
    // The runs are owned here and the group is given plain pointers to them. Members are destroyed
    // in reverse order, so the group goes before the method and the runs it was given; keep this
    // order of declaration.
    std::vector<std::unique_ptr<TBenchRun>> runs;
    TAnalysisMethod method;
    TAnalysedGroup group;
    TStatItemModel* table = nullptr;

    StatsBenchTable()
    {
        auto* q1 = new TQuadRegion;
        q1->setName(QStringLiteral("Q1"));
        q1->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        q1->setXRange(0, 800);
        q1->setYRange(0, 800);
        q1->setFlags(TQuadRegion::kUpperRight);
        method.regionManager()->setRegion(q1, 0);
        auto* q2 = new TQuadRegion;
        q2->setName(QStringLiteral("Q2"));
        q2->setParameters(QStringLiteral("GRN-B-HLin"), QStringLiteral("YEL-B-HLin"));
        q2->setXRange(0, 800);
        q2->setYRange(0, 800);
        method.regionManager()->setRegion(q2, 1);
        TGate* gate = method.gateManager()->gate(0);
        gate->setName(QStringLiteral("G1"));
        // The definition refers to the region by its name, so it must change together with the
        // name given to q1.
        gate->setDefinition(QStringLiteral("Q1"));

        TStatTemplate* stats = method.statTemplate();
        const QStringList lin = {"GRN-B-HLin", "YEL-B-HLin", "RED-B-HLin", "NIR-B-HLin"};
        // Adds one stat under gate G1; a custom expression gets no gate, as its text refers to
        // other stats by name. The region, when given, comes on top of the gate.
        auto add = [&](const QString& name, int metric, TRegion* region, const QString& parameter,
                       const QList<int>& quadrants = {}, const QString& expression = QString()) {
            stats->addStat(name, region, metric == TStatTemplate::kCustomExpression ? nullptr : gate, parameter,
                           metric, quadrants, true, expression, -1);
        };
        // Eight stats, D0 to D3 and V0 to V3, one pair for each linear parameter; the twelve added
        // after the loop bring the table to 20.
        for (int i = 0; i < 4; ++i)
        {
            add(QStringLiteral("D%1").arg(i), TStatTemplate::kMedian, nullptr, lin[i]);
            add(QStringLiteral("V%1").arg(i), TStatTemplate::kPercentCV, nullptr, lin[i]);
        }
        add(QStringLiteral("M1"), TStatTemplate::kMean, nullptr, QStringLiteral("GRN-B-HLog"));
        add(QStringLiteral("M2"), TStatTemplate::kMean, nullptr, QStringLiteral("RED-R-HLog"));
        add(QStringLiteral("M3"), TStatTemplate::kMean, q2, QStringLiteral("RED-B-HLin"), {1});
        add(QStringLiteral("M4"), TStatTemplate::kMean, q2, QStringLiteral("NIR-B-HLin"), {8});
        add(QStringLiteral("C1"), TStatTemplate::kCount, nullptr, QString());
        add(QStringLiteral("C2"), TStatTemplate::kCount, q2, QString(), {2});
        add(QStringLiteral("P1"), TStatTemplate::kPercent, q2, QString(), {1});
        add(QStringLiteral("P2"), TStatTemplate::kPercent, q2, QString(), {4});
        add(QStringLiteral("K1"), TStatTemplate::kConcentration, nullptr, QString());
        add(QStringLiteral("K2"), TStatTemplate::kConcentration, q2, QString(), {2});
        // The names in double brackets are those of stats added above, so renaming C1, K1 or M1
        // means changing these texts too.
        add(QStringLiteral("E1"), TStatTemplate::kCustomExpression, nullptr, QString(), {},
            QStringLiteral("[[C1]] / [[K1]] * 1000 + {DILUTION}"));
        // The second term names M1 of A01, so the rows of other wells depend on a value from
        // outside their own row.
        add(QStringLiteral("E2"), TStatTemplate::kCustomExpression, nullptr, QString(), {},
            QStringLiteral("[[M1]] / [[A01:M1]] * 100"));
        stats->addStats({}, {}, {}, nullptr, nullptr, {}, -1); // the batch's closing notification

        group.setAnalysisMethod(&method);
        for (int i = 0; i < 96; ++i)
        {
            runs.push_back(std::make_unique<TBenchRun>(10000, 11u + unsigned(i)));
            // Fills a plate of 8 rows and 12 columns, counted from zero: run 25 lands in row 2,
            // column 1.
            runs.back()->setRow(i / 12);
            runs.back()->setColumn(i % 12);
            group.addRun(runs.back().get());
        }
        table = group.statModel();
        // Delivers events posted while the runs were added, so that this work does not spill into
        // a timed loop.
        QCoreApplication::processEvents();
        table->slotRecalcStatsSynchronously(); // region bits computed once
    }
    // Runs while the members are all still alive; their own destruction follows after this body.
    ~StatsBenchTable() { group.setGroup(nullptr); }
};

// Builds the table on the first call and hands the same one to both benchmarks. They call it ahead
// of their loops, so the costly construction is not timed, and whichever runs first pays for it.
StatsBenchTable& benchTable()
{
    static StatsBenchTable table;
    return table;
}

void BM_StatsTableFullRecalculation(benchmark::State& state)
{
    StatsBenchTable& b = benchTable();
    for (auto _ : state)
        b.table->slotRecalcStatsSynchronously();
}
BENCHMARK(BM_StatsTableFullRecalculation)->Unit(benchmark::kMillisecond);

// Passes the group the table already belongs to, so the same rows and columns are built again in
// each iteration.
void BM_StatsTableBuildRowsAndColumns(benchmark::State& state)
{
    StatsBenchTable& b = benchTable();
    for (auto _ : state)
        b.table->setGroup(&b.group);
    // The timer has stopped once the loop ends, so events the rebuilds posted are handled here
    // untimed and do not reach the next benchmark.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_StatsTableBuildRowsAndColumns)->Unit(benchmark::kMillisecond);
} // namespace
