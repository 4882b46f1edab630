// The editor's window: its worklist, the rack's items in the editor's layout with the wash positions
// reserved, and the selection on its plate grid and tube view driven as the operator does.
#include "TEditorRack.h"
#include "TWorkListEditorForm.h"

#include "editor/TPlateDrawing.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <utility>

// Checks the editor window in three parts: the rack's table of cells, the state of a window just
// built, and selection by simulated mouse and keys. The selection tests share a fixture that owns
// a window, built anew for each test, and turns rows, columns and tube places into pixel positions
// for the events. Results are read back from the Selected flags of the worklist's wells and tubes
// and from the plate's own state, such as its anchor and SelectedList. The flags follow the
// pointer during a drag, while the list is collected at the release, so the list is checked only
// after that.
TEST(TrovlaneRack, CellsFollowTheLayoutTable)
{
    struct Case
    {
        int index;
        int left;
        int top;
        const char* label;
    };
    // Sample tubes stand in pairs from right to left, odd below even: tube 9 is four columns left
    // of tube 1, so 338 - 4 * 57 = 110. Places 11 to 16 are the wash positions in threes, numbered
    // from the bottom up, and the leftmost column starts four pixels outside the view.
    const Case cases[] = {
        {2, 338, 0, "2"},   {4, 281, 0, "4"},    {10, 110, 0, "10"}, {1, 338, 49, "1"},  {9, 110, 49, "9"},
        {13, 53, 0, "w3"},  {12, 53, 49, "w2"},  {11, 53, 98, "w1"}, {16, -4, 0, "w6"}, {15, -4, 49, "w5"},
        {14, -4, 98, "w4"},
    };
    for (const Case& c : cases)
    {
        const TItemRect cell = TEditorRack::CellOf(c.index);
        EXPECT_EQ(cell, (TItemRect{c.left, c.top, c.left + 57, c.top + 49})) << c.index;
        EXPECT_EQ(TubeLabel(c.index), QLatin1String(c.label));
        TTubeItem item;
        TEditorRack::Setup(item, c.index, nullptr);
        // The circle is 30 pixels wide and sits off the cell's corner by 14 and 10. For tube 1
        // that gives 352 to 382 across and 59 to 89 down.
        EXPECT_EQ(item.CircleRect, (TItemRect{c.left + 14, c.top + 10, c.left + 44, c.top + 40})) << c.index;
        EXPECT_EQ(item.FrameRect, cell);
    }
    // Places run from 1 to 16; the numbers just outside give an empty rectangle.
    EXPECT_EQ(TEditorRack::CellOf(0), TItemRect{});
    EXPECT_EQ(TEditorRack::CellOf(17), TItemRect{});
}

