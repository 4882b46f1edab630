/*
 * Shows the items of the current group as a plate of cells in well or tube layout and turns mouse,
 * keyboard and menu input on those cells into actions on the group model. Cells are reached by row
 * and column through a proxy table model, which hands back the group item behind each one; most
 * methods begin with that lookup and stop quietly when there is no model or no item. Changes in
 * the model come in as signals: a layout change refits headers, spans and cell sizes, while a data
 * change queues one recalculation that ends in a repaint. Mouse presses, cursor keys and the
 * context menu share the remembered press position, press state and goal column. Pooling and the
 * CSV export work on the analysed groups behind the cells.
 */
#include "stats/TTableProxyView.h"

#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "kit/TWidgetPicture.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TEventLog.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "platform/ZarvoSystem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "stats/TTableProxyDelegate.h"
#include "stats/TTableProxyModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <stdexcept>

namespace
{
// A 16 x 16 arrow standing in for the swap icons when the image resource is missing.
QImage swapIcon(const QString& path, bool left)
{
    // A null image here means that the path could not be loaded, and then the arrow below is
    // drawn.
    QImage image(path);
    if (!image.isNull())
        return image;
    image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 80, 160), 2));
    painter.drawLine(QPointF(3, 8), QPointF(13, 8));
    // The shaft runs from x 3 to x 13 in both cases; only the head changes ends. For left the tip
    // is at 3 with its barbs reaching back to 7, otherwise the tip is at 13 with barbs back to 9.
    const double tip = left ? 3 : 13;
    const double back = left ? 7 : 9;
    painter.drawLine(QPointF(tip, 8), QPointF(back, 4));
    painter.drawLine(QPointF(tip, 8), QPointF(back, 12));
    return image;
}

// Gives six significant digits, not six decimals: 0.5 becomes "0.5" and 1234567 becomes
// "1.23457e+06". The decimal sign is a point in any locale, so the result can stand unquoted in a
// CSV field.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}
}

TCornerButton::TCornerButton(QWidget* parent)
    : QToolButton(parent)
{
}

// Keeps the pointer and not a copy, so the image must outlive the button or be replaced by null
// first. It does not repaint; a caller that changes the picture calls update() itself.
void TCornerButton::setImage(const QImage* image)
{
    mImage = image;
}

// Does not call the base class, so the button shows no frame, hover effect or action text. The
// picture stays 16 x 16 in the top left corner even when the button has been made larger, and
// without an image nothing is drawn.
void TCornerButton::paintEvent(QPaintEvent*)
{
    if (!mImage || mImage->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, 16, 16), *mImage);
}

TTableProxyView::TTableProxyView(QWidget* parent)
    : QTableView(parent)
{
    // The view does not own a delegate given to it, so the default one would live on unused until
    // the view dies. It is deleted after the new one is in place, so that the view does not point
    // to a deleted delegate in between.
    QAbstractItemDelegate* old = itemDelegate();
    mDelegate = new TTableProxyDelegate(this);
    setItemDelegate(mDelegate);
    delete old;
    setPalette(QPalette(QColor::fromHsv(220, 10, 240)));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* vertical = new QHeaderView(Qt::Vertical, this);
    vertical->setSectionsClickable(true);
    vertical->setHighlightSections(true);
    vertical->setMinimumWidth(18);
    // Fixed keeps the user from dragging the sections; the sizes set by fitCells() still take
    // effect.
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    QPalette headerPalette = vertical->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    vertical->setPalette(headerPalette);
    setVerticalHeader(vertical);
    auto* horizontal = new QHeaderView(Qt::Horizontal, this);
    horizontal->setSectionsClickable(true);
    horizontal->setHighlightSections(true);
    horizontal->setSectionResizeMode(QHeaderView::Fixed);
    horizontal->setPalette(headerPalette);
    setHorizontalHeader(horizontal);

    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setDropIndicatorShown(true);

    // The actions belong to the view and not to a menu. They can therefore be added to one
    // short-lived context menu after another and survive when that menu is deleted.
    auto action = [this](const QString& text, void (TTableProxyView::*slot)()) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mCopyAction = action(tr("Copy to Clipboard"), &TTableProxyView::copy);
    mExportCsvAction = action(tr("Export Heatmap Stats to CSV"), &TTableProxyView::exportCSV);
    mCreateGroupAction = action(tr("Create group"), &TTableProxyView::createGroup);
    mUseAsMaxAction = action(tr("Use as Max"), &TTableProxyView::slotUseAsMax);
    mPoolAction = action(tr("Pool Samples"), &TTableProxyView::slotPoolSamples);
    mCancelPoolAction = action(tr("Cancel Pooled Samples"), &TTableProxyView::slotCancelPooling);
    mExportListModeAction = action(tr("Export List Mode Data"), &TTableProxyView::slotExportListModeData);

    // Both pictures are held as members because the corner button points at them. They must be
    // filled before setImage() is given an address below.
    mWellIcon = swapIcon(QStringLiteral(":/Auvelle/redo_16x16.png"), false);
    mTubeIcon = swapIcon(QStringLiteral(":/Auvelle/undo_16x16.png"), true);
    mSwapAction = new QAction(this);
    mSwapAction->setToolTip(tr("Swap Tube & Well Trays"));
    connect(mSwapAction, &QAction::triggered, this, &TTableProxyView::slotSwapWellTubeView);
    mCornerButton = new TCornerButton(this);
    mCornerButton->setObjectName(QStringLiteral("mSwapWellTubeViewButton"));
    mCornerButton->setDefaultAction(mSwapAction);
    mCornerButton->setFixedSize(16, 16);
    mCornerButton->setImage(&mWellIcon);
}

