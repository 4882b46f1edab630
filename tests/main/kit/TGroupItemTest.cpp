// A group item and its run: the position taken from the run, the name kept equal to the run's sample ID
// in both directions without echoes, rebinding, and the item going after its run.
#include "kit/TObjectTreeModel.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The caller keeps ownership: the tests hand the items a bare pointer, so a run can be destroyed
// at a chosen moment by resetting its holder. Row and column count from zero.
std::unique_ptr<TRunItem> makeRun(const QString& sampleId, int row, int column)
{
    auto run = std::make_unique<TRunItem>();
    run->setSampleId(sampleId);
    run->setRow(row);
    run->setColumn(column);
    return run;
}

// Deferred deletion normally waits for an event loop, and no loop runs in these tests. Sending the
// posted DeferredDelete events by hand, with a null receiver to mean every object, stands in for
// the next turn of the loop.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(GroupItem, TakesTheRunsPositionAndIsAnEditablePlainItem)
{
    auto run = makeRun(QStringLiteral("S1"), 1, 2);
    // Declared after the run, so the item is destroyed first and does not meet its run's end here.
    TGroupItem item(run.get());
    EXPECT_EQ(item.runItem(), run.get());
    EXPECT_EQ(item.wellLocation(), TWellLocation(1, 2));
    // Both numbers count from zero: row 1 gives the letter B, and column 2 is printed as 03.
    EXPECT_EQ(item.wellLocation().name(), QStringLiteral("B03"));
    // In Qt's item flags 47 is 1 + 2 + 4 + 8 + 32: selectable, editable, drag enabled, drop
    // enabled and enabled. The run below has 37, which is 1 + 4 + 32, so it can be dragged but
    // neither edited nor dropped on.
    EXPECT_EQ(int(item.flags()), 47);
    EXPECT_FALSE(item.itemFont(0).bold());
    EXPECT_EQ(int(run->flags()), 37);
}

TEST(GroupItem, WithoutARunItHasNoPositionUntilGivenOne)
{
    TGroupItem item;
    EXPECT_EQ(item.runItem(), nullptr);
    EXPECT_EQ(item.wellLocation(), TWellLocation());
    EXPECT_EQ(item.wellLocation().name(), QStringLiteral("---"));
    // With row -1 the name comes from the column alone: column 4 reads "Tube05", where a location
    // with nothing set reads "---".
    item.setRow(-1);
    item.setColumn(4);
    EXPECT_EQ(item.wellLocation().name(), QStringLiteral("Tube05"));
}

TEST(GroupItem, TheRunsSampleIdIsItsNameAndToolTip)
{
    TRunItem run;
    run.setSampleId(QStringLiteral("Control 1"));
    EXPECT_EQ(run.sampleId(), QStringLiteral("Control 1"));
    EXPECT_EQ(run.name(0), QStringLiteral("Control 1"));
    EXPECT_EQ(run.toolTip(0), QStringLiteral("Control 1"));
}

// Each rename reaches the other side once; the comparison stops the echo.
TEST(GroupItem, NamesFollowInBothDirectionsWithoutEchoes)
{
    const struct
    {
        const char* what;
        bool renameItem; // else the run's sample ID changes
        const char* text;
        // The counts show where the comparison sits. The side that is set directly signals even
        // when its text stays the same, while the other side is written to, and so signals, when
        // its text differs. Hence 1 and 0 for an item given "S1" again, and 0 and 1 for a run
        // given it.
        int itemRenames;
        int runRenames;
    } cases[] = {
        {"item renamed to the sample ID it already shows", true, "S1", 1, 0},
        {"item renamed to a new text", true, "S2", 1, 1},
        {"run given a new sample ID", false, "S3", 1, 1},
        {"run given the same sample ID again", false, "S1", 0, 1},
    };
    for (const auto& c : cases)
    {
        auto run = makeRun(QStringLiteral("S1"), 0, 0);
        TGroupItem item(run.get());
        // Both sides must start at "S1", or the cases that repeat the text would count a rename on
        // the other side. It is done before the spies exist, so the signals of this set-up stay
        // out of the counts.
        item.setName(0, QStringLiteral("S1"));
        QSignalSpy itemRenamed(&item, &TObjectItem::signalNameChanged);
        QSignalSpy runRenamed(run.get(), &TObjectItem::signalNameChanged);
        const QString text = QString::fromLatin1(c.text);
        if (c.renameItem)
            item.setName(0, text);
        else
            run->setSampleId(text);
        // Whichever side was renamed, all four readings must agree afterwards, the run's name and
        // tool tip included, since the run derives both from its sample ID.
        EXPECT_EQ(item.name(0), text) << c.what;
        EXPECT_EQ(run->sampleId(), text) << c.what;
        EXPECT_EQ(run->name(0), text) << c.what;
        EXPECT_EQ(run->toolTip(0), text) << c.what;
        EXPECT_EQ(itemRenamed.size(), c.itemRenames) << c.what;
        EXPECT_EQ(runRenamed.size(), c.runRenames) << c.what;
    }
}

