// The object tree: items keep their model told of every change (checked by Qt's own model tester while a
// script edits three-level subtrees), sibling-unique names, and the anchor that follows the user's clicks.
#include "kit/TObjectItem.h"
#include "kit/TObjectTreeModel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A group with three children, each with two children of its own: "G", "G/1" .. "G/3", "G/1/a" ...
TObjectItem* makeSubtree(const QString& name)
{
    // Returned without a parent or a model, so the caller has to hand it on or delete it. The ten
    // items are linked before the top joins any model; inserting the top therefore has to bring
    // nine descendants along in one step.
    auto* top = new TObjectItem;
    top->setName(0, name);
    for (int i = 1; i <= 3; ++i)
    {
        auto* middle = new TObjectItem;
        middle->setName(0, name + QStringLiteral("/%1").arg(i));
        for (const char* leaf : {"a", "b"})
        {
            auto* child = new TObjectItem;
            child->setName(0, middle->name(0) + QLatin1Char('/') + QLatin1String(leaf));
            middle->appendChild(child);
        }
        top->appendChild(middle);
    }
    return top;
}

// Every item of the subtree carries the model, and every item's index leads back to it.
void expectSubtreeIn(const TObjectItem* top, const TObjectTreeModel* model)
{
    // An explicit stack visits the items; their order does not matter, as each is checked on its
    // own.
    std::vector<const TObjectItem*> work{top};
    while (!work.empty())
    {
        const TObjectItem* item = work.back();
        work.pop_back();
        EXPECT_EQ(item->model(), model) << item->name(0).toStdString();
        // A null model means the subtree is expected to be detached. Its items then have no index
        // to check, just an empty model pointer.
        if (model)
        {
            const QModelIndex index = model->indexForItem(item, 0);
            EXPECT_EQ(model->itemFromIndex(index), item) << item->name(0).toStdString();
            // A top-level item's parent is the root item, but the model shows that root as the
            // invalid index, which leads back to no item. Hence null is expected there in place of
            // the root.
            EXPECT_EQ(model->itemFromIndex(model->parent(index)),
                      item->parentItem() == model->rootItem() ? nullptr : item->parentItem());
        }
        for (int row = 0; row < item->childCount(); ++row)
            work.push_back(item->child(row));
    }
}

// The names are read through the model's index and data calls, as a view would read them, and not
// from the items.
QStringList topNames(const TObjectTreeModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, 0)).toString();
    return names;
}

