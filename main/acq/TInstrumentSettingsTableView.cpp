/*
 * Keeps one settings table, its delegate and the hidden Show columns in step. The constructor,
 * setInstrumentModel and modelDestroyed all go through setModel, which swaps the delegate's model
 * along with the view's. The hide state lives in the view, not in the table, so setInstrumentModel
 * applies it again to whichever table comes next. Edits arrive through dataChanged, which blanks
 * the row headers and works out the visible columns anew.
 */
#include "acq/TInstrumentSettingsTableView.h"

#include "acq/TInstrumentSettingsDelegate.h"
#include "kit/TUtility.h"
#include "model/TInstrumentSettingsModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStandardItem>

TInstrumentSettingsTableView::TInstrumentSettingsTableView(QWidget* parent)
    : QTableView(parent)
{
    // The delegate has to exist before the first setModel call below, which uses it without a null
    // check.
    mDelegate = new TInstrumentSettingsDelegate(this);
    setItemDelegate(mDelegate);
    mDefaultModel = new TInstrumentSettingsModel(nullptr);
    mDefaultModel->setParent(this);
    setModel(mDefaultModel);
    applySetupVisibility(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    QFont plain = font();
    plain.setBold(false);
    setFont(plain);
    QFont bold = horizontalHeader()->font();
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
    // Row height follows the plain font: a font 15 pixels high gives rows of 19.
    vertical->setDefaultSectionSize(QFontMetrics(plain).height() + 4);
    connect(vertical, &QHeaderView::sectionMoved, this, &TInstrumentSettingsTableView::slotVerticalSectionMoved);
}

TInstrumentSettingsModel* TInstrumentSettingsTableView::instrumentModel() const
{
    return mCurrentModel;
}

// Visibility is applied even when setModel returns early for the same table, so this also serves
// as a refresh.
void TInstrumentSettingsTableView::setInstrumentModel(TInstrumentSettingsModel* model)
{
    setModel(model ? model : mDefaultModel);
    applySetupVisibility(mSetupHidden);
}

void TInstrumentSettingsTableView::setModel(QAbstractItemModel* model)
{
    if (model && model == mCurrentModel.data())
        return;
    clearSelection();
    if (mCurrentModel)
    {
        // Also drops the destroyed connection. Otherwise the end of a table no longer shown would
        // run modelDestroyed and replace the current one with the default.
        disconnect(mCurrentModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mCurrentModel, nullptr);
    }
    mDelegate->setModel(nullptr);
    // Each model gets a selection model of its own; the old one would stay until the view goes.
    QItemSelectionModel* oldSelection = selectionModel();
    // Null leaves the view and its delegate with no table at all; the empty default table comes
    // from setInstrumentModel(nullptr).
    if (!model)
    {
        mCurrentModel = nullptr;
        QTableView::setModel(nullptr);
        delete oldSelection;
        return;
    }
    auto* settings = qobject_cast<TInstrumentSettingsModel*>(model);
    if (!settings)
        qFatal("TInstrumentSettingsTableView::setModel - illegal model");
    mCurrentModel = settings;
    QTableView::setModel(settings);
    // Deleted only now that QTableView::setModel has installed the new selection model; on the
    // first call it is null, which delete accepts.
    delete oldSelection;
    // The default table needs no watching: it is the view's child and goes with it.
    if (settings != mDefaultModel)
        connect(settings, &QObject::destroyed, this, &TInstrumentSettingsTableView::modelDestroyed);
    mDelegate->setModel(settings);
    clearSelection();
}

// Qt clears QPointers before it emits destroyed, so mCurrentModel already reads null here and
// setModel won't touch the dying table.
void TInstrumentSettingsTableView::modelDestroyed()
{
    if (mCurrentModel.data() != mDefaultModel)
    {
        mCurrentModel = nullptr;
        setInstrumentModel(nullptr);
    }
}

void TInstrumentSettingsTableView::applySetupVisibility(bool hidden)
{
    if (mCurrentModel)
    {
        mSetupHidden = hidden;
        setRowHidden(0, hidden);
        // A table with fewer columns than the limit stops at its own count; columns past the limit
        // are not touched here.
        const int columns = std::min(TInstrumentSettingsModel::kShowColumnCount, mCurrentModel->columnCount());
        for (int c = 0; c < columns; ++c)
        {
            // A column without a Show item keeps its present state when hiding.
            if (!hidden)
                setColumnHidden(c, false);
            else if (const QStandardItem* show = mCurrentModel->item(0, c))
                setColumnHidden(c, show->checkState() != Qt::Checked);
        }
    }
    viewport()->update();
}

void TInstrumentSettingsTableView::relabelRows()
{
    blankRowHeaders(mCurrentModel);
}

void TInstrumentSettingsTableView::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&)
{
    // The model's own rebuild and refresh end with one change over the whole table.
    if (mCurrentModel && mCurrentModel->isFilling())
        return;
    // Ticking a Show box comes through here too, so while the Show row is hidden a changed box
    // takes effect at once. The base class is not called; the repaint comes from
    // applySetupVisibility.
    relabelRows();
    applySetupVisibility(mSetupHidden);
}

void TInstrumentSettingsTableView::slotVerticalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    QHeaderView* header = verticalHeader();
    // Moving a section back emits sectionMoved again; without the blocker this slot would call
    // itself. Row 0 moved from place 0 to 2 is undone by moveSection(2, 0).
    const QSignalBlocker blocker(header);
    if (logicalIndex == 0 || newVisualIndex == 0)
        header->moveSection(newVisualIndex, oldVisualIndex);
    else
        relabelRows();
}

QSize TInstrumentSettingsTableView::sizeHint() const
{
    return tableContentsSize(this);
}