TEST(TrovlaneWindow, StartsWithANewWorklistAndItsRack)
{
    TWorkListEditorForm form(QStringLiteral("3.0"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Trovlane 3.0"));
    EXPECT_EQ(form.Worklist().DocVersion, 4);
    EXPECT_EQ(form.Worklist().Wells().Rows, 8);
    TPlateEditor& plate = form.Plate();
    EXPECT_EQ(plate.TubeView->size(), QSize(395, 150));
    // CellRect takes the column first and then the row, the reverse of GetWell. Row 0 and column 0
    // are the headers, which are smaller than the wells.
    EXPECT_EQ(plate.fPlateGrid->CellRect(0, 0).size(), QSize(20, 20));
    EXPECT_EQ(plate.fPlateGrid->CellRect(1, 1).size(), QSize(30, 30));
    // The last well ends where the grid does: nothing to scroll.
    EXPECT_EQ(plate.fPlateGrid->CellRect(12, 8).right() + 2, plate.fPlateGrid->width());
    // QRect's bottom() is the last pixel inside the cell, so adding 2 leaves exactly one pixel
    // between the well and the grid's edge.
    EXPECT_EQ(plate.fPlateGrid->CellRect(12, 8).bottom() + 2, plate.fPlateGrid->height());
    for (int index = 1; index <= 16; ++index)
    {
        const TTubeItem& item = plate.TubeItems[size_t(index)];
        EXPECT_EQ(item.Index, index);
        // An item points at a tube of the current worklist, so replacing the worklist has to point
        // the items at its tubes again, which the check after NewWorklist covers.
        EXPECT_EQ(item.Tube, form.Worklist().Plate->GetTube(index));
        EXPECT_EQ(item.FrameRect, TEditorRack::CellOf(index));
        EXPECT_EQ(item.SamplePlace, index <= 10) << index;
        EXPECT_FALSE(item.Selected);
    }
    // A new worklist: the items follow its tube places, nothing is selected.
    form.Worklist().Plate->GetWell(1, 1)->Acquire = true;
    form.Worklist().Plate->GetWell(2, 2)->Selected = true;
    form.Modified = true;
    form.NewWorklist();
    EXPECT_FALSE(form.Worklist().Plate->GetWell(1, 1)->Acquire);
    EXPECT_FALSE(form.Modified);
    EXPECT_EQ(plate.TubeItems[3].Tube, form.Worklist().Plate->GetTube(3));
    EXPECT_TRUE(plate.SelectedList.empty());
}

namespace
{
using Cell = std::pair<int, int>; // row, column

// Both ends are included, so 2, 3 to 4, 5 gives nine cells. The first corner must be the upper
// left one: with the ends reversed the set is empty.
std::set<Cell> Rectangle(int row1, int column1, int row2, int column2)
{
    std::set<Cell> cells;
    for (int r = row1; r <= row2; ++r)
        for (int c = column1; c <= column2; ++c)
            cells.insert({r, c});
    return cells;
}

struct TrovlaneSelection : ::testing::Test
{
    // The form has to be declared first, since the members below are initialised from it in order
    // of declaration.
    TWorkListEditorForm form{QStringLiteral("3.0")};
    TPlateEditor& plate = form.Plate();
    QWidget* grid = plate.fPlateGrid;
    QWidget* tubes = plate.TubeView;

    TWell& Well(int row, int column) { return *form.Worklist().Plate->GetWell(row, column); }
    TTube& Tube(int index) { return *form.Worklist().Plate->GetTube(index); }
    // The arguments change places here: tests speak of row and column, CellRect wants column and
    // row.
    QPoint CellCentre(int row, int column) const { return plate.fPlateGrid->CellRect(column, row).center(); }
    QPoint TubeCentre(int index) const
    {
        // Taken from the circle and not from the cell. Tube 1 gives (367, 74) and tube 5 gives
        // (253, 74), the points behind the bands expected below.
        const TItemRect& r = plate.TubeItems[size_t(index)].CircleRect;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    std::set<Cell> SelectedWells()
    {
        std::set<Cell> cells;
        for (int row = 1; row <= 8; ++row)
            for (int column = 1; column <= 12; ++column)
                if (Well(row, column).Selected)
                    cells.insert({row, column});
        return cells;
    }
    std::set<int> SelectedTubes()
    {
        std::set<int> places;
        for (int i = 1; i <= 16; ++i)
            if (Tube(i).Selected)
                places.insert(i);
        return places;
    }
    void Press(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(grid, Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    // QTest::mouseMove has no argument for modifiers, so the moves of a Ctrl drag arrive without
    // Ctrl. The toggling must rest on what the press recorded.
    void Move(int row, int column) { QTest::mouseMove(grid, CellCentre(row, column)); }
    void Release(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(grid, Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        Press(row, column, modifiers);
        Release(row, column, modifiers);
    }
    // No move is sent between press and release, so what a click selects comes from those two
    // events alone.
    void ClickTube(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(tubes, Qt::LeftButton, modifiers, point);
        QTest::mouseRelease(tubes, Qt::LeftButton, modifiers, point);
    }
    void DragTubes(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(tubes, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(tubes, to);
        QTest::mouseRelease(tubes, Qt::LeftButton, modifiers, to);
    }
};
} // namespace

TEST_F(TrovlaneSelection, TheCornerSelectsEveryWellAndWithCtrlInvertsThemKeepingTheTubes)
{
    Well(2, 2).Selected = true;
    ClickTube(TubeCentre(3));
    Click(0, 0);
    EXPECT_EQ(SelectedWells(), Rectangle(1, 1, 8, 12));
    EXPECT_EQ(SelectedTubes(), std::set<int>());

    Click(3, 4); // one well
    // Ctrl adds the tube without dropping the well, so both kinds are selected when the corner is
    // pressed.
    ClickTube(TubeCentre(3), Qt::ControlModifier);
    Click(0, 0, Qt::ControlModifier);
    // Of 96 wells only D3's neighbour in row 3, column 4 was selected, so inverting leaves the
    // other 95.
    std::set<Cell> inverted = Rectangle(1, 1, 8, 12);
    inverted.erase({3, 4});
    EXPECT_EQ(SelectedWells(), inverted);
    EXPECT_EQ(SelectedTubes(), (std::set<int>{3}));
    EXPECT_EQ(plate.DragMode, 0);
}

TEST_F(TrovlaneSelection, DraggingFromB3ToD5SelectsNineWellsAndBackToC4Four)
{
    Press(2, 3);
    Move(4, 5);
    EXPECT_EQ(SelectedWells(), Rectangle(2, 3, 4, 5));
    EXPECT_EQ(plate.DragMode, 4);
    Move(3, 4);
    // The rectangle is worked out anew from the press to the pointer: going back from D5 to C4
    // must drop row D and column 5, leaving 2 * 2 wells.
    EXPECT_EQ(SelectedWells(), Rectangle(2, 3, 3, 4));
    Release(3, 4);
    EXPECT_EQ(SelectedWells(), Rectangle(2, 3, 3, 4));
    EXPECT_FALSE(plate.Dragging);
    EXPECT_EQ(plate.DragMode, 0);
    EXPECT_EQ(plate.SelectedList.size(), 4u); // the release collects the selection
    // Row and column headers select whole rows and columns between the press and the pointer.
    Press(2, 0);
    Move(4, 0);
    Release(4, 0);
    EXPECT_EQ(SelectedWells(), Rectangle(2, 1, 4, 12));
    // There is no move between these two, so the release itself must extend the range to the
    // column it happens over.
    Press(0, 11);
    Release(0, 12);
    EXPECT_EQ(SelectedWells(), Rectangle(1, 11, 8, 12));
}

TEST_F(TrovlaneSelection, ACtrlDragDeselectsSelectedWellsAndMovingBackRestoresThem)
{
    Press(2, 2);
    Move(5, 6);
    Release(5, 6);
    const std::set<Cell> before = Rectangle(2, 2, 5, 6);
    ASSERT_EQ(SelectedWells(), before);

    Press(3, 3, Qt::ControlModifier);
    Move(4, 4);
    std::set<Cell> expected = before;
    // The press is on a selected well, so the drag deselects: 20 wells less the four under the
    // rectangle leave 16.
    for (const Cell& cell : Rectangle(3, 3, 4, 4))
        expected.erase(cell);
    EXPECT_EQ(SelectedWells(), expected);
    Move(3, 3);
    // Each move starts again from the selection at the press. Toggling on top of the last move
    // would not bring these three wells back; only the well under the pointer stays off, leaving
    // 19.
    expected = before;
    expected.erase({3, 3});
    EXPECT_EQ(SelectedWells(), expected);
    Release(3, 3, Qt::ControlModifier);
    EXPECT_EQ(SelectedWells(), expected);
}

TEST_F(TrovlaneSelection, ShiftOnTheGridIsIgnoredAndTheCheckAssaysSelectLikeAnyOther)
{
    Click(2, 2);
    ClickTube(TubeCentre(1), Qt::ControlModifier);
    Click(4, 4, Qt::ShiftModifier);
    // Were Shift to extend from B2, nine wells would be selected here.
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{4, 4}}));
    EXPECT_EQ(SelectedTubes(), std::set<int>()); // a press without Ctrl, Shift or not
    for (int code : {9, 10})
    {
        // Set straight on the worklist, past the assay list, so only the code differs between the
        // rounds.
        form.Worklist().AssayCode = code;
        Click(3, 0);
        EXPECT_EQ(SelectedWells(), Rectangle(3, 1, 3, 12)) << code;
        Press(5, 5);
        Move(6, 6);
        Release(6, 6);
        EXPECT_EQ(SelectedWells(), Rectangle(5, 5, 6, 6)) << code;
    }
}

TEST_F(TrovlaneSelection, AWashPositionIsNeverSelected)
{
    for (int index = 11; index <= 16; ++index)
    {
        ClickTube(TubeCentre(index));
        EXPECT_EQ(SelectedTubes(), std::set<int>()) << index;
        ClickTube(TubeCentre(index), Qt::ControlModifier);
        EXPECT_EQ(SelectedTubes(), std::set<int>()) << index;
    }
    // A band over the whole rack takes the sample tubes only.
    DragTubes(QPoint(390, 95), QPoint(1, 1));
    // The drag runs from lower right to upper left, so the band's corners arrive reversed. It also
    // crosses w2, w3, w5 and w6; w1 and w4 begin at 98, below its lowest point at 95.
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // One selected otherwise is deselected again by the next release.
    Tube(12).Selected = true;
    plate.CollectSelection();
    EXPECT_EQ(plate.SelectedList.back(), &Tube(12)); // the list holds every place
    // Ctrl keeps what is already selected, so tube 12 going off here is due to its being a wash
    // position and not to an ordinary press clearing the selection.
    ClickTube(TubeCentre(1), Qt::ControlModifier);
    EXPECT_FALSE(Tube(12).Selected);
    EXPECT_FALSE(plate.TubeItems[12].SamplePlace);
}

TEST_F(TrovlaneSelection, AClickOnAnEdgeSharedByTwoCellsSelectsBoth)
{
    // Cells include both their edges: tube 3 spans 281 to 338 and tube 1 starts at 338, so x = 338
    // lies in both and x = 337 in tube 3 only.
    const struct
    {
        QPoint point;
        std::set<int> expected;
    } cases[] = {
        {QPoint(338, 70), {1, 3}},         // tubes 1 and 3 side by side
        {QPoint(366, 49), {1, 2}},         // tube 2 above tube 1
        {QPoint(338, 49), {1, 2, 3, 4}},   // the corner of four
        {QPoint(337, 70), {3}},            // one pixel inside
        {QPoint(110, 20), {10}},           // beside w3, which is reserved
        {QPoint(200, 140), {}},            // below the rack
    };
    for (const auto& c : cases)
    {
        // A plain click replaces the last selection, also where it hits nothing: the final point
        // has to clear tube 10, left selected by the one before.
        ClickTube(c.point);
        EXPECT_EQ(SelectedTubes(), c.expected) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(TrovlaneSelection, ShiftInTheTubeViewKeepsTheAnchor)
{
    ClickTube(TubeCentre(2));
    ClickTube(TubeCentre(5), Qt::ShiftModifier);
    EXPECT_EQ(plate.AnchorPoint, TubeCentre(2));
    // The band runs from (367, 25) to (253, 74) and so touches three columns of two tubes.
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1, 2, 3, 4, 5, 6}));
    // A band of no height hits by its two ends.
    ClickTube(TubeCentre(1));
    ClickTube(TubeCentre(5), Qt::ShiftModifier);
    // Both centres lie at y = 74, and tube 3 between them is passed over.
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1, 5}));
    // Without Shift the press is the new anchor.
    ClickTube(TubeCentre(7));
    EXPECT_EQ(plate.AnchorPoint, TubeCentre(7));
    EXPECT_EQ(SelectedTubes(), (std::set<int>{7}));
}

