// The statistics tables of analysed groups, and the edits and acquisitions that reach them.
#include "AnalysedFixtures.h"
#include "SessionTestFiles.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"
#include "model/TInstrumentSettingsModel.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "regions/TSubRegionManager.h"
#include "shell/TSampleInfoPanel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace SessionTestFiles;

namespace
{
// Binds an analysed group to a source of two ten-event runs and follows what reaches its tables,
// its sub-regions and its copies. The fixture owns the source and the bound group, while mRuns
// only points at the runs appended to the source. Rows, names and columns show in the statistics
// table at once, but computed values wait for the event loop, so a test turns the loop before it
// reads a new value. A method belongs to the test that makes it and is unbound there, before
// TearDown lets go of the source. The acquisition test stands apart and feeds a session from a
// buffer instead.
class AnalysedGroupTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* id : {"Donor 1", "Donor 2"})
        {
            auto* run = new TTestRun;
            run->setSampleId(QString::fromLatin1(id));
            // Ten events per run is the figure the Count statistic is expected to show later.
            run->fill(10, [](int e, int p) { return float(e + p); });
            mSource.appendChild(run);
            mRuns.append(run);
        }
        mGroup.setGroup(&mSource);
    }
    // Unbinds while both groups are still whole; after this the members go in reverse order,
    // mGroup before mSource.
    void TearDown() override { mGroup.setGroup(nullptr); }

    TGroup mSource;
    QList<TTestRun*> mRuns;
    TAnalysedGroup mGroup;
};
} // namespace

TEST_F(AnalysedGroupTables, TheTablesFollowTheGroupsItems)
{
    TStatItemModel* stats = mGroup.statModel();
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->rowCount(), 3); // the Show row and one row per run
    EXPECT_EQ(stats->headerData(1, Qt::Horizontal).toString(), " Sample ID ");
    // Row 0 is the Show row, so the run at index i sits in row i + 1: "Donor 2" is index 1 and row
    // 2.
    EXPECT_EQ(stats->data(stats->index(2, 1)).toString(), "Donor 2");
    EXPECT_EQ(stats->findStatColumn("Count"), -1);

    // The method's template gives the stat columns; the values come with the next pass of the event loop.
    TAnalysisMethod method;
    // The stat is added before the method is bound, so binding alone has to bring the new column.
    method.statTemplate()->addStat(QStringLiteral("Count"), nullptr, nullptr, QString(), TStatTemplate::kCount, {},
                                   false, QString(), -1);
    mGroup.setAnalysisMethod(&method);
    // The lookup ignores case: "count" finds the stat added as "Count". Four fixed columns, 0 to
    // 3, come first, so the first stat lands at 4.
    EXPECT_EQ(stats->findStatColumn("count"), 4);
    EXPECT_EQ(stats->headerData(4, Qt::Horizontal).toString(), "Count\nCount");
    QCoreApplication::processEvents();
    // value(1) gives null for a missing index, where operator[] would be out of bounds.
    TAnalysedGroupItem* second = mGroup.analysedItems().value(1);
    EXPECT_EQ(stats->valueAt(second, "Count"), QVariant(10));
    // A name without a column yields an invalid QVariant, which tells "no such statistic" from a
    // computed zero.
    EXPECT_FALSE(stats->valueAt(second, "Mean").isValid());

    // Values of items that stay survive a rebuild; a new run gets its row.
    auto* third = new TTestRun;
    third->fill(3, [](int e, int) { return float(e); });
    // Appended to the source after binding; the rebuild on the next line is what the test relies
    // on to give the run its item.
    mSource.appendChild(third);
    mGroup.rebuildItems();
    EXPECT_EQ(stats->rowCount(), 4);
    // Read before the event loop turns again, so the 10 must be the value kept from before the
    // rebuild and not a fresh evaluation.
    EXPECT_EQ(stats->valueAt(second, "Count"), QVariant(10));
    QCoreApplication::processEvents();
    // The new item is evaluated only in this later pass, and its run was filled with 3 events.
    EXPECT_EQ(stats->valueAt(mGroup.analysedItems().value(2), "Count"), QVariant(3));

    TInstrumentSettingsModel* settings = mGroup.settingsModel();
    ASSERT_NE(settings, nullptr);
    // The Show row and one row per run, the rebuild's new run included.
    EXPECT_EQ(settings->rowCount(), 4);
    EXPECT_EQ(settings->columnCount(), 133);
    EXPECT_EQ(settings->data(settings->index(3, 2)).toInt(), 3);
    // The method is a local that ends before TearDown runs, so it is unbound here. Its one stat
    // column goes with it, from five columns back to the four fixed ones.
    mGroup.setAnalysisMethod(nullptr);
    EXPECT_EQ(stats->columnCount(), 4);
}

