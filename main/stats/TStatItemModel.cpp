/*
 * Presents the runs of an analysed group as a table with the sample name in column 0 and one
 * number per stat in the columns after it. refresh takes the rows from the group and
 * setStatColumns sets the columns; both keep a value vector as long as the column list for each
 * listed item. setValue relies on that when it writes. Requests to recalculate are gathered and
 * answered by a single signal from the event loop.
 */
#include "stats/TStatItemModel.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"

#include <QTimer>

TStatItemModel::TStatItemModel(TAnalysedGroup* group, QObject* parent)
    : QAbstractTableModel(parent)
    , mGroup(group)
{
}

// The run's sample ID when it has one, else the item's name.
QString TStatItemModel::sampleNameOf(const TGroupItem* item)
{
    if (!item)
        return QString();
    if (const TRunItem* run = item->runItem(); run && !run->sampleId().isEmpty())
        return run->sampleId();
    return item->name(0);
}

// Must be called after the group's items change, since rows and sample names are copies taken
// here.
void TStatItemModel::refresh()
{
    beginResetModel();
    mItems.clear();
    mSampleNames.clear();
    QHash<const TGroupItem*, QVector<double>> kept;
    if (mGroup)
    {
        for (TAnalysedGroupItem* item : mGroup->analysedItems())
        {
            mItems.append(item);
            mSampleNames.append(sampleNameOf(item));
            // Items still in the group keep their numbers and new ones start with zeros. Entries
            // of items that have gone are dropped by the swap.
            kept.insert(item, mValues.value(item, QVector<double>(mColumns.size(), 0.0)));
        }
    }
    mValues.swap(kept);
    endResetModel();
}

void TStatItemModel::setStatColumns(const QStringList& names)
{
    beginResetModel();
    mColumns = names;
    // Values are kept by position, not by stat name: growing from 2 to 3 columns adds a 0.0 at the
    // end, shrinking cuts the last ones.
    for (auto it = mValues.begin(); it != mValues.end(); ++it)
        it->resize(names.size());
    endResetModel();
}

int TStatItemModel::findStatColumn(const QString& name) const
{
    const qsizetype i = mColumns.indexOf(name);
    // Shifts past the sample name: the second stat has list index 1 and table column 2. Column 0
    // is never returned.
    return i < 0 ? -1 : int(i) + 1;
}

QString TStatItemModel::columnText(int column) const
{
    if (column == 0)
        return tr("Sample Name");
    return mColumns.value(column - 1);
}

double TStatItemModel::value(const TGroupItem* item, int column) const
{
    const auto it = mValues.constFind(item);
    // An unknown item, column 0 and a column past the end all read as 0.0, the same as a value not
    // yet set.
    if (it == mValues.constEnd() || column < 1 || column > it->size())
        return 0.0;
    return it->at(column - 1);
}

void TStatItemModel::setValue(const TGroupItem* item, int column, double value)
{
    const int row = rowOf(item);
    if (row < 0 || column < 1 || column > mColumns.size())
        return;
    mValues[item][column - 1] = value;
    emit dataChanged(index(row, column), index(row, column));
}

int TStatItemModel::rowOf(const TGroupItem* item) const
{
    for (int i = 0; i < mItems.size(); ++i)
    {
        // The null check keeps a null argument from matching a null entry.
        if (item && mItems[i] == item)
            return i;
    }
    return -1;
}

int TStatItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mItems.size());
}

int TStatItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mColumns.size()) + 1;
}

QVariant TStatItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= mItems.size())
        return QVariant();
    if (index.column() == 0)
        return mSampleNames.value(index.row());
    return value(mItems[index.row()], index.column());
}

QVariant TStatItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnText(section);
}

// Edits of dilution and volume come in bursts: the recalculation runs once, after the current event.
void TStatItemModel::slotRecalcExpressions()
{
    if (mRecalcPending)
        return;
    mRecalcPending = true;
    QTimer::singleShot(0, this, &TStatItemModel::recalcExpressions);
}

void TStatItemModel::recalcExpressions()
{
    // Cleared before the signals, so a slot that asks for another recalculation while they run
    // gets a new pass.
    mRecalcPending = false;
    ++mRecalculations;
    // An empty table has no valid corner cells to report, yet listeners are still told that the
    // pass has ended.
    if (!mItems.isEmpty() && !mColumns.isEmpty())
        emit dataChanged(index(0, 1), index(int(mItems.size()) - 1, int(mColumns.size())));
    emit signalExpressionsRecalculated();
}

void TStatItemModel::slotUpdateSampleName(TGroupItem* item)
{
    const int row = rowOf(item);
    if (row < 0)
        return;
    mSampleNames[row] = sampleNameOf(item);
    emit dataChanged(index(row, 0), index(row, 0));
}
