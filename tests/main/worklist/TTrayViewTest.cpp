// The tray view: the tube rack's numbering, selecting wells and tubes in code and by a click, the location
// lists, the Enter walk through the marked cells and the reading of location names.
#include "acq/TLineWidget.h"
#include "acq/TTrayView.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
class TrayViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clicks and the grabbed image depend on real cell positions, so the view gets a fixed
        // size, is shown, and has its pending events handled before a test starts.
        tray.resize(400, 480);
        tray.show();
        QCoreApplication::processEvents();
    }

    void click(QTableView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
    {
        // An item view takes its mouse events on the viewport, and visualRect is in viewport
        // coordinates, so the click must go there and not to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }

    QModelIndex well(int row, int column) const { return tray.plateModel()->index(row, column); }

    TTrayView tray;
};

// Hands the key event straight to the tray view, so the walk does not depend on which widget has
// the focus.
void pressEnter(TTrayView& tray, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, modifiers, QStringLiteral("\r"));
    tray.handleKeyPress(&event);
}
} // namespace

TEST_F(TrayViewTest, TubeCellsAndNumbersMapBothWays)
{
    for (int tube = 1; tube <= 16; ++tube)
    {
        const QModelIndex index = tray.tubeIndex(tube);
        ASSERT_TRUE(index.isValid()) << tube;
        EXPECT_EQ(tray.tubeNumber(index.row(), index.column()), tube);
    }
    EXPECT_FALSE(tray.tubeIndex(0).isValid());
    EXPECT_FALSE(tray.tubeIndex(17).isValid());
    // The rack as the technician sees it: w6 w3 10 8 6 4 2 / w5 w2 9 7 5 3 1 / w4 w1 and a blank row.
    struct Cell
    {
        int row, column, tube;
    };
    // The w positions follow the ten tubes as 10 + n: w6 is 16 and w1 is 11. Three rows of seven
    // cells hold 16 tubes, and the five cells left in the last row give 0, no tube.
    for (const Cell& cell : {Cell{0, 0, 16}, Cell{2, 1, 11}, Cell{0, 2, 10}, Cell{1, 6, 1}, Cell{0, 6, 2},
                             Cell{2, 2, 0}, Cell{2, 6, 0}})
        EXPECT_EQ(tray.tubeNumber(cell.row, cell.column), cell.tube) << cell.row << "," << cell.column;
}

TEST_F(TrayViewTest, SelectWellInsideThePlateNamesAndAnnouncesItOnce)
{
    QSignalSpy wells(&tray, &TTrayView::signalWellSelected);
    struct Case
    {
        int row, column;
        bool taken;
    };
    // Row 8 and column 12 are one past the end of an 8 by 12 plate, and row -1 stands for the
    // tubes in a location, so selectWell refuses it. Only H12 may give a signal.
    for (const Case& c : {Case{8, 0, false}, Case{0, 12, false}, Case{-1, 0, false}, Case{7, 11, true}})
        tray.selectWell(c.row, c.column);
    ASSERT_EQ(wells.count(), 1);
    EXPECT_EQ(wells.at(0).at(0).toInt(), 7);
    EXPECT_EQ(wells.at(0).at(1).toInt(), 11);
    EXPECT_EQ(tray.currentName(), QStringLiteral("H12"));
    EXPECT_EQ(tray.currentTube(), 0);
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(7, 11)});
}

TEST_F(TrayViewTest, SelectTubeRefusesNumbersOutsideTheRackAndUnselectableTubes)
{
    // These two lie inside the rack, so they are refused for being unselectable, while 0 and 17
    // are refused by range.
    tray.setUnselectableTubes({10, 11});
    QSignalSpy tubes(&tray, &TTrayView::signalTubeSelected);
    for (int tube : {0, 17, 10, 11})
        tray.selectTube(tube);
    EXPECT_EQ(tubes.count(), 0);
    EXPECT_EQ(tray.currentName(), QString());

    tray.selectTube(3);
    ASSERT_EQ(tubes.count(), 1);
    EXPECT_EQ(tubes.at(0).at(0).toInt(), 3);
    EXPECT_EQ(tray.currentName(), QStringLiteral("T3"));
    EXPECT_EQ(tray.currentRow(), -1);
    EXPECT_EQ(tray.currentColumn(), -1);
    // A location counts tubes from 0 in its column, with row -1: tube 3 is (-1, 2). The current
    // row and column are both -1 for a tube, so currentName or currentTube has to tell which one
    // it is.
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(-1, 2)});
}

