/*
 * Shows one group of a TObjectTreeModel as a flat grid, without keeping item data of its own.
 * Requests for a cell go through itemAt, which asks the root group by row and column, or in tube
 * mode turns the cell into a tube number first; mapFromSource goes the other way. The group model
 * has to be set before the root group, because a new model drops the root. Signals of both are
 * passed on as changes of the cells, and choosing a root group can switch between plate and tubes.
 */
#include "stats/TTableProxyModel.h"

#include "kit/TObjectTreeModel.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"

namespace
{
// The ten tubes fill rows 0 and 1 of columns 2 to 6; the third row and the first two columns stay
// empty.
const int kTubeRows = 3;
const int kTubeColumns = 7;
const int kTubes = 10;
}

TTableProxyModel::TTableProxyModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    setDimensions(8, 12);
    mPlaceholder = new TObjectItem;
}

TTableProxyModel::~TTableProxyModel()
{
    delete mPlaceholder;
}

int TTableProxyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return mTubeMode ? kTubeRows : mRowCount;
}

int TTableProxyModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return mTubeMode ? kTubeColumns : mColumnCount;
}

// Tube t stands at row 1 - t % 2, column 6 - t / 2; -1 for cells outside the tube block.
int TTableProxyModel::tubeAt(int row, int column)
{
    if (row < 0 || row > 1 || column < 2 || column > 6)
        return -1;
    // Row 0, column 6 gives 2 * 0 + 1 = tube 1, and row 1, column 3 gives 2 * 3 + 0 = tube 6.
    return 2 * (6 - column) + (row == 0 ? 1 : 0);
}

QModelIndex TTableProxyModel::index(int row, int column, const QModelIndex&) const
{
    if (!mGroupModel || !mRootGroup)
        return QModelIndex();
    // For an analysed group list the index carries no pointer, so code that receives it has to
    // look items up by row and column.
    if (mRootGroup->asAnalysedGroupList())
        return createIndex(row, column);
    TObjectItem* item = itemAt(row, column);
    // An empty cell carries the placeholder, so its pointer is not null and yet leads to no group
    // item.
    return createIndex(row, column, item ? item : mPlaceholder);
}

QModelIndex TTableProxyModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QVariant TTableProxyModel::data(const QModelIndex& index, int role) const
{
    if (!mGroupModel)
        return QVariant();
    // The item is looked up again by row and column, so the pointer stored in a kept index is not
    // followed here.
    TGroupItem* item = itemAt(index.row(), index.column());
    if (!item)
        return QVariant();
    if (role == Qt::DisplayRole)
        return item->name(0);
    if (role == Qt::FontRole)
        return item->itemFont(0);
    return QVariant();
}

QVariant TTableProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || mTubeMode)
        return QVariant();
    if (orientation == Qt::Horizontal && section >= 0 && section < mColumnLabels.size())
        return mColumnLabels.at(section);
    if (orientation == Qt::Vertical && section >= 0 && section < mRowLabels.size())
        return mRowLabels.at(section);
    return QVariant();
}

bool TTableProxyModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // The declared default role is EditRole, so a caller has to pass DisplayRole for a label to be
    // stored.
    if (role != Qt::DisplayRole)
        return false;
    QStringList& labels = orientation == Qt::Horizontal ? mColumnLabels : mRowLabels;
    if (section < 0 || section >= labels.size())
        return false;
    labels[section] = value.toString();
    return true;
}

Qt::ItemFlags TTableProxyModel::flags(const QModelIndex& index) const
{
    if (!mGroupModel)
        return Qt::NoItemFlags;
    TGroupItem* item = itemAt(index.row(), index.column());
    if (!item)
        return Qt::NoItemFlags;
    return item->flags() & ~Qt::ItemIsEditable;
}

QStringList TTableProxyModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-zarvo-GroupItemListMimeType"),
            QStringLiteral("x-zarvo-AnalysisMimeType")};
}

QMimeData* TTableProxyModel::mimeData(const QModelIndexList& indexes) const
{
    QList<TGroupItem*> items;
    for (const QModelIndex& index : indexes)
    {
        // Cells without an item are skipped, so the result may hold fewer items than there were
        // indexes, or none.
        if (TGroupItem* item = itemAt(index.row(), index.column()))
            items.append(item);
    }
    auto* data = new TGroupItemListMimeData;
    data->setItems(items);
    return data;
}

