/*
 * Keeps a state for each well and tube and a single current mark, and has the delegates paint
 * them. Setters store first and then repaint the one cell through its model, so the painter, which
 * gets this view, finds the new value. The state arrays are sized once in the constructor, and
 * positions are checked against them. The tubes' visibility also decides the aspect ratio.
 */
#include "acq/TAcqTrayView.h"

#include "acq/TAcqPlateDelegate.h"
#include "acq/TAcqTubeDelegate.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QItemSelectionModel>

TAcqTrayView::TAcqTrayView(QWidget* parent) : TTrayView(parent)
{
    // The view does not own its delegate, so the old one is fetched here and deleted only after
    // the new one is set; the view never points to a deleted delegate.
    QAbstractItemDelegate* oldPlateDelegate = plateView()->itemDelegate();
    auto* plateDelegate = new TAcqPlateDelegate(plateView());
    plateDelegate->setModel(plateModel());
    plateDelegate->setTrayView(this);
    plateView()->setItemDelegate(plateDelegate);
    delete oldPlateDelegate;

    QAbstractItemDelegate* oldTubeDelegate = tubeView()->itemDelegate();
    auto* tubeDelegate = new TAcqTubeDelegate(tubeView());
    tubeDelegate->setModel(tubeModel());
    tubeDelegate->setTrayView(this);
    tubeView()->setItemDelegate(tubeDelegate);
    delete oldTubeDelegate;

    // Stored row by row: with 12 columns, row 1, column 0 is entry 12.
    mWellStates.assign(std::size_t(plateModel()->rowCount() * plateModel()->columnCount()), 0);
    mTubeStates.assign(TTrovlaneTubeModel::kSampleTubes, 0);
}

// Row and column are checked apart: row 0, column 12 is no other name for B01.
void TAcqTrayView::setWellState(int row, int column, int state)
{
    if (!plateModel()->hasCell(row, column))
        return;
    const std::size_t at = std::size_t(row * plateModel()->columnCount() + column);
    if (at >= mWellStates.size())
        return;
    mWellStates[at] = state;
    repaintCell(plateModel()->index(row, column));
}

void TAcqTrayView::setTubeState(int tube, int state)
{
    if (tube < 1 || tube > int(mTubeStates.size()))
        return;
    // Tubes count from 1, entries from 0: tube 10 is entry 9.
    mTubeStates[std::size_t(tube - 1)] = state;
    repaintCell(tubeIndex(tube));
}

void TAcqTrayView::resetStates()
{
    std::fill(mWellStates.begin(), mWellStates.end(), 0);
    std::fill(mTubeStates.begin(), mTubeStates.end(), 0);
    mCurrentWellIndex = QPersistentModelIndex();
    mCurrentTubeIndex = QPersistentModelIndex();
    clearSelection();
    // Whole tables are redrawn, so the cells that lose a state or mark need no repaint of their
    // own.
    plateView()->viewport()->update();
    tubeView()->viewport()->update();
}

void TAcqTrayView::clearCurrentMarks()
{
    // Copied before the marks are dropped: the repaint needs the old positions, and must run when
    // the cells are no longer current.
    const QModelIndex well = mCurrentWellIndex;
    const QModelIndex tube = mCurrentTubeIndex;
    mCurrentWellIndex = QPersistentModelIndex();
    mCurrentTubeIndex = QPersistentModelIndex();
    repaintCell(well);
    repaintCell(tube);
}

// An index of the other table, or of no table of this view, only clears the mark.
void TAcqTrayView::setCurrentWell(const QModelIndex& index)
{
    // Drops the tube mark as well, so plate and tubes never carry a mark at the same time.
    clearCurrentMarks();
    if (!index.isValid() || index.model() != plateModel())
        return;
    mCurrentWellIndex = index;
    repaintCell(index);
}

void TAcqTrayView::setCurrentTube(const QModelIndex& index)
{
    clearCurrentMarks();
    if (!index.isValid() || index.model() != tubeModel())
        return;
    mCurrentTubeIndex = index;
    repaintCell(index);
}

int TAcqTrayView::wellState(int row, int column) const
{
    if (!plateModel()->hasCell(row, column))
        return 0;
    const std::size_t at = std::size_t(row * plateModel()->columnCount() + column);
    return at < mWellStates.size() ? mWellStates[at] : 0;
}

int TAcqTrayView::tubeState(int tube) const
{
    if (tube < 1 || tube > int(mTubeStates.size()))
        return 0;
    return mTubeStates[std::size_t(tube - 1)];
}

double TAcqTrayView::aspectRatio(QSize)
{
    return mAspectRatio;
}

void TAcqTrayView::setTubesVisible(bool visible)
{
    tubeView()->setVisible(visible);
    // Without the tubes the view is wider than high, about 1.34 to 1.
    mAspectRatio = visible ? 1.0 : 241.0 / 180.0;
    updateAspectRatio();
}

bool TAcqTrayView::firstSelectedWell(int& row, int& column) const
{
    const QModelIndexList selected = plateView()->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return false;
    // First in the selection model's order, which need not be the top left cell. Without a
    // selection row and column stay untouched.
    row = selected.first().row();
    column = selected.first().column();
    return true;
}

void TAcqTrayView::repaintCell(const QModelIndex& index)
{
    // The empty value carries no data; the call only has this cell redrawn. The model comparison
    // picks the table, and an invalid index, such as a mark that was never set, does nothing.
    if (index.isValid() && index.model() == plateModel())
        plateModel()->setData(index, QVariant());
    else if (index.isValid() && index.model() == tubeModel())
        tubeModel()->setData(index, QVariant());
}