TEST_F(TrayViewTest, ClicksAnnounceTheWellOrTubeAndKeepOneLocationInSingleSelection)
{
    QSignalSpy wells(&tray, &TTrayView::signalWellSelected);
    QSignalSpy tubes(&tray, &TTrayView::signalTubeSelected);

    // The tube is selected first, so that the click on the plate has a selection in the other
    // table to clear.
    click(tray.tubeView(), tray.tubeIndex(4));
    ASSERT_EQ(tubes.count(), 1);
    EXPECT_EQ(tubes.at(0).at(0).toInt(), 4);

    click(tray.plateView(), well(1, 4));
    ASSERT_EQ(wells.count(), 1);
    EXPECT_EQ(wells.at(0).at(0).toInt(), 1);
    EXPECT_EQ(wells.at(0).at(1).toInt(), 4);
    click(tray.plateView(), well(1, 4));
    EXPECT_EQ(wells.count(), 2) << "a click on the selected well is a click too";
    EXPECT_EQ(tray.currentName(), QStringLiteral("B05"));
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(1, 4)})
        << "the tube lost its selection";

    // A cell without a tube, and an unselectable tube, are no click at all.
    tray.setUnselectableTubes({12});
    // Row 2, column 4 is one of the blank cells of the rack.
    click(tray.tubeView(), tray.tubeModel()->index(2, 4));
    click(tray.tubeView(), tray.tubeIndex(12));
    EXPECT_EQ(tubes.count(), 1);
    EXPECT_EQ(tray.currentName(), QStringLiteral("B05"));
}

TEST_F(TrayViewTest, ExtendedSelectionKeepsBothTablesAndListsTubesFirst)
{
    tray.setSelectionMode(QAbstractItemView::ExtendedSelection);
    click(tray.plateView(), well(0, 0));
    // A plain click clears only its own table in this mode, so well A01 stays selected. Within the
    // rack, tube 5 needs Control to join tube 2.
    click(tray.tubeView(), tray.tubeIndex(2));
    click(tray.tubeView(), tray.tubeIndex(5), Qt::ControlModifier);
    const QList<TWellLocation> expected = {TWellLocation(-1, 1), TWellLocation(-1, 4), TWellLocation(0, 0)};
    EXPECT_EQ(tray.selectedLocations(), expected);

    tray.clearSelection();
    EXPECT_TRUE(tray.selectedIndexes().isEmpty());
    // The name is that of the plainly clicked tube 2, not of tube 5, which was added with Control.
    EXPECT_EQ(tray.currentName(), QStringLiteral("T2"))
        << "clearing the selection keeps the current location";
}

TEST_F(TrayViewTest, DisablingTheTablesLeavesTheOtherOneEnabled)
{
    tray.setPlateDisabled(true);
    EXPECT_FALSE(tray.plateView()->isEnabled());
    EXPECT_TRUE(tray.tubeView()->isEnabled());
    // One table is switched off before the other is switched on, so a setter that touched both
    // would show here.
    tray.setTubesDisabled(true);
    tray.setPlateDisabled(false);
    EXPECT_TRUE(tray.plateView()->isEnabled());
    EXPECT_FALSE(tray.tubeView()->isEnabled());
}

TEST_F(TrayViewTest, EnterWalksTheMarkedCellsInAcquisitionOrderAndWrapsAround)
{
    // The lists are kept per table and filled by cell, so the tube number is turned into its cell
    // first. The joined order puts tubes before wells.
    const QModelIndex tube1 = tray.tubeIndex(1);
    tray.tubeView()->appendToAcquisitionList(tube1.row(), tube1.column());
    tray.plateView()->appendToAcquisitionList(0, 1);
    tray.plateView()->appendToAcquisitionList(2, 3);
    const QList<TWellLocation> order = {TWellLocation(-1, 0), TWellLocation(0, 1), TWellLocation(2, 3)};
    EXPECT_EQ(tray.acquisitionLocations(), order);

    QSignalSpy sorts(&tray, &TTrayView::signalSortAcqList);
    // Starts on the last of the three marked cells, so a single Enter has to wrap.
    tray.selectWell(2, 3);
    pressEnter(tray);
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(-1, 0)})
        << "after the last, the first";
    pressEnter(tray, Qt::ShiftModifier);
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(2, 3)})
        << "before the first, the last";
    // Each Enter asks once for the lists to be sorted, which lets the walk follow the current
    // order.
    EXPECT_EQ(sorts.count(), 2);

    // A selection outside the lists stays where it is, and two selected cells are no walk at all.
    tray.selectWell(5, 5);
    pressEnter(tray);
    EXPECT_EQ(tray.selectedLocations(), QList<TWellLocation>{TWellLocation(5, 5)});
    // In extended mode selectTube adds to the selection, so F06 and tube 1 are both selected. That
    // Enter does not even ask for sorting: the count is 3 from the press on F06 alone.
    tray.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tray.selectTube(1);
    pressEnter(tray);
    EXPECT_EQ(sorts.count(), 3);
}

