// The worklist page's plate grid and tube view: selection with mouse and keys, and the colours painted,
// on a run state the test scripts. No core: the worklist's port stays empty.
#include "editor/TPlateDrawing.h"
#include "editor/TPlateEditor.h"
#include "worklist/TWorklist.h"

#include <QComboBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace
{
// A run as the device form would report it: the current container and the library's next one.
struct ScriptedRun : IEditorRunState
{
    bool running = false;
    int currentRow = -1, currentColumn = 0;
    int nextRow = -1, nextColumn = 0, nextResult = 0;
    int asked = 0;
    bool WorklistRunning() const override { return running; }
    int CurrentRow() const override { return currentRow; }
    int CurrentColumn() const override { return currentColumn; }
    int GetNextContainer(int& row, int& column) override
    {
        ++asked;
        EXPECT_EQ(row, -1); // the outputs are preset
        EXPECT_EQ(column, 0);
        if (nextResult != -2)
        {
            row = nextRow;
            column = nextColumn;
        }
        return nextResult;
    }
};

using Cell = std::pair<int, int>; // row, column

struct GridTest : ::testing::Test
{
    ScriptedRun run;
    QWidget host;
    std::unique_ptr<TWorklist> worklist;
    std::unique_ptr<TPlateEditor> editor;
    QComboBox replicates;
    int updates = 0;

    void SetUp() override { Make(18); }
    void Make(int assayCode)
    {
        WorklistAssayCode = assayCode;
        editor.reset();
        worklist = std::make_unique<TWorklist>(0);
        editor = std::make_unique<TPlateEditor>(run, &host);
        editor->TubeView->move(0, 240);
        editor->SetWorklist(worklist.get());
        replicates.clear();
        replicates.addItem(QStringLiteral("No"));
        for (int n = 2; n <= 8; ++n)
            replicates.addItem(QString::number(n));
        editor->SetReplicateList(&replicates);
        editor->UpdateWellControls = [this] { ++updates; };
    }

    TWell& Well(int row, int column) { return *worklist->Plate->GetWell(row, column); }
    TTube& Tube(int index) { return *worklist->Plate->GetTube(index); }
    QPoint CellCentre(int row, int column) const { return editor->fPlateGrid->CellRect(column, row).center(); }
    QPoint TubeCentre(int index) const
    {
        const TItemRect& r = editor->TubeItems[size_t(index)].CircleRect;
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
        std::set<int> tubes;
        for (int i = 1; i <= 16; ++i)
            if (Tube(i).Selected)
                tubes.insert(i);
        return tubes;
    }
    void Press(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(editor->fPlateGrid, Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    void Release(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(editor->fPlateGrid, Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        Press(row, column, modifiers);
        Release(row, column, modifiers);
    }
    void ClickTube(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(editor->TubeView, Qt::LeftButton, modifiers, point);
        QTest::mouseRelease(editor->TubeView, Qt::LeftButton, modifiers, point);
    }
    // The colour painted at the middle of a well's circle.
    QColor PaintedWell(int row, int column)
    {
        QImage image(editor->fPlateGrid->size(), QImage::Format_RGB32);
        editor->fPlateGrid->render(&image);
        return image.pixelColor(CellCentre(row, column));
    }
    QColor PaintedTube(int index)
    {
        QImage image(editor->TubeView->size(), QImage::Format_RGB32);
        editor->TubeView->render(&image);
        const TItemRect& r = editor->TubeItems[size_t(index)].CircleRect;
        return image.pixelColor(r.Left + 5, (r.Top + r.Bottom) / 2);
    }
};

std::set<Cell> Rectangle(int row1, int column1, int row2, int column2)
{
    std::set<Cell> cells;
    for (int r = row1; r <= row2; ++r)
        for (int c = column1; c <= column2; ++c)
            cells.insert({r, c});
    return cells;
}

QColor Colour(Vcl::TColor colour)
{
    return Vcl::ToQColor(colour);
}
} // namespace

TEST(PlateDrawing, RectanglesAreNormalisedAndTouchingEdgesIntersect)
{
    EXPECT_EQ(PointsToRect(QPoint(30, 5), QPoint(10, 20)), (TItemRect{10, 5, 30, 20}));
    const TItemRect a{0, 0, 10, 10};
    const struct
    {
        TItemRect b;
        bool meets;
    } cases[] = {
        {{10, 0, 20, 10}, true},  // shares the right edge
        {{0, 10, 10, 20}, true},  // shares the bottom edge
        {{11, 0, 20, 10}, false}, // one pixel apart
        {{3, 3, 4, 4}, true},     // inside
        {{-5, -5, -1, 20}, false},
        {{10, 10, 10, 10}, true}, // a point on the corner
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RectsIntersect(a, c.b), c.meets) << c.b.Left << "," << c.b.Top;
        EXPECT_EQ(RectsIntersect(c.b, a), c.meets);
    }
    int x = -3, y = 400;
    ConstrainMouseToGrid(100, 50, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 49);
    x = 100;
    y = 0;
    ConstrainMouseToGrid(100, 50, x, y);
    EXPECT_EQ(x, 99);
}

TEST_F(GridTest, TheGridHasItsFixedHeadersAndCellsAndTheTubeViewItsSize)
{
    EXPECT_EQ(editor->fPlateGrid->objectName(), QStringLiteral("fPlateGrid"));
    EXPECT_EQ(editor->fPlateGrid->CellRect(0, 0).size(), QSize(20, 20));
    EXPECT_EQ(editor->fPlateGrid->CellRect(1, 1).size(), QSize(25, 25));
    // The last well ends where the grid does: nothing to scroll.
    const QRect last = editor->fPlateGrid->CellRect(12, 8);
    EXPECT_EQ(last.right() + 2, editor->fPlateGrid->width());
    EXPECT_EQ(last.bottom() + 2, editor->fPlateGrid->height());
    EXPECT_EQ(editor->TubeView->size(), QSize(335, 136));
}

TEST_F(GridTest, ACtrlDragTogglesExactlyTheRectangleAgainstTheStateAtThePress)
{
    const std::set<Cell> before = {{1, 1}, {2, 2}, {3, 3}, {3, 4}, {6, 6}};
    for (const Cell& cell : before)
        Well(cell.first, cell.second).Selected = true;
    Press(2, 2, Qt::ControlModifier);
    QTest::mouseMove(editor->fPlateGrid, CellCentre(5, 5)); // beyond, then back
    QTest::mouseMove(editor->fPlateGrid, CellCentre(3, 3));
    QTest::mouseMove(editor->fPlateGrid, CellCentre(4, 4));
    Release(4, 4, Qt::ControlModifier);
    std::set<Cell> expected = before;
    for (const Cell& cell : Rectangle(2, 2, 4, 4))
        if (!expected.erase(cell))
            expected.insert(cell);
    EXPECT_EQ(SelectedWells(), expected);
    EXPECT_EQ(editor->DragMode, 0);
    EXPECT_FALSE(editor->Dragging);
    EXPECT_EQ(updates, 1); // the release updates the value controls

    // Without Ctrl the rectangle alone.
    Press(2, 2);
    QTest::mouseMove(editor->fPlateGrid, CellCentre(4, 4));
    Release(4, 4);
    EXPECT_EQ(SelectedWells(), Rectangle(2, 2, 4, 4));
    // Shift extends from the anchor.
    Click(6, 3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedWells(), Rectangle(2, 2, 6, 3));
}

TEST_F(GridTest, HeadersSelectRowsAndColumnsAndTheCornerAllWells)
{
    const struct
    {
        Cell first, second; // the second with Shift; {-1, -1}: none
        std::set<Cell> expected;
    } cases[] = {
        {{0, 0}, {-1, -1}, Rectangle(1, 1, 8, 12)},
        {{3, 0}, {-1, -1}, Rectangle(3, 1, 3, 12)},
        {{0, 5}, {-1, -1}, Rectangle(1, 5, 8, 5)},
        {{2, 0}, {4, 0}, Rectangle(2, 1, 4, 12)},
        {{0, 11}, {0, 12}, Rectangle(1, 11, 8, 12)},
    };
    for (const auto& c : cases)
    {
        Click(5, 5); // something else selected first
        Click(c.first.first, c.first.second);
        if (c.second.first >= 0)
            Click(c.second.first, c.second.second, Qt::ShiftModifier);
        EXPECT_EQ(SelectedWells(), c.expected) << c.first.first << "," << c.first.second;
    }
    // The corner with Ctrl toggles every well.
    Click(1, 1);
    Click(0, 0, Qt::ControlModifier);
    std::set<Cell> all = Rectangle(1, 1, 8, 12);
    all.erase({1, 1});
    EXPECT_EQ(SelectedWells(), all);
}

TEST_F(GridTest, TheCheckAssaysSelectOneWellAndTheirHeadersDoNothing)
{
    for (int code : {9, 10})
    {
        Make(code);
        Click(2, 3);
        Click(5, 7, Qt::ShiftModifier);
        EXPECT_EQ(SelectedWells(), (std::set<Cell>{{5, 7}})) << code;
        Press(5, 8, Qt::ControlModifier);
        QTest::mouseMove(editor->fPlateGrid, CellCentre(7, 10));
        Release(7, 10);
        EXPECT_EQ(SelectedWells(), (std::set<Cell>{{5, 8}})) << code;
        for (const Cell& header : {Cell{0, 0}, Cell{3, 0}, Cell{0, 4}})
        {
            Click(header.first, header.second);
            EXPECT_EQ(SelectedWells(), (std::set<Cell>{{5, 8}})) << code;
        }
    }
}

TEST_F(GridTest, DuringARunFinishedContainersCannotBeChosenAndThePaintShowsTheRun)
{
    for (const Cell& cell : Rectangle(1, 1, 2, 12))
        Well(cell.first, cell.second).Acquire = true;
    Tube(3).Acquire = true;
    run.running = true;
    run.currentRow = 1;
    run.currentColumn = 6;
    run.nextRow = 1;
    run.nextColumn = 8;
    Click(3, 3);
    ASSERT_EQ(SelectedWells(), (std::set<Cell>{{3, 3}}));
    // A finished well changes nothing, the current one neither; a later one is chosen.
    for (const Cell& finished : {Cell{1, 2}, Cell{1, 6}})
    {
        Click(finished.first, finished.second);
        EXPECT_EQ(SelectedWells(), (std::set<Cell>{{3, 3}}));
    }
    Click(1, 7);
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{1, 7}}));
    // Once a well is current, no tube can be chosen.
    ClickTube(TubeCentre(5));
    EXPECT_EQ(SelectedTubes(), std::set<int>());

    EXPECT_EQ(PaintedWell(1, 2), Colour(PlateColours::clGray));
    EXPECT_EQ(PaintedWell(1, 6), Colour(PlateColours::clFuchsia));
    EXPECT_EQ(PaintedWell(1, 8), Colour(PlateColours::clFuchsia));
    EXPECT_EQ(PaintedWell(1, 9), Colour(Vcl::clLime));
    EXPECT_EQ(PaintedWell(5, 9), Colour(Vcl::clWhite));
    EXPECT_EQ(PaintedTube(3), Colour(PlateColours::clGray)); // tubes ran before the wells

    // By column the finished wells are those of the earlier columns.
    worklist->AcquisitionOrder = 1;
    EXPECT_EQ(PaintedWell(2, 5), Colour(PlateColours::clGray));
    EXPECT_EQ(PaintedWell(2, 6), Colour(Vcl::clLime));

    // A tube current: places at or before it are finished.
    run.currentRow = 0;
    run.currentColumn = 3;
    run.nextRow = 0;
    run.nextColumn = 4;
    Tube(4).Acquire = true;
    for (int index : {1, 3})
    {
        ClickTube(TubeCentre(index));
        EXPECT_EQ(SelectedTubes(), std::set<int>()) << index;
    }
    ClickTube(TubeCentre(4));
    EXPECT_EQ(SelectedTubes(), (std::set<int>{4}));
    EXPECT_EQ(PaintedTube(3), Colour(PlateColours::clGray));
    EXPECT_EQ(PaintedTube(4), Colour(PlateColours::clFuchsia));
    EXPECT_EQ(PaintedWell(1, 1), Colour(Vcl::clLime));

    // Nothing left: the grid is disabled and the wells grey.
    run.nextResult = -2;
    EXPECT_EQ(PaintedWell(2, 9), Colour(PlateColours::clGray));
    EXPECT_FALSE(editor->fPlateGrid->isEnabled());
}