class ObjectTreeModel : public ::testing::Test
{
protected:
    // The model must come before its tester: members are destroyed in reverse order, so the tester
    // is gone before the model it watches.
    TObjectTreeModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

TEST_F(ObjectTreeModel, TheTesterSeesNoFaultWhileSubtreesAreInsertedTakenClonedAndDeleted)
{
    // Inserted whole, at the end, at the front and in the middle.
    model.appendTopLevelItem(makeSubtree("A"));
    model.insertTopLevelItem(0, makeSubtree("B"));
    // Row by row: "A", then "B", "A", then "B", "C", "A".
    model.insertTopLevelItem(1, makeSubtree("C"));
    EXPECT_EQ(topNames(model), (QStringList{"B", "C", "A"}));
    for (int row = 0; row < 3; ++row)
        expectSubtreeIn(model.topLevelItem(row), &model);

    // Grown in place, two levels down.
    TObjectItem* middle = model.topLevelItem(2)->child(1);
    // Goes between the two leaves of "A/2". The inserted item brings children and grandchildren,
    // so the model must reach three new levels below an item already inside it.
    middle->insertChild(1, makeSubtree("D"));
    EXPECT_EQ(middle->child(1)->name(0), QStringLiteral("D"));
    expectSubtreeIn(middle->child(1), &model);

    // Taken from inside the tree: the whole subtree is detached and can go elsewhere.
    std::unique_ptr<TObjectItem> taken(middle->takeChild(1));
    ASSERT_TRUE(taken);
    expectSubtreeIn(taken.get(), nullptr);
    // Without a QObject parent the taken subtree belongs to the caller, which is why a unique_ptr
    // may hold it.
    EXPECT_EQ(taken->parent(), nullptr);
    // Ownership passes to "B/1", where "D" becomes the third child after the two leaves.
    model.topLevelItem(0)->child(0)->appendChild(taken.release());
    expectSubtreeIn(model.topLevelItem(0), &model);

    // A clone of a subtree in the model goes in beside it.
    TObjectItem* copy = model.topLevelItem(0)->clone();
    // The original is in the model, but its copy must not be until it is inserted.
    expectSubtreeIn(copy, nullptr);
    model.insertTopLevelItem(1, copy);
    expectSubtreeIn(copy, &model);
    EXPECT_EQ(topNames(model), (QStringList{"B", "B", "C", "A"}));

    // Taken at the top.
    std::unique_ptr<TObjectItem> top(model.takeTopLevelItem(2));
    EXPECT_EQ(top->name(0), QStringLiteral("C"));
    expectSubtreeIn(top.get(), nullptr);

    // Deleted: a leaf, a middle item and a whole top-level subtree, by index and directly.
    model.deleteItems({model.index(0, 0, model.index(0, 0, model.index(1, 0)))});
    EXPECT_EQ(model.topLevelItem(1)->child(0)->childCount(), 2); // "B/1/b" and "D"
    // By now the top level is "B", "B", "A". The call removes "B/3" from the first and the whole
    // of "A" at row 2, so rows at two depths go in one call.
    model.deleteItems({model.index(2, 0, model.index(0, 0)), model.index(2, 0)});
    EXPECT_EQ(topNames(model), (QStringList{"B", "B"}));
    EXPECT_EQ(model.topLevelItem(0)->childCount(), 2);
    // A plain delete is allowed for an item in the tree: its row leaves the model, with the tester
    // watching the signals.
    delete model.topLevelItem(0);
    EXPECT_EQ(topNames(model), (QStringList{"B"}));
    expectSubtreeIn(model.topLevelItem(0), &model);
}

TEST_F(ObjectTreeModel, ANewItemShowsItsNameAndACheckBoxOnlyWhenCheckable)
{
    auto* item = new TObjectItem;
    item->setName(0, QStringLiteral("Run 1"));
    model.appendTopLevelItem(item);
    const QModelIndex index = model.index(0, 0);
    EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), QStringLiteral("Run 1"));
    EXPECT_EQ(model.data(index, Qt::EditRole).toString(), QStringLiteral("Run 1"));
    EXPECT_EQ(model.data(index, Qt::ToolTipRole).toString(), QString());
    // An invalid value, not 0: a view draws a check box for any valid check state, even an
    // unchecked one.
    EXPECT_FALSE(model.data(index, Qt::CheckStateRole).isValid());
    // In Qt's item flags 45 is 1 + 4 + 8 + 32: selectable, drag enabled, drop enabled and enabled,
    // but not editable.
    EXPECT_EQ(int(model.flags(index)), 45);

    item->addFlags(Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.data(index, Qt::CheckStateRole).toInt(), 0);
    // The check box toggles whatever value is sent.
    EXPECT_TRUE(model.setData(index, 0, Qt::CheckStateRole));
    // Sending 0 to an unchecked item checks it, and sending 2 to the checked one below unchecks
    // it, so the state flips between 0 and 2 and a caller cannot use setData to force a given one.
    EXPECT_EQ(model.data(index, Qt::CheckStateRole).toInt(), 2);
    EXPECT_TRUE(model.setData(index, 2, Qt::CheckStateRole));
    EXPECT_EQ(model.data(index, Qt::CheckStateRole).toInt(), 0);

    // The rename works although the item lacks the editable flag. That flag tells views whether to
    // open an editor; setData does not consult it here.
    EXPECT_TRUE(model.setData(index, QStringLiteral("Run 2"), Qt::EditRole));
    EXPECT_EQ(item->name(0), QStringLiteral("Run 2"));
    // Refused for three separate reasons: a role that is not handled, no index at all, and a
    // second column.
    EXPECT_FALSE(model.setData(index, 1, Qt::UserRole));
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("x"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x"), Qt::EditRole));
}

