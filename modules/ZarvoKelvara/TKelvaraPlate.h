// The quantitation window's plate map without widgets: the positions and their indexes, the well types, the
// tube rack's geometry, the mouse selection rules, the well-types menu, the assignment of a type and the
// well tool tip. The window draws it and forwards the operator's actions; the engine is reached through a
// port, so tests drive it alone.
#pragma once

#include "vcl/TVclFormat.h"
#include "worklist/TTubeItem.h"
#include "worklist/TWellArray.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvara
{
constexpr int kRows = 8;
constexpr int kColumns = 12;
constexpr int kPlateWells = 96;
constexpr int kTubes = 16;
constexpr int kPositions = 112;

// Plate well (row, column) from 1 is (r - 1) x 12 + (c - 1); tube t is 95 + t.
constexpr int WellIndex(int row, int column) { return (row - 1) * kColumns + (column - 1); }
constexpr int TubeIndex(int tube) { return 95 + tube; }
// Row 0 is a tube, its number in column; row -1 for an index outside 0..111.
struct TPlace
{
    int Row = -1;
    int Column = -1;
    bool operator==(const TPlace&) const = default;
};
TPlace PlaceOf(int index);
int IndexOf(const TPlace& place);

enum EWellType
{
    Standard = 0,
    Unknown = 1,
    Control = 2,
    Blank = 3,
    Empty = 4,
    Excluded = 5
};
struct TWellType
{
    int Type;
    const char* Abbreviation;
    Vcl::TColor Colour;
    const char* Legend;
};
const std::array<TWellType, 6>& WellTypes();
QString Abbreviation(int type); // empty outside 0..5
Vcl::TColor TypeColour(int type); // white outside 0..5

// The tube rack of the tube view (paint-box pixels).
TItemRect TubePicture(int tube);
TItemRect TubeCell(int tube);
bool TubeEnabled(int tube);
// Tubes 11 to 16 are drawn in their rack colour whatever their type.
Vcl::TColor TubeFill(int tube, int type);

// The plate map's layout with the tubes hidden or shown.
struct TTubesLayout
{
    const char* Caption;
    int GridTop, GridHeight, GridWidth, CellSize, ButtonsLeft;
    int InfoTop, InfoLeft, InfoHeight, InfoWidth;
};
const TTubesLayout& TubesLayout(bool hidden);
// The plate map group's width, with its legend and button column (80 wide) at the right.
constexpr int kPlateMapColumnWidth = 80;
int PlateMapWidth(const TTubesLayout& layout);
// The layout fitted into a group at most `room` wide: the grid's cells shrink and the legend and button
// column moves left, and the hint leaves the column's place, so that nothing overlaps.
TTubesLayout FitTubesLayout(const TTubesLayout& layout, int room);
// The bottom of the legend and button column.
constexpr int kPlateMapColumnBottom = 134 + 4 * 28;
// The plate map group's height: 302, more when the hint lies lower.
int PlateMapHeight(const TTubesLayout& layout);

// The engine's record of one position; every output set before the engine is asked, so a position the
// engine does not know reads as empty instead of keeping the last one's values.
struct TWellInfo
{
    int Type = Empty;
    float MFI = -1.0f;
    float Quantity = -1.0f;
    float Dilution = 1.0f;
    int Replicate = -1;
    QString Label;
};

// The engine functions the plate map and the well list use.
struct TEnginePort
{
    std::function<void(int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                       char* label, int size)>
        GetKVWellInfo;
    std::function<void(int index, int type, float quantity, float dilution, int head)> SetWellInfo;
    std::function<float(int index)> GetAvgQtyForReplicate;
    std::function<float(int index)> GetCVQtyForReplicate;
};
TWellInfo ReadWellInfo(const TEnginePort& port, int index);

// The well-types menu: the lines of a comma-separated list sorted by value (empty lines as 0).
QStringList SortedLines(const QString& text, bool largestFirst);
struct TMenuItem
{
    QString Caption;
    int Tag;
    bool operator==(const TMenuItem&) const = default;
};
// One item per distinct value of a sorted list, tagged base + its line.
std::vector<TMenuItem> MenuItems(const QStringList& sorted, int base);

// What a menu tag assigns.
struct TAssignment
{
    int Type = Empty;
    float Quantity = -1.0f;
    float Dilution = 1.0f;
};
TAssignment AssignmentOfTag(int tag, const QStringList& standards, const QStringList& dilutions);

// The tool tip of a position: only types 0 to 3 have one.
struct TTip
{
    QString Text;
    Vcl::TColor Colour = Vcl::clBlack;
};
bool TipOf(const TWellInfo& info, int index, const QString& name, const QString& unit, TTip& tip);

// The plate model: a worklist well array (types, quantities, selection) and the tube items.
class TPlateModel
{
public:
    TPlateModel();

    TWell* Well(int row, int column) const { return mPlate->GetWell(row, column); }
    TTube* Tube(int tube) const { return mPlate->GetTube(tube); }
    TWell* Record(int index) const;
    const TTubeItem& TubeItem(int tube) const { return mTubeItems[static_cast<std::size_t>(tube - 1)]; }
    TTubeItem& TubeItem(int tube) { return mTubeItems[static_cast<std::size_t>(tube - 1)]; }

    void ResetTypes();
    void ClearWellSelection();
    void ClearTubeSelection();
    bool AnySelected() const;

    // The plate grid's mouse rules (grid cells: row and column 0 are the headers).
    void GridMouseDown(int row, int column, bool shift, bool ctrl);
    void GridMouseMove(int row, int column);
    // True when the release makes a single well to open (mode 4, no Ctrl, one cell).
    bool GridMouseUp(int row, int column);
    // The tube view's mouse rules (paint-box pixels).
    void TubeMouseDown(QPoint point, bool shift, bool ctrl, bool right);
    // The tubes whose selection changed.
    std::vector<int> TubeMouseMove(QPoint point);
    void TubeMouseUp(QPoint point);
    // Whether a right press on the grid keeps the selection (a selected plate well).
    bool KeepsSelectionOnRightPress(int row, int column) const;
    bool Dragging() const { return mDragging; }
    int Mode() const { return mMode; }

    // The menu click: every selected well row by row, then every selected tube, given the type; one
    // replicate group headed by the first unless linked is false or the type is Empty or Excluded. The
    // last assigned index, or -1.
    int Assign(const TEnginePort& port, const TAssignment& assignment, bool shift);

    // The mouse-move tool tip: the index under the pointer, or -1; true when a tip is to be shown (tip
    // filled), false with hide set when a shown one goes.
    struct TTipState
    {
        bool Shown = false;
        int Index = -1;
    };
    TTipState Tip;
    bool TipMove(int index, const TEnginePort& port, const QString& unit, TTip& tip, bool& hide);
    void HideTip() { Tip = {}; }

    int TubeAt(QPoint point) const; // the first tube whose cell touches the 2 x 2 box at the point, or 0

private:
    void SelectRange(int fromRow, int fromColumn, int toRow, int toColumn, bool toggle);
    void UpdateGridRange(int row, int column);
    std::vector<int> HitTubes(QPoint from, QPoint to) const;
    std::vector<int> UpdateTubes(QPoint point);

    // The worklist's well array alone: the library's worklist is not touched by the plate map.
    std::unique_ptr<TWellArray> mPlate;
    std::array<TTubeItem, kTubes> mTubeItems;
    bool mShift = false;
    bool mCtrl = false;
    bool mDragging = false;
    int mMode = 0;
    QPoint mAnchorPoint;
    QPoint mCurrentPoint;
    QPoint mPreviousPoint;
    int mAnchorRow = 1, mAnchorColumn = 1;
    int mLastRow = 1, mLastColumn = 1;
};
} // namespace Kelvara