TEST(GroupItem, TwoItemsOfOneRunBothFollowIt)
{
    auto run = makeRun(QStringLiteral("S1"), 0, 0);
    TGroupItem first(run.get());
    TGroupItem second(run.get());
    // The new name travels up from the first item to the run and down again to the second item;
    // the two items have no link of their own.
    first.setName(0, QStringLiteral("Renamed"));
    EXPECT_EQ(run->sampleId(), QStringLiteral("Renamed"));
    EXPECT_EQ(second.name(0), QStringLiteral("Renamed"));
}

TEST(GroupItem, BoundToASecondRunItKeepsNoTieToTheFirst)
{
    auto first = makeRun(QStringLiteral("S1"), 0, 0);
    auto second = makeRun(QStringLiteral("S2"), 2, 5);
    TGroupItem item(first.get());
    item.setRunItem(first.get()); // bound twice: still one tie
    item.setRunItem(second.get());
    // Binding takes the position over again: (0, 0) from the first run gives way to (2, 5).
    EXPECT_EQ(item.wellLocation(), TWellLocation(2, 5));

    first->setSampleId(QStringLiteral("Old"));
    // The check is for inequality, because the point is that the first run's rename does not
    // arrive, not which name the item holds after rebinding.
    EXPECT_NE(item.name(0), QStringLiteral("Old"));

    QSignalSpy secondRenamed(second.get(), &TObjectItem::signalNameChanged);
    item.setName(0, QStringLiteral("New"));
    EXPECT_EQ(first->sampleId(), QStringLiteral("Old"));
    EXPECT_EQ(second->sampleId(), QStringLiteral("New"));
    // One signal means the second run was written once and the item did not send the name back to
    // it.
    EXPECT_EQ(secondRenamed.size(), 1);

    // The first run's end no longer concerns the item.
    QPointer<TGroupItem> guard(&item);
    // The item lives on the stack. A tie left over from the first run would post a deletion for
    // it, so the deferred deletes are run too before the guard is read.
    first.reset();
    runDeferredDeletes();
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(item.runItem(), second.get());
}

TEST(GroupItem, GoesFromItsGroupAtTheNextTurnAfterItsRun)
{
    TObjectTreeModel model;
    // In fatal mode the tester aborts at the first inconsistent index or row signal, so the
    // removal of the item's row is checked while it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto* group = new TObjectItem;
    group->setName(0, QStringLiteral("Group"));
    model.appendTopLevelItem(group);
    auto kept = makeRun(QStringLiteral("Kept"), 0, 1);
    auto run = makeRun(QStringLiteral("Gone"), 0, 0);
    // The group takes the item over when it is appended, and the guard tells when it is destroyed
    // without touching freed memory.
    auto* item = new TGroupItem(run.get());
    group->appendChild(item);
    group->appendChild(new TGroupItem(kept.get()));
    QPointer<TGroupItem> guard(item);

    run.reset();
    // The end of the run works in two steps. The item first loses its run pointer but stays in the
    // tree, so the run's destructor changes no rows; the item and its row go when the deferred
    // delete is handled.
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(item->runItem(), nullptr);
    runDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    ASSERT_EQ(group->childCount(), 1);
    // The survivor must be the item of the other run, which has moved from row 1 to row 0.
    EXPECT_EQ(static_cast<TGroupItem*>(group->child(0))->runItem(), kept.get());
}

TEST(GroupItem, ACloneShowsTheSameRunAtTheSamePlace)
{
    auto run = makeRun(QStringLiteral("S1"), 0, 0);
    TGroupItem item(run.get());
    item.setName(0, QStringLiteral("S1"));
    // The item is moved away from its run's (0, 0) so that the copy shows whose position it takes:
    // (3, 7) can come from the item alone.
    item.setRow(3);
    item.setColumn(7);
    // The clone comes back as a base pointer owned by the caller. The cast below fails if cloning
    // yields a plain item instead of a group item.
    std::unique_ptr<TObjectItem> copy(item.clone());
    auto* groupCopy = qobject_cast<TGroupItem*>(copy.get());
    ASSERT_TRUE(groupCopy);
    EXPECT_EQ(groupCopy->runItem(), run.get());
    EXPECT_EQ(groupCopy->wellLocation(), TWellLocation(3, 7));
    EXPECT_EQ(int(groupCopy->flags()), 47);
    // The copy must be bound to the run itself. Had it just copied the name, it would still say
    // "S1".
    run->setSampleId(QStringLiteral("S2"));
    EXPECT_EQ(groupCopy->name(0), QStringLiteral("S2"));
}