TEST_F(GridTest, EnterWrapsOverTheAcquireContainersAndShiftEnterGoesBack)
{
    Well(1, 3).Acquire = true;
    Well(2, 1).Acquire = true;
    Tube(2).Acquire = true;
    Well(4, 4).Acquire = false;
    std::vector<QString> written;
    editor->WriteFields = [&](TWell& well) { written.push_back(worklist->Plate->ContainerName(well.Row, well.Column)); };
    Click(2, 1);
    editor->fPlateGrid->setFocus();
    QTest::keyClick(editor->fPlateGrid, Qt::Key_Return);
    EXPECT_EQ(SelectedWells(), std::set<Cell>());
    EXPECT_EQ(SelectedTubes(), (std::set<int>{2})); // after the wells, the tubes
    EXPECT_EQ(editor->LastRow, 0);
    QTest::keyClick(editor->fPlateGrid, Qt::Key_Return); // the last: round to the first
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{1, 3}}));
    EXPECT_EQ(SelectedTubes(), std::set<int>());
    QTest::keyClick(editor->fPlateGrid, Qt::Key_Return, Qt::ShiftModifier); // the first: back to the last
    EXPECT_EQ(SelectedTubes(), (std::set<int>{2}));
    QTest::keyClick(editor->fPlateGrid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{2, 1}}));
    EXPECT_EQ(written, (std::vector<QString>{"B01", "T02", "A03", "T02"}));
    // A container not to be acquired: Enter stays.
    Click(4, 4);
    QTest::keyClick(editor->fPlateGrid, Qt::Key_Return);
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{4, 4}}));
    // By the value fields' key handler too; other keys mark modified.
    int modified = 0;
    editor->MarkModified = [&] { ++modified; };
    Click(1, 3);
    EXPECT_TRUE(editor->WorklistEditKeyPress(Qt::Key_Return));
    EXPECT_EQ(SelectedWells(), (std::set<Cell>{{2, 1}}));
    EXPECT_FALSE(editor->WorklistEditKeyPress(Qt::Key_5));
    EXPECT_EQ(modified, 1);
}

