// The plate view: keyboard moves over occupied wells, the context menu, pooling and its cancelling,
// "Use as Max", tooltips, new groups and the drag miniature.
#include "PlateFixture.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace
{
// Needs the exact text and returns null if no entry has it, so a change of a menu's wording has to
// be carried over to these tests.
QAction* action(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
    {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Disabled entries are marked " (off)", so one comparison checks the wording, the order and the
// enabled state together.
QStringList texts(QMenu* menu)
{
    QStringList list;
    for (QAction* a : menu->actions())
        list.append(a->text() + (a->isEnabled() ? "" : " (off)"));
    return list;
}
}

// The start well, the key as a Qt::Key value, and the well expected to be current afterwards.
struct KeyCase
{
    const char* from;
    int key;
    const char* to;
};

// Occupied: A02 A05, C01 C03 C09, E04, H12. Rows B and D are empty.
TEST_F(Plate, KeyboardMovesOverOccupiedWells)
{
    // The responses are all equal, since only which wells are occupied matters here.
    for (const char* well : {"A02", "A05", "C01", "C03", "C09", "E04", "H12"})
        addWell(well, 1);
    show();
    // Empty rows are skipped: Up from C03 passes row B, and Left from C01 passes it too, to the
    // last well of row A. At the first and last occupied wells the current well stays as it is.
    const KeyCase cases[] = {
        {"C03", Qt::Key_Up, "A02"},    // nearest to the left in the row above the empty one
        {"A02", Qt::Key_Up, "A02"},    // top row: stays
        {"C03", Qt::Key_Down, "E04"},  // nothing left of column 3 in row E: the nearest right
        {"E04", Qt::Key_Down, "H12"},
        {"C03", Qt::Key_Right, "C09"}, {"C09", Qt::Key_Right, "E04"}, // wraps to the next row
        {"C01", Qt::Key_Left, "A05"},  {"E04", Qt::Key_Home, "A02"},  // A01 is empty
        {"A02", Qt::Key_End, "H12"},   {"H12", Qt::Key_Right, "H12"},
    };
    for (const KeyCase& c : cases)
    {
        // Each case sets its own start well, so the cases do not depend on the order of the table.
        groupModel.setCurrentGroupItem(tableModel.itemAt(cell(c.from)));
        QTest::keyClick(&view, Qt::Key(c.key));
        // The result is read from the group model, so the view's signal and the connection to the
        // model are covered too.
        EXPECT_EQ(currentWell(), c.to) << c.from << " key " << c.key;
    }
    // Up and down keep the goal column: C09 down to E04 and back up lands on C09, not C03.
    groupModel.setCurrentGroupItem(tableModel.itemAt(cell("C01")));
    // The moves to the right, C01 to C03 to C09, make column 9 the goal. Judged from E04 alone,
    // the way up would end at C03.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    ASSERT_EQ(currentWell(), "C09");
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(currentWell(), "E04");
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(currentWell(), "C09");
    // Moving by keyboard replaces the selection and does not extend it.
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList({cell("C09")}));
}

TEST_F(Plate, MenuOffersUseAsMaxAndTogglesTheReference)
{
    TAnalysedGroupItem* a1 = addWell("A01", 40);
    addWell("A02", 80);
    show();
    const QPoint a1Position = view.visualRect(cell("A01")).center();
    // The menu is only built, not executed, so nothing blocks the test; the caller owns it.
    std::unique_ptr<QMenu> menu(view.buildContextMenu(a1Position));
    EXPECT_EQ(texts(menu.get()), QStringList({"Copy to Clipboard", "Export Heatmap Stats to CSV",
                                              "Create group (off)", "Use as Max", "Pool Samples (off)",
                                              "Export List Mode Data"}));
    action(menu.get(), "Use as Max")->trigger();
    // The unqualified currentItem() is the reference well for the 100 % level, not the framed
    // well.
    EXPECT_EQ(group->currentItem(), a1);
    // The entry's text is chosen when the menu is built, so the menu has to be built again after
    // each change.
    menu.reset(view.buildContextMenu(a1Position));
    QAction* dont = action(menu.get(), "Don't Use as Max");
    ASSERT_NE(dont, nullptr) << texts(menu.get()).join('|').toStdString();
    dont->trigger();
    EXPECT_EQ(group->currentItem(), nullptr);

    // The reference's value is the 100 % level after the queued recalculation.
    menu.reset(view.buildContextMenu(a1Position));
    action(menu.get(), "Use as Max")->trigger();
    // Triggering only marks the group as changed. The recomputation waits in the event queue until
    // processEvents() runs.
    EXPECT_TRUE(group->isChanged());
    QApplication::processEvents();
    EXPECT_FALSE(group->isChanged()) << "the view has the group recomputed outside painting";

    // An empty well: no Use as Max.
    menu.reset(view.buildContextMenu(view.visualRect(cell("D04")).center()));
    // On an empty well the pooling entry is missing altogether, while the other entries that need
    // an item are merely disabled.
    EXPECT_EQ(texts(menu.get()), QStringList({"Copy to Clipboard", "Export Heatmap Stats to CSV (off)",
                                              "Create group (off)", "Use as Max (off)", "Export List Mode Data"}));
}

TEST_F(Plate, PoolingIntoTheFramedWellAndCancelling)
{
    TAnalysedGroupItem* a1 = addWell("A01", 40);
    TAnalysedGroupItem* a2 = addWell("A02", 80);
    TAnalysedGroupItem* a3 = addWell("A03", 60);
    show();
    // The framed well becomes the head of the pool; the selected wells are joined to it.
    groupModel.setCurrentGroupItem(a1);
    view.selectionModel()->select(cell("A02"), QItemSelectionModel::Select);
    view.selectionModel()->select(cell("A03"), QItemSelectionModel::Select);
    std::unique_ptr<QMenu> menu(view.buildContextMenu(view.visualRect(cell("A01")).center()));
    ASSERT_TRUE(action(menu.get(), "Pool Samples")->isEnabled());
    action(menu.get(), "Pool Samples")->trigger();
    // The head names itself as its head, so a null poolHead() means that the well is in no pool.
    EXPECT_EQ(a1->poolHead(), a1);
    EXPECT_EQ(a2->poolHead(), a1);
    EXPECT_EQ(a3->poolHead(), a1);
    EXPECT_EQ(view.toolTipText(cell("A02")), "Pooled in well A01");
    EXPECT_TRUE(view.toolTipText(cell("A01")).endsWith("\nPooled Samples"));
    EXPECT_EQ(currentWell(), "A01");

    // Clicking a pooled well keeps its head current.
    groupModel.setCurrentGroupItem(a3);
    EXPECT_EQ(currentWell(), "A01");

    view.selectionModel()->select(cell("A02"), QItemSelectionModel::ClearAndSelect);
    menu.reset(view.buildContextMenu(view.visualRect(cell("A02")).center()));
    // A pooled member offers cancelling in place of pooling, and it cannot serve as the maximum.
    EXPECT_EQ(texts(menu.get()),
              QStringList({"Copy to Clipboard", "Export Heatmap Stats to CSV (off)", "Create group (off)",
                           "Use as Max (off)", "Cancel Pooled Samples", "Export List Mode Data"}));
    // Cancelling from a member dissolves the whole pool, head included, and not just the clicked
    // well's share.
    action(menu.get(), "Cancel Pooled Samples")->trigger();
    for (TAnalysedGroupItem* item : {a1, a2, a3})
        EXPECT_EQ(item->poolHead(), nullptr);
    EXPECT_TRUE(a1->poolMembers().isEmpty());
}

// A selected well heading its own pool joins the new one: its former members lose their head.
TEST_F(Plate, PoolingBreaksUpAPoolHeadedByASelectedWell)
{
    TAnalysedGroupItem* a1 = addWell("A01", 40);
    TAnalysedGroupItem* a2 = addWell("A02", 80);
    TAnalysedGroupItem* b1 = addWell("B01", 60);
    TAnalysedGroupItem* b2 = addWell("B02", 60);
    show();
    // A02 starts as the head of a pool with B01, which the new pool under A01 has to break up.
    a2->setPoolMembers({b1});
    b2->setPoolMembers({});
    groupModel.setCurrentGroupItem(a1);
    view.selectionModel()->select(cell("A02"), QItemSelectionModel::Select);
    view.slotPoolSamples();
    EXPECT_EQ(a2->poolHead(), a1);
    // B01 was not selected, so it is released and not carried over into the new pool; its tooltip
    // shows its own value again.
    EXPECT_EQ(b1->poolHead(), nullptr);
    EXPECT_TRUE(view.toolTipText(cell("B01")).startsWith("B01 - Clockwise from top:\nGroup: Plate1\nValue: 60"));
    // The member list contains the head itself, in first place.
    EXPECT_EQ(a1->poolMembers(), QList<TAnalysedGroupItem*>({a1, a2}));
    EXPECT_TRUE(a2->poolMembers().isEmpty());
}

TEST_F(Plate, TooltipsGiveWellGroupValueAndUnits)
{
    addWell("A01", 40);
    addWell("B07", 12.345678);
    show();
    EXPECT_EQ(view.toolTipText(cell("A01")), "A01 - Clockwise from top:\nGroup: Plate1\nValue: 40 %");
    // The value is given with six significant digits: 12.345678 becomes 12.3457.
    EXPECT_EQ(view.toolTipText(cell("B07")), "B07 - Clockwise from top:\nGroup: Plate1\nValue: 12.3457 %");
    // This local hides the fixture's show() from here on. The optional flag comes back false for
    // an empty well, along with an empty text.
    bool show = true;
    EXPECT_EQ(view.toolTipText(cell("C01"), &show), "");
    EXPECT_FALSE(show);
}

TEST_F(Plate, CreateGroupCopiesTheSelectedWells)
{
    addWell("A01", 40);
    addWell("B02", 80);
    show();
    // B02 is selected before A01, and the empty C03 last, to tell the order of selection from the
    // order on the plate.
    view.selectionModel()->select(cell("B02"), QItemSelectionModel::Select);
    view.selectionModel()->select(cell("A01"), QItemSelectionModel::Select);
    view.selectionModel()->select(cell("C03"), QItemSelectionModel::Select);
    const int before = groupModel.rowCount();
    view.createGroup();
    ASSERT_EQ(groupModel.rowCount(), before + 1);
    // The new group is appended at the end, so the former row count is its index.
    auto* made = qobject_cast<TGroup*>(groupModel.topLevelItem(before));
    ASSERT_NE(made, nullptr);
    QStringList wells;
    for (TGroupItem* item : made->groupItems())
        wells.append(item->wellLocation().name());
    // The copies follow the order of selection, and the empty well adds nothing.
    EXPECT_EQ(wells, QStringList({"B02", "A01"}));
    EXPECT_EQ(made->currentItem(), made->groupItems().value(0));
}

TEST_F(Plate, LayoutSwitchHidesTheRestOfThePlate)
{
    addWell("Tube01", 1);
    show();
    ASSERT_TRUE(tableModel.isTubeMode());
    EXPECT_EQ(view.verticalHeader()->count(), 3);
    EXPECT_EQ(view.horizontalHeader()->count(), 7);
    // The parts of the rack without tubes are merged: columns 2 to 6 of the bottom row, and all
    // three rows of column 0.
    EXPECT_EQ(view.columnSpan(2, 2), 5);
    EXPECT_EQ(view.rowSpan(0, 0), 3);
    EXPECT_EQ(view.rowHeight(0), view.columnWidth(0));
    // Swapping by hand overrides the layout chosen from the group, which still holds only a tube.
    view.slotSwapWellTubeView();
    EXPECT_FALSE(tableModel.isTubeMode());
    EXPECT_EQ(view.verticalHeader()->count(), 8);
    // Row 3 and column 11 lie outside the rack, so they have to become visible again. The spans
    // must return to 1 as well, or plate wells would stay merged.
    EXPECT_FALSE(view.isRowHidden(3));
    EXPECT_FALSE(view.isColumnHidden(11));
    EXPECT_EQ(view.columnSpan(2, 2), 1);
    EXPECT_EQ(view.rowSpan(0, 0), 1);
}

TEST_F(Plate, DragMiniatureMarksTheSelectedWells)
{
    addWell("A01", 1);
    addWell("B02", 1);
    show();
    view.selectionModel()->select(cell("B02"), QItemSelectionModel::Select);
    const QImage image = view.dragImage();
    // Four pixels for each well and one closing line: 12 * 4 + 1 = 49 by 8 * 4 + 1 = 33.
    ASSERT_EQ(image.size(), QSize(49, 33));
    // B02 starts at pixel 4 in both directions, so 4 + 2 is its middle. The pixel at 2, 2 is the
    // middle of A01, which is occupied but not selected.
    const QColor selected = image.pixelColor(4 + 2, 4 + 2);
    const QColor plain = image.pixelColor(2, 2);
    EXPECT_EQ(selected.alpha(), 127);
    EXPECT_GT(selected.blue(), 200);
    EXPECT_LT(selected.red(), 50);
    EXPECT_EQ(plain.alpha(), 127);
    EXPECT_GT(plain.red(), 200);
}

// Painting only reads the group: a stale group is recomputed once from the queued request, and a repaint
// neither recomputes it nor announces a change.
TEST_F(Plate, PaintingReadsAndTheQueuedRequestRecomputes)
{
    TAnalysedGroupItem* a1 = addWell("A01", 40);
    show();
    QSignalSpy changes(group, &TGroup::signalGroupChanged);
    // Sets the flag without announcing anything, so no recomputation is requested and the painting
    // alone is tested.
    group->setChanged(true);
    view.viewport()->repaint();
    EXPECT_TRUE(group->isChanged());
    EXPECT_EQ(changes.count(), 0);

    group->setCurrentItem(a1); // marks it changed and announces it
    ASSERT_EQ(changes.count(), 1);
    // A request is now waiting, but repaint() paints at once without running the queue, so the
    // group has to stay marked.
    view.viewport()->repaint();
    EXPECT_TRUE(group->isChanged());
    QApplication::processEvents();
    EXPECT_FALSE(group->isChanged());
    // The recomputation's own announcement asks once more and finds nothing to do.
    const int settled = int(changes.count());
    // Two more rounds, so that a request posted during the first would be handled in the second
    // and show up in the count.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), settled);
}

TEST_F(Plate, ANarrowViewKeepsAllTwelveColumnsInside)
{
    addWell("A01", 1);
    show();
    view.resize(290, 220);
    QCoreApplication::processEvents();
    // The right edge of the last column, in viewport coordinates.
    const int right = view.columnViewportPosition(11) + view.columnWidth(11);
    EXPECT_LE(right, view.viewport()->width());
    // Whole-number division may cost a pixel, but the last column must not be squeezed to make the
    // others fit: a viewport 264 wide demands at least 21.
    EXPECT_GE(view.columnWidth(11), view.viewport()->width() / 12 - 1);
}
