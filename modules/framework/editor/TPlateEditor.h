// The worklist page's plate grid and tube view with the page's selection state: how the operator picks
// wells and tube places with mouse and keys, how they are drawn, and the list of selected containers the
// value fields work on. Core-free: the run state comes through IEditorRunState, the page's fields through
// its hooks. The worklist editor's window uses them too, with its options and no run state.
#pragma once

#include "editor/TEditorRunState.h"
#include "vcl/TVclFormat.h"
#include "worklist/TTubeItem.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class TPlateEditor;
class TWorklist;

// Where the worklist editor's window draws and selects otherwise than the device form's page; the
// defaults are the page's.
struct TPlateEditorOptions
{
    int CellSize = 25; // the wells; the headers are 20
    QSize TubeViewSize{335, 136};
    // Places from here to 16 are reserved (automation: from 2); a reserved place 10 is the cleaning fluid.
    int FirstWashPlace = 10;
    bool ShiftExtendsOnGrid = true;
    // The check assays 9 and 10 select one well, without Ctrl, drag or headers.
    bool CheckAssaysPickOneWell = true;
    // A band of no width or height hits a tube by its edges in the tube's cell, not by the point alone.
    bool ClickHitsByBandEdges = false;
    // The release applies the band to the release point itself, moved or not (not shifted one pixel).
    bool ReleaseUnshifted = false;
    // The selected list takes every selected place 1 to 16, not only the sample places.
    bool CollectsAllPlaces = false;
    // The label's right end from its frame's right edge; -1: 4 pixels, 7 for places 1 and 2.
    int TubeLabelInset = -1;
    // Lays an item out in the rack; none: TTubeItem::Setup.
    void (*SetupTubeItem)(TTubeItem& item, int index, TTube* tube) = nullptr;
};

// fPlateGrid: 13 x 9 cells, a fixed header row and column of 20 pixels, wells of 25 (or the options'), no
// scroll bars.
class TPlateGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 13;
    static constexpr int RowCount = 9;
    static constexpr int DefaultCellSize = 25;
    static constexpr int FixedSize = 20;
    static constexpr int GridLineWidth = 1;

    TPlateGrid(TPlateEditor& editor, QWidget* parent, int cellSize = DefaultCellSize);

    QRect CellRect(int column, int row) const;
    // The cell under a pixel of the grid (clamped into it).
    void MouseToCell(int x, int y, int& column, int& row) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int ColumnLeft(int column) const;
    int RowTop(int row) const;
    TPlateEditor& mEditor;
    int mCellSize;
};

// TubeView: a paint box of 335 x 136 (or the options' size) with the 16 tube places.
class TTubeView : public QWidget
{
    Q_OBJECT
public:
    TTubeView(TPlateEditor& editor, QWidget* parent, QSize size);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPlateEditor& mEditor;
};

class TPlateEditor
{
public:
    // The worklist is the page's; the run state the window's. Both outlive the editor or are replaced.
    TPlateEditor(IEditorRunState& runState, QWidget* parent, const TPlateEditorOptions& options = {});
    // No run: nothing is drawn as run, nothing is finished.
    TPlateEditor(const TPlateEditorOptions& options, QWidget* parent);
    // Takes its grid and tube view with it, when their parent has not already.
    ~TPlateEditor();
    TPlateEditor(const TPlateEditor&) = delete;
    TPlateEditor& operator=(const TPlateEditor&) = delete;

    // Takes a (new) worklist: the 16 tube items are linked to its tubes, places 10 (the options' first wash
    // place) to 16 reserved.
    void SetWorklist(TWorklist* worklist);
    TWorklist* Worklist() const { return mWorklist; }
    // The replicate choice whose entries follow the selection (may be none).
    void SetReplicateList(QComboBox* list) { mReplicates = list; }
    // Automation reserves places 2 to 10 too; from the next paint on.
    void SetAutomationMode(bool on);
    bool AutomationMode() const { return mAutomation; }
    // Reserves the places the mode leaves no samples: 10 (the first wash place) to 16, with automation 2 to 16.
    void ApplyTubePlaces();
    // Places from..16 reserved and not selected.
    void ReserveTubePlaces(int from);

