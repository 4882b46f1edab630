// Speed targets of this area.
// Statistic expressions: 10,000 typical expressions of 2-4 stat references each parsed and evaluated, as
// the statistics table does for its expression rows (target 50 ms).
#include "regions/TExpressionNode.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace
{
struct TExpressionCase
{
    QByteArray text;
    QList<TExpressionVariable*> variables;
};

// The variables live in a deque because emplace_back there leaves the addresses of earlier
// elements valid; the cases keep raw pointers into it, which a growing vector would leave
// dangling. A copied set would still point into its source.
struct TExpressionSet
{
    std::deque<TExpressionVariable> variables;
    std::vector<TExpressionCase> cases;

    TExpressionSet()
    {
        // Each row's variables are its own references, named as the statistics name them.
        const char* const kTemplates[][5] = {
            {"[[R%1.MEAN]]/[[B02:R%1.MEAN]]*100", "[[R%1.MEAN]]", "[[B02:R%1.MEAN]]"},
            {"2*[[M%1]]+SQRT([[M%1B]])", "[[M%1]]", "[[M%1B]]"},
            {"([[SINGLETS.COUNT]] - [[R%1.COUNT]]) / [[SINGLETS.COUNT]] * 100", "[[SINGLETS.COUNT]]",
                "[[R%1.COUNT]]"},
            {"LOG([[G%1.MEDIAN]]) - LOG([[A01:G%1.MEDIAN]]) + [[G%1.%CV]] / 2", "[[G%1.MEDIAN]]",
                "[[A01:G%1.MEDIAN]]", "[[G%1.%CV]]"},
            {"([[Q%1.UR.COUNT]]+[[Q%1.UL.COUNT]])/([[Q%1.LR.COUNT]]+[[Q%1.LL.COUNT]])", "[[Q%1.UR.COUNT]]",
                "[[Q%1.UL.COUNT]]", "[[Q%1.LR.COUNT]]", "[[Q%1.LL.COUNT]]"},
        };
        for (int i = 0; i < 10000; ++i)
        {
            // For i = 7 this picks the third template and the number 8, so the text refers to
            // [[R8.COUNT]] and its two variables are created with 18 and 19.
            const auto& row = kTemplates[i % std::size(kTemplates)];
            const QByteArray number = QByteArray::number(i % 24 + 1);
            TExpressionCase c;
            c.text = QByteArray(row[0]).replace("%1", number);
            // Unused places of a row are null and end the loop; the bound of 5 stops it for the
            // last template, which fills its row.
            for (int v = 1; v < 5 && row[v]; ++v)
            {
                // The numbers run from 11 to 110, so no template divides by zero or takes the
                // logarithm of zero.
                variables.emplace_back(QByteArray(row[v]).replace("%1", number), 10.0 + i % 97 + v);
                c.variables.append(&variables.back());
            }
            cases.push_back(c);
        }
    }
};
} // namespace

static void BM_ParseEvaluate10000Expressions(benchmark::State& state)
{
    // Static and built before the loop, so that making the texts is not timed.
    static const TExpressionSet set;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const TExpressionCase& c : set.cases)
        {
            const TExpressionNode node(c.text, c.variables);
            if (!node.hasErrorNode())
                sum += node.value();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ParseEvaluate10000Expressions)->Unit(benchmark::kMillisecond);
