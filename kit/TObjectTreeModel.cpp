#include "kit/TObjectTreeModel.h"

#include "kit/TObjectItem.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <vector>

TObjectTreeModel::TObjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent),
      mRoot(new TObjectItem)
{
    mRoot->setName(0, QStringLiteral("root"));
    mRoot->mModel = this;
}

// The items must not report their own removal to a model that is going away.
TObjectTreeModel::~TObjectTreeModel()
{
    mRoot->setModelOfSubtree(nullptr);
    delete mRoot;
}

QModelIndex TObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TObjectItem* parentItem = parent.isValid() ? itemFromIndex(parent) : mRoot;
    TObjectItem* item = parentItem ? parentItem->child(row) : nullptr;
    return item ? createIndex(row, column, item) : QModelIndex();
}

QModelIndex TObjectTreeModel::parent(const QModelIndex& index) const
{
    const TObjectItem* item = itemFromIndex(index);
    if (!item)
        return QModelIndex();
    auto* parentItem = qobject_cast<TObjectItem*>(item->parent());
    if (!parentItem || parentItem == mRoot)
        return QModelIndex();
    const TObjectItem* grandParent = parentItem->parentItem();
    const int row = grandParent ? grandParent->indexOfChild(parentItem) : -1;
    return row >= 0 ? createIndex(row, 0, parentItem) : QModelIndex();
}

int TObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    const TObjectItem* item = parent.isValid() ? itemFromIndex(parent) : mRoot;
    return item ? item->childCount() : 0;
}

int TObjectTreeModel::columnCount(const QModelIndex&) const
{
    return mRoot ? 1 : 0;
}

QVariant TObjectTreeModel::data(const QModelIndex& index, int role) const
{
    const TObjectItem* item = itemFromIndex(index);
    if (!item)
        return QVariant();
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->name(0);
    case Qt::DecorationRole:
        return item->pixmap(0);
    case Qt::ToolTipRole:
        return item->toolTip(0);
    case Qt::FontRole:
        return item->itemFont(0);
    case Qt::CheckStateRole:
        if (item->flags() & Qt::ItemIsUserCheckable)
            return item->checkState(0);
        return QVariant();
    default:
        return QVariant();
    }
}

// A check box toggles whatever value the view sends, so a click always flips it.
bool TObjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TObjectItem* item = itemFromIndex(index);
    if (!item || index.column() != 0 || !item->parent())
        return false;
    const TObjectItem* parentItem = item->parentItem();
    if (parentItem && index.row() >= parentItem->childCount())
        return false;
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::EditRole:
        item->setName(0, value.toString());
        return true;
    case Qt::DecorationRole:
        item->setPixmap(0, value.value<QPixmap>());
        return true;
    case Qt::ToolTipRole:
        item->setToolTip(0, value.toString());
        return true;
    case Qt::FontRole:
        item->setItemFont(0, value.value<QFont>());
        return true;
    case Qt::CheckStateRole:
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    default:
        return false;
    }
}

// The top level is no item the user can select or drag: of the root's flags only the drop bit counts.
Qt::ItemFlags TObjectTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return mRoot->flags() & Qt::ItemIsDropEnabled;
    const TObjectItem* item = itemFromIndex(index);
    return item ? item->flags() : Qt::ItemFlags();
}

QVariant TObjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return mHeaderText;
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool TObjectTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return false;
    mHeaderText = value.toString();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    return true;
}

// Drag and drop belongs to the derived models.
QStringList TObjectTreeModel::mimeTypes() const
{
    return QStringList();
}

QMimeData* TObjectTreeModel::mimeData(const QModelIndexList&) const
{
    return nullptr;
}

bool TObjectTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::DropActions TObjectTreeModel::supportedDropActions() const
{
    return Qt::IgnoreAction;
}

void TObjectTreeModel::setHeaderLabels(const QStringList& labels)
{
    for (int i = 0; i < columnCount() && i < labels.size(); ++i)
        setHeaderData(i, Qt::Horizontal, labels.at(i), Qt::DisplayRole);
}

void TObjectTreeModel::insertTopLevelItem(int row, TObjectItem* item)
{
    mRoot->insertChild(row, item);
}

// The row is the top level's row count whatever the parent; only derived models insert rows at all.
bool TObjectTreeModel::appendRow(const QModelIndex& parent)
{
    return insertRow(rowCount(), parent);
}

bool TObjectTreeModel::insertRow(int row, const QModelIndex& parent)
{
    return QAbstractItemModel::insertRow(row, parent);
}