// Wells come back with a column from 0, but tubes with their number from 1: T3 gives (-1, 3),
// where a TWellLocation for the same tube is (-1, 2). Code that passes one to the other must
// subtract 1.
TEST(TrayViewNames, ParseWellNameReadsWellsAndTubes)
{
    struct Case
    {
        const char* name;
        bool ok;
        int row, column;
    };
    // Success does not mean that the well exists: A00 gives column -1 and C19 column 18, beyond a
    // 12-column plate, so the caller has to check the range. A lower-case letter, the row I, a
    // missing number and three digits are refused, as is T20.
    const Case cases[] = {
        {"B5", true, 1, 4},    {"A12", true, 0, 11}, {"T3", true, -1, 3},  {"T10", true, -1, 10},
        {"T16", true, -1, 16}, {"A00", true, 0, -1}, {"C19", true, 2, 18}, {"T20", false, 9, 9},
        {"I01", false, 9, 9},  {"a01", false, 9, 9}, {"A", false, 9, 9},   {"A100", false, 9, 9},
    };
    for (const Case& c : cases)
    {
        // No accepted name here gives 9, so a 9 afterwards shows that a refused name left both
        // variables untouched.
        int row = 9;
        int column = 9;
        EXPECT_EQ(TTrayView::parseWellName(QString::fromLatin1(c.name), row, column), c.ok) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
    }
}

// The plate shows a one-pixel grey line down its left edge, drawn over the headers and the wells.
TEST_F(TrayViewTest, ThePlateHasItsSeparatorLineOnTop)
{
    TTrovlanePlateView* view = tray.plateView();
    TLineWidget* line = view->lineWidget();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), view);
    EXPECT_EQ(line->geometry(), QRect(0, 0, 1, 200));
    // Qt paints sibling widgets in the order of the child list, so a later index means lying on
    // top. Raising the viewport or a header over the line would break this.
    const QObjectList& stack = view->children();
    for (QWidget* below : {view->viewport(), static_cast<QWidget*>(view->horizontalHeader()),
                           static_cast<QWidget*>(view->verticalHeader())})
        EXPECT_LT(stack.indexOf(below), stack.indexOf(line)) << below->metaObject()->className();
    const QImage image = view->grab().toImage();
    ASSERT_GE(image.height(), 200);
    for (int y : {0, 60, 150, 199})
        EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::gray)) << y;
    // The line covers y 0 to 199. The minimum keeps the probe inside a grabbed image shorter than
    // 241 pixels.
    EXPECT_NE(image.pixelColor(0, std::min(image.height() - 1, 240)), QColor(Qt::gray)) << "200 pixels long";
}

TEST_F(TrayViewTest, TablesLabelTheirHeadersAndSortTheirAcquisitionLists)
{
    TTrovlanePlateModel* plate = tray.plateModel();
    EXPECT_EQ(plate->headerData(0, Qt::Vertical).toString(), QStringLiteral("A"));
    EXPECT_EQ(plate->headerData(7, Qt::Vertical).toString(), QStringLiteral("H"));
    EXPECT_EQ(plate->headerData(11, Qt::Horizontal).toString(), QStringLiteral("12"));
    // A size with no rows is refused as a whole: the 5 columns are not taken either.
    plate->setSize(0, 5);
    EXPECT_EQ(plate->rowCount(), 8);
    EXPECT_EQ(plate->columnCount(), 12);
    // The height is three quarters of the width here.
    EXPECT_EQ(tray.plateView()->heightForWidth(400), 300);

    TTrovlanePlateView* view = tray.plateView();
    tray.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tray.selectWell(2, 3);
    view->markSelectionForAcquisition(true);
    // Marking the selected well again must not add it twice; the appends below show the same for F
    // in row A, and that row 8, outside the plate, is ignored.
    view->markSelectionForAcquisition(true);
    view->appendToAcquisitionList(0, 5);
    view->appendToAcquisitionList(8, 0);
    view->appendToAcquisitionList(0, 5);
    EXPECT_EQ(view->acquisitionList(), (QModelIndexList{well(2, 3), well(0, 5)})) << "marked twice, listed once";
    // False sorts by column first: column 3 comes before column 5, so C04 leads. True sorts by row
    // first, and A06 leads.
    view->sortPlateAcquisitionList(false);
    EXPECT_EQ(view->acquisitionList(), (QModelIndexList{well(2, 3), well(0, 5)}))
        << "column by column, once each";
    view->sortPlateAcquisitionList(true);
    EXPECT_EQ(view->acquisitionList(), (QModelIndexList{well(0, 5), well(2, 3)}));
    // Unmarking works on the selection, which is still C04 alone, so A06 stays listed.
    view->markSelectionForAcquisition(false);
    EXPECT_EQ(view->acquisitionList(), QModelIndexList{well(0, 5)});

    TTrovlaneTubeView* tubes = tray.tubeView();
    // Tube 12 is w2, one of the special positions. Sorting drops it and puts the others in rising
    // order.
    for (int tube : {5, 12, 2})
    {
        const QModelIndex index = tray.tubeIndex(tube);
        tubes->appendToAcquisitionList(index.row(), index.column());
    }
    tubes->sortTubeAcquisitionList();
    EXPECT_EQ(tubes->acquisitionList(), (QModelIndexList{tray.tubeIndex(2), tray.tubeIndex(5)}))
        << "the special positions leave the list";
}