bool TTableProxyModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::DropActions TTableProxyModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

void TTableProxyModel::setDimensions(int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return;
    mRowCount = rows;
    mColumnCount = columns;
    // The lists get their length first, since setHeaderData refuses sections beyond it. The 8 x 12
    // plate set by the constructor then gets A to H and 1 to 12.
    mRowLabels = QStringList(rows, QString());
    mColumnLabels = QStringList(columns, QString());
    // A new size drops the group model and with it the root group, so both have to be set again
    // afterwards.
    setGroupModel(nullptr);
    for (int i = 0; i < rowCount(); ++i)
        setHeaderData(i, Qt::Vertical, QString(QChar('A' + i)), Qt::DisplayRole);
    for (int i = 0; i < columnCount(); ++i)
        setHeaderData(i, Qt::Horizontal, QString::number(i + 1), Qt::DisplayRole);
    beginResetModel();
    endResetModel();
}

QAbstractItemModel* TTableProxyModel::groupModel() const
{
    return mGroupModel;
}

void TTableProxyModel::setGroupModel(QAbstractItemModel* model)
{
    if (model == mGroupModel)
        return;
    if (mGroupModel)
    {
        disconnect(mGroupModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroupModel, nullptr);
    }
    mGroupModel = model;
    slotSetRootIndex(QModelIndex());
    if (model)
    {
        connect(model, &QObject::destroyed, this, &TTableProxyModel::slotGroupModelDeleted);
        connect(model, &QAbstractItemModel::dataChanged, this, &TTableProxyModel::slotDataChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TTableProxyModel::slotLayoutChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &TTableProxyModel::slotModelReset);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TTableProxyModel::slotRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TTableProxyModel::slotRowsRemoved);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &TTableProxyModel::layoutAboutToBeChanged);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TTableProxyModel::modelAboutToBeReset);
    }
    beginResetModel();
    endResetModel();
}

TGroup* TTableProxyModel::rootGroup() const
{
    return mRootGroup;
}

TWellLocation TTableProxyModel::wellLocation(int row, int column) const
{
    if (!mTubeMode)
        return TWellLocation(row, column);
    // Tubes are addressed as row -1 with the tube number as column; (-1, -1) stands for a cell
    // outside the tube block.
    const int tube = tubeAt(row, column);
    return tube < 0 ? TWellLocation(-1, -1) : TWellLocation(-1, tube);
}

TGroupItem* TTableProxyModel::itemAt(const QModelIndex& index) const
{
    if (!mRootGroup || !index.isValid())
        return nullptr;
    return itemAt(index.row(), index.column());
}

TGroupItem* TTableProxyModel::itemAt(int row, int column, TGroup* group) const
{
    if (!group)
        group = mRootGroup;
    if (!group)
        return nullptr;
    if (!mTubeMode)
        return group->itemAt(row, column);
    const int tube = tubeAt(row, column);
    return tube < 0 ? nullptr : group->itemAt(-1, tube);
}

QModelIndex TTableProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    auto* tree = qobject_cast<TObjectTreeModel*>(mGroupModel.data());
    if (!tree || !mRootGroup || sourceIndex.model() != tree)
        return QModelIndex();
    auto* item = qobject_cast<TGroupItem*>(tree->itemFromIndex(sourceIndex));
    if (!item || item->parentGroup() != mRootGroup)
        return QModelIndex();
    int row = item->row();
    int column = item->column();
    if (mTubeMode)
    {
        // In tube mode a well, with row 0 or more, has no cell. Tube 7 lands on row 1 - 1 = 0,
        // column 6 - 3 = 3, which tubeAt turns back into 2 * 3 + 1 = 7.
        if (row != -1 || column < 0 || column >= kTubes)
            return QModelIndex();
        row = 1 - column % 2;
        column = 6 - column / 2;
    }
    else if (row < 0 || row >= mRowCount || column < 0 || column >= mColumnCount)
    {
        return QModelIndex();
    }
    // Qt compares the internal pointer too when it compares indexes, so this stores the same
    // TObjectItem address that index() stores for an item.
    return createIndex(row, column, static_cast<TObjectItem*>(item));
}

void TTableProxyModel::setTubeMode(bool on)
{
    mTubeMode = on;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    emit signalUpdateView();
}

