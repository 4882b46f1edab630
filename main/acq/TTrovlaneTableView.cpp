/*
 * Runs the behaviour the plate and tube tables share. setModel checks the model's kind, hands it
 * to the base view and the cell delegate, empties the acquisition list and sizes the cells, which
 * resizeEvent sizes again. Clicks, menu actions and tool tip requests leave as signals for the
 * owner to act on, and pressModifiers tells a listener which keys were held while a press is
 * handled. Each paint pass runs between the delegate's preparePaint and finishPaint. A derived
 * table must install its delegate before a model is set, or the delegate is not given the model.
 */
#include "acq/TTrovlaneTableView.h"

#include "kit/TMainWindowServices.h"
#include "acq/TTrovlaneCellDelegate.h"
#include "acq/TTrovlaneTrayModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QToolTip>

TTrovlaneTableView::TTrovlaneTableView(QWidget* parent) : QTableView(parent)
{
    setPalette(QColor::fromHsv(220, 10, 240));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab moves on to the next widget instead of from cell to cell.
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    // The tray view switches the menu on when its owner allows it.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The cells share the viewport: the 24 columns of a 384-well plate are narrower than a header's default.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);

    mAcquisitionAction = new QAction(tr("Select for Acquisition"), this);
    connect(mAcquisitionAction, &QAction::triggered, this, &TTrovlaneTableView::createGroup);
    addAction(mAcquisitionAction);
    mCopyAction = new QAction(tr("Copy to Clipboard"), this);
    connect(mCopyAction, &QAction::triggered, this, &TTrovlaneTableView::copy);
    addAction(mCopyAction);
    mExportAction = new QAction(tr("Export to CSV"), this);
    connect(mExportAction, &QAction::triggered, this, &TTrovlaneTableView::exportCSV);
    addAction(mExportAction);
}

// A null model skips the kind check; any other must pass acceptsModel or qFatal ends the program,
// and the static_cast below relies on that.
void TTrovlaneTableView::setModel(QAbstractItemModel* model)
{
    if (model && !acceptsModel(model))
        qFatal("%s::setModel - illegal model", metaObject()->className());
    mModel = static_cast<TTrovlaneTrayModel*>(model);
    QTableView::setModel(model);
    if (TTrovlaneCellDelegate* delegate = cellDelegate())
        delegate->setModel(model);
    // The list holds plain model indexes, which belong to the model they came from and match no
    // cell of another.
    mAcquisitionList.clear();
    fitCellsToViewport();
}

void TTrovlaneTableView::setTableModel(TTrovlaneTrayModel* model)
{
    setModel(model);
}

TTrovlaneCellDelegate* TTrovlaneTableView::cellDelegate() const
{
    return qobject_cast<TTrovlaneCellDelegate*>(itemDelegate());
}

// Row i gets floor((i + 1) H / n) - floor(i H / n) pixels, so rounding never leaves a gap or a scroll bar.
void TTrovlaneTableView::fitCellsToViewport()
{
    if (!mModel)
        return;
    const int rows = mModel->rowCount();
    const int columns = mModel->columnCount();
    // A viewport 101 high leaves 100 for 8 rows, which get 12, 13, 12, 13 and so on, 100 in sum.
    // With fewer pixels than rows, qMax still gives each row 1.
    const int height = viewport()->height() - 1;
    const int width = viewport()->width() - 1;
    for (int row = 0; row < rows; ++row)
        setRowHeight(row, qMax(1, (row + 1) * height / rows - row * height / rows));
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, qMax(1, (column + 1) * width / columns - column * width / columns));
}

QSize TTrovlaneTableView::sizeHint() const
{
    return {250, heightForWidth(width())};
}

void TTrovlaneTableView::setMenuText(QString text)
{
    mAcquisitionAction->setText(text);
}

QString TTrovlaneTableView::menuText() const
{
    return mAcquisitionAction->text();
}