TEST_F(ObjectTreeModel, ColumnsOtherThanTheFirstHoldNothing)
{
    TObjectItem item;
    item.setName(1, QStringLiteral("x"));
    item.setToolTip(1, QStringLiteral("x"));
    item.setCheckState(1, 2);
    // Writes to column 1 are dropped, not redirected to the first column.
    EXPECT_EQ(item.name(0), QString());
    EXPECT_EQ(item.toolTip(0), QString());
    EXPECT_EQ(item.checkState(0), 0);
    item.setName(0, QStringLiteral("y"));
    item.setCheckState(0, 2);
    // Reads are guarded too: column 1 gives empty defaults although column 0 now holds values.
    EXPECT_EQ(item.name(1), QString());
    EXPECT_EQ(item.checkState(1), 0);
}

TEST_F(ObjectTreeModel, TheHeaderShowsItsOneLabel)
{
    QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
    model.setHeaderLabels({QStringLiteral("Data"), QStringLiteral("ignored")});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    // One signal for the whole call, although two labels were passed.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("x")));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, QStringLiteral("x")));
}

TEST_F(ObjectTreeModel, TheToolTipIsNoChangeButTheNameIsAChangeAndThenARenaming)
{
    TObjectItem item;
    QStringList seen;
    // Both slots append to one list, so it records the order of the signals as well as their
    // number.
    QObject::connect(&item, &TObjectItem::signalItemChanged, [&] { seen << QStringLiteral("item"); });
    QObject::connect(&item, &TObjectItem::signalNameChanged, [&] { seen << QStringLiteral("name"); });
    item.setToolTip(0, QStringLiteral("tip"));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(item.toolTip(0), QStringLiteral("tip"));
    item.setName(0, QStringLiteral("A"));
    // Slots on the general change run before those on the rename, and both find the new name
    // already set.
    EXPECT_EQ(seen, (QStringList{"item", "name"}));
}

TEST_F(ObjectTreeModel, ItemsThatBelongElsewhereOrRowsOutOfRangeAreRefused)
{
    TObjectItem* parent = makeSubtree("P");
    model.appendTopLevelItem(parent);

    TObjectItem owner;
    auto* owned = new TObjectItem(&owner); // has a QObject parent already
    parent->appendChild(owned);
    // The append is refused without an error, so a caller learns of it from the item missing among
    // the children.
    EXPECT_EQ(parent->indexOfChild(owned), -1);
    EXPECT_EQ(owned->model(), nullptr);

    TObjectItem* inModel = parent->child(0);
    // An item that already sits in the tree has to be taken out before it can be added elsewhere;
    // otherwise two places would list the same object.
    model.appendTopLevelItem(inModel);
    EXPECT_EQ(model.rowCount(), 1);

    auto loose = std::make_unique<TObjectItem>();
    // Rows -1 and 4 lie on either side of what three children allow.
    parent->insertChild(-1, loose.get());
    parent->insertChild(parent->childCount() + 1, loose.get());
    parent->insertChild(0, nullptr);
    EXPECT_EQ(parent->childCount(), 3);
    // A refused item stays with the caller. Had the parent kept it, both the parent and the
    // unique_ptr would delete it.
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(parent->takeChild(3), nullptr);
    EXPECT_EQ(parent->takeChild(-1), nullptr);
    EXPECT_EQ(parent->child(3), nullptr);
    EXPECT_EQ(model.topLevelItem(1), nullptr);
    // The root has no index of its own, and neither has a null item or one outside the model.
    EXPECT_FALSE(model.indexForItem(model.rootItem(), 0).isValid());
    EXPECT_FALSE(model.indexForItem(nullptr, 0).isValid());
    EXPECT_FALSE(model.indexForItem(owned, 0).isValid());

    // The item made with a parent leaves nothing behind when it goes.
    delete owned;
    EXPECT_EQ(parent->childCount(), 3);
}