TEST_F(GridTest, TubesAloneOfferFifteenReplicatesAndAWellEight)
{
    ClickTube(TubeCentre(1));
    editor->CollectSelection();
    EXPECT_EQ(editor->Kind, 2);
    EXPECT_EQ(editor->CountClass, 1);
    EXPECT_EQ(replicates.count(), 15);
    EXPECT_EQ(replicates.itemText(14), QStringLiteral("15"));
    editor->CollectSelection(); // never twice
    EXPECT_EQ(replicates.count(), 15);
    Click(1, 1, Qt::ShiftModifier); // the well joins the tube
    editor->CollectSelection();
    EXPECT_EQ(editor->Kind, 3);
    EXPECT_EQ(editor->CountClass, 2);
    EXPECT_EQ(replicates.count(), 8);
    EXPECT_EQ(replicates.itemText(7), QStringLiteral("8"));
    ASSERT_EQ(editor->SelectedList.size(), 2u);
    EXPECT_EQ(editor->SelectedList[0]->Row, 1); // wells first
    EXPECT_EQ(editor->SelectedList[1]->Row, 0);
}

TEST_F(GridTest, AClickWithoutMovementSelectsTheTubeWhoseFrameHoldsThePoint)
{
    const TItemRect& frame = editor->TubeItems[1].FrameRect;
    const struct
    {
        QPoint point;
        std::set<int> expected;
    } cases[] = {
        {QPoint(frame.Left + 2, frame.Bottom - 2), {1}}, // beside the circle, inside the frame
        {TubeCentre(9), {9}},
        {TubeCentre(10), {}}, // the cleaning fluid is reserved
        {TubeCentre(12), {}},
    };
    for (const auto& c : cases)
    {
        ClickTube(c.point);
        EXPECT_EQ(SelectedTubes(), c.expected) << c.point.x() << "," << c.point.y();
    }
    // A drag takes every place its rectangle meets.
    const QPoint from = TubeCentre(1);
    QTest::mousePress(editor->TubeView, Qt::LeftButton, {}, from);
    QTest::mouseMove(editor->TubeView, TubeCentre(4));
    QTest::mouseRelease(editor->TubeView, Qt::LeftButton, {}, TubeCentre(4));
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1, 2, 3, 4}));
    // A tube press clears the wells.
    Well(3, 3).Selected = true;
    ClickTube(TubeCentre(5));
    EXPECT_EQ(SelectedWells(), std::set<Cell>());
}

