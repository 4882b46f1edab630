// Binding a sample group to an analysis method: one item per group item, each with one sub-region per
// region of the method, kept in step with the method's regions.
#include "AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Plate
{
    std::vector<std::unique_ptr<TTestRun>> runs;
    TGroup group;

    explicit Plate(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            runs.push_back(std::make_unique<TTestRun>());
            runs.back()->fill(10 + i, [](int e, int) { return float(e); });
            auto* item = new TGroupItem(runs.back().get());
            item->setName(0, QStringLiteral("S%1").arg(i));
            item->setRow(0);
            item->setColumn(i);
            group.appendChild(item);
        }
        group.setCurrentItem(group.groupItems().value(1));
    }
};

QList<const TRegion*> masters(const TAnalysedGroupItem* item)
{
    QList<const TRegion*> list;
    TSubRegionManager* subRegions = item->subRegionManager();
    for (int i = 0; i < subRegions->count(); ++i)
        list.append(subRegions->at(i)->region());
    return list;
}

TEST(AnalysedGroupTest, BindingAGroupMakesOneItemPerGroupItem)
{
    Plate plate(3);
    TAnalysisMethod method;
    auto* r1 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* r6 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    method.regionManager()->setRegion(r1, 0);
    method.regionManager()->setRegion(r6, 5);
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    QSignalSpy changed(&group, &TGroup::signalGroupChanged);
    group.setGroup(&plate.group);
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(group.isChanged());

    const QList<TAnalysedGroupItem*> items = group.analysedItems();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i]->runItem(), plate.runs[size_t(i)].get());
        EXPECT_EQ(items[i]->name(0), QStringLiteral("S%1").arg(i));
        EXPECT_EQ(items[i]->column(), i);
        EXPECT_EQ(masters(items[i]), (QList<const TRegion*> {r1, r6}));
        EXPECT_TRUE(items[i]->regionsDirty());
        EXPECT_EQ(items[i]->regionManager(), method.regionManager());
        EXPECT_EQ(items[i]->analysedGroup(), &group);
    }
    EXPECT_EQ(group.currentItem(), items[1]);
    EXPECT_EQ(group.itemForRun(plate.runs[2].get()), items[2]);
    EXPECT_EQ(group.addRun(plate.runs[2].get()), nullptr);
    EXPECT_EQ(group.addRun(nullptr), nullptr);

    group.setGroup(nullptr);
    EXPECT_TRUE(group.analysedItems().isEmpty());
}

TEST(AnalysedGroupTest, ItemsFollowTheMethodsRegions)
{
    Plate plate(2);
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    group.setGroup(&plate.group);
    TRegionManager* regions = method.regionManager();
    auto* r1 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* r2 = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    regions->setRegion(r1, 0);
    regions->setRegion(r2, 1);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_EQ(masters(item), (QList<const TRegion*> {r1, r2}));

    TSubRegionList found;
    emit regions->signalFindAllSubRegions(r2, found);
    EXPECT_EQ(found.size(), 2);
    bool global = true;
    emit regions->signalCheckIfAllSubRegionsAreGlobal(r2, global);
    EXPECT_TRUE(global);
    found.first()->setGlobal(false);
    emit regions->signalCheckIfAllSubRegionsAreGlobal(r2, global);
    EXPECT_FALSE(global);

    regions->removeRegion(r1);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_EQ(masters(item), (QList<const TRegion*> {r2}));
    regions->clear();
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_TRUE(masters(item).isEmpty());
}

TEST(AnalysedGroupTest, RebindingTheMethodRebuildsTheSubRegions)
{
    Plate plate(2);
    auto first = std::make_unique<TAnalysisMethod>();
    TAnalysisMethod second;
    auto* a = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    auto* b = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1);
    first->regionManager()->setRegion(a, 2);
    second.regionManager()->setRegion(b, 7);
    TAnalysedGroup group;
    group.setGroup(&plate.group);
    group.setAnalysisMethod(first.get());
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {a}));
    group.setAnalysisMethod(&second);
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {b}));
    // The old method no longer reaches the group.
    first->regionManager()->setRegion(new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 1, 0, 1), 3);
    EXPECT_EQ(masters(group.analysedItems().first()), (QList<const TRegion*> {b}));

    group.setAnalysisMethod(first.get());
    first.reset();
    EXPECT_EQ(group.analysisMethod(), nullptr);
    EXPECT_EQ(group.regionManager(), nullptr);
    for (TAnalysedGroupItem* item : group.analysedItems())
        EXPECT_TRUE(masters(item).isEmpty());
}

TEST(AnalysedGroupTest, OnlyOwnItemsBecomeCurrent)
{
    Plate plate(2);
    TAnalysedGroup group, other;
    group.setGroup(&plate.group);
    other.setGroup(&plate.group);
    group.setCurrentItem(group.analysedItems().first());
    EXPECT_EQ(group.currentItem(), group.analysedItems().first());
    group.setCurrentItem(other.analysedItems().first());
    EXPECT_EQ(group.currentItem(), nullptr);
    group.setCurrentItem(plate.group.groupItems().first());
    EXPECT_EQ(group.currentItem(), nullptr);
}

// A region word for every event of the run, growing when the run does.
TEST(AnalysedGroupTest, RegionWordsAreSizedFromTheRun)
{
    TTestRun run;
    run.fill(5, [](int e, int) { return float(e); });
    TAnalysisMethod method;
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(&run);
    quint32* words = item->eventWords();
    ASSERT_NE(words, nullptr);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], 0u);
    run.fill(50000, [](int e, int) { return float(e); });
    item->markRegionsDirty(false);
    auto* all = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", -1, 1e9, -1, 1e9);
    method.regionManager()->setRegion(all, 0);
    item->ensureEventWords();
    EXPECT_TRUE(item->regionsDirty());
    method.regionManager()->assignRegionBits(item);
    EXPECT_EQ(item->eventWords()[49999], 1u);

    quint32 external[60000] = {};
    item->setEventScratch(external);
    EXPECT_EQ(item->eventWords(), external);
    group.setGroup(nullptr);
}

TEST(AnalysedGroupTest, CompatibilityNeedsTheRequiredParameters)
{
    Plate plate(1);
    TAnalysisMethod method;
    TAnalysedGroup group;
    EXPECT_TRUE(group.isGroupCompatible(&plate.group));
    group.setAnalysisMethod(&method);
    method.setRequiredParams({"FSC-HLin"});
    EXPECT_TRUE(group.isGroupCompatible(nullptr));
    // The runs here keep no raw parameters: every required name is missing.
    EXPECT_FALSE(group.isGroupCompatible(&plate.group));
    EXPECT_EQ(TAnalysisMethod::metricText(TAnalysisMethod::kGeometricMeanRatio), "Mean Ratio");
    EXPECT_EQ(TAnalysisMethod::metricName(TAnalysisMethod::kMode), "kMode");
}
} // namespace