TEST_F(ObjectTreeModel, DeletingAParentAndItsChildInOneCallSkipsTheChild)
{
    model.appendTopLevelItem(makeSubtree("A"));
    model.appendTopLevelItem(makeSubtree("B"));
    QPointer<TObjectItem> child = model.topLevelItem(0)->child(2);
    // The list names "A", then "A/3" and "A/1" inside it. Deleting "A" destroys the other two, so
    // their entries must be recognised as gone and not followed to freed items.
    model.deleteItems({model.index(0, 0), model.indexForItem(child, 0), model.index(0, 0, model.index(0, 0))});
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(topNames(model), (QStringList{"B"}));
    // "B" has moved up to row 0, the row "A" had. A leftover entry resolved by row number would
    // have removed one of its children.
    EXPECT_EQ(model.topLevelItem(0)->childCount(), 3);
}

TEST_F(ObjectTreeModel, TheCloneCopiesValuesAndChildrenInOrderAndIsDetached)
{
    TObjectItem* original = makeSubtree("A");
    original->setToolTip(0, QStringLiteral("tip"));
    original->setCheckState(0, 2);
    // Flags and font are set to something other than the defaults, so equal values in the copy can
    // come from copying alone.
    original->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QFont bold;
    bold.setBold(true);
    original->setItemFont(0, bold);
    model.appendTopLevelItem(original);

    std::unique_ptr<TObjectItem> copy(original->clone());
    EXPECT_EQ(copy->model(), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->name(0), QStringLiteral("A"));
    EXPECT_EQ(copy->toolTip(0), QStringLiteral("tip"));
    EXPECT_EQ(copy->checkState(0), 2);
    EXPECT_EQ(copy->flags(), original->flags());
    EXPECT_TRUE(copy->itemFont(0).bold());
    ASSERT_EQ(copy->childCount(), 3);
    for (int row = 0; row < 3; ++row)
    {
        // The children must be new objects: shared ones would have two owners.
        EXPECT_NE(copy->child(row), original->child(row));
        EXPECT_EQ(copy->child(row)->name(0), original->child(row)->name(0));
        EXPECT_EQ(copy->child(row)->child(1)->name(0), original->child(row)->child(1)->name(0));
    }
    expectSubtreeIn(copy.get(), nullptr);
}

// The cases add up to this rule: digits after the last dash are a number to count on from. A bare
// name or "-0" tries the bare name first and then 2. The number 1 is not given out, so "A-1"
// becomes "A-2" even without siblings. From 2 up a free number is kept and a taken one raised, as
// "A-5" to "A-6". An empty name is treated as "unnamed".
TEST_F(ObjectTreeModel, UniqueNamesCountOnFromTwoAmongTheSiblings)
{
    const struct
    {
        QStringList siblings;
        const char* name;
        const char* expected;
    } cases[] = {
        {{"A", "A-2"}, "A", "A-3"},
        {{}, "", "unnamed"},
        {{"unnamed"}, "", "unnamed-2"},
        {{}, "A-1", "A-2"},
        {{}, "A", "A"},
        {{"A"}, "A", "A-2"},
        {{}, "A-5", "A-5"},
        {{"A-5"}, "A-5", "A-6"},
        {{"A", "A-5"}, "A-0", "A-2"},  // 0 stands for the bare name
        {{"A-2"}, "A-x", "A-x"},      // only digits count
        {{"a"}, "A", "A"},            // case counts
        {{"A-2"}, "A-2-2", "A-2-2"},
    };
    for (const auto& c : cases)
    {
        // A fresh model for each case, so no siblings carry over from the one before.
        TObjectTreeModel local;
        for (const QString& sibling : c.siblings)
        {
            auto* item = new TObjectItem;
            item->setName(0, sibling);
            local.appendTopLevelItem(item);
        }
        // A null parent means the top level.
        EXPECT_EQ(local.uniqueName(QString::fromLatin1(c.name), nullptr), QString::fromLatin1(c.expected))
            << c.name << " among " << c.siblings.join(',').toStdString();
    }
}

