/*
 * Shows the rack without headers and works in tube numbers where the plate table works in rows and
 * columns: sorting, tool tips and selection go through the tube model's mapping. selectionChanged
 * enforces what may be selected by taking unwanted cells out again before it tells the owner.
 */
#include "acq/TTrovlaneTubeView.h"

#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeDelegate.h"

#include <QHeaderView>
#include <QSignalBlocker>

TTrovlaneTubeView::TTrovlaneTubeView(QWidget* parent) : TTrovlaneTableView(parent)
{
    setItemDelegate(new TTrovlaneTubeDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
}

int TTrovlaneTubeView::heightForWidth(int width) const
{
    const TTrovlaneTrayModel* model = trayModel();
    // Without a model the rack's 3 by 7 shape is used, which also avoids a division by zero: a
    // width of 250 gives 107.
    if (!model || model->columnCount() == 0)
        return width * 3 / 7;
    return width * model->rowCount() / model->columnCount();
}

int TTrovlaneTubeView::tubeNumberAt(int row, int column) const
{
    return TTrovlaneTubeModel::tubeNumberAt(row, column);
}

QModelIndex TTrovlaneTubeView::indexOfTube(int tube) const
{
    int row = 0;
    int column = 0;
    if (!trayModel() || !TTrovlaneTubeModel::cellOfTube(tube, row, column))
        return {};
    return trayModel()->index(row, column);
}

// Tubes are visited in rising number, so 7, 3 becomes 3, 7; cells without a tube and tubes above
// tubeCount() drop out of the list.
void TTrovlaneTubeView::sortTubeAcquisitionList()
{
    QModelIndexList sorted;
    for (int tube = 1; tube <= tubeCount(); ++tube)
    {
        const QModelIndex index = indexOfTube(tube);
        if (mAcquisitionList.contains(index))
            sorted.append(index);
    }
    mAcquisitionList = sorted;
}

bool TTrovlaneTubeView::acceptsModel(QAbstractItemModel* model) const
{
    return qobject_cast<TTrovlaneTubeModel*>(model) != nullptr;
}

QPoint TTrovlaneTubeView::toolTipPosition(const QModelIndex& index) const
{
    // The row is always -1 and the column is the tube number less one: 0 for tube 1, 15 for tube
    // 16, and -1 for a cell without a tube.
    return {-1, tubeNumberAt(index.row(), index.column()) - 1};
}

void TTrovlaneTubeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QItemSelectionModel* selection = selectionModel())
    {
        {
            // Quietly: the cells dropped here are no change the owner should hear of.
            const QSignalBlocker blocker(selection);
            // The loop walks a copy of the selection, so deselecting does not disturb it. With
            // signals on, each deselection would call this method again.
            for (const QModelIndex& index : selection->selectedIndexes())
            {
                const int tube = tubeNumberAt(index.row(), index.column());
                if (tube == 0 || isUnselectable(tube))
                    selection->select(index, QItemSelectionModel::Deselect);
            }
        }
        // The blocked signals would have told the view which cells to repaint, so the whole
        // viewport is repainted.
        viewport()->update();
        // Counted after the clean-up: dragging over tube 9 and a blank cell leaves one tube and
        // reports a click on it. A single cell left over from an earlier selection reports none.
        const QModelIndexList remaining = selection->selectedIndexes();
        if (remaining.size() == 1 && selected.contains(remaining.first()))
            emit itemClicked(remaining.first());
    }
    QTableView::selectionChanged(selected, deselected);
    emit signalShowWellParams();
}
