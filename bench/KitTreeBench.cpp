// Object trees: inserting a 10,000-item tree into a model (target under 100 ms), the parent of the last of
// 10,000 siblings (under 1 us) and a unique name among 1,000 siblings (under 20 ms).
#include "kit/TObjectItem.h"
#include "kit/TObjectTreeModel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
TObjectItem* namedItem(const QString& name)
{
    auto* item = new TObjectItem;
    item->setName(0, name);
    return item;
}

// 100 groups of 99 items each, every item inserted into a tree that is already in the model.
void BM_TreeInsertTenThousandItems(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto model = std::make_unique<TObjectTreeModel>();
        for (int group = 0; group < 100; ++group)
        {
            TObjectItem* top = namedItem(QStringLiteral("Group %1").arg(group));
            model->appendTopLevelItem(top);
            for (int item = 0; item < 99; ++item)
                top->appendChild(namedItem(QStringLiteral("Item %1").arg(item)));
        }
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeInsertTenThousandItems)->Unit(benchmark::kMillisecond);

// The last child of a group that is itself the last of 10,000 top-level items, among 10,000 siblings.
void BM_TreeParentOfLastOfTenThousandSiblings(benchmark::State& state)
{
    TObjectTreeModel model;
    for (int row = 0; row < 10000; ++row)
        model.appendTopLevelItem(namedItem(QStringLiteral("Group %1").arg(row)));
    TObjectItem* group = model.topLevelItem(9999);
    for (int row = 0; row < 10000; ++row)
        group->appendChild(namedItem(QStringLiteral("Item %1").arg(row)));
    const QModelIndex last = model.indexForItem(group->child(9999), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.parent(last));
}
BENCHMARK(BM_TreeParentOfLastOfTenThousandSiblings)->Unit(benchmark::kNanosecond);

// "Group", "Group-2" .. "Group-999" and one other: the free name is the 1000th candidate.
void BM_TreeUniqueNameAmongThousandSiblings(benchmark::State& state)
{
    TObjectTreeModel model;
    TObjectItem* group = namedItem(QStringLiteral("Session"));
    model.appendTopLevelItem(group);
    group->appendChild(namedItem(QStringLiteral("Group")));
    for (int n = 2; n <= 999; ++n)
        group->appendChild(namedItem(QStringLiteral("Group-%1").arg(n)));
    group->appendChild(namedItem(QStringLiteral("Other")));
    for (auto _ : state)
    {
        const QString name = model.uniqueName(QStringLiteral("Group"), group);
        if (name != QLatin1String("Group-1000"))
            state.SkipWithError("unexpected name");
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_TreeUniqueNameAmongThousandSiblings)->Unit(benchmark::kMillisecond);
} // namespace