TEST_F(ObjectTreeModel, UniqueNamesLookAmongTheGivenParentsChildrenOnly)
{
    model.appendTopLevelItem(makeSubtree("A"));
    TObjectItem* group = model.topLevelItem(0);
    EXPECT_EQ(model.uniqueName(QStringLiteral("A/1"), group), QStringLiteral("A/1-2"));
    // The same name is free at the top, where "A" is the sole sibling; names one level down do not
    // count.
    EXPECT_EQ(model.uniqueName(QStringLiteral("A/1"), nullptr), QStringLiteral("A/1"));
    EXPECT_EQ(model.uniqueName(QStringLiteral("A"), nullptr), QStringLiteral("A-2"));
}

// After 1000 taken candidates there is no name to give: a taken one would make two siblings alike.
TEST_F(ObjectTreeModel, UniqueNameIsEmptyWhenAThousandCandidatesAreTaken)
{
    auto* group = new TObjectItem;
    model.appendTopLevelItem(group);
    auto add = [&](const QString& name)
    {
        auto* item = new TObjectItem;
        item->setName(0, name);
        group->appendChild(item);
    };
    add(QStringLiteral("N"));
    // Together with the bare "N" this makes 1 + 998 = 999 taken names.
    for (int n = 2; n <= 999; ++n)
        add(QStringLiteral("N-%1").arg(n));
    // 999 taken: the 1000th candidate is free.
    EXPECT_EQ(model.uniqueName(QStringLiteral("N"), group), QStringLiteral("N-1000"));
    add(QStringLiteral("N-1000"));
    // The candidates were "N" and "N-2" to "N-1000", a thousand in all and each taken. The empty
    // string tells the caller there is no name.
    EXPECT_EQ(model.uniqueName(QStringLiteral("N"), group), QString());
    // The limit is on the number of tries, not on the number in the name: counting from 500, the
    // 502nd try is free.
    EXPECT_EQ(model.uniqueName(QStringLiteral("N-500"), group), QStringLiteral("N-1001"));
    // Counting on from the largest number a name can carry does not overflow.
    add(QStringLiteral("N-2147483647"));
    // 2147483647 is the largest signed 32-bit value, so the next number needs a wider counter; a
    // wrapped one would turn negative.
    EXPECT_EQ(model.uniqueName(QStringLiteral("N-2147483647"), group), QStringLiteral("N-2147483648"));
}

TEST_F(ObjectTreeModel, SettingTheAnchorReportsTheNewAndTheOldOnce)
{
    model.appendTopLevelItem(makeSubtree("A"));
    QSignalSpy spy(&model, &TObjectTreeModel::signalAnchorIndexChanged);
    const QModelIndex first = model.index(0, 0);
    const QModelIndex second = model.index(1, 0, first);
    model.setAnchorIndex(first);
    model.setAnchorIndex(first);
    model.setAnchorIndex(second);
    // Three calls give two signals, since setting the same index again is no change.
    ASSERT_EQ(spy.size(), 2);
    // The first argument is the new anchor and the second the old one, which is invalid where
    // there was none.
    EXPECT_EQ(spy.at(0).at(0).value<QModelIndex>(), first);
    EXPECT_FALSE(spy.at(0).at(1).value<QModelIndex>().isValid());
    EXPECT_EQ(spy.at(1).at(0).value<QModelIndex>(), second);
    EXPECT_EQ(spy.at(1).at(1).value<QModelIndex>(), first);
    EXPECT_EQ(model.anchorIndex(), second);
}