TEST_F(GridTest, InAutomationModePlacesTwoToTenCannotBeSelected)
{
    editor->SetAutomationMode(true);
    for (int index = 2; index <= 10; ++index)
    {
        ClickTube(TubeCentre(index));
        EXPECT_EQ(SelectedTubes(), std::set<int>()) << index;
    }
    ClickTube(TubeCentre(1));
    EXPECT_EQ(SelectedTubes(), (std::set<int>{1}));
    EXPECT_EQ(editor->TubeLetter(2), QStringLiteral("Q"));
    EXPECT_EQ(editor->TubeLetter(4), QStringLiteral("W"));
    EXPECT_EQ(editor->TubeLetter(10), QStringLiteral("W"));
    EXPECT_EQ(PaintedTube(3), Colour(PlateColours::clAqua));
    EXPECT_EQ(PaintedTube(10), QColor(0xFD, 0xAD, 0x42)); // always the cleaning orange
    editor->SetAutomationMode(false);
    ClickTube(TubeCentre(5));
    EXPECT_EQ(SelectedTubes(), (std::set<int>{5}));
    EXPECT_EQ(PaintedTube(11), Colour(PlateColours::clYellow));
    EXPECT_EQ(PaintedTube(14), Colour(PlateColours::clAqua));
}

TEST(PlateEditorOptions, WithoutARunAndWithItsOwnSizesAndWashPlacesTheEditorFollowsThem)
{
    QWidget host;
    TWorklist worklist(0);
    TPlateEditorOptions options;
    options.CellSize = 30;
    options.TubeViewSize = QSize(395, 150);
    options.FirstWashPlace = 11;
    TPlateEditor editor(options, &host);
    editor.SetWorklist(&worklist);
    EXPECT_EQ(editor.fPlateGrid->CellRect(1, 1).size(), QSize(30, 30));
    EXPECT_EQ(editor.fPlateGrid->width(), 13 * 31 - 10);
    EXPECT_EQ(editor.TubeView->size(), QSize(395, 150));
    // Place 10 is a sample tube like the others: no cleaning fluid, no letter, selectable.
    EXPECT_TRUE(editor.TubeItems[10].SamplePlace);
    EXPECT_FALSE(editor.TubeItems[11].SamplePlace);
    EXPECT_EQ(editor.TubeColour(10), Vcl::clWhite);
    EXPECT_EQ(editor.TubeLetter(10), QString());
    EXPECT_EQ(editor.TubeLetter(11), QStringLiteral("B"));
    // No run: marked containers are simply to be acquired.
    worklist.Plate->GetTube(10)->Acquire = true;
    worklist.Plate->GetWell(1, 1)->Acquire = true;
    EXPECT_EQ(editor.TubeColour(10), Vcl::clLime);
    EXPECT_EQ(editor.WellColour(1, 1), Vcl::clLime);
    const TItemRect& frame = editor.TubeItems[10].FrameRect;
    QTest::mouseClick(editor.TubeView, Qt::LeftButton, {}, QPoint(frame.Left + 12, frame.Top + 12));
    EXPECT_TRUE(worklist.Plate->GetTube(10)->Selected);
    editor.CollectSelection();
    EXPECT_EQ(editor.SelectedList.size(), 1u);
}
