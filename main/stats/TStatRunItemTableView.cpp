/*
 * Shows a TStatItemModel and turns its Show flags in row 0 into hidden columns. Every change of
 * model goes through setModel(), which keeps the base view, mModel and the delegate in step; when
 * a shown model is destroyed, the view's own default model takes its place. Data changes are
 * gathered into one queued refresh, and a dragged row header becomes a row move in the model.
 */
#include "stats/TStatRunItemTableView.h"

#include "kit/TUtility.h"
#include "model/TStatItemModel.h"
#include "regions/TStatTemplate.h"
#include "stats/TStatRunItemDelegate.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItem>

namespace
{
// Columns 0 to 2 each have their own Show flag. Column 3 itself stays hidden, but its flag helps
// decide about the stat columns from 4 on.
constexpr int kRunStatsColumn = 3;
constexpr int kFirstStatColumn = 4;
} // namespace

TStatRunItemTableView::TStatRunItemTableView(QWidget* parent)
    : QTableView(parent)
{
    mDelegate = new TStatRunItemDelegate(this);
    setItemDelegate(mDelegate);
    // Owned by the view, so showModel(nullptr) has a model to fall back on for as long as the view
    // lives.
    mDefaultModel = new TStatItemModel;
    mDefaultModel->setParent(this);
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
    horizontal->setSectionsMovable(false);
    horizontal->setStretchLastSection(false);
    horizontal->setHighlightSections(false);
    QHeaderView* vertical = verticalHeader();
    vertical->setFont(bold);
    vertical->setSectionsMovable(false);
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(QFontMetrics(plain).height() + 4);
    connect(vertical, &QHeaderView::sectionMoved, this, &TStatRunItemTableView::slotVerticalSectionMoved);
    // Queued, so a burst of data changes finishes before the one refresh runs.
    connect(this, &TStatRunItemTableView::signalRefreshRequest, this,
            &TStatRunItemTableView::slotHandleRefreshRequest, Qt::QueuedConnection);
    setModel(mDefaultModel);
    applyShowFlags(false);
}

TStatItemModel* TStatRunItemTableView::statModel() const
{
    return mModel;
}

void TStatRunItemTableView::showModel(TStatItemModel* model)
{
    setModel(model ? model : mDefaultModel);
    applyShowFlags(mDisplayMode);
}

void TStatRunItemTableView::setModel(QAbstractItemModel* model)
{
    // Null is not short-cut here; it goes on to detach the view completely.
    if (model && model == mModel.data())
        return;
    clearSelection();
    if (mModel)
    {
        // This also cuts the destroyed() link made below; otherwise the end of a model no longer
        // shown would still reach modelDestroyed().
        disconnect(mModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mModel, nullptr);
    }
    // Cleared before the switch, so the delegate cannot look up an index of one model in the
    // other.
    mDelegate->setModel(nullptr);
    if (!model)
    {
        mModel = nullptr;
        QTableView::setModel(nullptr);
        return;
    }
    auto* statModel = qobject_cast<TStatItemModel*>(model);
    if (!statModel)
        qFatal("TStatRunItemTableView::setModel - illegal model");
    mModel = statModel;
    QTableView::setModel(statModel);
    if (statModel != mDefaultModel)
        connect(statModel, &QObject::destroyed, this, &TStatRunItemTableView::modelDestroyed);
    mDelegate->setModel(statModel);
    clearSelection();
}

void TStatRunItemTableView::modelDestroyed()
{
    // A QPointer is already null when destroyed() is emitted, so this normally holds and the
    // default model moves in.
    if (mModel.isNull() || mModel != mDefaultModel)
    {
        mModel = nullptr;
        showModel(nullptr);
    }
}

// Display mode hides row 0 and follows the flags; otherwise row 0 and columns 0 to 2 show and the
// rest is hidden. With only flags 0 and 2 ticked, display mode shows columns 0 and 2: column 3's
// flag is off, so no stat column appears.
void TStatRunItemTableView::applyShowFlags(bool displayMode)
{
    mDisplayMode = displayMode;
    if (!mModel)
        return;
    // A missing item counts as not ticked.
    auto checked = [](const QStandardItem* flag) { return flag && flag->checkState() == Qt::Checked; };
    setRowHidden(0, displayMode);
    for (int c = 0; c < kRunStatsColumn && c < mModel->columnCount(); ++c)
        setColumnHidden(c, displayMode && !checked(mModel->item(0, c)));
    if (mModel->columnCount() > kRunStatsColumn)
        setColumnHidden(kRunStatsColumn, true);
    // One Show flag, the template's Value column, decides for every stat column.
    const TStatTemplate* statTemplate = mModel->statTemplate();
    const bool statsShown = displayMode && statTemplate && checked(mModel->item(0, kRunStatsColumn))
                            && checked(statTemplate->item(0, TStatTemplate::kValueColumn));
    for (int c = kFirstStatColumn; c < mModel->columnCount(); ++c)
        setColumnHidden(c, !statsShown);
    repaint();
}

void TStatRunItemTableView::resetRowHeaders()
{
    blankRowHeaders(mModel);
}

QSize TStatRunItemTableView::sizeHint() const
{
    return tableContentsSize(this);
}

void TStatRunItemTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles)
{
    // A renamed sample shows at once.
    if (topLeft.column() == 1 && bottomRight.column() == 1)
    {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        repaint();
        return;
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // While a refresh is pending nothing more is emitted: 200 changed cells lead to one request.
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    emit signalRefreshRequest();
}

void TStatRunItemTableView::slotHandleRefreshRequest()
{
    if (!mRefreshPending)
        return;
    resetRowHeaders();
    applyShowFlags(mDisplayMode);
    repaint();
    // Cleared last, so a data change raised by the refresh itself does not queue another one.
    mRefreshPending = false;
}

void TStatRunItemTableView::slotVerticalSectionMoved(int, int oldVisualIndex, int newVisualIndex)
{
    QHeaderView* header = verticalHeader();
    // Moving the section back would emit sectionMoved again and re-enter this slot.
    const QSignalBlocker blocker(header);
    // The header only showed the move; the model's rows carry it.
    header->moveSection(newVisualIndex, oldVisualIndex);
    // The flag row must stay on top, so a move from or to row 0 ends here, already undone.
    if (!mModel || oldVisualIndex == 0 || newVisualIndex == 0)
        return;
    // Dragging row 2 to 5 gives from 2 and to 5. Taking the row shifts rows 3 to 5 up to 2 to 4,
    // and inserting at 5 puts it right after them.
    const int from = header->logicalIndex(oldVisualIndex);
    const int to = header->logicalIndex(newVisualIndex);
    // The row's header item carries the run; it moves with the row.
    QStandardItem* runHeader = mModel->takeVerticalHeaderItem(from);
    const QList<QStandardItem*> row = mModel->takeRow(from);
    mModel->insertRow(to, row);
    if (runHeader)
        mModel->setVerticalHeaderItem(to, runHeader);
    resetRowHeaders();
}
