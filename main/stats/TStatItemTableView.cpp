/*
 * Shows one statistics template at a time and keeps the headers in step with it. Row 0 of the
 * template holds the check marks for its columns, and the template also stores the column order,
 * live mode and bound group item, so views that share it share these. showTemplate must come
 * before bindGroupItem and setLiveMode, which act on the template shown. Data changes are gathered
 * into one queued refresh, and header drags are either undone or written back to the template. A
 * drag out of the table carries a stat's name and its analysed group.
 */
#include "stats/TStatItemTableView.h"

#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TStatMimeType.h"
#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"
#include "stats/TStatItemDelegate.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItem>

TStatItemTableView::TStatItemTableView(QWidget* parent)
    : QTableView(parent)
{
    mDelegate = new TStatItemDelegate(this);
    setItemDelegate(mDelegate);
    mDefaultTemplate = new TStatTemplate(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    QFont plain = font();
    plain.setBold(false);
    setFont(plain);
    QFont bold = plain;
    bold.setBold(true);
    QHeaderView* horizontal = horizontalHeader();
    horizontal->setFont(bold);
    horizontal->setSectionsMovable(true);
    horizontal->setStretchLastSection(true);
    horizontal->setHighlightSections(false);
    connect(horizontal, &QHeaderView::sectionMoved, this, &TStatItemTableView::slotHorizontalSectionMoved);
    QHeaderView* vertical = verticalHeader();
    vertical->setFont(bold);
    vertical->setSectionsMovable(false);
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(QFontMetrics(plain).height() + 4);
    connect(vertical, &QHeaderView::sectionMoved, this, &TStatItemTableView::slotVerticalSectionMoved);
    // Queued, so the refresh runs from the event loop after a burst of changes rather than inside
    // each one.
    connect(this, &TStatItemTableView::signalRefreshRequest, this, &TStatItemTableView::slotHandleRefreshRequest,
            Qt::QueuedConnection);
    // Comes last, because setModel uses the delegate and the default template made above.
    setModel(mDefaultTemplate);
}

TStatTemplate* TStatItemTableView::currentTemplate() const
{
    return mTemplate;
}

void TStatItemTableView::showTemplate(TStatTemplate* statTemplate)
{
    setModel(statTemplate ? statTemplate : mDefaultTemplate);
}

void TStatItemTableView::setModel(QAbstractItemModel* model)
{
    // Showing the same template again keeps its bound item, selection and connections.
    if (model && model == mTemplate.data())
        return;
    clearSelection();
    if (mTemplate)
    {
        // The outgoing template gives up its item and connections before the new one is set, so a
        // caller must bind the item again afterwards.
        mTemplate->setGroupItem(nullptr);
        disconnect(mTemplate, nullptr, this, nullptr);
        disconnect(this, nullptr, mTemplate, nullptr);
        mDelegate->setStatTemplate(nullptr);
    }
    if (!model)
    {
        mTemplate = nullptr;
        QTableView::setModel(nullptr);
        return;
    }
    auto* statTemplate = qobject_cast<TStatTemplate*>(model);
    if (!statTemplate)
        qFatal("TStatItemTableView::setModel - illegal model");
    mTemplate = statTemplate;
    QTableView::setModel(statTemplate);
    // The default template is the view's own child, so its destruction is not watched; it gets no
    // flags or order here either.
    if (statTemplate != mDefaultTemplate)
    {
        connect(statTemplate, &QObject::destroyed, this, &TStatItemTableView::modelDestroyed);
        // This only repaints: a changed check mark hides or shows its column at the next
        // applyShowFlags.
        connect(statTemplate, &QStandardItemModel::itemChanged, this, qOverload<>(&QWidget::repaint));
        applyShowFlags(mDisplayMode);
        applyVisualOrder();
    }
    mDelegate->setStatTemplate(statTemplate);
    clearSelection();
}

void TStatItemTableView::modelDestroyed()
{
    // A QPointer is already null when destroyed is emitted, so setModel skips the detaching and
    // does not touch the dying template.
    if (mTemplate.isNull() || mTemplate != mDefaultTemplate)
    {
        mTemplate = nullptr;
        showTemplate(nullptr);
    }
}

void TStatItemTableView::applyShowFlags(bool displayMode)
{
    mDisplayMode = displayMode;
    if (!mTemplate)
        return;
    setRowHidden(0, displayMode);
    for (int c = 0; c < mTemplate->columnCount(); ++c)
    {
        if (!displayMode)
        {
            setColumnHidden(c, false);
            continue;
        }
        // With marks checked, checked and unchecked in columns 0 to 2, only column 2 is hidden. A
        // column without an item in row 0 stays as it was.
        const QStandardItem* flag = mTemplate->item(0, c);
        if (flag)
            setColumnHidden(c, flag->checkState() != Qt::Checked);
    }
    repaint();
}

void TStatItemTableView::applyVisualOrder()
{
    if (!mTemplate)
        return;
    QHeaderView* header = horizontalHeader();
    bool same = true;
    for (int c = 0; c < mTemplate->columnCount() && same; ++c)
        same = header->visualIndex(c) == mTemplate->visualIndexOf(c);
    if (same)
        return;
    // moveSection emits sectionMoved; unblocked, it would make slotHorizontalSectionMoved write a
    // half-built order back into the template.
    const QSignalBlocker blocker(header);
    header->reset();
    for (int c = 0; c < mTemplate->columnCount(); ++c)
    {
        const int wanted = mTemplate->visualIndexOf(c);
        if (wanted >= 0 && wanted < header->count())
            header->moveSection(header->visualIndex(c), wanted);
    }
}

void TStatItemTableView::resetRowHeaders()
{
    blankRowHeaders(mTemplate);
}

void TStatItemTableView::setLiveMode(int mode)
{
    const auto live = qint16(mode);
    if (!mTemplate || live == mTemplate->liveMode())
        return;
    mTemplate->setLiveMode(live);
    // Reports the whole table as changed: 5 rows and 8 columns give the corners (0, 0) and (4, 7).
    // An empty template has no valid corners, so nothing is emitted.
    if (mTemplate->rowCount() > 0 && mTemplate->columnCount() > 0)
        emit mTemplate->dataChanged(mTemplate->index(0, 0),
                                    mTemplate->index(mTemplate->rowCount() - 1, mTemplate->columnCount() - 1));
}

void TStatItemTableView::bindGroupItem(TGroupItem* item)
{
    if (mTemplate)
        mTemplate->setGroupItem(item);
}

QSize TStatItemTableView::sizeHint() const
{
    return tableContentsSize(this);
}

void TStatItemTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // The first change queues the refresh and later ones join it: 30 changes before the event loop
    // runs give one refresh.
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    emit signalRefreshRequest();
}

