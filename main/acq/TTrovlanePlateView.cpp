/*
 * Sets up a table painted by the plate delegate and supplies what the shared base class asks of
 * it: the accepted model kind, the tool tip position and the sort of the base's acquisition list.
 * A selection change goes out as itemClicked when exactly one cell was added, and in every case as
 * signalShowWellParams.
 */
#include "acq/TTrovlanePlateView.h"

#include "acq/TLineWidget.h"
#include "acq/TTrovlanePlateDelegate.h"
#include "acq/TTrovlaneTrayModel.h"

#include <QHeaderView>

TTrovlanePlateView::TTrovlanePlateView(QWidget* parent) : TTrovlaneTableView(parent)
{
    setItemDelegate(new TTrovlanePlateDelegate(this));
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()})
    {
        header->setSectionsClickable(true);
        header->setHighlightSections(true);
        // Stops the user from dragging sections; fitCellsToViewport can still size them from code.
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    mLineWidget = new TLineWidget(this);
    mLineWidget->setGeometry(0, 0, 1, 200);
    mLineWidget->raise();
}

int TTrovlanePlateView::heightForWidth(int width) const
{
    return width * 3 / 4;
}

// With B1 and A2 listed, by row gives A2, B1 and by column B1, A2; a listed cell outside the
// current grid drops out.
void TTrovlanePlateView::sortPlateAcquisitionList(bool byRow)
{
    TTrovlaneTrayModel* model = trayModel();
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    QModelIndexList sorted;
    for (int outer = 0; outer < (byRow ? rows : columns); ++outer)
        for (int inner = 0; inner < (byRow ? columns : rows); ++inner)
        {
            const QModelIndex index = byRow ? model->index(outer, inner) : model->index(inner, outer);
            if (mAcquisitionList.contains(index))
                sorted.append(index);
        }
    mAcquisitionList = sorted;
}

bool TTrovlanePlateView::acceptsModel(QAbstractItemModel* model) const
{
    return qobject_cast<TTrovlanePlateModel*>(model) != nullptr;
}

QPoint TTrovlanePlateView::toolTipPosition(const QModelIndex& index) const
{
    // The point's x carries the row and its y the column, as viewportEvent reads them.
    return {index.row(), index.column()};
}

void TTrovlanePlateView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // This holds only the newly selected cells, so adding one cell to a larger selection still
    // reports a click on it, while a block of several does not.
    const QModelIndexList added = selected.indexes();
    if (added.size() == 1)
        emit itemClicked(added.first());
    emit signalShowWellParams();
}