// Guarded pointers first: destroying a parent destroys its children, whose own indexes may follow.
void TObjectTreeModel::deleteItems(const QModelIndexList& indexes)
{
    std::vector<QPointer<TObjectItem>> items;
    for (const QModelIndex& index : indexes)
        if (TObjectItem* item = itemFromIndex(index))
            items.emplace_back(item);
    for (const QPointer<TObjectItem>& item : items)
        if (item)
            delete item.data();
}

QModelIndex TObjectTreeModel::anchorIndex() const
{
    return mAnchorIndex;
}

void TObjectTreeModel::setAnchorIndex(const QModelIndex& index)
{
    if (index == mAnchorIndex)
        return;
    const QModelIndex oldAnchor = mAnchorIndex;
    mAnchorIndex = index;
    emit signalAnchorIndexChanged(index, oldAnchor);
}

TObjectItem* TObjectTreeModel::topLevelItem(int row) const
{
    return mRoot->child(row);
}

TObjectItem* TObjectTreeModel::itemFromIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TObjectItem*>(index.internalPointer()) : nullptr;
}

QObject* TObjectTreeModel::parentObject(const QModelIndex& index) const
{
    const TObjectItem* item = itemFromIndex(index);
    return item ? item->parent() : nullptr;
}

QModelIndex TObjectTreeModel::indexForItem(const TObjectItem* item, int column) const
{
    if (!item || item == mRoot)
        return QModelIndex();
    const TObjectItem* parentItem = item->parentItem();
    if (!parentItem)
        parentItem = mRoot;
    const int row = parentItem->indexOfChild(item);
    return row >= 0 ? createIndex(row, column, const_cast<TObjectItem*>(item)) : QModelIndex();
}

void TObjectTreeModel::appendTopLevelItem(TObjectItem* item)
{
    insertTopLevelItem(mRoot->childCount(), item);
}

// The anchor is dropped when it is the item taken out or lies anywhere below it; an anchor elsewhere that
// merely has the same row number stays.
TObjectItem* TObjectTreeModel::takeTopLevelItem(int row)
{
    const TObjectItem* taken = mRoot->child(row);
    if (!taken)
        return nullptr;
    for (const TObjectItem* item = itemFromIndex(mAnchorIndex); item; item = item->parentItem())
    {
        if (item == taken)
        {
            setAnchorIndex(QModelIndex());
            break;
        }
    }
    return mRoot->takeChild(row);
}

TObjectItem* TObjectTreeModel::removeTopLevelItem(TObjectItem* item)
{
    return takeTopLevelItem(mRoot->indexOfChild(item));
}

// Candidates: the bare name, then name-2, name-3 ... (never name-1), starting from the number the name
// already ends in. When all 1000 candidates are taken the answer is empty, so that the caller can say so
// instead of making a second item of the same name.
QString TObjectTreeModel::uniqueName(const QString& name, const TObjectItem* parentItem) const
{
    if (!parentItem)
        parentItem = mRoot;
    QString base = name.isEmpty() ? tr("unnamed") : name;
    qint64 n = 0; // counting on from INT_MAX must not overflow
    static const QRegularExpression kTrailingNumber(tr("\\-(\\d+$)"));
    const QRegularExpressionMatch match = kTrailingNumber.match(base);
    if (match.hasMatch())
    {
        n = match.captured(1).toInt();
        base.chop(match.capturedLength(0));
    }
    if (n < 0)
        n = 0;

    QSet<QString> taken;
    for (int row = 0; row < parentItem->childCount(); ++row)
        taken.insert(parentItem->child(row)->name(0));
    for (int candidates = 0; candidates < 1000; ++candidates, ++n)
    {
        if (n == 1)
            n = 2;
        const QString candidate = n == 0 ? base : tr("%1-%2").arg(base).arg(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return QString();
}

void TObjectTreeModel::beginInsertItemRows(TObjectItem* parent, int first, int last)
{
    beginInsertRows(indexForItem(parent, 0), first, last);
}

void TObjectTreeModel::endInsertItemRows()
{
    endInsertRows();
}

void TObjectTreeModel::beginRemoveItemRows(TObjectItem* parent, int first, int last)
{
    beginRemoveRows(indexForItem(parent, 0), first, last);
}

void TObjectTreeModel::endRemoveItemRows()
{
    endRemoveRows();
}

// The root is no row of its own: a change of it has nothing to show.
void TObjectTreeModel::itemDataChanged(TObjectItem* item)
{
    const QModelIndex index = indexForItem(item, 0);
    if (index.isValid())
        emit dataChanged(index, index);
}