// A cell outside the grid or already listed is ignored, as is a call without a model; the order of
// the calls becomes the acquisition order.
void TTrovlaneTableView::appendToAcquisitionList(int row, int column)
{
    if (mModel && mModel->hasCell(row, column) && !mAcquisitionList.contains(mModel->index(row, column)))
        mAcquisitionList.append(mModel->index(row, column));
}

void TTrovlaneTableView::markSelectionForAcquisition(bool add)
{
    // Newly marked cells follow the order of selectedIndexes, which Qt leaves unsorted; the
    // derived tables' sort methods put the list in order.
    const QModelIndexList selected = selectedIndexes();
    for (const QModelIndex& index : selected)
    {
        // A cell already marked keeps its place: the list names each cell once.
        if (add)
        {
            if (!mAcquisitionList.contains(index))
                mAcquisitionList.append(index);
        }
        else
            removeAllOccurrences(mAcquisitionList, index);
    }
}

int TTrovlaneTableView::removeAllOccurrences(QModelIndexList& list, const QModelIndex& index)
{
    return int(list.removeAll(index));
}

void TTrovlaneTableView::copy()
{
    emit signalCopyToClipboard();
}

void TTrovlaneTableView::createGroup()
{
    emit signalAcquireClicked();
}

void TTrovlaneTableView::exportCSV()
{
    emit signalExportCSV();
}

// A click on the cell that is already the only one selected changes no selection, yet it is a click: the
// Acquire mode makes that well's run current again.
void TTrovlaneTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QModelIndexList only = {index};
    // Read before the base class handles the press, since that may change the selection.
    const bool wasOnly = index.isValid() && selectionModel() && selectionModel()->selectedIndexes() == only;
    // Set around the base call because that call can run selectionChanged, whose itemClicked
    // listeners may ask pressModifiers for the held keys.
    mPressModifiers = event->modifiers();
    QTableView::mousePressEvent(event);
    mPressModifiers = Qt::NoModifier;
    // The second comparison leaves out a press that deselects the cell, such as one with Ctrl. An
    // unchanged selection runs no selectionChanged, so the click is reported once.
    if (wasOnly && selectionModel()->selectedIndexes() == only)
    {
        const QScopedValueRollback pressed(mPressModifiers, event->modifiers());
        emit itemClicked(index);
    }
}

void TTrovlaneTableView::paintEvent(QPaintEvent* event)
{
    TTrovlaneCellDelegate* delegate = cellDelegate();
    if (delegate)
        delegate->preparePaint(hasFocus());
    QTableView::paintEvent(event);
    if (delegate)
        delegate->finishPaint();
}

void TTrovlaneTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitCellsToViewport();
}

void TTrovlaneTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    // Sent before the menu is built, so a listener can still change the action's text through
    // setMenuText.
    emit signalContextMenuEvent();
    QMenu menu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu.setPalette(services->menuBarPalette());
    mAcquisitionAction->setEnabled(!selectedIndexes().isEmpty());
    menu.addAction(mAcquisitionAction);
    menu.addSeparator();
    menu.addAction(mCopyAction);
    menu.addAction(mExportAction);
    menu.exec(event->globalPos());
    // The action belongs to the table and outlives the menu, so it must not stay disabled once
    // exec returns.
    mAcquisitionAction->setEnabled(true);
}

bool TTrovlaneTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid())
    {
        QFont font = QToolTip::font();
        font.setBold(false);
        QToolTip::setFont(font);
        QToolTip::hideText();
        // The tip is read straight after the emit, so the answer must come from a directly
        // connected slot; a queued one would come too late.
        const QPoint position = toolTipPosition(index);
        // The owner answers by setting the table's tool tip.
        emit signalToolTipInfo(position.x(), position.y());
        if (!toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), toolTip(), this);
    }
    // The event ends here, so the base class does not go on to ask the delegate for a tip of its
    // own.
    return true;
}
