/*
 * Holds a grid's size and header labels, and maps tube numbers to rack cells and back. setSize
 * replaces size and labels together inside one model reset, so attached views do not see one
 * without the other. The cells carry no data, and setData serves only as a repaint request.
 * tubeNumberAt and cellOfTube describe the same layout in opposite directions and must be changed
 * together.
 */
#include "acq/TTrovlaneTrayModel.h"

TTrovlaneTrayModel::TTrovlaneTrayModel(int rows, int columns, QObject* parent) : QAbstractTableModel(parent)
{
    setSize(rows, columns);
}

int TTrovlaneTrayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRows;
}

int TTrovlaneTrayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mColumns;
}

QVariant TTrovlaneTrayModel::data(const QModelIndex&, int) const
{
    return {};
}

bool TTrovlaneTrayModel::setData(const QModelIndex& index, const QVariant&, int)
{
    if (!index.isValid())
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant TTrovlaneTrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const QStringList& labels = orientation == Qt::Horizontal ? mHorizontalLabels : mVerticalLabels;
    if (section < 0 || section >= labels.size())
        return {};
    return labels.at(section);
}

// Labels can be set for Qt::DisplayRole only, so a caller must name the role; the declared
// default, Qt::EditRole, returns false. A new label lasts until setSize writes the standard ones
// again.
bool TTrovlaneTrayModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                       int role)
{
    if (orientation != Qt::Horizontal && orientation != Qt::Vertical)
        return true;
    QStringList& labels = orientation == Qt::Horizontal ? mHorizontalLabels : mVerticalLabels;
    if (role != Qt::DisplayRole || section < 0 || section >= labels.size())
        return false;
    labels[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TTrovlaneTrayModel::setSize(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return;
    beginResetModel();
    mRows = rows;
    mColumns = columns;
    mVerticalLabels.clear();
    for (int row = 0; row < rows; ++row)
        mVerticalLabels.append(QString(QChar(u'A' + row)));
    mHorizontalLabels.clear();
    for (int column = 0; column < columns; ++column)
        mHorizontalLabels.append(QStringLiteral("%1").arg(column + 1));
    endResetModel();
}

bool TTrovlaneTrayModel::hasCell(int row, int column) const
{
    return row >= 0 && row < mRows && column >= 0 && column < mColumns;
}

// Columns 0 and 1 count down by three: row 2, column 1 is 16 - 3 - 2 = 11. From column 2 on they
// count down by two: row 1, column 6 is 14 - 12 - 1 = 1.
int TTrovlaneTubeModel::tubeNumberAt(int row, int column)
{
    if (row < 0 || row > 2 || column < 0 || column > 6)
        return 0;
    if (column < 2)
        return 16 - 3 * column - row;
    return row < 2 ? 14 - 2 * column - row : 0;
}

// Tube 14 gives row 2 - 3 % 3 = 2 and column 1 - 3 / 3 = 0; tube 7 gives row 1 and column 7 - 8 /
// 2 = 3. For a number outside 1 to 16, row and column stay untouched.
bool TTrovlaneTubeModel::cellOfTube(int tube, int& row, int& column)
{
    if (tube >= 11 && tube <= 16)
    {
        row = 2 - (tube - 11) % 3;
        column = 1 - (tube - 11) / 3;
        return true;
    }
    if (tube >= 1 && tube <= 10)
    {
        row = tube % 2;
        column = 7 - (tube + 1) / 2;
        return true;
    }
    return false;
}