TTableProxyView::~TTableProxyView()
{
    // Child widgets are deleted by the base class destructor, which runs after the members of this
    // class are gone. Without this line the button would hold a pointer to a destroyed image
    // during that time.
    mCornerButton->setImage(nullptr);
}

QSize TTableProxyView::sizeHint() const
{
    // The very large width asks a layout for as much room as it can give, while the height is
    // worked out from the width the view has now.
    return QSize(30000, heightForWidth(width()));
}

int TTableProxyView::heightForWidth(int width) const
{
    // Multiplies before dividing, so that whole numbers lose less than one pixel: 800 gives 600
    // and 101 gives 75. The ratio has to agree with aspectRatio().
    return width * 3 / 4;
}

double TTableProxyView::aspectRatio(QSize)
{
    return 4.0 / 3.0;
}

void TTableProxyView::setTableModel(QObject* model)
{
    if (mTableModel)
        disconnect(mTableModel, nullptr, this, nullptr);
    // Null, or an object that is not an item model, gives null here and so clears the view. An
    // item model of another kind goes on to setModel(), which stops the program.
    auto* table = qobject_cast<QAbstractItemModel*>(model);
    setModel(table);
    // The setModel() call above has already renewed mTableModel, so this tests the new model and
    // not the one that was replaced.
    if (mTableModel)
    {
        connect(mTableModel, &TTableProxyModel::signalUpdateView, this, &TTableProxyView::slotUpdateView);
        // A group change reaches the cells as a data change; the recalculation it may need runs queued,
        // outside painting.
        connect(mTableModel, &QAbstractItemModel::dataChanged, this, &TTableProxyView::slotGroupMayHaveChanged);
        connect(mTableModel, &QAbstractItemModel::modelReset, this, &TTableProxyView::slotGroupMayHaveChanged);
    }
}

// Keeps the base class, mTableModel and the delegate on the same model; every change of model has
// to pass through here. The member is set before the base call so that anything the base triggers
// in this class already sees the new model.
void TTableProxyView::setModel(QAbstractItemModel* model)
{
    if (!model)
    {
        mTableModel = nullptr;
        QTableView::setModel(nullptr);
        mDelegate->setTableModel(nullptr);
        return;
    }
    auto* table = qobject_cast<TTableProxyModel*>(model);
    // The rest of the class reads cells through mTableModel, so a model of another type cannot be
    // shown at all, and qFatal ends the program.
    if (!table)
        qFatal("TTableProxyView::setModel - illegal model");
    mTableModel = table;
    QTableView::setModel(table);
    mDelegate->setTableModel(table);
}

// Folds a burst of changes into one recalculation. Ten dataChanged signals in one turn of the
// event loop post a single call, because the first sets the flag and the other nine return at
// once.
void TTableProxyView::slotGroupMayHaveChanged()
{
    if (mRecomputePending)
        return;
    mRecomputePending = true;
    QMetaObject::invokeMethod(this, &TTableProxyView::slotRecomputeGroup, Qt::QueuedConnection);
}

// The region words and values of a large group are made over a few turns first, so that no turn holds the
// window.
void TTableProxyView::slotRecomputeGroup()
{
    // Cleared before the work starts. The call to slotGroupMayHaveChanged() below could not post
    // the next slice otherwise, and a change signalled during the calculation would be lost.
    mRecomputePending = false;
    if (mTableModel)
    {
        if (auto* group = qobject_cast<TAnalysedGroup*>(mTableModel->rootGroup()))
        {
            // False means that items are still left after this slice. The rest is queued as a new
            // event, so that input and painting get a turn, and the repaint below waits until the
            // group is complete.
            if (!group->computeItemsInSlices(TAnalysedGroup::kSliceMs))
            {
                slotGroupMayHaveChanged();
                return;
            }
            group->recomputeIfChanged();
        }
    }
    // Reached with any kind of root group, so that a data change repaints the cells even when
    // there is nothing to recalculate.
    viewport()->update();
}

void TTableProxyView::paintEvent(QPaintEvent* event)
{
    // The base paint calls the delegate cell by cell, so the delegate is given the root group once
    // before and released once after. The two calls must stay paired around the base call.
    mDelegate->beginPaint(mTableModel ? mTableModel->rootGroup() : nullptr);
    QTableView::paintEvent(event);
    mDelegate->endPaint();
}

