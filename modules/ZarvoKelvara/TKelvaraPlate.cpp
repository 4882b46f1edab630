/*
 * Holds the plate map's rules without widgets: what a mouse action selects, what a menu choice
 * assigns and what a position's tip says. A press stores the anchor and mode, moves and the
 * release recompute the selection from that anchor, and Assign writes the chosen type to the
 * selected records and, through the port, to the engine. Selection lives in the plate's records;
 * the tube items carry a copy that must follow it. Positions travel as one index, 0 to 95 for
 * wells and 96 to 111 for tubes.
 */
#include "TKelvaraPlate.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace Kelvara
{
namespace
{
using Vcl::clAqua;
using Vcl::clGray;
using Vcl::clGreen;
using Vcl::clYellow;
constexpr Vcl::TColor kBlankColour = 7731103;

double LineValue(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() ? 0.0 : trimmed.toDouble();
}

QString Format3(double value)
{
    return Vcl::FormatFloat(QStringLiteral("0.000"), value);
}

QRect ToQRect(const TItemRect& r)
{
    // QRect's corner constructor takes the last pixel inside, while Right and Bottom here lie one
    // past it: Left 242 and Right 282 give a width of 40.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// Edges included: two rectangles that only share a border touch.
bool Touches(const QRect& a, const TItemRect& cell)
{
    // The + 1 turns QRect's inclusive right and bottom into the one-past edges that the cell
    // already uses.
    return a.left() <= cell.Right && cell.Left <= a.right() + 1 && a.top() <= cell.Bottom && cell.Top <= a.bottom() + 1;
}
} // namespace

// Inverse of IndexOf. Index 95 gives row 95 / 12 + 1 = 8 and column 95 % 12 + 1 = 12; index 96 is
// tube 1.
TPlace PlaceOf(int index)
{
    if (index >= 0 && index < kPlateWells)
        return {index / kColumns + 1, index % kColumns + 1};
    if (index >= kPlateWells && index < kPositions)
        return {0, index - 95};
    return {};
}

int IndexOf(const TPlace& place)
{
    if (place.Row == 0 && place.Column >= 1 && place.Column <= kTubes)
        return TubeIndex(place.Column);
    if (place.Row >= 1 && place.Row <= kRows && place.Column >= 1 && place.Column <= kColumns)
        return WellIndex(place.Row, place.Column);
    return -1;
}

const std::array<TWellType, 6>& WellTypes()
{
    // The entries stand in the order of EWellType, because Abbreviation and TypeColour use the
    // type as the array index.
    static const std::array<TWellType, 6> types = {{{Standard, "STD", clGreen, "Standard"},
                                                    {Unknown, "UNK", Vcl::clRed, "Unknown"},
                                                    {Control, "CTL", clYellow, "Control"},
                                                    {Blank, "BLK", kBlankColour, "Blank"},
                                                    {Empty, "EMT", Vcl::clWhite, "Empty"},
                                                    {Excluded, "EXC", clGray, "Excluded"}}};
    return types;
}

QString Abbreviation(int type)
{
    return type >= 0 && type < 6 ? QString::fromLatin1(WellTypes()[static_cast<std::size_t>(type)].Abbreviation)
                                 : QString();
}

Vcl::TColor TypeColour(int type)
{
    return type >= 0 && type < 6 ? WellTypes()[static_cast<std::size_t>(type)].Colour : Vcl::clWhite;
}

TItemRect TubePicture(int t)
{
    int left = 0, top = 0;
    if (t >= 1 && t <= 10)
    {
        // Tubes 1 to 10 stand in pairs from right to left, the odd one below. The integer division
        // must come first: tubes 9 and 10 both give 4, so left is 246 - 156 = 90.
        left = 246 - (t - 1) / 2 * 39;
        top = t % 2 ? 37 : 7;
    }
    else if (t >= 11 && t <= 13)
    {
        left = 49;
        top = 397 - 30 * t;
    }
    else if (t >= 14 && t <= 16)
    {
        left = 6;
        top = 487 - 30 * t;
    }
    return {left, top, left + 17, top + 17};
}

// The cells are what hit tests use, not the smaller pictures. Neighbours meet or overlap by a
// pixel: tube 1 spans x 242 to 282 and tube 3 spans 203 to 243. An unknown tube gets a default
// rectangle.
TItemRect TubeCell(int t)
{
    if (t >= 1 && t <= 10)
    {
        const int left = 242 - (t - 1) / 2 * 39;
        const int top = t % 2 ? 31 : 0;
        return {left, top, left + 40, top + 31};
    }
    if (t >= 11 && t <= 13)
        return {41, 403 - 31 * t, 41 + 45, 403 - 31 * t + 31};
    if (t >= 14 && t <= 16)
        return {-5, 496 - 31 * t, -5 + 45, 496 - 31 * t + 31};
    return {};
}

bool TubeEnabled(int tube)
{
    // HitTubes skips the other tubes, so the mouse cannot select 11 to 16, though TubeAt still
    // finds them.
    return tube >= 1 && tube <= 10;
}

Vcl::TColor TubeFill(int tube, int type)
{
    if (tube == 12 || tube == 14 || tube == 15)
        return clAqua;
    if (tube == 11 || tube == 13 || tube == 16)
        return clYellow;
    return TypeColour(type);
}

const TTubesLayout& TubesLayout(bool hidden)
{
    // The values follow the member order of TTubesLayout. With the tubes hidden the hint starts
    // exactly at the grid's bottom, 12 + 264 = 276, and FitTubesLayout recognises a hint under the
    // grid by that equality.
    static const TTubesLayout hiddenLayout{"Show Tubes", 12, 264, 380, 28, 384, 276, 2, 22, 380};
    static const TTubesLayout shownLayout{"Hide Tubes", 93, 203, 290, 21, 305, 231, 296, 63, 130};
    return hidden ? hiddenLayout : shownLayout;
}

int PlateMapWidth(const TTubesLayout& layout) { return layout.ButtonsLeft + kPlateMapColumnWidth + 6; }

int PlateMapHeight(const TTubesLayout& layout) { return std::max(302, layout.InfoTop + layout.InfoHeight + 4); }

// With the tubes hidden and a room of 400, the width of 470 is 70 too much: the grid goes from 380
// to 310, the cells from 28 to 22, the height from 264 to 207 and the buttons from 384 to 314. The
// hint then starts at 219 and is 79 high.
TTubesLayout FitTubesLayout(const TTubesLayout& layout, int room)
{
    TTubesLayout fitted = layout;
    // The grid gives up at most half its width, so in a very narrow room the result stays wider
    // than the room.
    const int shrink = std::clamp(PlateMapWidth(layout) - room, 0, layout.GridWidth / 2);
    if (shrink > 0)
    {
        fitted.GridWidth = layout.GridWidth - shrink;
        fitted.CellSize = layout.CellSize * fitted.GridWidth / layout.GridWidth;
        // The height follows the rounded cell size, not the width, so the new CellSize must be set
        // first.
        fitted.GridHeight = layout.GridHeight * fitted.CellSize / layout.CellSize;
        fitted.ButtonsLeft = layout.ButtonsLeft - shrink;
        if (layout.InfoTop == layout.GridTop + layout.GridHeight)
        {
            // The hint under the grid follows its bottom and takes the height the grid gave up.
            fitted.InfoTop = fitted.GridTop + fitted.GridHeight;
            fitted.InfoHeight = layout.InfoHeight + layout.GridHeight - fitted.GridHeight;
        }
    }
    const int right = PlateMapWidth(fitted) - 4;
    // A hint right of the grid lies in the buttons' column.
    const bool inColumn = fitted.InfoLeft >= 2 + fitted.GridWidth;
    // This also applies when nothing shrank: the shown layout's hint at 296, 231 lies above the
    // column's bottom of 246, so it moves to 2, 298 and the group becomes 298 + 30 + 4 = 332 high.
    if (inColumn && fitted.InfoTop < kPlateMapColumnBottom)
    {
        // The hint goes under the grid, across the group, instead of over the buttons (the group grows).
        fitted.InfoLeft = 2;
        fitted.InfoTop = fitted.GridTop + fitted.GridHeight + 2;
        fitted.InfoHeight = 30;
        fitted.InfoWidth = right - fitted.InfoLeft;
    }
    // Beside the buttons the hint ends left of them; under them it may run to the group's edge.
    const int end = fitted.InfoTop < kPlateMapColumnBottom ? fitted.ButtonsLeft - 2 : right;
    fitted.InfoWidth = std::max(40, std::min(fitted.InfoWidth, end - fitted.InfoLeft));
    return fitted;
}

TWellInfo ReadWellInfo(const TEnginePort& port, int index)
{
    TWellInfo info;
    // Without the engine function the defaults stand, and their type Empty makes TipOf show
    // nothing.
    if (!port.GetKVWellInfo)
        return info;
    char label[256] = {};
    port.GetKVWellInfo(index, &info.Type, &info.MFI, &info.Quantity, &info.Dilution, &info.Replicate, label,
                       int(sizeof label));
    // Ends the text inside the buffer even if the engine filled all of it.
    label[sizeof label - 1] = '\0';
    // The engine's texts are Latin-1.
    info.Label = QString::fromLatin1(label);
    return info;
}

QStringList SortedLines(const QString& text, bool largestFirst)
{
    const QString trimmed = text.trimmed();
    // Blank text gives no lines at all; splitting it would give one empty line.
    if (trimmed.isEmpty())
        return {};
    QStringList lines = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('\n')).split(QLatin1Char('\n'));
    // Stable, so lines of equal value keep the order in which they were typed, and MenuItems shows
    // the first of them.
    std::stable_sort(lines.begin(), lines.end(), [largestFirst](const QString& a, const QString& b) {
        return largestFirst ? LineValue(a) > LineValue(b) : LineValue(a) < LineValue(b);
    });
    return lines;
}

// The list must be sorted, because a value is compared only with the one before it. Tags count
// lines, not items, so that AssignmentOfTag can index the same list: "1", "1.0", "2" with base 50
// give tags 50 and 52.
std::vector<TMenuItem> MenuItems(const QStringList& sorted, int base)
{
    std::vector<TMenuItem> items;
    double previous = -100.0;
    for (int i = 0; i < sorted.size(); ++i)
    {
        const QString line = sorted[i].trimmed();
        if (line.isEmpty())
            continue;
        const double value = LineValue(line);
        if (value != previous)
            items.push_back({line, base + i});
        previous = value;
    }
    return items;
}

// The lists must be the sorted ones the menu was built from. Tag 52 is an unknown with the value
// of dilutions[2], tag 102 a control with the same dilution. The ranges leave room for 45
// standards (5 to 49) and 50 unknown dilutions (50 to 99).
TAssignment AssignmentOfTag(int tag, const QStringList& standards, const QStringList& dilutions)
{
    // A line outside the list gives -1, which for a quantity means none.
    auto valueAt = [](const QStringList& list, int line) {
        return line >= 0 && line < list.size() ? static_cast<float>(LineValue(list[line])) : -1.0f;
    };
    TAssignment a;
    // Tag 1 is both "Unknown" and "Excluded" in the menu: it means Excluded; unknowns come from the
    // dilution sub-items only.
    if (tag == 1)
        a.Type = Excluded;
    else if (tag == 3)
        a.Type = Blank;
    else if (tag == 4)
        a.Type = Empty;
    else if (tag < 50)
    {
        a.Type = Standard;
        a.Quantity = valueAt(standards, tag - 5);
    }
    else if (tag < 100)
    {
        a.Type = Unknown;
        a.Dilution = valueAt(dilutions, tag - 50);
    }
    else
    {
        a.Type = Control;
        a.Dilution = valueAt(dilutions, tag - 100);
    }
    return a;
}

bool TipOf(const TWellInfo& info, int index, const QString& name, const QString& unit, TTip& tip)
{
    // A refusal leaves the caller's tip untouched.
    if (info.Type < 0 || info.Type > 3)
        return false;
    const QString crlf = QStringLiteral("\r\n");
    const QString abbreviation = Abbreviation(info.Type);
    QString text = (index >= kPlateWells ? QStringLiteral("Tube: ") : QStringLiteral("Well: ")) +
                   (name.isEmpty() ? QString::number(index) : name);
    text += crlf + QStringLiteral("Type: ") + abbreviation;
    // Replicates count from 0 in the record and from 1 in the tip: replicate 2 of an unknown reads
    // UNK03, and the default -1 reads 00.
    text += crlf + QStringLiteral(" Rep: ") + abbreviation + QString::asprintf("%02d", info.Replicate + 1);
    if (info.Quantity >= 0)
        text += crlf + QStringLiteral("Conc: ") + Format3(info.Quantity) + QLatin1Char(' ') + unit;
    if (info.Type == Unknown || info.Type == Control)
        text += crlf + QStringLiteral("Diln: ") + Format3(info.Dilution);
    tip.Text = text;
    tip.Colour = info.Type == Standard ? clGreen : info.Type == Unknown ? Vcl::clRed : Vcl::clBlack;
    return true;
}

// Ties each tube item to its record in the plate, so the plate must exist before the loop runs.
TPlateModel::TPlateModel() : mPlate(std::make_unique<TWellArray>(0))
{
    for (int t = 1; t <= kTubes; ++t)
    {
        TTubeItem& item = TubeItem(t);
        item.Setup(t, Tube(t));
        item.CircleRect = TubePicture(t);
        item.FrameRect = TubeCell(t);
        item.SamplePlace = TubeEnabled(t);
    }
    ResetTypes();
}

// The plate keeps ownership of the record; an index outside 0 to 111 gives null.
TWell* TPlateModel::Record(int index) const
{
    const TPlace place = PlaceOf(index);
    if (place.Row < 0)
        return nullptr;
    return place.Row == 0 ? Tube(place.Column) : Well(place.Row, place.Column);
}

void TPlateModel::ResetTypes()
{
    // Selection flags and the engine's own records are left as they are.
    for (int index = 0; index < kPositions; ++index)
        if (TWell* well = Record(index))
        {
            well->SampleCode = Empty;
            well->SampleValue = -1.0f;
        }
}

void TPlateModel::ClearWellSelection()
{
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            Well(r, c)->Selected = false;
}

void TPlateModel::ClearTubeSelection()
{
    for (int t = 1; t <= kTubes; ++t)
    {
        // Record and item are cleared together; clearing one alone would leave them disagreeing.
        Tube(t)->Selected = false;
        TubeItem(t).Selected = false;
    }
}

bool TPlateModel::AnySelected() const
{
    for (int index = 0; index < kPositions; ++index)
        if (const TWell* well = Record(index); well && well->Selected)
            return true;
    return false;
}

bool TPlateModel::KeepsSelectionOnRightPress(int row, int column) const
{
    // Header cells never count as selected wells.
    return row >= 1 && column >= 1 && row <= kRows && column <= kColumns && Well(row, column)->Selected;
}

void TPlateModel::SelectRange(int fromRow, int fromColumn, int toRow, int toColumn, bool toggle)
{
    int r1 = std::min(fromRow, toRow), r2 = std::max(fromRow, toRow);
    int c1 = std::min(fromColumn, toColumn), c2 = std::max(fromColumn, toColumn);
    // A drag begun on a row header takes whole rows and one begun on a column header whole
    // columns, wherever the pointer goes. The mode must therefore be set before this call.
    if (mMode == 2)
    {
        c1 = 1;
        c2 = kColumns;
    }
    else if (mMode == 3)
    {
        r1 = 1;
        r2 = kRows;
    }
    // Header cells are row or column 0 and are raised to the first well, so only real wells are
    // looked up.
    r1 = std::max(r1, 1);
    c1 = std::max(c1, 1);
    r2 = std::min(r2, kRows);
    c2 = std::min(c2, kColumns);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
        {
            TWell* well = Well(r, c);
            well->Selected = toggle ? !well->Selected : true;
        }
}

void TPlateModel::GridMouseDown(int row, int column, bool shift, bool ctrl)
{
    mDragging = false;
    row = std::clamp(row, 0, kRows);
    column = std::clamp(column, 0, kColumns);
    // Shift keeps the anchor of the last press without it, so the range runs from there to this
    // cell.
    if (!shift)
    {
        mAnchorRow = row;
        mAnchorColumn = column;
    }
    mLastRow = row;
    mLastColumn = column;
    mCtrl = ctrl;
    mShift = shift;
    mDragging = true;
    // A plain press drops the tube selection, as a plain press on the tubes drops the wells; only
    // Shift or Ctrl lets both stand together.
    if (!shift && !ctrl)
        ClearTubeSelection();
    // Modes: 1 corner, 2 row header, 3 column header, 4 well, 5 tube drag, 0 none.
    if (row == 0 && column == 0)
        mMode = 1;
    else if (column == 0)
        mMode = 2;
    else if (row == 0)
        mMode = 3;
    else
        mMode = 4;
    // The corner takes the whole plate at once, and UpdateGridRange ignores mode 1, so dragging on
    // from it changes nothing.
    if (mMode == 1)
    {
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                Well(r, c)->Selected = ctrl ? !Well(r, c)->Selected : true;
        return;
    }
    if (!ctrl)
        ClearWellSelection();
    SelectRange(mAnchorRow, mAnchorColumn, row, column, ctrl);
}

void TPlateModel::UpdateGridRange(int row, int column)
{
    row = std::clamp(row, 0, kRows);
    column = std::clamp(column, 0, kColumns);
    if (mMode < 2 || mMode > 4)
        return;
    if (!mCtrl)
    {
        ClearWellSelection();
        SelectRange(mAnchorRow, mAnchorColumn, row, column, false);
    }
    else if (row != mLastRow || column != mLastColumn)
    {
        // Undo the range to the last cell, then toggle the range to the new one.
        SelectRange(mAnchorRow, mAnchorColumn, mLastRow, mLastColumn, true);
        // Toggling twice restores a well. After a drag from column 1 to 3 and back to 2, column 3
        // is again as it was before the press.
        SelectRange(mAnchorRow, mAnchorColumn, row, column, true);
    }
    mLastRow = row;
    mLastColumn = column;
}

void TPlateModel::GridMouseMove(int row, int column)
{
    if (mDragging)
        UpdateGridRange(row, column);
}

bool TPlateModel::GridMouseUp(int row, int column)
{
    if (!mDragging)
        return false;
    UpdateGridRange(row, column);
    // Read after the update, which sets the last cell to the release cell, and before the mode is
    // reset.
    const bool single = mMode == 4 && !mCtrl && mAnchorRow == mLastRow && mAnchorColumn == mLastColumn;
    mDragging = false;
    mMode = 0;
    return single;
}

std::vector<int> TPlateModel::HitTubes(QPoint from, QPoint to) const
{
    const QRect span = QRect(from, to).normalized();
    // A click has no area, so it is tested with edges included: a click at 243, 40 hits tubes 1
    // and 3. A real drag must overlap the cell itself.
    const bool empty = from.x() == to.x() || from.y() == to.y();
    std::vector<int> hit;
    for (int t = 1; t <= kTubes; ++t)
    {
        if (!TubeEnabled(t))
            continue;
        const TItemRect& cell = TubeItem(t).FrameRect;
        const bool hits = empty ? Touches(span, cell) : span.intersects(ToQRect(cell));
        if (hits)
            hit.push_back(t);
    }
    return hit;
}

std::vector<int> TPlateModel::UpdateTubes(QPoint point)
{
    // Remembers the selection on entry, so that only net changes are reported; a tube toggled off
    // and on again is not.
    std::array<bool, kTubes + 1> before{};
    for (int t = 1; t <= kTubes; ++t)
        before[static_cast<std::size_t>(t)] = Tube(t)->Selected;
    if (mCtrl)
    {
        // Undoes the toggles of the previous step, so mPreviousPoint must still hold that step's
        // point here.
        for (int t : HitTubes(mAnchorPoint, mPreviousPoint))
            Tube(t)->Selected = !Tube(t)->Selected;
        for (int t : HitTubes(mAnchorPoint, point))
            Tube(t)->Selected = !Tube(t)->Selected;
    }
    else
    {
        ClearTubeSelection();
        for (int t : HitTubes(mAnchorPoint, point))
            Tube(t)->Selected = true;
    }
    std::vector<int> changed;
    for (int t = 1; t <= kTubes; ++t)
    {
        TubeItem(t).Selected = Tube(t)->Selected;
        if (before[static_cast<std::size_t>(t)] != Tube(t)->Selected)
            changed.push_back(t);
    }
    return changed;
}

void TPlateModel::TubeMouseDown(QPoint point, bool shift, bool ctrl, bool right)
{
    // A right press within the last drag's horizontal span keeps the selection, so a menu can act
    // on it. The test needs the old points and must come before they are overwritten.
    const int low = std::min(mAnchorPoint.x(), mCurrentPoint.x());
    const int high = std::max(mAnchorPoint.x(), mCurrentPoint.x());
    if (right && point.x() >= low && point.x() <= high)
        return;
    mShift = shift;
    mCtrl = ctrl;
    mDragging = true;
    mCurrentPoint = point;
    if (!shift)
        mAnchorPoint = point;
    mPreviousPoint = point;
    if (!shift && !ctrl)
        ClearWellSelection();
    mMode = 5;
    if (ctrl)
    {
        for (int t : HitTubes(mAnchorPoint, mCurrentPoint))
            Tube(t)->Selected = !Tube(t)->Selected;
        for (int t = 1; t <= kTubes; ++t)
            TubeItem(t).Selected = Tube(t)->Selected;
    }
    else
    {
        ClearTubeSelection();
        for (int t : HitTubes(mAnchorPoint, mCurrentPoint))
        {
            Tube(t)->Selected = true;
            TubeItem(t).Selected = true;
        }
    }
}

std::vector<int> TPlateModel::TubeMouseMove(QPoint point)
{
    if (!mDragging)
        return {};
    // A point on the anchor's line would make an empty rectangle of a drag.
    if (point.x() == mAnchorPoint.x())
        point.rx() += 1;
    if (point.y() == mAnchorPoint.y())
        point.ry() += 1;
    mCurrentPoint = point;
    std::vector<int> changed;
    if (mMode == 5)
        changed = UpdateTubes(point);
    // Moved on only after UpdateTubes has used the old point for its undo.
    mPreviousPoint = mCurrentPoint;
    return changed;
}

// The point is not nudged as in a move, so a click released where it was pressed hits the same
// tubes again and the selection stays as the press left it.
void TPlateModel::TubeMouseUp(QPoint point)
{
    if (!mDragging)
        return;
    mCurrentPoint = point;
    if (mMode == 5)
        UpdateTubes(point);
    mPreviousPoint = point;
    mDragging = false;
    mMode = 0;
}

// Where cells meet, the lowest tube number wins: 243, 40 gives tube 1, not 3.
int TPlateModel::TubeAt(QPoint point) const
{
    const QRect box(point, QSize(2, 2));
    for (int t = 1; t <= kTubes; ++t)
        if (Tube(t) && Touches(box, TubeItem(t).FrameRect))
            return t;
    return 0;
}

// With B01 to B03 selected, indexes 12, 13 and 14 all go out with head 12; with Shift each is its
// own head. Tubes selected along with wells join the group headed by the first well.
int TPlateModel::Assign(const TEnginePort& port, const TAssignment& a, bool shift)
{
    int head = -1;
    int last = -1;
    auto assign = [&](int index, TWell* well) {
        well->SampleCode = static_cast<uint8_t>(a.Type);
        // The record keeps only the quantity; the dilution goes to the engine alone.
        well->SampleValue = a.Quantity;
        if (head == -1 || a.Type == Empty || a.Type == Excluded || shift)
            head = index;
        if (port.SetWellInfo)
            port.SetWellInfo(index, a.Type, a.Quantity, a.Dilution, head);
        last = index;
    };
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (TWell* well = Well(r, c); well->Selected)
                assign(WellIndex(r, c), well);
    for (int t = 1; t <= kTubes; ++t)
        if (TTube* tube = Tube(t); tube && tube->Selected)
            assign(TubeIndex(t), tube);
    return last;
}

// Moving from one well to another takes two moves: the first hides the old tip and clears the
// state, the second finds a new index and shows its tip.
bool TPlateModel::TipMove(int index, const TEnginePort& port, const QString& unit, TTip& tip, bool& hide)
{
    hide = false;
    if (index == Tip.Index)
        return false;
    if (Tip.Shown)
    {
        // The next move shows the new tip.
        hide = true;
        Tip = {};
        return false;
    }
    // Stored before the checks, so a position without a tip is not read from the engine again on
    // each move over it.
    Tip.Index = index;
    if (index < 0)
        return false;
    const TWell* record = Record(index);
    const TWellInfo info = ReadWellInfo(port, index);
    if (!TipOf(info, index, record ? record->SampleID : QString(), unit, tip))
        return false;
    Tip.Shown = true;
    return true;
}
} // namespace Kelvara
