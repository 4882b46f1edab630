/*
 * Presents a group's runs as a read-only table that is filled only by refresh(). The other methods
 * answer from the two lists gathered there: a row indexes mRuns, column 0 is the run's name, and
 * column c shows the parameter mParameters[c - 1].
 */
#include "stats/TInstrumentSettingsModel.h"

#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

TInstrumentSettingsModel::TInstrumentSettingsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TInstrumentSettingsModel::refresh(const TGroup* group)
{
    // Both lists change between the begin and end calls, so attached views drop their old indexes
    // and read rows and columns that match.
    beginResetModel();
    mRuns.clear();
    mParameters.clear();
    if (group)
    {
        for (TGroupItem* item : group->groupItems())
        {
            if (TRunItem* run = item->runItem())
                mRuns.append(run);
        }
    }
    if (!mRuns.isEmpty())
    {
        for (int i = 0; i < mRuns.first()->rawParameterCount(); ++i)
            mParameters.append(mRuns.first()->rawParameter(i).name);
    }
    endResetModel();
}

int TInstrumentSettingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mRuns.size());
}

int TInstrumentSettingsModel::columnCount(const QModelIndex& parent) const
{
    // The name column remains even without runs, so an empty model still has one column.
    return parent.isValid() ? 0 : int(mParameters.size()) + 1;
}

// A run without the column's parameter shows an empty cell.
QVariant TInstrumentSettingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= mRuns.size())
        return QVariant();
    const TRunItem* run = mRuns[index.row()];
    // A run destroyed since the last refresh leaves a null pointer; its row stays, with blank
    // cells.
    if (!run)
        return QVariant();
    if (index.column() == 0)
        return run->name(0);
    // Matched by name, not position, because runs may list their parameters differently from the
    // first run.
    const TParamInfo info = run->rawParameterByName(mParameters.value(index.column() - 1));
    if (info.name.isEmpty())
        return QString();
    return tr("%1 V, gain %2").arg(info.voltage).arg(info.gain, 0, 'g', 4);
}

QVariant TInstrumentSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? tr("Run") : mParameters.value(section - 1);
}