TEST_F(AnalysedGroupTables, SampleEditsReachTheStatisticsTableOfTheItemsGroup)
{
    TStatItemModel* stats = mGroup.statModel();
    TAnalysedGroupItem* item = mGroup.analysedItems().value(0);
    // Lets the evaluation asked for by the binding finish before the spy exists, so that the
    // counts below start from zero.
    QCoreApplication::processEvents();
    QSignalSpy updated(stats, &TStatItemModel::statsUpdated);
    TSampleInfoPanel panel;
    panel.slotCurrentGroupItemChanged(item, nullptr);

    panel.sampleIdEdit()->setText(QStringLiteral("Donor 9"));
    // QLineEdit::setText does not emit editingFinished, so the test calls the slot itself, as the
    // end of an edit would.
    panel.slotSampleIDEditFinished();
    // The name is checked without turning the event loop: sample texts reach the table directly,
    // unlike computed values.
    EXPECT_EQ(stats->data(stats->index(1, 1)).toString(), "Donor 9");

    // Two edits before the event loop turns give one evaluation; an unchanged value asks for none.
    panel.dilutionFactorEdit()->setText(QStringLiteral("4"));
    panel.slotDilutionFactorEditFinished();
    panel.originalVolumeEdit()->setText(QStringLiteral("50"));
    panel.slotOriginalVolumeEditFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);
    // The field still holds "4", the value already stored in the run, so this edit must not raise
    // the count.
    panel.slotDilutionFactorEditFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);

    // An item of a plain group has no statistics table to reach.
    TGroupItem plain(mRuns[1]);
    panel.slotCurrentGroupItemChanged(&plain, item);
    panel.dilutionFactorEdit()->setText(QStringLiteral("8"));
    panel.slotDilutionFactorEditFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(mRuns[1]->dilutionFactor(), 8.0);
}

TEST(AnalysedGroupAcquisition, AnAppendedAcquisitionRunJoinsTheAnalysedGroupOnce)
{
    QList<DataSet> sets(2);
    sets[0].well = "C03";
    sets[1].well = "C04";
    for (DataSet& set : sets)
        set.events = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    QByteArray bytes = build(sets);
    // One start position per data set, so each append below can read its own set out of the shared
    // buffer.
    const QList<qint64> at = offsets(sets);
    // QBuffer works on the byte array it is given without copying it, so bytes has to outlive the
    // device.
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));

    TSession session;
    session.setCurrentAcquisition(QStringLiteral("/data/today.fcs"));
    TAnalysedGroup group;
    group.setGroup(&session);
    // A result of 0 means success; otherwise lastError holds the text that the assertion prints.
    ASSERT_EQ(session.appendCurrentAcquisition(&device, at[0], &group), 0) << qPrintable(session.lastError());
    ASSERT_EQ(session.appendCurrentAcquisition(&device, at[1], &group), 0) << qPrintable(session.lastError());
    const QList<TAnalysedGroupItem*> items = group.analysedItems();
    ASSERT_EQ(items.size(), 2);
    // The second item must point at the session's own run object, not at another one read from the
    // same data.
    EXPECT_EQ(items[1]->runItem(), session.runItems().value(1));
    EXPECT_EQ(group.currentItem(), nullptr) << "a run added is no 100 % reference";
    EXPECT_EQ(group.statModel()->rowCount(), 3); // the Show row and the two runs
    // Rebuilding from the session adds no second item for the same runs.
    group.rebuildItems();
    EXPECT_EQ(group.analysedItems().size(), 2);
    // Without a group the run only joins the session.
    ASSERT_EQ(session.appendCurrentAcquisition(&device, at[0], nullptr), 0);
    EXPECT_EQ(group.analysedItems().size(), 2);
    group.setGroup(nullptr);
}

