// Editing on the workspace: hit tests, keyboard steps, Tab cycling, mouse moves and resizes, palette drops.
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateSelectionFrameLayer.h"
#include "report/TTemplateWorkspace.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// hitTest answers with a part number: 2 to 9 for the handles, row by row from the top left to the
// bottom right corner, 10 for the area inside and 0 for a miss. A handle wins over the area, so
// (100, 100) gives 2 although it also lies inside the frame.
TEST(SelectionFrames, HitTestsHandlesBeforeTheFrameArea)
{
    // QRect's right and bottom edges are inclusive, so this frame ends at x = 149 and y = 139,
    // which is where the corner cases are taken. Handles reach outside it: (96, 96) still counts
    // as the top left one and (95, 95) no longer does. (98, 130) misses because it lies left of
    // the frame between two handles.
    const QRect frame(100, 100, 50, 40);
    const std::pair<QPoint, int> cases[] = {
        {{100, 100}, 2}, {{149, 100}, 4}, {{100, 139}, 7}, {{149, 139}, 9}, {{125, 99}, 3},
        {{125, 140}, 8}, {{99, 120}, 5}, {{150, 120}, 6}, {{120, 120}, 10}, {{151, 100}, 4},
        {{98, 130}, 0}, {{160, 120}, 0}, {{96, 96}, 2}, {{95, 95}, 0},
    };
    for (const auto& [point, part] : cases)
        EXPECT_EQ(TTemplateSelectionFrameLayer::hitTest(point, frame), part)
            << point.x() << "," << point.y();
    // A number past the last part gives an empty rectangle.
    EXPECT_EQ(TTemplateSelectionFrameLayer::frameRect(frame, 11), QRect(0, 0, 0, 0));
    EXPECT_EQ(TTemplateSelectionFrameLayer::cursorForPart(3), Qt::SizeVerCursor);
    EXPECT_EQ(TTemplateSelectionFrameLayer::cursorForPart(7), Qt::SizeBDiagCursor);

    TTemplateSelectionFrameLayer layer;
    // Starts at a value that is neither a valid answer nor -1, so the check below proves that a
    // miss writes the index.
    int index = 5;
    EXPECT_EQ(layer.hitTestAll({0, 0}, &index), 0);
    EXPECT_EQ(index, -1);
    layer.addFrame(QRect(0, 0, 100, 100), Qt::black);
    layer.addFrame(QRect(50, 50, 100, 100), Qt::black);
    // The point lies in both frames. The one added last is reported, as it would lie on top.
    EXPECT_EQ(layer.hitTestAll({75, 75}, &index), 10);
    EXPECT_EQ(index, 1);
}

// Gives each test a 600 by 400 workspace in edit mode with three items of 100 by 80 that do not
// overlap, so a point belongs to at most one item. The tests name items by their index in creation
// order.
class Editing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the loop: createItem returns null for a type without a registered kind,
        // and the loop uses the item unchecked.
        workspace.addWidgetCreator(&kind);
        workspace.resize(600, 400);
        const QRect places[] = {{10, 10, 100, 80}, {200, 50, 100, 80}, {400, 100, 100, 80}};
        for (const QRect& place : places)
        {
            TTemplateLayoutItem* item = workspace.createItem("Test", {});
            workspace.setStoredGeometry(item->widget(), place);
            item->widget()->show();
        }
        workspace.show();
        workspace.setEditMode(true);
    }

    // An index past the end gives QRect(), because itemWidget then returns null and storedGeometry
    // answers null with an empty rectangle.
    QRect stored(int index) { return workspace.storedGeometry(workspace.itemWidget(index)); }
    // Looks at the first selected item alone and gives -1 when nothing is selected.
    int selectedIndex()
    {
        return workspace.selection().isEmpty() ? -1 : workspace.indexOfWidget(workspace.selection().first()->widget());
    }

    // Declared before the kind, which takes its address. Members are destroyed in reverse order,
    // so the kind goes while the workspace still exists.
    TTemplateWorkspace workspace;
    TPlainItemKind kind{&workspace, "Test"};
};

