// Sample groups: their items by plate position, their runs, names kept with the runs, items going with
// their runs, and the changed mark.
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
TRunItem* makeRun(const QString& sampleId, int row, int column)
{
    auto* run = new TRunItem;
    run->setSampleId(sampleId);
    run->setRow(row);
    run->setColumn(column);
    return run;
}

TGroupItem* addItem(TGroup& group, TRunItem* run)
{
    auto* item = new TGroupItem(run);
    group.appendChild(item);
    return item;
}
} // namespace

TEST(Group, ItemAtGivesTheFirstItemAtAPosition)
{
    std::unique_ptr<TRunItem> a(makeRun(QStringLiteral("a"), 1, 2));
    std::unique_ptr<TRunItem> b(makeRun(QStringLiteral("b"), 1, 2));
    std::unique_ptr<TRunItem> none(makeRun(QStringLiteral("c"), -1, -1));
    TGroup group;
    group.appendChild(new TObjectItem); // not an item of the group
    TGroupItem* first = addItem(group, a.get());
    addItem(group, b.get());
    TGroupItem* unplaced = addItem(group, none.get());

    EXPECT_EQ(group.itemAt(1, 2), first);
    EXPECT_EQ(group.itemAt(-1, -1), unplaced);
    EXPECT_EQ(group.itemAt(0, 0), nullptr);
    EXPECT_EQ(group.groupItems().size(), 3);
    EXPECT_EQ(int(group.flags()), 47);
}

TEST(Group, RunItemsListsEachRunOnceInItemOrder)
{
    std::unique_ptr<TRunItem> a(makeRun(QStringLiteral("a"), 0, 0));
    std::unique_ptr<TRunItem> b(makeRun(QStringLiteral("b"), 0, 1));
    TGroup group;
    addItem(group, b.get());
    addItem(group, a.get());
    addItem(group, b.get());
    addItem(group, nullptr);
    EXPECT_EQ(group.runItems(), (QList<TRunItem*>{b.get(), a.get()}));
}

TEST(Group, RenamingAnItemOrItsRunRenamesTheOther)
{
    std::unique_ptr<TRunItem> run(makeRun(QStringLiteral("Donor 1"), 0, 0));
    TGroup group;
    TGroupItem* item = addItem(group, run.get());
    TGroupItem* other = addItem(group, run.get());
    run->setSampleId(QStringLiteral("Donor 2"));
    EXPECT_EQ(item->name(0), QStringLiteral("Donor 2"));
    EXPECT_EQ(other->name(0), QStringLiteral("Donor 2"));
    item->setName(0, QStringLiteral("Donor 3"));
    EXPECT_EQ(run->sampleId(), QStringLiteral("Donor 3"));
    EXPECT_EQ(other->name(0), QStringLiteral("Donor 3"));
}

// The items go at the next turn of the event loop, not in the middle of the run's deletion.
TEST(Group, DeletingARunRemovesItsItemsAtTheNextTurn)
{
    TRunItem* run = makeRun(QStringLiteral("a"), 0, 0);
    std::unique_ptr<TRunItem> kept(makeRun(QStringLiteral("b"), 0, 1));
    TGroup group;
    QPointer<TGroupItem> item = addItem(group, run);
    addItem(group, kept.get());
    addItem(group, run);
    delete run;
    EXPECT_EQ(group.groupItems().size(), 3);
    EXPECT_EQ(item->runItem(), nullptr);
    EXPECT_TRUE(group.runItems() == QList<TRunItem*>{kept.get()});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(item.isNull());
    ASSERT_EQ(group.groupItems().size(), 1);
    EXPECT_EQ(group.groupItems().first()->runItem(), kept.get());
}

TEST(Group, AChangedItemMarksItsGroupAndACopyKeepsTheCurrentPosition)
{
    std::unique_ptr<TRunItem> a(makeRun(QStringLiteral("a"), 0, 0));
    std::unique_ptr<TRunItem> b(makeRun(QStringLiteral("b"), 2, 5));
    TGroup group;
    addItem(group, a.get());
    TGroupItem* current = addItem(group, b.get());
    group.setCurrentItem(current);
    group.setFlag(false);
    current->setFlag(false);
    EXPECT_FALSE(group.flag());
    current->setFlag(true);
    EXPECT_TRUE(group.flag());

    group.setFlag(false);
    std::unique_ptr<TObjectItem> copy(group.clone());
    auto* copied = qobject_cast<TGroup*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->flag());
    ASSERT_NE(copied->currentItem(), nullptr);
    EXPECT_NE(copied->currentItem(), current);
    EXPECT_EQ(copied->currentItem()->wellLocation(), TWellLocation(2, 5));
    EXPECT_EQ(copied->currentItem()->runItem(), b.get());
}