// Syncing copies the region's placement into global sub-regions (or all, when forced); local ones keep theirs.
TEST_F(AnalysedGroupTables, SyncingCopiesTheRegionsGeometryIntoGlobalSubRegions)
{
    TAnalysisMethod method;
    auto* quad = new TQuadRegion;
    quad->setName(QStringLiteral("Q1"));
    quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    // The region is in place before the method is bound, so both items have a sub-region for it as
    // soon as setAnalysisMethod returns.
    method.regionManager()->setRegion(quad, 0);
    mGroup.setAnalysisMethod(&method);
    const QList<TAnalysedGroupItem*> items = mGroup.analysedItems();
    // The cast relies on the sub-region of a quad region being a TQuadSubRegion. A failed lookup
    // stays null through the cast, which the assertions below catch before any use.
    auto subRegion = [&](int i) {
        return static_cast<TQuadSubRegion*>(items[i]->subRegionManager()->findSubRegion(quad));
    };
    ASSERT_NE(subRegion(0), nullptr);
    ASSERT_NE(subRegion(1), nullptr);
    // The second item becomes the local one with its own centre, and the first stays global as the
    // contrast.
    subRegion(1)->setGlobal(false);
    subRegion(1)->centreX = 0.25;

    TQuadGeometry placed;
    placed.center = QPointF(0.7, 0.3);
    quad->setGeometry(placed);
    // Without force the global sub-region takes the centre (0.7, 0.3), while the local one keeps
    // its 0.25.
    mGroup.slotSyncSubRegion(quad, false);
    EXPECT_EQ(subRegion(0)->center(), QPointF(0.7, 0.3));
    EXPECT_EQ(subRegion(1)->centreX, 0.25);
    EXPECT_TRUE(mGroup.isChanged());

    // Forcing overwrites the local placement and also makes the sub-region global again, so later
    // unforced syncs would reach it too.
    mGroup.slotSyncSubRegion(quad, true);
    EXPECT_EQ(subRegion(1)->center(), QPointF(0.7, 0.3));
    EXPECT_TRUE(subRegion(1)->isGlobal());
    mGroup.setAnalysisMethod(nullptr);
}