TEST_F(Editing, ArrowKeysMoveAndResizeTheFirstSelectedItemByTheirSteps)
{
    struct KeyCase
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRect expected;
    };
    // A plain arrow steps by 1, Control by 5 and Control with Shift by 10. Alt changes the size
    // and leaves the position: Up makes the item taller and Down makes it lower, so Alt+Up turns
    // 80 into 81. A key that is no arrow changes nothing.
    const KeyCase cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {201, 50, 100, 80}},
        {Qt::Key_Left, Qt::ControlModifier, {195, 50, 100, 80}},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {210, 50, 100, 80}},
        {Qt::Key_Down, Qt::NoModifier, {200, 51, 100, 80}},
        {Qt::Key_Up, Qt::AltModifier, {200, 50, 100, 81}},
        {Qt::Key_Down, Qt::AltModifier, {200, 50, 100, 79}},
        {Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier, {200, 50, 95, 80}},
        {Qt::Key_A, Qt::NoModifier, {200, 50, 100, 80}},
    };
    // The lock does not hold back the keyboard: the item still moves and resizes in the cases
    // below.
    workspace.itemAt(1)->setLocked(true);
    for (const KeyCase& c : cases)
    {
        // Puts the item back before each case, so that the steps do not add up.
        workspace.setStoredGeometry(workspace.itemWidget(1), QRect(200, 50, 100, 80));
        workspace.slotSelectItem(1);
        QTest::keyClick(workspace.itemWidget(1), c.key, c.modifiers);
        EXPECT_EQ(stored(1), c.expected) << c.key << " " << int(c.modifiers);
    }
    // Shrinking by keyboard stops at nothing.
    workspace.setStoredGeometry(workspace.itemWidget(1), QRect(200, 50, 3, 2));
    // The step is 5, so the width would go from 3 to -2 and, with the next key, the height from 2
    // to -3. Both end at 0.
    QTest::keyClick(workspace.itemWidget(1), Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(workspace.itemWidget(1), Qt::Key_Down, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(stored(1), QRect(200, 50, 0, 0));
}

TEST_F(Editing, TabCyclesTheSelectionAndWraps)
{
    auto tab = [&](Qt::KeyboardModifiers modifiers) {
        // The event goes straight to the filter, which keeps Qt's own focus change on Tab out of
        // the test.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, modifiers);
        workspace.eventFilter(&workspace, &press);
        return selectedIndex();
    };
    // Plain Tab runs backwards through the items: 2, 1, 0 and then round to 2 again.
    EXPECT_EQ(tab(Qt::NoModifier), 2);
    EXPECT_EQ(tab(Qt::NoModifier), 1);
    EXPECT_EQ(tab(Qt::NoModifier), 0);
    EXPECT_EQ(tab(Qt::NoModifier), 2);
    // With nothing selected, Control+Tab starts at the first item and goes forwards from there.
    workspace.slotClearSelection();
    EXPECT_EQ(tab(Qt::ControlModifier), 0);
    EXPECT_EQ(tab(Qt::ControlModifier), 1);
    // Shift and Alt together leave the selection as it was.
    EXPECT_EQ(tab(Qt::ShiftModifier | Qt::AltModifier), 1);
}

TEST_F(Editing, AMoveStartsOnlyPastTheStartDragDistance)
{
    const int distance = QApplication::startDragDistance();
    QSignalSpy moved(&workspace, &TTemplateWorkspace::itemMoved);
    // The centre of item 1, well away from its handles, so the press starts a move and not a
    // resize. The press alone already selects the item.
    const QPoint press(250, 90);
    QTest::mousePress(&workspace, Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_EQ(selectedIndex(), 1);
    // A move of exactly the start distance does not count, and repeating it does not add up to one
    // that does.
    QTest::mouseMove(&workspace, press + QPoint(distance, 0));
    QTest::mouseMove(&workspace, press + QPoint(distance, 0));
    EXPECT_EQ(stored(1), QRect(200, 50, 100, 80));
    QTest::mouseMove(&workspace, press + QPoint(distance + 1, 0));
    // The shift is measured from the press, not from where the drag began: 200 + 30 and 50 + 20
    // give (230, 70).
    QTest::mouseMove(&workspace, press + QPoint(30, 20));
    QTest::mouseRelease(&workspace, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
    EXPECT_EQ(stored(1), QRect(230, 70, 100, 80));
    // How many signals a drag sends is left open; at least one is required.
    EXPECT_GE(moved.count(), 1);
}

TEST_F(Editing, AResizeHandleStopsAtTheOppositeEdgeAndALockedItemStays)
{
    workspace.slotSelectItem(1);
    // One pixel beyond the bottom right corner (299, 129), so this takes the corner handle of the
    // selected item.
    QTest::mousePress(&workspace, Qt::LeftButton, Qt::NoModifier, QPoint(300, 130));
    QTest::mouseMove(&workspace, QPoint(150, 140));
    QTest::mouseRelease(&workspace, Qt::LeftButton, Qt::NoModifier, QPoint(150, 140));
    // The pointer went 150 left and 10 down. The width 100 - 150 stops at 0, so the left edge
    // stays at 200 and the item does not turn over, while the height grows to 90.
    EXPECT_EQ(stored(1), QRect(200, 50, 0, 90));

    workspace.itemAt(0)->setLocked(true);
    QTest::mousePress(&workspace, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(&workspace, QPoint(50, 60));
    QTest::mouseMove(&workspace, QPoint(80, 90));
    QTest::mouseRelease(&workspace, Qt::LeftButton, Qt::NoModifier, QPoint(80, 90));
    // A locked item ignores the mouse drag but is still selected by the press.
    EXPECT_EQ(stored(0), QRect(10, 10, 100, 80));
    EXPECT_EQ(selectedIndex(), 0);
    // A press on empty ground clears the selection.
    QTest::mousePress(&workspace, Qt::LeftButton, Qt::NoModifier, QPoint(590, 390));
    EXPECT_EQ(selectedIndex(), -1);
}

TEST_F(Editing, APaletteDropMakesAShownSelectedItemAtTheHotSpot)
{
    QMimeData mime;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // The payload is the item type followed by the hot spot, the grip point inside the dragged
    // entry. The order matters, as a QDataStream is read back in the order written.
    stream << QStringLiteral("Test") << QPoint(10, 10);
    mime.setData(TTemplateWorkspace::paletteMimeType(), payload);
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // event() is protected in QWidget but public in QObject. The cast gets past that, and the
    // virtual call still reaches the workspace's handler.
    static_cast<QObject*>(&workspace)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(workspace.templateLayout()->count(), 4);
    // The hot spot is taken off the drop point: (300, 200) minus (10, 10) gives (290, 190).
    EXPECT_EQ(stored(3), QRect(290, 190, 200, 100));
    EXPECT_TRUE(workspace.itemWidget(3)->isVisible());
    EXPECT_EQ(selectedIndex(), 3);

    QByteArray unknown;
    QDataStream other(&unknown, QIODevice::WriteOnly);
    other << QStringLiteral("Nothing") << QPoint();
    mime.setData(TTemplateWorkspace::paletteMimeType(), unknown);
    QDropEvent second(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(&workspace)->event(&second);
    // A type without a kind is accepted as a drop but makes no item.
    EXPECT_TRUE(second.isAccepted());
    EXPECT_EQ(workspace.templateLayout()->count(), 4);

    workspace.setEditMode(false);
    QDropEvent outside(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event holds a pointer to the mime data, so it carries the good payload again when
    // delivered. Edit mode being off is then what keeps the count at 4.
    mime.setData(TTemplateWorkspace::paletteMimeType(), payload);
    static_cast<QObject*>(&workspace)->event(&outside);
    EXPECT_EQ(workspace.templateLayout()->count(), 4);
}

TEST_F(Editing, ItemWidgetEventsReachTheWorkspaceMapped)
{
    // A press on an item's own widget comes through its layout item's filter to the workspace.
    QTest::mousePress(workspace.itemWidget(2), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(selectedIndex(), 2);
    QTest::mouseRelease(workspace.itemWidget(2), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseDClick(workspace.itemWidget(2), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // A double click makes the item active, and its frame turns blue.
    EXPECT_TRUE(workspace.itemAt(2)->isActive());
    EXPECT_EQ(workspace.frameLayer()->colours().value(0), QColor(Qt::blue));
}
} // namespace