// Taking a top-level item drops the anchor exactly when the anchor goes with it: not for an item elsewhere
// that only shares the row number.
TEST_F(ObjectTreeModel, TakingATopLevelItemDropsTheAnchorOnlyWhenItLiesInTheTakenSubtree)
{
    const struct
    {
        const char* what;
        QStringList anchorPath; // names from the top
        bool dropped;
    } cases[] = {
        {"the third child of another group, row 2 as well", {"A", "A/3"}, false},
        {"the taken item", {"C"}, true},
        {"a child of the taken item", {"C", "C/2"}, true},
        {"a grandchild of the taken item", {"C", "C/3", "C/3/b"}, true},
        {"another top-level item", {"B"}, false},
        {"a top-level item below the taken one", {"D"}, false},
    };
    for (const auto& c : cases)
    {
        TObjectTreeModel local;
        QAbstractItemModelTester localTester(&local, QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (const char* name : {"A", "B", "C", "D"})
            local.appendTopLevelItem(makeSubtree(name));
        // Starts at the root and goes down one name at a time, so the path's last name is the
        // anchor.
        const TObjectItem* anchor = local.rootItem();
        for (const QString& name : c.anchorPath)
            anchor = anchor->childByName(name);
        ASSERT_TRUE(anchor) << c.what;
        local.setAnchorIndex(local.indexForItem(anchor, 0));
        // Made after the anchor is set, so the signals counted come from the taking alone.
        QSignalSpy spy(&local, &TObjectTreeModel::signalAnchorIndexChanged);

        // Held to the end of the pass, so an anchor item inside the taken subtree stays alive
        // while the checks run.
        std::unique_ptr<TObjectItem> taken(local.takeTopLevelItem(2));
        ASSERT_EQ(taken->name(0), QStringLiteral("C"));
        if (c.dropped)
        {
            EXPECT_FALSE(local.anchorIndex().isValid()) << c.what;
            // Losing the anchor is reported once, with an invalid index as the new one.
            ASSERT_EQ(spy.size(), 1) << c.what;
            EXPECT_FALSE(spy.at(0).at(0).value<QModelIndex>().isValid());
        }
        else
        {
            EXPECT_EQ(local.itemFromIndex(local.anchorIndex()), anchor) << c.what;
            // With the anchor on "D", row 3 has become row 2. The stored index must have followed,
            // and as the item is the same the move is not reported as a new anchor.
            EXPECT_EQ(local.anchorIndex(), local.indexForItem(anchor, 0)) << c.what; // row moved up
            EXPECT_EQ(spy.size(), 0) << c.what;
        }
    }
}

TEST_F(ObjectTreeModel, RemovingATopLevelItemByItselfTakesItsRow)
{
    for (const char* name : {"A", "B", "C"})
        model.appendTopLevelItem(makeSubtree(name));
    TObjectItem* b = model.topLevelItem(1);
    // The anchor is put on a child of the item to be removed, so removal by pointer must drop it
    // just as taking by row does.
    model.setAnchorIndex(model.indexForItem(b->child(0), 0));
    std::unique_ptr<TObjectItem> removed(model.removeTopLevelItem(b));
    EXPECT_EQ(removed.get(), b);
    EXPECT_FALSE(model.anchorIndex().isValid());
    EXPECT_EQ(topNames(model), (QStringList{"A", "C"}));
    // The item is still alive in the unique_ptr but no longer at the top level, so a second
    // removal gives null and not a second owner.
    EXPECT_EQ(model.removeTopLevelItem(b), nullptr);
}

TEST_F(ObjectTreeModel, TheModelDestroysItsTreeWithoutReportingTheRows)
{
    // Held by pointer so that the test can destroy the model and still look at what is left.
    auto local = std::make_unique<TObjectTreeModel>();
    local->appendTopLevelItem(makeSubtree("A"));
    // The last leaf, "A/3/b": if it is gone, the destruction reached the lowest level.
    QPointer<TObjectItem> leaf = local->topLevelItem(0)->child(2)->child(1);
    QSignalSpy removed(local.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    local.reset();
    EXPECT_TRUE(leaf.isNull());
    // The items go down with the model without announcing their rows, unlike an item deleted from
    // a living model. A signal here would invite listeners to query a model that is half
    // destroyed.
    EXPECT_EQ(removed.size(), 0);
}
