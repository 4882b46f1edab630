/*
 * Lets the user pick wells and tubes by mouse and keyboard and paints both views from the result.
 * The two widgets forward their events to the editor, which writes the Selected flags of the
 * worklist's wells and tubes; CollectSelection gathers those flags into SelectedList. A tube's
 * flag reaches the screen through FilterTubeSelection, which copies it to the TTubeItem that is
 * painted. Both views share one drag state, such as DragMode, Dragging and Toggle: a press sets
 * it, moves use it and the release ends it. SetWorklist has to run before the tube items show a
 * worklist's tubes.
 */
#include "editor/TPlateEditor.h"

#include "editor/TPlateDrawing.h"
#include "worklist/TWorklist.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace PlateColours;

namespace
{
constexpr int Rows = 8;
constexpr int Columns = 12;
// Places are numbered from 1, so loops over TubeItems run from 1 to Tubes inclusive and leave
// index 0 alone.
constexpr int Tubes = 16;
} // namespace

// ---- the grid ------------------------------------------------------------------------------------------

TPlateGrid::TPlateGrid(TPlateEditor& editor, QWidget* parent, int cellSize)
    : QWidget(parent), mEditor(editor), mCellSize(cellSize)
{
    setObjectName(QStringLiteral("fPlateGrid"));
    setFocusPolicy(Qt::StrongFocus);
    // The default size less what the narrower fixed row and column leave.
    const int width = ColumnCount * (mCellSize + GridLineWidth) - (mCellSize - FixedSize);
    // Equals the left or top edge that ColumnLeft and RowTop would give one cell past the end, so
    // the last row and column are closed by a grid line too.
    const int height = RowCount * (mCellSize + GridLineWidth) - (mCellSize - FixedSize);
    setFixedSize(width, height);
}

int TPlateGrid::ColumnLeft(int column) const
{
    // Column 1 starts after the fixed column and its line; each further column adds one cell and
    // one line. RowTop must follow the same scheme, as painting and hit testing both build on the
    // two.
    return column == 0 ? 0 : FixedSize + GridLineWidth + (column - 1) * (mCellSize + GridLineWidth);
}

int TPlateGrid::RowTop(int row) const
{
    return row == 0 ? 0 : FixedSize + GridLineWidth + (row - 1) * (mCellSize + GridLineWidth);
}

QRect TPlateGrid::CellRect(int column, int row) const
{
    const int w = column == 0 ? FixedSize : mCellSize;
    const int h = row == 0 ? FixedSize : mCellSize;
    return QRect(ColumnLeft(column), RowTop(row), w, h);
}

void TPlateGrid::MouseToCell(int x, int y, int& column, int& row) const
{
    // x and y are copies, so the caller's values stay as they were. A point outside the widget
    // lands in the nearest edge cell, which lets a drag leave the grid and still select.
    ConstrainMouseToGrid(width(), height(), x, y);
    column = 0;
    // The last column starting at or before x wins, so a pixel on a grid line belongs to the cell
    // before that line. The rows work alike.
    for (int c = 1; c < ColumnCount; ++c)
        if (x >= ColumnLeft(c))
            column = c;
    row = 0;
    for (int r = 1; r < RowCount; ++r)
        if (y >= RowTop(r))
            row = r;
}

void TPlateGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The cells painted below leave gaps of GridLineWidth between them, and this black shows
    // through as the lines.
    painter.fillRect(rect(), Qt::black); // the grid lines
    // The corner is left to the fixed cells' face.
    painter.fillRect(CellRect(0, 0), palette().button());
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColumnCount; ++column)
            mEditor.fPlateGridDrawCell(painter, column, row, CellRect(column, row));
}

void TPlateGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    mEditor.fPlateGridMouseDown(event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TPlateGrid::mouseMoveEvent(QMouseEvent* event)
{
    mEditor.fPlateGridMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TPlateGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mEditor.fPlateGridMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

void TPlateGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter is passed on as Key_Return. Other keys go to the base class, so Qt can
    // offer them to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        mEditor.fPlateGridKeyPress(Qt::Key_Return);
    else
        QWidget::keyPressEvent(event);
}

// ---- the tube view -------------------------------------------------------------------------------------

TTubeView::TTubeView(TPlateEditor& editor, QWidget* parent, QSize size) : QWidget(parent), mEditor(editor)
{
    setObjectName(QStringLiteral("TubeView"));
    setFixedSize(size);
}

void TTubeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    mEditor.TubeViewPaint(painter);
}

void TTubeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mEditor.fTubeViewMouseDown(event->modifiers(), event->position().toPoint().x(),
                                   event->position().toPoint().y());
}

void TTubeView::mouseMoveEvent(QMouseEvent* event)
{
    mEditor.fTubeViewMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TTubeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mEditor.fTubeViewMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

// ---- the editor ----------------------------------------------------------------------------------------

TPlateEditor::TPlateEditor(IEditorRunState& runState, QWidget* parent, const TPlateEditorOptions& options)
    : TPlateEditor(&runState, options, parent)
{
}

TPlateEditor::TPlateEditor(const TPlateEditorOptions& options, QWidget* parent)
    : TPlateEditor(nullptr, options, parent)
{
}

// The run state may be null, so mRun is followed only after Running() has returned true. Both
// widgets keep a reference to this editor and must not outlive it.
TPlateEditor::TPlateEditor(IEditorRunState* runState, const TPlateEditorOptions& options, QWidget* parent)
    : mRun(runState), mOptions(options)
{
    fPlateGrid = new TPlateGrid(*this, parent, mOptions.CellSize);
    TubeView = new TTubeView(*this, parent, mOptions.TubeViewSize);
    mGrid = fPlateGrid;
    mTubes = TubeView;
}

// Deletes the widgets although they may have a Qt parent: a deleted child removes itself from its
// parent, so the parent won't delete it again.
TPlateEditor::~TPlateEditor()
{
    // They call the editor on every event.
    delete mGrid.data();
    delete mTubes.data();
}

// Points the tube items at the worklist's tubes, or at no tube for a null worklist or one without
// a plate. The selection lists hold plain pointers, so they are emptied here rather than left
// pointing into the previous worklist.
void TPlateEditor::SetWorklist(TWorklist* worklist)
{
    mWorklist = worklist;
    for (int i = 1; i <= Tubes; ++i)
    {
        TTube* tube = worklist && worklist->Plate ? worklist->Plate->GetTube(i) : nullptr;
        if (mOptions.SetupTubeItem)
            mOptions.SetupTubeItem(TubeItems[size_t(i)], i, tube);
        else
            TubeItems[size_t(i)].Setup(i, tube);
    }
    ReserveTubePlaces(mOptions.FirstWashPlace);
    // Runs after the reservation because it rewrites the sample mark of each place from
    // FirstReserved().
    ApplyTubePlaces();
    SelectedList.clear();
    PreviousSelectedList.clear();
    SelectedTubeItems.clear();
}

void TPlateEditor::SetAutomationMode(bool on)
{
    mAutomation = on;
    ApplyTubePlaces();
}

// Marks the places below the first reserved one as sample places: a first reserved place of 10
// leaves 1 to 9. SelectTubes skips a place without the mark, and the colours and letters depend on
// it too.
void TPlateEditor::ApplyTubePlaces()
{
    const int firstReserved = FirstReserved();
    for (int i = 1; i <= Tubes; ++i)
        TubeItems[size_t(i)].SetSamplePlace(i < firstReserved);
}

void TPlateEditor::ReserveTubePlaces(int from)
{
    // The max keeps a start of 0 or less from reaching index 0; a start above 16 reserves nothing.
    for (int i = std::max(1, from); i <= Tubes; ++i)
    {
        TubeItems[size_t(i)].SetSamplePlace(false);
        TubeItems[size_t(i)].SetSelected(false);
    }
}

// Tells whether clicks are limited to a single well, without header picks, Shift, Ctrl or
// dragging. Without a worklist the code comes from WorklistAssayCode.
bool TPlateEditor::IsCheckAssay() const
{
    if (!mOptions.CheckAssaysPickOneWell)
        return false;
    const int code = mWorklist ? mWorklist->AssayCode : WorklistAssayCode;
    return code == 9 || code == 10;
}

// Tells whether the run has reached a well, the current one included. Callers must check Running()
// first, as mRun is used unchecked.
bool TPlateEditor::AtOrBeforeCurrent(int row, int column) const
{
    const int currentRow = mRun->CurrentRow();
    const int currentColumn = mRun->CurrentColumn();
    // Row 0 stands for the tubes, so below row 1 no well has been reached yet.
    if (currentRow < 1)
        return false;
    // Order 1 goes down the columns, any other along the rows. With the run at row 2, column 5,
    // the well at row 8, column 4 counts as reached in order 1 but not by rows, where row 1,
    // column 12 does.
    if (mWorklist && mWorklist->AcquisitionOrder == 1)
        return column < currentColumn || (column == currentColumn && row <= currentRow);
    return row < currentRow || (row == currentRow && column <= currentColumn);
}

bool TPlateEditor::TubeFinished(int index) const
{
    if (!Running())
        return false;
    const int currentRow = mRun->CurrentRow();
    // The tubes come before the wells in a run, so a current row of 1 or more means that all are
    // done. At row 0 the column is the tube's place: with column 3, places 1 to 3 are finished and
    // 4 is not.
    return currentRow >= 1 || (currentRow == 0 && mRun->CurrentColumn() >= index);
}

// Picks a well's colour by the first rule that fits: white when it isn't to be acquired, lime
// while nothing runs, fuchsia for the current or next well, gray for those reached, and lime for
// the rest.
Vcl::TColor TPlateEditor::WellColour(int row, int column)
{
    const TWell* well = mWorklist && mWorklist->Plate ? mWorklist->Plate->GetWell(row, column) : nullptr;
    if (!well || !well->Acquire)
        return Vcl::clWhite;
    if (!Running())
        return Vcl::clLime;
    // Has to come before the test below, which counts the current well as reached and would paint
    // it gray.
    if (mRun->CurrentRow() == row && mRun->CurrentColumn() == column)
        return clFuchsia;
    if (AtOrBeforeCurrent(row, column))
        return clGray;
    // The start value of -1 matches no row, so if the call leaves it untouched no well is taken
    // for the next one.
    int nextRow = -1, nextColumn = 0;
    if (mRun->GetNextContainer(nextRow, nextColumn) == -2)
    {
        // Painting has a side effect here: on -2 the whole grid stops taking mouse and key input.
        fPlateGrid->setEnabled(false);
        return clGray;
    }
    if (nextRow == row && nextColumn == column)
        return clFuchsia;
    return Vcl::clLime;
}

Vcl::TColor TPlateEditor::TubeColour(int index)
{
    const TTubeItem& item = TubeItems[size_t(index)];
    // Comes first, so a reserved place 10 stays orange whatever tube it holds and whatever the run
    // does.
    if (index == 10 && !item.SamplePlace)
        return clCleaningOrange;
    // Only an acquired tube in places 1 to 10 goes on to the run colours. The others get a fixed
    // one: white for a sample place, otherwise yellow or aqua by number.
    if (!(item.Tube && item.Tube->Acquire && index <= 10))
    {
        if (item.SamplePlace)
            return Vcl::clWhite;
        return index == 11 || index == 13 || index == 16 ? clYellow : clAqua;
    }
    if (!Running())
        return Vcl::clLime;
    // TubeFinished includes the tube in progress, so that one is already gray and fuchsia marks
    // only the next, unlike the wells, where the current one is fuchsia too.
    if (TubeFinished(index))
        return clGray;
    int nextRow = -1, nextColumn = 0;
    if (mRun->GetNextContainer(nextRow, nextColumn) == -2)
    {
        fPlateGrid->setEnabled(false);
        return clGray;
    }
    if (nextRow == 0 && nextColumn == index)
        return clFuchsia;
    return Vcl::clLime;
}

QString TPlateEditor::TubeLetter(int index) const
{
    // Automation replaces the letters of places 2 to 10 only, so place 10 then shows W instead of
    // C, while 11 to 16 read the same in both modes.
    if (mAutomation && index >= 2 && index <= 10)
        return index == 2 || index == 3 || index == 5 ? QStringLiteral("Q") : QStringLiteral("W");
    switch (index)
    {
    case 10:
        return TubeItems[10].SamplePlace ? QString() : QStringLiteral("C");
    case 11:
        return QStringLiteral("B");
    case 12:
    case 15:
        return QStringLiteral("W");
    case 13:
    case 16:
        return QStringLiteral("S");
    case 14:
        return QStringLiteral("Q");
    default:
        return QString();
    }
}

void TPlateEditor::fPlateGridDrawCell(QPainter& painter, int column, int row, const QRect& cell)
{
    // The corner keeps the button face that paintEvent has already put there.
    if (column == 0 && row == 0)
        return;
    if (row == 0)
        DrawHeaderCell(painter, cell, QString::number(column));
    else if (column == 0)
        DrawHeaderCell(painter, cell, QString(QChar('A' + row - 1)));
    else
    {
        // A missing worklist, plate or well is drawn as an unselected white cell, so the empty
        // grid still paints.
        const TWell* well = mWorklist && mWorklist->Plate ? mWorklist->Plate->GetWell(row, column) : nullptr;
        DrawWellCell(painter, cell, well && well->Selected, WellColour(row, column));
    }
}

void TPlateEditor::TubeViewPaint(QPainter& painter)
{
    // Refreshed on every paint, so the colours and letters below go by the current first reserved
    // place.
    ApplyTubePlaces();
    for (int i = 1; i <= Tubes; ++i)
    {
        const TTubeItem& item = TubeItems[size_t(i)];
        FillTubeBackground(painter, item);
        DrawTubeCircle(painter, item, TubeColour(i), TubeLetter(i));
        DrawTubeOutline(painter, item);
        DrawTubeLabel(painter, item, mOptions.TubeLabelInset);
    }
    // Neighbouring frames overlap: every label and outline again over them.
    for (int i = 1; i <= Tubes; ++i)
        DrawTubeLabel(painter, TubeItems[size_t(i)], mOptions.TubeLabelInset);
    // The outlines come after all the labels, because a label's filled box can cover a line where
    // frames overlap.
    for (int i = 1; i <= Tubes; ++i)
        DrawTubeOutline(painter, TubeItems[size_t(i)]);
    DrawTubeViewFrame(painter, TubeView->size());
}

void TPlateEditor::Repaint()
{
    fPlateGrid->update();
    TubeView->update();
}

// ---- selection -----------------------------------------------------------------------------------------

void TPlateEditor::DeselectAllTubes()
{
    // Clears only the tubes' own flags. The items keep their painted state until
    // FilterTubeSelection copies the flags over.
    for (int i = 1; i <= Tubes; ++i)
    {
        TTube* tube = TubeItems[size_t(i)].Tube;
        if (!tube)
            break;
        tube->Selected = false;
    }
}

void TPlateEditor::DeselectAllWells()
{
    if (!mWorklist || !mWorklist->Plate)
        return;
    for (int row = 1; row <= mWorklist->Plate->Rows; ++row)
        for (int column = 1; column <= mWorklist->Plate->Columns; ++column)
            mWorklist->Plate->GetWell(row, column)->Selected = false;
}

// Selects or inverts the wells that the drag covers. Mode 1 takes the whole plate, 2 whole rows, 3
// whole columns and 4 the rectangle between anchor and cell. Inverting the same range twice
// restores it, which the Ctrl drag relies on.
void TPlateEditor::ApplyGridRange(int column, int row, bool toggle)
{
    if (!mWorklist || !mWorklist->Plate)
        return;
    int firstRow = 1, lastRow = Rows, firstColumn = 1, lastColumn = Columns;
    if (DragMode == 2 || DragMode == 4)
    {
        // The anchor may lie on either side of the cell, and the max turns a header index of 0
        // into 1. In mode 4, an anchor at row 2, column 3 and a drag to row 4, column 0 give rows
        // 2 to 4 and columns 1 to 3.
        firstRow = std::max(1, std::min(AnchorRow, row));
        lastRow = std::max(1, std::max(AnchorRow, row));
    }
    if (DragMode == 3 || DragMode == 4)
    {
        firstColumn = std::max(1, std::min(AnchorColumn, column));
        lastColumn = std::max(1, std::max(AnchorColumn, column));
    }
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            if (TWell* well = mWorklist->Plate->GetWell(r, c))
                well->Selected = toggle ? !well->Selected : true;
}

void TPlateEditor::fPlateGridMouseDown(Qt::KeyboardModifiers modifiers, int x, int y)
{
    ConstrainMouseToGrid(fPlateGrid->width(), fPlateGrid->height(), x, y);
    // Cleared before the early return below, so that a press on a finished well leaves the moves
    // and the release that follow without effect.
    Dragging = false;
    int column = 0, row = 0;
    fPlateGrid->MouseToCell(x, y, column, row);
    // Finished wells cannot be changed.
    if (Running() && mRun->CurrentRow() >= 1 && row >= 1 && column >= 1 && AtOrBeforeCurrent(row, column))
    {
        if (UpdateWellControls)
            UpdateWellControls();
        return;
    }
    const bool check = IsCheckAssay();
    // An extending press keeps the old anchor, so the range runs from the earlier click to this
    // cell.
    Extend = !check && mOptions.ShiftExtendsOnGrid && modifiers.testFlag(Qt::ShiftModifier);
    if (Extend)
        CurrentPoint = QPoint(x, y);
    else
    {
        AnchorPoint = CurrentPoint = QPoint(x, y);
        AnchorRow = row;
        AnchorColumn = column;
    }
    // ApplyGridRange is called for this cell below, and a Ctrl drag needs the last applied cell to
    // undo it on the next move.
    LastRow = row;
    LastColumn = column;
    Toggle = !check && modifiers.testFlag(Qt::ControlModifier);
    Dragging = !check;
    // A plain click starts a new selection across both views. With Shift or Ctrl the tubes stay
    // selected, so wells and tubes can be picked together.
    if (!Extend && !Toggle)
    {
        DeselectAllTubes();
        TubeView->update();
    }
    if (column == 0 && row == 0)
        DragMode = 1;
    else if (column == 0)
        DragMode = 2;
    else if (row == 0)
        DragMode = 3;
    else
        DragMode = 4;
    // A check assay ignores presses on the headers and the corner, which would select more than
    // one well.
    if (DragMode == 4 || !check)
    {
        // The corner needs no clearing, as it goes on to select every well anyway.
        if (DragMode != 1 && !Toggle)
            DeselectAllWells();
        ApplyGridRange(column, row, Toggle);
    }
    fPlateGrid->update();
}

void TPlateEditor::fPlateGridMouseMove(int x, int y)
{
    if (!Dragging)
        return;
    ConstrainMouseToGrid(fPlateGrid->width(), fPlateGrid->height(), x, y);
    int column = 0, row = 0;
    fPlateGrid->MouseToCell(x, y, column, row);
    // Mode 1 already covers the whole plate, so moving the mouse changes nothing there.
    if (DragMode >= 2 && DragMode <= 4)
    {
        if (Toggle)
        {
            // Inverts the previous range back before inverting the new one, so a well the drag has
            // left regains its earlier state. This works only while LastRow and LastColumn name
            // the cell applied last.
            ApplyGridRange(LastColumn, LastRow, true);
            ApplyGridRange(column, row, true);
        }
        else
        {
            DeselectAllWells();
            ApplyGridRange(column, row, false);
        }
    }
    fPlateGrid->update();
    LastRow = row;
    LastColumn = column;
}

void TPlateEditor::fPlateGridMouseUp(int x, int y)
{
    if (!Dragging)
        return;
    // Handles the release point as one more move, so the final cell counts even if no move event
    // reported it. In a Ctrl drag that ends on the same cell, the two inversions cancel out.
    fPlateGridMouseMove(x, y);
    Dragging = false;
    DragMode = 0;
    if (UpdateWellControls)
        UpdateWellControls();
}

// Tells whether the band from AnchorPoint to the point hits a tube's frame. A band with both width
// and height hits each frame it overlaps; a plain click or a straight line goes to the narrower
// tests below.
bool TPlateEditor::TubeHit(QPoint point, const TTubeItem& item) const
{
    const TItemRect area = PointsToRect(AnchorPoint, point);
    if (area.Left != area.Right && area.Top != area.Bottom)
        return RectsIntersect(area, item.FrameRect);
    if (!mOptions.ClickHitsByBandEdges)
        return RectHolds(item.FrameRect, point);
    const TItemRect& cell = item.FrameRect;
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    // Only the band's ends count here. A flat line from x = 10 to 90 hits a frame holding either
    // end, but not one from 40 to 60 that it merely crosses.
    return (within(area.Left, cell.Left, cell.Right) || within(area.Right, cell.Left, cell.Right)) &&
           (within(area.Top, cell.Top, cell.Bottom) || within(area.Bottom, cell.Top, cell.Bottom));
}

// Selects or inverts the tubes hit by the band, leaving out finished tubes, empty places and
// reserved ones. It doesn't clear tubes outside the band; callers do that first when they need it.
bool TPlateEditor::SelectTubes(QPoint point, bool toggle)
{
    bool changed = false;
    for (int i = 1; i <= Tubes; ++i)
    {
        TTubeItem& item = TubeItems[size_t(i)];
        if (TubeFinished(i) || !item.Tube || !item.SamplePlace)
            continue;
        if (!TubeHit(point, item))
            continue;
        const bool now = toggle ? !item.Tube->Selected : true;
        changed = changed || now != item.Tube->Selected;
        item.Tube->Selected = now;
    }
    return changed;
}

// Copies the tubes' flags to the painted items and rebuilds SelectedTubeItems. Marked keeps the
// previous state, so the result tells whether a repaint is needed; a second call with nothing
// changed in between returns false.
bool TPlateEditor::FilterTubeSelection()
{
    bool changed = false;
    SelectedTubeItems.clear();
    for (int i = 1; i <= Tubes; ++i)
    {
        TTubeItem& item = TubeItems[size_t(i)];
        if (!item.Tube)
            continue;
        item.Marked = item.Selected;
        item.Selected = item.Tube->Selected;
        changed = changed || item.Marked != item.Selected;
        if (item.Selected)
            SelectedTubeItems.push_back(&item);
    }
    return changed;
}

void TPlateEditor::fTubeViewMouseDown(Qt::KeyboardModifiers modifiers, int x, int y)
{
    if (ClearFocus)
        ClearFocus();
    const QPoint point(x, y);
    // With Shift the old anchor stays, and the band then reaches from there to the new point.
    Extend = modifiers.testFlag(Qt::ShiftModifier);
    Toggle = modifiers.testFlag(Qt::ControlModifier);
    Dragging = true;
    Moved = false;
    if (Extend)
        CurrentPoint = LastPoint = point;
    else
        AnchorPoint = CurrentPoint = LastPoint = point;
    if (!Extend && !Toggle)
    {
        DeselectAllWells();
        fPlateGrid->update();
    }
    // Mode 5 is the tube drag; 1 to 4 belong to the grid.
    DragMode = 5;
    // Shift clears the tubes as well, because the band from the old anchor selects afresh what it
    // covers.
    if (!Toggle)
        DeselectAllTubes();
    SelectTubes(point, Toggle);
    FilterTubeSelection();
    TubeView->update();
}

void TPlateEditor::fTubeViewMouseMove(int x, int y)
{
    if (!Dragging)
        return;
    // Brings the items up to date first, so that the call at the end reports only what this move
    // changed.
    FilterTubeSelection();
    // A coordinate equal to the anchor's is shifted by one pixel to give the band an area, which
    // makes TubeHit test for overlap. With the anchor at (50, 40), a mouse at (50, 70) becomes
    // (51, 70).
    CurrentPoint = QPoint(x == AnchorPoint.x() ? x + 1 : x, y == AnchorPoint.y() ? y + 1 : y);
    if (DragMode == 5)
    {
        if (Toggle)
        {
            // LastPoint must be the exact point applied last, as inverting its band again is what
            // undoes it. The press sets it to the point it selected with, so this holds from the
            // first move on.
            SelectTubes(LastPoint, true);
            SelectTubes(CurrentPoint, true);
        }
        else
        {
            DeselectAllTubes();
            SelectTubes(CurrentPoint, false);
        }
    }
    if (FilterTubeSelection())
        TubeView->update();
    LastPoint = CurrentPoint;
    Moved = true;
}

void TPlateEditor::fTubeViewMouseUp(int x, int y)
{
    if (!Dragging)
        return;
    const QPoint release(x, y);
    // Takes the selection off the reserved items and their sample mark away, so the final pass
    // below skips them.
    ReserveTubePlaces(FirstReserved());
    // After a click without movement the selection made by the press stands, unless
    // ReleaseUnshifted asks for a pass with the raw release point. That point may give a band
    // without area, which TubeHit treats as a click.
    if (DragMode == 5 && (Moved || mOptions.ReleaseUnshifted))
    {
        CurrentPoint = mOptions.ReleaseUnshifted
                           ? release
                           : QPoint(x == AnchorPoint.x() ? x + 1 : x, y == AnchorPoint.y() ? y + 1 : y);
        if (Toggle)
        {
            SelectTubes(LastPoint, true);
            SelectTubes(CurrentPoint, true);
        }
        else
        {
            DeselectAllTubes();
            SelectTubes(CurrentPoint, false);
        }
        LastPoint = CurrentPoint;
    }
    else
        CurrentPoint = release;
    FilterTubeSelection();
    TubeView->update();
    Dragging = false;
    DragMode = 0;
    if (UpdateWellControls)
        UpdateWellControls();
    // Gives the grid the focus, so Enter reaches fPlateGridKeyPress; FocusSampleID, if set, runs
    // after it and has the last word.
    fPlateGrid->setFocus();
    if (FocusSampleID)
        FocusSampleID();
}

// Gathers the selected wells row by row, then the tubes by place, and keeps the former list in
// PreviousSelectedList. The pointers still belong to the worklist.
void TPlateEditor::CollectSelection()
{
    PreviousSelectedList = SelectedList;
    SelectedList.clear();
    int wells = 0, tubes = 0;
    if (mWorklist && mWorklist->Plate)
    {
        for (int row = 1; row <= mWorklist->Plate->Rows; ++row)
            for (int column = 1; column <= mWorklist->Plate->Columns; ++column)
                if (TWell* well = mWorklist->Plate->GetWell(row, column); well->Selected)
                {
                    SelectedList.push_back(well);
                    ++wells;
                }
        // The page's sample places are 1 to 9 (2 to 9 reserved with automation).
        for (int i = 1; i <= Tubes; ++i)
        {
            const TTubeItem& item = TubeItems[size_t(i)];
            if (item.Tube && (item.SamplePlace || mOptions.CollectsAllPlaces) && item.Tube->Selected)
            {
                SelectedList.push_back(item.Tube);
                ++tubes;
            }
        }
    }
    const int count = wells + tubes;
    // CountClass tells none, one and several apart, and Kind adds 1 for wells and 2 for tubes. Two
    // wells and one tube give CountClass 2 and Kind 3.
    CountClass = count == 0 ? 0 : count == 1 ? 1 : 2;
    Kind = (wells > 0 ? 1 : 0) + (tubes > 0 ? 2 : 0);
    if (!mReplicates)
        return;
    // Wells take up to 8 replicates, tubes up to 15.
    if (wells > 0 && mReplicates->count() >= 9)
        while (mReplicates->count() > 8)
            mReplicates->removeItem(mReplicates->count() - 1);
    else if (wells == 0 && tubes > 0 && mReplicates->count() <= 14)
        for (int n = mReplicates->count() + 1; n <= 15; ++n)
            mReplicates->addItem(QString::number(n));
}

// Lists what Enter steps through: the acquired wells in the worklist's order, then the acquired
// tubes of places 1 to 10. With A1, A2 and B1 acquired, order 1 gives A1, B1, A2 and any other A1,
// A2, B1.
std::vector<TWell*> TPlateEditor::AcquireOrder() const
{
    std::vector<TWell*> order;
    if (!mWorklist || !mWorklist->Plate)
        return order;
    const TWellArray& plate = *mWorklist->Plate;
    if (mWorklist->AcquisitionOrder == 1)
    {
        for (int column = 1; column <= plate.Columns; ++column)
            for (int row = 1; row <= plate.Rows; ++row)
                if (TWell* well = plate.GetWell(row, column); well->Acquire)
                    order.push_back(well);
    }
    else
        for (int row = 1; row <= plate.Rows; ++row)
            for (int column = 1; column <= plate.Columns; ++column)
                if (TWell* well = plate.GetWell(row, column); well->Acquire)
                    order.push_back(well);
    for (int i = 1; i <= 10; ++i)
        if (TTube* tube = plate.GetTube(i); tube && tube->Acquire)
            order.push_back(tube);
    return order;
}

// Steps from the single selected, acquired well or tube to the next one, or to the previous one
// with Shift. With any other selection nothing moves and only the focus callback runs.
void TPlateEditor::fPlateGridKeyPress(int key)
{
    CollectSelection();
    if (SelectedList.size() == 1 && SelectedList.front()->Acquire && (key == Qt::Key_Return || key == Qt::Key_Enter))
    {
        TWell* selected = SelectedList.front();
        // The fields are written before the selection moves on, while the well being left is still
        // the selected one.
        if (WriteFields)
            WriteFields(*selected);
        const bool back = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        const std::vector<TWell*> order = AcquireOrder();
        // A well is the one left only when the grid was last used on a well row.
        const bool counts = selected->Row == 0 || LastRow >= 1;
        const auto at = counts ? std::find(order.begin(), order.end(), selected) : order.end();
        TWell* chosen = nullptr;
        if (!order.empty())
        {
            // A well not found in the order starts at the first entry, or at the last with Shift.
            // Otherwise both ends wrap: in A1, A2, B1, Enter on B1 goes to A1 and Shift with Enter
            // on A1 goes to B1.
            if (at == order.end())
                chosen = back ? order.back() : order.front();
            else if (back)
                chosen = at == order.begin() ? order.back() : *(at - 1);
            else
                chosen = at + 1 == order.end() ? order.front() : *(at + 1);
        }
        if (chosen)
        {
            DeselectAllWells();
            DeselectAllTubes();
            chosen->Selected = true;
            if (chosen->Row >= 1)
            {
                // Moves the anchor along, so a later Shift click on the grid extends from the well
                // chosen here.
                AnchorRow = LastRow = chosen->Row;
                AnchorColumn = LastColumn = chosen->Column;
            }
            else
            {
                // A tube has row 0 and its place number in Column, which serves as the index here.
                const TTubeItem& item = TubeItems[size_t(chosen->Column)];
                AnchorPoint = CurrentPoint = QPoint(item.CircleRect.Left, item.CircleRect.Top);
                LastRow = 0;
            }
            // The flags were set directly on the wells and tubes, so the painted items have to be
            // matched before the repaint.
            FilterTubeSelection();
        }
        Repaint();
        if (UpdateWellControls)
            UpdateWellControls();
    }
    if (FocusSampleID)
        FocusSampleID();
}

// Lets Enter in an edit field step through the wells as it does in the grid. True means the key
// has been used up; for any other key the worklist is reported as modified and the caller handles
// the key.
bool TPlateEditor::WorklistEditKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
    {
        fPlateGridKeyPress(Qt::Key_Return);
        return true;
    }
    if (MarkModified)
        MarkModified();
    return false;
}