bool TTableProxyModel::hasTubes() const
{
    if (!mRootGroup)
        return false;
    for (int t = 0; t < kTubes; ++t)
    {
        if (mRootGroup->itemAt(-1, t))
            return true;
    }
    return false;
}

bool TTableProxyModel::hasWells() const
{
    if (!mRootGroup)
        return false;
    for (TGroupItem* item : mRootGroup->groupItems())
    {
        // A tube has row -1 and fails this test, so only wells inside the current dimensions
        // count.
        if (item->row() >= 0 && item->row() < mRowCount && item->column() >= 0 && item->column() < mColumnCount)
            return true;
    }
    return false;
}

void TTableProxyModel::announceAllCells()
{
    // Without a root group index() gives invalid corners, so the root has to be set before this
    // call.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TTableProxyModel::slotGroupChanged()
{
    announceAllCells();
}

// The group model's indexes name its own rows: each changed item is announced at its cell.
void TTableProxyModel::slotDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!mGroupModel || !mRootGroup || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const QModelIndex parent = topLeft.parent();
    // Each item is found through column 0 of its row; items outside the root group map to an
    // invalid index and are passed over.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
    {
        const QModelIndex cell = mapFromSource(mGroupModel->index(row, 0, parent));
        if (cell.isValid())
            emit dataChanged(cell, cell);
    }
}

void TTableProxyModel::slotModelReset()
{
    beginResetModel();
    endResetModel();
}

void TTableProxyModel::slotLayoutChanged()
{
    emit layoutChanged();
}

void TTableProxyModel::slotRowsInserted(const QModelIndex& parent, int, int)
{
    auto* tree = qobject_cast<TObjectTreeModel*>(mGroupModel.data());
    // A row number in the tree does not tell the cell, so the whole grid is announced, and only
    // for changes directly under the root group.
    if (tree && mRootGroup && tree->itemFromIndex(parent) == mRootGroup)
        announceAllCells();
}

void TTableProxyModel::slotRowsRemoved(const QModelIndex& parent, int first, int last)
{
    slotRowsInserted(parent, first, last);
}

void TTableProxyModel::slotSetRootIndex(const QModelIndex& index)
{
    auto* tree = qobject_cast<TObjectTreeModel*>(mGroupModel.data());
    if (mGroupModel && index.isValid() && index.model() == mGroupModel)
    {
        if (!tree)
            return;
        // An index of the group model that names no group leaves the root unchanged, while an
        // invalid or foreign index falls through and clears it.
        if (auto* group = qobject_cast<TGroup*>(tree->itemFromIndex(index)))
            slotSetRootGroup(group);
        return;
    }
    slotSetRootGroup(nullptr);
}

void TTableProxyModel::slotSetRootGroup(TGroup* group)
{
    if (!mGroupModel)
    {
        mRootGroup = nullptr;
        return;
    }
    if (mRootGroup)
    {
        // Without this, setting the same group again would connect it twice and announce each of
        // its changes twice.
        disconnect(mRootGroup, nullptr, this, nullptr);
        disconnect(this, nullptr, mRootGroup, nullptr);
    }
    // A group of another model is treated like no group and clears the root.
    if (group && group->model() == mGroupModel)
    {
        mRootGroup = group;
        connect(group, &QObject::destroyed, this, &TTableProxyModel::slotRootGroupDeleted);
        connect(group, &TGroup::signalGroupChanged, this, &TTableProxyModel::slotGroupChanged);
        announceAllCells();
    }
    else
    {
        mRootGroup = nullptr;
    }
    // The mode changes only if the group has nothing but the other kind of item; an empty group,
    // or one with both kinds, keeps the current mode.
    if (mTubeMode && hasWells() && !hasTubes())
        setTubeMode(false);
    else if (!mTubeMode && hasTubes() && !hasWells())
        setTubeMode(true);
}

void TTableProxyModel::slotGroupModelDeleted()
{
    if (mGroupModel)
    {
        disconnect(mGroupModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroupModel, nullptr);
    }
    slotRootGroupDeleted();
    mGroupModel = nullptr;
}

void TTableProxyModel::slotRootGroupDeleted()
{
    // The QPointer is already null when the destroyed signal arrives, so the disconnects matter
    // when the slot is called directly, as from slotGroupModelDeleted.
    if (mRootGroup)
    {
        disconnect(mRootGroup, nullptr, this, nullptr);
        disconnect(this, nullptr, mRootGroup, nullptr);
    }
    mRootGroup = nullptr;
}