// A copy made by the list: its own name, the same runs, each run's placement and the display values.
TEST_F(AnalysedGroupTables, ACopyKeepsItsRunsPlacementsAndDisplayValues)
{
    TAnalysisMethod method;
    auto* quad = new TQuadRegion;
    quad->setName(QStringLiteral("Q1"));
    quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    method.regionManager()->setRegion(quad, 0);
    mGroup.setAnalysisMethod(&method);
    auto* local = static_cast<TQuadSubRegion*>(mGroup.analysedItems()[1]->subRegionManager()->findSubRegion(quad));
    local->setGlobal(false);
    local->centreX = 0.2;
    mGroup.setRangeTop(250.0);
    mGroup.setResponseLevel(90.0);
    mGroup.setInhibition(false);

    TGroupModel model;
    auto* list = new TAnalysedGroupList;
    // The list makes groups only once it sits in a group model; outside one newAnalysedGroup
    // returns null.
    model.appendTopLevelItem(list);
    mGroup.setName(0, QStringLiteral("Dose"));
    TAnalysedGroup* copy = list->newAnalysedGroup(&mGroup);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(0).left(4), "Dose");
    // Two copies of the same group must not share a name, so the second one differs from the
    // first.
    EXPECT_EQ(list->newAnalysedGroup(&mGroup)->name(0) == copy->name(0), false);
    EXPECT_EQ(copy->sourceGroup(), &mSource);
    // This method is held by no analysis tree, so the copy shares it. A method from a tree is
    // duplicated instead, as the next test shows.
    EXPECT_EQ(copy->analysisMethod(), &method);
    EXPECT_EQ(copy->rangeTop(), 250.0);
    EXPECT_EQ(copy->responseLevel(), 90.0);
    EXPECT_FALSE(copy->inhibition());
    int groupHolders = 0;
    int methodHolders = 0;
    // Counts the placeholders by type, since a group has a pair of its own from construction and
    // copying the children as well would leave two of each. Each successful cast adds 1.
    for (int i = 0; i < copy->childCount(); ++i)
    {
        groupHolders += qobject_cast<TGroupPlaceholder*>(copy->child(i)) != nullptr;
        methodHolders += qobject_cast<TMethodPlaceholder*>(copy->child(i)) != nullptr;
    }
    EXPECT_EQ(groupHolders, 1);
    EXPECT_EQ(methodHolders, 1);
    const QList<TAnalysedGroupItem*> items = copy->analysedItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->runItem(), mRuns[1]);
    EXPECT_EQ(items[1]->sourceItem(), nullptr);
    // The lookup uses the original quad, which works because both groups share the method and so
    // its regions.
    auto* copied = static_cast<TQuadSubRegion*>(items[1]->subRegionManager()->findSubRegion(quad));
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->isGlobal());
    EXPECT_EQ(copied->centreX, 0.2);
    EXPECT_EQ(copy->statModel()->rowCount(), 3);
    // The list holds two copies, one made only for the name check; both are unbound while the
    // method and the source are still alive.
    for (int i = 0; i < list->childCount(); ++i)
    {
        list->analysedGroupAt(i)->setAnalysisMethod(nullptr);
        list->analysedGroupAt(i)->setGroup(nullptr);
    }
    mGroup.setAnalysisMethod(nullptr);
}

// A copied group gets its own duplicate of a method held in the analysis tree, so that moving a region for
// one group leaves the other alone; the copy's local placements belong to the duplicate's regions.
TEST_F(AnalysedGroupTables, ACopyAnalysesWithItsOwnDuplicateOfATreeMethod)
{
    TAssayManager workspace;
    TAnalysisTreeModel* tree = workspace.analysisTreeModel();
    TAnalysisMethod* method = tree->newMethod();
    ASSERT_NE(method, nullptr);
    auto* quad = new TQuadRegion;
    quad->setName(QStringLiteral("Q1"));
    quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    // Slot 3 instead of 0, so that finding the region at 3 in the duplicate shows that slots are
    // kept and not packed together.
    method->regionManager()->setRegion(quad, 3);
    mGroup.setAnalysisMethod(method);
    auto* local = static_cast<TQuadSubRegion*>(mGroup.analysedItems()[1]->subRegionManager()->findSubRegion(quad));
    local->setGlobal(false);
    local->centreX = 0.2;

    // The clone belongs to no list or model, so the unique_ptr owns it.
    std::unique_ptr<TAnalysedGroup> copy(static_cast<TAnalysedGroup*>(mGroup.clone()));
    TAnalysisMethod* duplicate = copy->analysisMethod();
    ASSERT_NE(duplicate, nullptr);
    EXPECT_NE(duplicate, method);
    EXPECT_EQ(duplicate->name(0), QStringLiteral("Method-2"));
    // Duplicating has a side effect on the tree: the new method becomes its current one.
    EXPECT_EQ(tree->currentMethod(), duplicate);
    TRegion* copiedQuad = duplicate->regionManager()->regionAt(3);
    ASSERT_NE(copiedQuad, nullptr);
    EXPECT_NE(copiedQuad, quad);
    // Looked up by the duplicate's region, because the copy's sub-regions refer to that one and no
    // longer to quad.
    auto* copied =
        static_cast<TQuadSubRegion*>(copy->analysedItems()[1]->subRegionManager()->findSubRegion(copiedQuad));
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->isGlobal());
    EXPECT_EQ(copied->centreX, 0.2);
    EXPECT_EQ(mGroup.analysisMethod(), method) << "the original keeps its method";
    copy->setGroup(nullptr);
    copy->setAnalysisMethod(nullptr);
    mGroup.setAnalysisMethod(nullptr);
}
