// The plate and tube rack of the instrument in the Acquire mode: which wells and tubes of the running
// worklist are still to be acquired (state 1), which are done (state 3), and which one is being acquired now
// (the current mark). The worklist editor's tray view with acquisition painters, a state per cell, and a
// width-to-height ratio that keeps its shape in the workspace.
#pragma once

#include "acq/TAcqTrayAccess.h"
#include "kit/TAspectRatioMixIn.h"
#include "acq/TTrayView.h"

#include <QPersistentModelIndex>

#include <vector>

class TAcqTrayView : public TTrayView, public TAspectRatioMixIn, public TAcqTrayAccess
{
    Q_OBJECT
public:
    explicit TAcqTrayView(QWidget* parent = nullptr);

    // Cell states: 0 not on the worklist, 1 to be acquired, 3 acquired; others paint like 0.
    // Positions outside the plate or outside tubes 1 to 10 are ignored and read as 0.
    virtual void setWellState(int row, int column, int state);
    virtual void setTubeState(int tube, int state);
    // All states 0, no current mark, no selection.
    virtual void resetStates();
    // Moves the current mark to the plate cell or the tube cell; an invalid index only clears it.
    virtual void setCurrentWell(const QModelIndex& index);
    virtual void setCurrentTube(const QModelIndex& index);

    int wellState(int row, int column) const;
    int tubeState(int tube) const;
    // The cell that carries the current mark, of the plate or of the tubes; invalid when none.
    QModelIndex currentWellIndex() const { return mCurrentWellIndex; }
    QModelIndex currentTubeIndex() const { return mCurrentTubeIndex; }

    double aspectRatio(QSize frameSize) override;

    // What the run controls ask of the tray.
    // Hides the tubes for the single-sample look; the view then keeps the plate's ratio.
    void setTubesVisible(bool visible) override;
    bool firstSelectedWell(int& row, int& column) const override;
    void selectWell(int row, int column) override { TTrayView::selectWell(row, column); }
    void setPlateDisabled(bool disabled) override { TTrayView::setPlateDisabled(disabled); }
    void setTubesDisabled(bool disabled) override { TTrayView::setTubesDisabled(disabled); }

private:
    void repaintCell(const QModelIndex& index);
    void clearCurrentMarks();

    QPersistentModelIndex mCurrentWellIndex;
    QPersistentModelIndex mCurrentTubeIndex;
    std::vector<int> mWellStates;
    std::vector<int> mTubeStates;
    double mAspectRatio = 1.0;
};