// Fits the view to the model's present mode and counts. The steps go from headers to hidden
// sections, spans and cell sizes, since each one relies on the sections that the headers have
// taken up.
void TTableProxyView::slotUpdateView()
{
    if (!mTableModel)
        return;
    const bool tubes = mTableModel->isTubeMode();
    // The model changes its counts without a reset: the headers take them up now.
    horizontalHeader()->doItemsLayout();
    verticalHeader()->doItemsLayout();
    mCornerButton->setImage(tubes ? &mTubeIcon : &mWellIcon);
    mCornerButton->update();
    // The same loops hide the sections in tube mode and show them again in well mode. With tubes,
    // rows 0 to 2 and columns 0 to 6 stay visible.
    for (int row = 3; row < 8; ++row)
        setRowHidden(row, tubes);
    for (int column = 7; column < 12; ++column)
        setColumnHidden(column, tubes);
    // Spans stay in the table until they are removed, so those of the tube layout would otherwise
    // still join cells after a switch back to wells.
    clearSpans();
    if (tubes)
    {
        // The arguments are row, column, row count and column count. The first span joins columns
        // 2 to 6 of row 2, the second joins rows 0 to 2 of columns 0 and 1.
        setSpan(2, 2, 1, 5);
        setSpan(0, 0, 3, 2);
    }
    fitCells();
}

void TTableProxyView::fitCells()
{
    if (!model())
        return;
    const int n = model()->columnCount();
    const int m = model()->rowCount();
    // Guards the divisions by the counts below as well as the tube branch, which reads column 0.
    if (n < 1 || m < 1)
        return;
    // A narrow view still shows all twelve columns: the headers' style minimum would push the last ones out.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    const int w = viewport()->width() - 1;
    // Each width is the difference of two rounded-down edges, so the rounding does not add up and
    // the widths sum to exactly w. With w 100 and 12 columns the edges are 8, 16, 25 and so on,
    // giving widths of 8, 8 and 9.
    for (int i = 0; i < n; ++i)
        setColumnWidth(i, w * (i + 1) / n - w * i / n);
    // Tube cells are square: the rows take the width of column 0, which was set just above, and do
    // not stretch to the height of the view.
    if (mTableModel && mTableModel->isTubeMode())
    {
        for (int i = 0; i < m; ++i)
            setRowHeight(i, columnWidth(0));
        return;
    }
    const int h = viewport()->height() - 1;
    for (int i = 0; i < m; ++i)
        setRowHeight(i, h * (i + 1) / m - h * i / m);
}

void TTableProxyView::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the headers first, because the cell fitting and the corner button
    // below read the geometry that results.
    QTableView::resizeEvent(event);
    fitCells();
    mCornerButton->move(verticalHeader()->x(), horizontalHeader()->y());
    const QSize size(verticalHeader()->width(), horizontalHeader()->height());
    mCornerButton->setFixedSize(size);
    mCornerButton->setIconSize(size);
    // The button covers the corner between the two headers and must lie above the table's other
    // child widgets there.
    mCornerButton->raise();
}

// Finds the item in the source tree and maps that index to the proxy. The result is invalid for a
// null item or when the source is not an object tree, so callers test it before use.
QModelIndex TTableProxyView::cellOfGroupItem(TGroupItem* item) const
{
    auto* tree = mTableModel ? qobject_cast<TObjectTreeModel*>(mTableModel->groupModel()) : nullptr;
    if (!tree || !item)
        return QModelIndex();
    return mTableModel->mapFromSource(tree->indexForItem(item, 0));
}