TEST_F(TrovlaneSelection, TheBandIsShiftedOnePixelOnlyWhileDragging)
{
    // One pixel left of the edge tubes 1 and 3 share: the shifted band reaches tube 1, the release's not.
    const QPoint press(337, 70);
    QTest::mousePress(tubes, Qt::LeftButton, {}, press);
    EXPECT_EQ(SelectedTubes(), (std::set<int>{3}));
    QTest::mouseMove(tubes, QPoint(300, 80));
    // Back at the press the band is a single point again, yet the one pixel shift makes 337 reach
    // 338, where tube 1 begins.
    QTest::mouseMove(tubes, press);
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1, 3}));
    QTest::mouseRelease(tubes, Qt::LeftButton, {}, press);
    EXPECT_EQ(SelectedTubes(), (std::set<int>{3}));
    // A drag with Ctrl toggles against the state at the press.
    DragTubes(TubeCentre(5), TubeCentre(4), Qt::ControlModifier);
    // The band covers tubes 3 to 6. Tube 3 was selected at the press and goes off, the other three
    // go on.
    EXPECT_EQ(SelectedTubes(), (std::set<int>{4, 5, 6}));
    EXPECT_EQ(plate.SelectedList.size(), 3u);
}

TEST_F(TrovlaneSelection, EnterWalksTheMarkedWellsByRowAndByColumn)
{
    // A1, A3 and B2 are chosen because the two orders differ on them: row by row it is A1, A3, B2,
    // column by column A1, B2, A3.
    for (const Cell& cell : {Cell{1, 1}, Cell{1, 3}, Cell{2, 2}})
        Well(cell.first, cell.second).Acquire = true;
    const struct
    {
        int order;
        Cell start;
        std::vector<Cell> walk;
    } cases[] = {
        {0, {1, 3}, {{2, 2}, {1, 1}, {1, 3}}},
        {1, {1, 1}, {{2, 2}, {1, 3}, {1, 1}}},
    };
    for (const auto& c : cases)
    {
        form.Worklist().AcquisitionOrder = c.order;
        Click(c.start.first, c.start.second);
        for (const Cell& next : c.walk)
        {
            // Past the last marked well the walk starts over at the first, so each walk ends where
            // it began. The anchor moves along with the selection.
            QTest::keyClick(grid, Qt::Key_Return);
            EXPECT_EQ(SelectedWells(), (std::set<Cell>{next})) << c.order;
            EXPECT_EQ(plate.AnchorRow, next.first);
            EXPECT_EQ(plate.AnchorColumn, next.second);
        }
    }
    // Shift is read from the keyboard as Enter is handled: back from A3 to B2 by column.
    Click(1, 3);
    QTest::keyPress(grid, Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    // The handler is given the key only and has to ask the application for Shift, hence the real
    // key press before it and the check that it was registered. The order is still by column from
    // the last case.
    plate.fPlateGridKeyPress(Qt::Key_Return);
    QTest::keyRelease(grid, Qt::Key_Shift);
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{2, 2}}));
    // After the wells the marked tubes: the tube becomes the tube view's selection.
    Tube(4).Acquire = true;
    Click(1, 3);
    QTest::keyClick(grid, Qt::Key_Return);
    // A3 is the last marked well by column; with a marked tube the walk goes on to that instead of
    // returning to A1.
    EXPECT_EQ(SelectedWells(), std::set<Cell>());
    EXPECT_EQ(SelectedTubes(), (std::set<int>{4}));
    const TItemRect& circle = plate.TubeItems[4].CircleRect;
    // Enter sets the anchor to the circle's upper left corner, here (295, 10), whereas a click
    // sets it to the point clicked.
    EXPECT_EQ(plate.AnchorPoint, QPoint(circle.Left, circle.Top));
    // A well not marked: Enter stays.
    Click(5, 5);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{5, 5}}));
}

TEST_F(TrovlaneSelection, TubesAloneOfferReplicatesToFifteenAndAWellBackToEight)
{
    QComboBox& list = *form.ReplicateCount;
    ASSERT_EQ(list.count(), 8);
    EXPECT_EQ(list.itemText(0), QStringLiteral("No"));
    ClickTube(TubeCentre(10));
    EXPECT_EQ(plate.Kind, 2);
    EXPECT_EQ(list.count(), 15);
    // Entry n stands for n + 1 replicates, with "No" in the place of 1, so 15 entries end at "15".
    EXPECT_EQ(list.itemText(14), QStringLiteral("15"));
    Click(1, 1, Qt::ControlModifier); // the well joins the tube
    EXPECT_EQ(plate.Kind, 3);
    EXPECT_EQ(plate.CountClass, 2);
    EXPECT_EQ(list.count(), 8);
    EXPECT_EQ(list.itemText(7), QStringLiteral("8"));
    ASSERT_EQ(plate.SelectedList.size(), 2u);
    // The tube was selected first, so the list goes by kind and not by the order of the clicks.
    EXPECT_EQ(plate.SelectedList[0], &Well(1, 1)); // wells first
    EXPECT_EQ(plate.SelectedList[1], &Tube(10));
}