void TStatItemTableView::slotHandleRefreshRequest()
{
    if (!mRefreshPending)
        return;
    applyVisualOrder();
    resetRowHeaders();
    repaint();
    viewport()->repaint();
    resizeColumnsToContents();
    // Cleared last, so changes reported during the refresh do not queue another.
    mRefreshPending = false;
}

void TStatItemTableView::slotHorizontalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    QHeaderView* header = horizontalHeader();
    // Moving a section back below would otherwise call this slot again. A drag from place 5 to
    // place 1, for example, is undone by moving 1 to 5.
    const QSignalBlocker blocker(header);
    // Stat Name and Value stay in front.
    if (logicalIndex == TStatTemplate::kStatNameColumn || logicalIndex == TStatTemplate::kValueColumn
        || newVisualIndex < 2)
    {
        header->moveSection(newVisualIndex, oldVisualIndex);
        return;
    }
    if (!mTemplate)
        return;
    // Entry c is the visual place of logical column c. With four columns in their natural order,
    // dragging the last from place 3 to 2 gives 0, 1, 3, 2.
    QList<int> order;
    for (int c = 0; c < mTemplate->columnCount(); ++c)
        order.append(header->visualIndex(c));
    mTemplate->setVisualOrder(order);
}

void TStatItemTableView::slotVerticalSectionMoved(int, int oldVisualIndex, int newVisualIndex)
{
    QHeaderView* header = verticalHeader();
    const QSignalBlocker blocker(header);
    // The header only showed the move; the template's rows carry it.
    header->moveSection(newVisualIndex, oldVisualIndex);
    // The Show row stays on top: a move from or to place 0 is undone and goes no further.
    if (!mTemplate || oldVisualIndex == 0 || newVisualIndex == 0)
        return;
    const int from = header->logicalIndex(oldVisualIndex);
    const int to = header->logicalIndex(newVisualIndex);
    // takeRow hands over the row's items and insertRow gives them back to the template. The target
    // is the final place: moving 2 to 5 first shifts rows 3 to 5 up by one, and inserting at 5
    // then puts the row behind them.
    const QList<QStandardItem*> row = mTemplate->takeRow(from);
    mTemplate->insertRow(to, row);
    resetRowHeaders();
}

void TStatItemTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    repaint();
}

void TStatItemTableView::startDrag(Qt::DropActions)
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty() || !mTemplate)
        return;
    const QModelIndex index = selected.first();
    TGroupItem* item = mTemplate->groupItem();
    TAnalysedGroup* group = item ? item->analysedGroup() : nullptr;
    const QStandardItem* nameItem = mTemplate->item(index.row(), TStatTemplate::kStatNameColumn);
    // Without an analysed group, or on a row whose first cell is not a stat name, no drag starts.
    if (!group || !TStatItem::isOfType(nameItem, TStatItem::StatNameItem))
        return;
    auto* drag = new QDrag(this);
    TStatMimeType payload;
    payload.setText(nameItem->text());
    // The group's address identifies it inside this process only.
    payload.setValue(quint64(reinterpret_cast<quintptr>(group)));
    auto* data = new QMimeData;
    payload.toMimeData(data);
    drag->setMimeData(data);
    setDragPixmap(drag, index, nameItem->text());
    drag->exec(Qt::CopyAction);
}

void TStatItemTableView::setDragPixmap(QDrag* drag, const QModelIndex& index, const QString& text)
{
    // The picture is a little larger than the cell: a column of 80 and a row of 20 pixels give 100
    // by 26.
    const int width = columnWidth(index.column()) + 20;
    const int height = rowHeight(index.row()) + 6;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.setFont(font());
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    painter.end();
    drag->setPixmap(pixmap);
    // Centred and below the bottom edge, so the picture floats above the pointer and does not
    // cover the drop place.
    drag->setHotSpot(QPoint(width / 2, height + 1));
}