// One call makes the cell both current and the whole selection, so the two cannot drift apart.
void TTableProxyView::selectAlone(const QModelIndex& index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TTableProxyView::slotCurrentGroupItemChanged(TGroupItem* item)
{
    if (!mTableModel || !mTableModel->groupModel())
        return;
    // The cell that the delegate has as current is repainted as well as the new one, so that both
    // show the change.
    update(mTableModel->index(mDelegate->currentRow(), mDelegate->currentColumn()));
    const QModelIndex cell = cellOfGroupItem(item);
    update(cell);
    if (cell.isValid())
    {
        selectAlone(cell);
    }
    else
    {
        // The item has no cell in this view. Selection and current index are emptied so that the
        // former cell does not look chosen.
        selectionModel()->clear();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void TTableProxyView::mousePressEvent(QMouseEvent* event)
{
    mPressPosition = event->position().toPoint();
    mShiftPressed = event->modifiers() & Qt::ShiftModifier;
    mControlPressed = event->modifiers() & Qt::ControlModifier;
    mPressIndex = indexAt(mPressPosition);
    // Must be read before the base class handles the press, since that call may change the
    // selection. Mouse moves and the release decide by the state from before the press.
    mPressedOnSelected = mPressIndex.isValid() && selectionModel() && selectionModel()->isSelected(mPressIndex);
    mPressActive = true;
    QTableView::mousePressEvent(event);
    mLeftPress = event->button() == Qt::LeftButton;
    mRightPress = event->button() == Qt::RightButton;
    // A plain left press on an unselected cell chooses it at once. On a cell that is already
    // selected nothing is announced yet, because the press may begin a drag of the whole
    // selection; mouseReleaseEvent() then does it.
    if (mLeftPress && mTableModel && mPressIndex.isValid() && !mPressedOnSelected && !mShiftPressed &&
        !mControlPressed)
    {
        mGoalColumn = mPressIndex.column();
        selectAlone(mPressIndex);
        emit signalAnchorIndexChanged(mPressIndex);
    }
}

void TTableProxyView::mouseMoveEvent(QMouseEvent* event)
{
    if (mPressActive)
    {
        // Only the first move after a press decides what the gesture becomes; later moves go
        // straight to the base class unless the right button is down.
        mPressActive = false;
        if (mRightPress)
            return;
        // Dragging is enabled for the view, so the base class would take this move as the start of
        // a drag. Setting the state makes it extend the selection, and only an unmodified press on
        // a selected cell is left to start a drag.
        if (mLeftPress && (!mPressedOnSelected || mShiftPressed || mControlPressed))
            setState(QAbstractItemView::DragSelectingState);
    }
    else if (mRightPress)
    {
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TTableProxyView::mouseReleaseEvent(QMouseEvent* event)
{
    // In the dragging state the gesture moved items and was not a click, so no new anchor is
    // announced.
    if (state() != QAbstractItemView::DraggingState)
    {
        const QModelIndex under = indexAt(event->position().toPoint());
        if (mPressedOnSelected && under.isValid() && !mShiftPressed && !mControlPressed && !mRightPress)
        {
            mGoalColumn = mPressIndex.column();
            emit signalAnchorIndexChanged(under);
        }
    }
    QTableView::mouseReleaseEvent(event);
    // Cleared after the base call, and after the test above that still needs to know which button
    // was pressed.
    mLeftPress = false;
    mRightPress = false;
}

// A cell can exist in the table and yet have no group item behind it. The cursor searches stop
// only at cells that pass this test.
bool TTableProxyView::holdsItem(int row, int column) const
{
    return mTableModel && mTableModel->index(row, column).isValid() && mTableModel->itemAt(row, column);
}

// Searches in reading order, starting just right of the given cell, which is itself not tested.
// From column 11 of 12 the inner loop has nothing to do and the search goes on at column 0 of the
// next row; with rowOnly it ends there with an invalid index.
QModelIndex TTableProxyView::nextCell(int row, int column, bool rowOnly) const
{
    if (!mTableModel)
        return QModelIndex();
    const int rows = mTableModel->rowCount();
    const int columns = mTableModel->columnCount();
    int c = column + 1;
    for (int r = row; r < rows; ++r)
    {
        for (; c < columns; ++c)
        {
            if (holdsItem(r, c))
                return mTableModel->index(r, c);
        }
        if (rowOnly)
            break;
        // Only the first row starts beside the given cell; each later one is searched from its
        // left edge.
        c = 0;
    }
    return QModelIndex();
}

// The mirror of nextCell(): from column 0 of row 1 the search goes on at the last column of row 0.
// It does not wrap from the first row to the last.
QModelIndex TTableProxyView::previousCell(int row, int column, bool rowOnly) const
{
    if (!mTableModel)
        return QModelIndex();
    const int columns = mTableModel->columnCount();
    int c = column - 1;
    for (int r = row; r >= 0; --r)
    {
        for (; c >= 0; --c)
        {
            if (holdsItem(r, c))
                return mTableModel->index(r, c);
        }
        if (rowOnly)
            break;
        c = columns - 1;
    }
    return QModelIndex();
}

// Takes the first lower row that holds any item, preferring the same column, then the left side,
// then the right. With column 5 wanted and items in columns 2 and 6, the left search wins and
// gives 2, although 6 is nearer.
QModelIndex TTableProxyView::cellBelow(int row, int column) const
{
    if (!mTableModel)
        return QModelIndex();
    for (int r = row + 1; r < mTableModel->rowCount(); ++r)
    {
        if (holdsItem(r, column))
            return mTableModel->index(r, column);
        // rowOnly keeps the search in row r; without it an empty left side would lead back up to
        // the rows above.
        QModelIndex found = previousCell(r, column, true);
        if (!found.isValid())
            found = nextCell(r, column, true);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

QModelIndex TTableProxyView::cellAbove(int row, int column) const
{
    if (!mTableModel)
        return QModelIndex();
    for (int r = row - 1; r >= 0; --r)
    {
        if (holdsItem(r, column))
            return mTableModel->index(r, column);
        // Kept to row r for the same reason as in cellBelow(); here it is the search to the right
        // that would run down into the row the cursor came from.
        QModelIndex found = previousCell(r, column, true);
        if (!found.isValid())
            found = nextCell(r, column, true);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

// Moves from the group model's current item and not from the view's current index, and passes over
// cells without an item. The keyboard modifiers do not matter here. If the current item has no
// cell, no move takes place.
QModelIndex TTableProxyView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    auto* groupModel = mTableModel ? qobject_cast<TGroupModel*>(mTableModel->groupModel()) : nullptr;
    if (!groupModel)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex start = cellOfGroupItem(groupModel->currentGroupItem());
    if (!start.isValid())
        return QModelIndex();
    const int r = start.row();
    const int c = start.column();
    const int lastRow = mTableModel->rowCount() - 1;
    const int lastColumn = mTableModel->columnCount() - 1;
    QModelIndex target;
    switch (action)
    {
    // Up and down aim at the goal column, not at the column of the present cell. With goal 8 and a
    // row that holds only columns 0 to 2, the cursor lands on 2, and the next step tries column 8
    // again.
    case MoveUp:
        target = cellAbove(r, mGoalColumn);
        break;
    case MoveDown:
        target = cellBelow(r, mGoalColumn);
        break;
    case MoveLeft:
    case MovePrevious:
        target = previousCell(r, c, false);
        break;
    case MoveRight:
    case MoveNext:
        target = nextCell(r, c, false);
        break;
    case MoveHome:
    case MovePageUp:
        // nextCell() does not test the cell it starts from, so the corner itself is checked first.
        // The end case does the same with the last cell.
        target = holdsItem(0, 0) ? mTableModel->index(0, 0) : nextCell(0, 0, false);
        break;
    case MoveEnd:
    case MovePageDown:
        target = holdsItem(lastRow, lastColumn) ? mTableModel->index(lastRow, lastColumn)
                                                : previousCell(lastRow, lastColumn, false);
        break;
    }
    // Vertical moves leave the goal column alone; any other successful move sets it anew.
    if (action != MoveUp && action != MoveDown && target.isValid())
        mGoalColumn = target.column();
    if (target.isValid())
    {
        // Selects and announces the cell just as a mouse press does, so listeners need no separate
        // handling for the keyboard.
        selectAlone(target);
        emit signalAnchorIndexChanged(target);
    }
    return target;
}

QImage TTableProxyView::dragImage() const
{
    const int columns = mTableModel ? mTableModel->columnCount() : 12;
    const int rows = mTableModel ? mTableModel->rowCount() : 8;
    // Four pixels for each cell and one more for the closing border: 12 columns and 8 rows make 49
    // x 33, which the divisions below turn back into cells of 4 x 4.
    QImage image(columns * 4 + 1, rows * 4 + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int cellWidth = image.width() / 12;
    const int cellHeight = image.height() / 8;
    // With very few rows or columns the divisions give 0 and no grid can be drawn. The result is
    // then a plain white image, and decorateDrag() tests the same sizes and leaves the drag
    // without a picture.
    if (cellWidth < 1 || cellHeight < 1)
    {
        image.fill(Qt::white);
        return image;
    }
    {
        // The inner block ends the painter before the transparency is changed, because an image
        // must not be altered while a painter is still active on it.
        QPainter painter(&image);
        painter.setPen(Qt::blue);
        for (int r = 0; r < rows; ++r)
        {
            for (int c = 0; c < columns; ++c)
            {
                const bool selected = mTableModel && selectionModel() &&
                                      selectionModel()->isSelected(mTableModel->index(r, c));
                painter.setBrush(selected ? Qt::blue : Qt::white);
                painter.drawRect(c * cellWidth, r * cellHeight, cellWidth, cellHeight);
            }
        }
    }
    setImageAlpha(image, 127, 1);
    return image;
}

void TTableProxyView::decorateDrag(QDrag* drag)
{
    const QImage image = dragImage();
    if (image.width() / 12 < 1 || image.height() / 8 < 1)
        return;
    drag->setPixmap(QPixmap::fromImage(image));
    // The hot spot lies at the middle and one pixel below the image, so the miniature floats above
    // the pointer and does not cover the target. For 49 x 33 it is (24, 34).
    drag->setHotSpot(QPoint(image.width() / 2, image.height() + 1));
}

void TTableProxyView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    // Qt disposes of the drag object after exec(), and the drag owns its mime data, so neither is
    // deleted here.
    auto* drag = new QDrag(this);
    decorateDrag(drag);
    drag->setMimeData(model()->mimeData(indexes));
    drag->exec(supportedActions);
}

QString TTableProxyView::toolTipText(const QModelIndex& index, bool* show) const
{
    // Set first, so that each early return below leaves the caller with false.
    if (show)
        *show = false;
    if (!index.isValid() || !mTableModel || !mTableModel->rootGroup())
        return QString();
    const TWellLocation location = mTableModel->wellLocation(index.row(), index.column());
    QString text = tr("%1 - Clockwise from top:").arg(location.name());
    TGroupItem* item = mTableModel->itemAt(index.row(), index.column());
    // A cell with an analysed item is described by that item alone. Otherwise a heat map list as
    // root gives one entry for each displayed group, and any other root gives no text.
    if (TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr)
    {
        TAnalysedGroup* group = analysed->analysedGroup();
        double value = analysed->response();
        QString units;
        // When the group has a selected sector, that sector's value for the well and its units
        // replace the item's own response.
        if (THeatMapGroup* sector = group ? group->selectedSector() : nullptr)
        {
            value = sector->valueAt(location.row(), location.column());
            units = sector->method() ? sector->method()->metricUnits() : QString();
        }
        else if (group && group->analysisMethod())
        {
            units = group->analysisMethod()->metricUnits();
        }
        text += tr("\nGroup: %1\nValue: %2 %3")
                    .arg(group ? group->name(0) : QStringLiteral("???"), number(value), units);
        TAnalysedGroupItem* head = analysed->poolHead();
        // An item that is its own head leads the pool and gets an extra line. For another member
        // the text is replaced as a whole, since it then just names the well it was pooled into.
        if (head == analysed)
            text += tr("\nPooled Samples");
        else if (head && head->runItem())
            text = tr("Pooled in well %1").arg(head->runItem()->wellId());
    }
    else if (THeatMapGroupList* list = mTableModel->rootGroup()->asHeatMapGroupList())
    {
        for (int i = 0; i < list->numDisplayedGroups(); ++i)
        {
            THeatMapGroup* sector = list->heatMapGroupAt(i);
            TAnalysedGroup* group = sector ? sector->analysedGroup() : nullptr;
            // The item is looked up for this particular group, so a well may have a value in one
            // displayed group and dashes in the next.
            TGroupItem* cellItem = group ? mTableModel->itemAt(index.row(), index.column(), group) : nullptr;
            if (sector && cellItem)
            {
                QString stat = sector->statName();
                if (stat.isEmpty() && sector->method())
                    stat = sector->method()->metricText();
                const QString units = sector->method() ? sector->method()->metricUnits() : QString();
                text += tr("\nGroup: %1\n%2: %3 %4")
                            .arg(group->name(0), stat, number(sector->valueAt(location.row(), location.column())),
                                 units);
            }
            else
            {
                text += tr("\nGroup: ---\n Stat: ---");
            }
        }
    }
    else
    {
        return QString();
    }
    if (show)
        *show = true;
    return text;
}

bool TTableProxyView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid() || !mTableModel || !mTableModel->rootGroup())
    {
        // An empty text hides a tooltip that is still open from another cell.
        QToolTip::showText(help->globalPos(), QString(), this);
        return true;
    }
    bool show = false;
    const QString text = toolTipText(index, &show);
    if (show)
        QToolTip::showText(help->globalPos(), text, this);
    // The event counts as handled even when nothing is shown, so the base class does not put up a
    // tooltip of its own.
    return true;
}

// Selected cells without an item are left out, so the list can be shorter than the selection but
// holds no null entry. Callers use the items without testing them.
TGroupItemList TTableProxyView::selectedGroupItems() const
{
    TGroupItemList items;
    if (!mTableModel || !selectionModel())
        return items;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
    {
        if (TGroupItem* item = mTableModel->itemAt(index.row(), index.column()))
            items.append(item);
    }
    return items;
}

QMenu* TTableProxyView::buildContextMenu(const QPoint& position)
{
    // Kept for slotUseAsMax(), which looks up the cell again at this point when its action is
    // chosen.
    mPressPosition = position;
    auto* menu = new QMenu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu->setPalette(services->menuBarPalette());
    // Counts selected cells, including those without an item; the actions filter these out when
    // they run.
    const int selected = selectionModel() ? int(selectionModel()->selectedIndexes().size()) : 0;
    menu->addAction(mCopyAction);
    menu->addAction(mExportCsvAction);
    // The actions are shared by successive menus and keep their last state, so it is set again
    // here and enabled below only when the cell holds an analysed item.
    mExportCsvAction->setEnabled(false);
    menu->addAction(mCreateGroupAction);
    mCreateGroupAction->setEnabled(selected > 0);
    menu->addAction(mUseAsMaxAction);
    if (mTableModel)
    {
        const QModelIndex cell = indexAt(position);
        TGroupItem* item = cell.isValid() ? mTableModel->itemAt(cell.row(), cell.column()) : nullptr;
        TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr;
        if (analysed && analysed->analysedGroup())
        {
            mExportCsvAction->setEnabled(true);
            mUseAsMaxAction->setEnabled(true);
            // The label tells what a click will do, since the same action sets the item as maximum
            // and takes it back.
            mUseAsMaxAction->setText(analysed->analysedGroup()->currentItem() == analysed ? tr("Don't Use as Max")
                                                                                          : tr("Use as Max"));
            bool anyPooled = false;
            for (TGroupItem* selectedItem : selectedGroupItems())
            {
                TAnalysedGroupItem* a = selectedItem->asAnalysedGroupItem();
                anyPooled = anyPooled || (a && a->poolHead());
            }
            // One pooled item in the selection is enough to offer cancelling in place of pooling.
            // Export, group creation and the maximum are disabled until the pool is dissolved.
            if (anyPooled)
            {
                menu->addAction(mCancelPoolAction);
                mExportCsvAction->setEnabled(false);
                mCreateGroupAction->setEnabled(false);
                mUseAsMaxAction->setEnabled(false);
            }
            else
            {
                menu->addAction(mPoolAction);
                // A pool needs at least two selected cells.
                mPoolAction->setEnabled(selected > 1);
            }
        }
        else
        {
            mUseAsMaxAction->setEnabled(false);
            mUseAsMaxAction->setText(tr("Use as Max"));
        }
        menu->addAction(mExportListModeAction);
    }
    return menu;
}

void TTableProxyView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for by keyboard has no mouse position to find a cell with, so the event is
    // ignored and passed on to the parent widget.
    if (event->reason() != QContextMenuEvent::Mouse)
    {
        event->ignore();
        return;
    }
    // indexAt() expects viewport coordinates, which differ from those of the view by the size of
    // the headers.
    QMenu* menu = buildContextMenu(viewport()->mapFromGlobal(event->globalPos()));
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void TTableProxyView::copy()
{
    copyWidgetPictureToClipboard(this);
}

void TTableProxyView::exportCSV()
{
    TMainWindowServices* services = TMainWindowServices::instance();
    if (!services || !mTableModel || !mTableModel->rootGroup())
        return;
    QString fileName;
    services->askExportCsvFileName(fileName);
    // An empty name means that no file was chosen, and then nothing is written.
    if (!fileName.isEmpty())
        writeHeatmapCsv(fileName);
}

void TTableProxyView::createGroup()
{
    auto* groupModel = mTableModel ? qobject_cast<TGroupModel*>(mTableModel->groupModel()) : nullptr;
    const TGroupItemList items = selectedGroupItems();
    // Checked before a group is made, so that an empty selection does not append an empty group.
    if (!groupModel || items.isEmpty())
        return;
    groupModel->appendTopLevelItem(groupModel->createGroupFromItems(items));
}

// The view only hands over the selected items, possibly none; the export itself is up to whoever
// receives the signal.
void TTableProxyView::slotExportListModeData()
{
    emit signalExportListModeData(selectedGroupItems());
}

void TTableProxyView::slotUseAsMax()
{
    if (!mTableModel)
        return;
    // Works on the cell under the last press or context menu, which need not be the selected or
    // current one.
    const QModelIndex cell = indexAt(mPressPosition);
    TGroupItem* item = cell.isValid() ? mTableModel->itemAt(cell.row(), cell.column()) : nullptr;
    TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr;
    TAnalysedGroup* group = analysed ? analysed->analysedGroup() : nullptr;
    if (!group)
        return;
    // Choosing the item that is already current clears it, so the same action works as a switch.
    group->setCurrentItem(group->currentItem() == analysed ? nullptr : analysed);
}

void TTableProxyView::refreshCurrentGroupItem()
{
    auto* groupModel = mTableModel ? qobject_cast<TGroupModel*>(mTableModel->groupModel()) : nullptr;
    if (!groupModel)
        return;
    // The item is kept in a local variable because the model passes through a state without a
    // current item before the same one is set again.
    if (TGroupItem* current = groupModel->currentGroupItem())
    {
        groupModel->setCurrentGroupItem(nullptr);
        groupModel->setCurrentGroupItem(current);
    }
}

void TTableProxyView::recalcCurrentGroup()
{
    auto* groupModel = mTableModel ? qobject_cast<TGroupModel*>(mTableModel->groupModel()) : nullptr;
    auto* group = groupModel ? qobject_cast<TAnalysedGroup*>(groupModel->currentGroup()) : nullptr;
    // Does nothing unless the current group is an analysed one with a statistics model; the
    // pooling slots call it after the pools have changed.
    if (group && group->statModel())
        group->statModel()->slotRecalcStats();
}

void TTableProxyView::slotPoolSamples()
{
    auto* groupModel = mTableModel ? qobject_cast<TGroupModel*>(mTableModel->groupModel()) : nullptr;
    TGroupItem* current = groupModel ? groupModel->currentGroupItem() : nullptr;
    TAnalysedGroupItem* head = current ? current->asAnalysedGroupItem() : nullptr;
    if (!head)
        return;
    // The head's former pool is dissolved first, so items that were in it but are not selected now
    // do not stay behind.
    head->setPoolMembers({});
    QList<TAnalysedGroupItem*> members;
    for (TGroupItem* item : selectedGroupItems())
    {
        TAnalysedGroupItem* member = item->asAnalysedGroupItem();
        if (!member)
            continue;
        if (member != head)
        {
            // A member heading another pool breaks it up: its members lose their head too.
            if (member->isPoolHead())
                member->setPoolMembers({});
            // A member of another pool leaves that pool's list.
            else if (TAnalysedGroupItem* other = member->poolHead(); other && other != head)
            {
                // Works on a copy of the other pool's list and hands back the reduced one. If A
                // heads a pool with B and C, and C is now pooled under D, then A keeps B.
                QList<TAnalysedGroupItem*> rest = other->poolMembers();
                rest.removeAll(member);
                rest.removeAll(other);
                other->setPoolMembers(rest);
            }
        }
        members.append(member);
    }
    // Set once after the loop, when the members have left their earlier pools, and before the
    // recalculation below so that it sees the finished pool.
    head->setPoolMembers(members);
    groupModel->setCurrentGroupItem(nullptr);
    groupModel->setCurrentGroupItem(head);
    recalcCurrentGroup();
    viewport()->update();
}

void TTableProxyView::slotCancelPooling()
{
    if (!mTableModel)
        return;
    for (TGroupItem* item : selectedGroupItems())
    {
        TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
        // Cancelling goes through the head, so one selected member dissolves its whole pool: with
        // three pooled wells and one selected, all three are released. The head is looked up
        // afresh for each item because an earlier turn may already have dissolved the pool.
        if (analysed && analysed->poolHead())
            analysed->poolHead()->setPoolMembers({});
    }
    refreshCurrentGroupItem();
    recalcCurrentGroup();
    viewport()->update();
}

// The argument of the action's signal is ignored; the new mode is the opposite of the model's.
// Headers, spans and corner picture follow in slotUpdateView() when the model signals the change.
void TTableProxyView::slotSwapWellTubeView(bool)
{
    if (mTableModel)
        mTableModel->setTubeMode(!mTableModel->isTubeMode());
}

void TTableProxyView::writeHeatmapCsv(const QString& fileName)
{
    if (!mTableModel || !mTableModel->groupModel() || !mTableModel->rootGroup())
        return;
    // The group supplies the method and the items, the source supplies the maximum and the
    // thresholds. For a heat map sector these are two objects, for a plain analysed group the same
    // one.
    struct Entry
    {
        TAnalysedGroup* group;
        TGroup* source;
    };
    QList<Entry> entries;
    TGroup* root = mTableModel->rootGroup();
    if (THeatMapGroupList* list = root->asHeatMapGroupList())
    {
        for (int i = 0; i < list->numDisplayedGroups(); ++i)
        {
            THeatMapGroup* sector = list->heatMapGroupAt(i);
            // Sectors that are switched off or have no analysed group are left out, so the file
            // follows what is displayed.
            if (sector && sector->displayFlag() && sector->analysedGroup())
                entries.append(Entry{sector->analysedGroup(), sector});
        }
    }
    else if (auto* group = qobject_cast<TAnalysedGroup*>(root))
    {
        entries.append(Entry{group, group});
    }
    // Leaves before the file is opened, so an existing one is not replaced by an empty export.
    if (entries.isEmpty())
        return;

    QString text = QStringLiteral("Heatmap Statistics\n\n");
    for (const Entry& entry : entries)
    {
        TAnalysisMethod* method = entry.group->analysisMethod();
        // Without a method there is neither a statistic nor units to report, and the group is
        // passed over without a heading.
        if (!method)
            continue;
        const double maximum = entry.source->referenceValue();
        const double top = entry.source->rangeTop();
        const double bottom = entry.source->rangeBottom();
        TGate* statGate = method->statGate();
        TGate* controlGate = method->controlGate();
        // Names are free text and may hold commas or quotes, so they go through csvQuote();
        // numbers from number() contain no comma and are written as they are.
        text += QStringLiteral("Group Name,") + csvQuote(entry.group->name(0)) + '\n';
        text += QStringLiteral("Stat Type,") + csvQuote(method->metricText()) + '\n';
        text += QStringLiteral("Parameter,") + csvQuote(method->meanParamString()) + '\n';
        text += QStringLiteral("Stat Gate,") + csvQuote(statGate ? statGate->name() : QString()) + '\n';
        text += QStringLiteral("Control Gate,") + csvQuote(controlGate ? controlGate->name() : QString()) + '\n';
        text += QStringLiteral("Log Display,") + (method->logDisplay() ? "1" : "0") + '\n';
        text += QStringLiteral("Max,") + number(maximum) + '\n';
        text += QStringLiteral("ThreshMax %,") + number(top) + '\n';
        // The thresholds are held as percentages of the maximum and written in both forms: 80 with
        // a maximum of 2000 gives 1600.
        text += QStringLiteral("ThreshMax,") + number(top * maximum / 100.0) + '\n';
        text += QStringLiteral("ThreshMin %,") + number(bottom) + '\n';
        text += QStringLiteral("ThreshMin,") + number(bottom * maximum / 100.0) + '\n';
        text += '\n';
        text += QStringLiteral("Well,") + (method->logDisplay() ? "log Value," : "Value,") +
                QStringLiteral("Units,Control Well,Sample ID,File\n");
        const QString units = csvQuote(method->metricUnits());
        for (TAnalysedGroupItem* item : entry.group->analysedItems())
        {
            TRunItem* run = item->runItem();
            // An item without a run, or a run without a session, gives empty fields and not a
            // shorter line, so the columns still match the heading.
            const QString sampleId = run ? run->sampleId() : QString();
            const QString file = run && run->session() ? run->session()->name(0) : QString();
            text += item->wellLocation().name() + ',' + number(item->response()) + ',' + units + ",0," +
                    csvQuote(sampleId) + ',' + csvQuote(file) + '\n';
        }
    }

    // Written whole or not at all: a failed write leaves the file as it was.
    QSaveFile file(fileName);
    // Converted beforehand because write() counts bytes, and the UTF-8 form is longer than the
    // text when names contain characters outside ASCII.
    const QByteArray bytes = text.toUtf8();
    // The tests run from left to right, so the commit is reached only after a complete write. If
    // any step fails, the file object is destroyed without a commit and its temporary data is
    // discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !ZarvoSystem::CommitWhole(file))
    {
        traceLine(QStringLiteral("*** ERROR: export CSV had errors."));
        // Without the main window services the message box is opened with no parent, so the
        // failure is still told.
        TMessageBox::warning(TMainWindowServices::instance() ? TMainWindowServices::instance()->window() : nullptr,
                             tr("Export CSV"), tr("Sorry, the file \"%1\" could not be written.").arg(fileName));
    }
}