    // Hooks of the page: update its value controls, write its fields into the container Enter leaves,
    // give the sample ID field the focus, take the focus off the fields (a tube press).
    std::function<void()> UpdateWellControls;
    std::function<void(TWell&)> WriteFields;
    std::function<void()> FocusSampleID;
    std::function<void()> ClearFocus;

    // Grid events.
    void fPlateGridMouseDown(Qt::KeyboardModifiers modifiers, int x, int y);
    void fPlateGridMouseMove(int x, int y);
    void fPlateGridMouseUp(int x, int y);
    // Enter on the grid or in a value field: on to the next (Shift: the previous) acquire container.
    void fPlateGridKeyPress(int key);
    // The value fields' key handler: Enter runs the grid's Enter and is swallowed (true); any other key
    // marks the worklist modified through the hook.
    bool WorklistEditKeyPress(int key);
    std::function<void()> MarkModified;

    // Tube view events.
    void fTubeViewMouseDown(Qt::KeyboardModifiers modifiers, int x, int y);
    void fTubeViewMouseMove(int x, int y);
    void fTubeViewMouseUp(int x, int y);

    // Selects (toggles) the tubes the rectangle from the anchor point to the point hits; whether any changed.
    bool SelectTubes(QPoint point, bool toggle);
    // Each item with a tube takes its tube's Selected as current, keeping the previous; whether any differs.
    bool FilterTubeSelection();
    void DeselectAllTubes();
    void DeselectAllWells();

    // Rebuilds the selected list, count class and kind; fits the replicate entries to the selection.
    void CollectSelection();

    // Colours as painted now (they may ask the library for the next container).
    Vcl::TColor WellColour(int row, int column);
    Vcl::TColor TubeColour(int index);
    QString TubeLetter(int index) const;

    void Repaint();

    // Drawing.
    void fPlateGridDrawCell(QPainter& painter, int column, int row, const QRect& cell);
    void TubeViewPaint(QPainter& painter);

    TPlateGrid* fPlateGrid = nullptr;
    TTubeView* TubeView = nullptr;
    std::array<TTubeItem, 17> TubeItems; // 1 to 16

    // The selection state.
    QPoint AnchorPoint;
    QPoint CurrentPoint;
    QPoint LastPoint;
    int AnchorRow = 1;
    int AnchorColumn = 1;
    int LastRow = 1;
    int LastColumn = 1;
    bool Dragging = false;
    bool Moved = false;
    bool Extend = false;
    bool Toggle = false;
    int DragMode = 0; // 0 none, 1 all wells, 2 rows, 3 columns, 4 well rectangle, 5 tube rectangle
    std::vector<TWell*> SelectedList;
    std::vector<TWell*> PreviousSelectedList;
    std::vector<TTubeItem*> SelectedTubeItems;
    int CountClass = 0; // 0 none, 1 one, 2 several
    int Kind = 0;       // 0 none, 1 wells only, 2 tubes only, 3 both
    bool Updating = false;

private:
    TPlateEditor(IEditorRunState* runState, const TPlateEditorOptions& options, QWidget* parent);
    bool IsCheckAssay() const;
    bool Running() const { return mRun && mRun->WorklistRunning(); }
    int FirstReserved() const { return mAutomation ? 2 : mOptions.FirstWashPlace; }
    // Whether the band from the anchor point to the point hits the item's frame.
    bool TubeHit(QPoint point, const TTubeItem& item) const;
    // Whether the well lies at or before the current container (a well) in the worklist's order.
    bool AtOrBeforeCurrent(int row, int column) const;
    // Whether a tube place can no more be chosen in the run.
    bool TubeFinished(int index) const;
    // Selects (toggle: flips) the range of the drag mode from the anchor cell to the cell.
    void ApplyGridRange(int column, int row, bool toggle);
    // The containers Enter walks, in the worklist's order.
    std::vector<TWell*> AcquireOrder() const;

    IEditorRunState* mRun;
    TPlateEditorOptions mOptions;
    QPointer<QWidget> mGrid;
    QPointer<QWidget> mTubes;
    TWorklist* mWorklist = nullptr;
    QComboBox* mReplicates = nullptr;
    bool mAutomation = false;
};
