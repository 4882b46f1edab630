/*
 * Keeps a tree in which mChildren holds the order, the QObject parent holds the ownership and mRow
 * caches a child's position. insertChild and takeChild are where the child list changes; they keep
 * these and the model pointer in step, and wrap the change in the model's begin and end calls when
 * there is a model. itemChanged is the common path by which a new name, font, pixmap, check state
 * or set of flags reaches the model and the item's listeners.
 */
#include "kit/TObjectItem.h"

#include "kit/TObjectTreeModel.h"

#include <vector>

namespace
{
// Qt::ItemIsUserCheckable is not among them, so the model reports no check state for an item until
// that flag is added.
const Qt::ItemFlags kDefaultFlags =
    Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

// A parent given here only owns the item as a QObject: the item is not listed among its children,
// mRow stays -1, and insertChild will refuse it.
TObjectItem::TObjectItem(QObject* parent)
    : QObject(parent),
      mFlags(kDefaultFlags)
{
}

// Each value goes through its setter, as a subclass's copy would; the copy belongs to no tree yet, so
// nobody is notified but the copy's own listeners.
TObjectItem::TObjectItem(const TObjectItem& source)
    : QObject(nullptr),
      mFlags(kDefaultFlags)
{
    setName(0, source.name(0));
    setFlags(source.flags());
    setToolTip(0, source.toolTip(0));
    setItemFont(0, source.itemFont(0));
    setPixmap(0, source.pixmap(0));
    setCheckState(0, source.checkState(0));
    // clone is virtual, so a child whose class overrides it keeps that class in the copy.
    for (int row = 0; row < source.childCount(); ++row)
        appendChild(source.child(row)->clone());
}

// Leaving the parent first lets the model see the row go while the item can still answer; the children
// then go with the QObject.
TObjectItem::~TObjectItem()
{
    // When the parent is itself being destroyed, it is already down to its QObject part as it
    // deletes its children; the cast in parentItem then gives null, and the child does not reach
    // for a list that is gone.
    if (TObjectItem* parent = parentItem())
        parent->removeChild(this);
}

TObjectItem* TObjectItem::clone() const
{
    return new TObjectItem(*this);
}

QString TObjectItem::name(int column) const
{
    return column == 0 ? mName : QString();
}

void TObjectItem::setName(int column, const QString& text)
{
    if (column != 0)
        return;
    mName = text;
    itemChanged();
    emit signalNameChanged();
}

QString TObjectItem::toolTip(int column) const
{
    return column == 0 && mToolTip ? *mToolTip : QString();
}

void TObjectItem::setToolTip(int column, const QString& text)
{
    if (column != 0)
        return;
    if (!mToolTip)
        mToolTip = std::make_unique<QString>();
    *mToolTip = text;
}

QFont TObjectItem::itemFont(int column) const
{
    return column == 0 ? mFont : QFont();
}

void TObjectItem::setItemFont(int column, const QFont& font)
{
    if (column != 0)
        return;
    mFont = font;
    itemChanged();
}

QPixmap TObjectItem::pixmap(int column) const
{
    return column == 0 ? mPixmap : QPixmap();
}

void TObjectItem::setPixmap(int column, const QPixmap& pixmap)
{
    if (column != 0)
        return;
    mPixmap = pixmap;
    itemChanged();
}

int TObjectItem::checkState(int column) const
{
    return column == 0 ? mCheckState : 0;
}

void TObjectItem::setCheckState(int column, int state)
{
    if (column != 0)
        return;
    mCheckState = state;
    itemChanged();
}

void TObjectItem::itemChanged()
{
    if (mModel)
        mModel->itemDataChanged(this);
    emit signalItemChanged();
}

void TObjectItem::setFlags(Qt::ItemFlags flags)
{
    mFlags = flags;
    itemChanged();
}

void TObjectItem::addFlags(Qt::ItemFlags flags)
{
    mFlags |= flags;
    itemChanged();
}

TObjectItem* TObjectItem::parentItem() const
{
    return qobject_cast<TObjectItem*>(parent());
}

TObjectItem* TObjectItem::child(int row) const
{
    return row >= 0 && row < childCount() ? mChildren.at(row) : nullptr;
}

// Each listed child knows its row, so the models find an item's row without searching its siblings.
int TObjectItem::indexOfChild(const TObjectItem* item) const
{
    // The row is checked against the list as well, since an item of another parent has a row too:
    // one at row 2 elsewhere is not what stands at row 2 here, so the answer is -1.
    if (!item || item->mRow < 0 || item->mRow >= childCount() || mChildren.at(item->mRow) != item)
        return -1;
    return item->mRow;
}

TObjectItem* TObjectItem::childByName(const QString& text) const
{
    for (TObjectItem* item : mChildren)
        if (item->name(0) == text)
            return item;
    return nullptr;
}

// An item that belongs anywhere already (a model, or a QObject parent) is refused: it would be listed
// twice, or destroyed by two owners.
void TObjectItem::insertChild(int row, TObjectItem* item)
{
    if (row < 0 || row > childCount() || !item || item->mModel || item->parent())
        return;
    if (!mModel)
    {
        item->setParent(this);
        mChildren.insert(row, item);
        renumberChildren(row);
        return;
    }
    item->mModel = mModel;
    item->setParent(this);
    // Must precede the change of mChildren, as Qt requires; one row is announced however large the
    // subtree is.
    mModel->beginInsertItemRows(this, row, row);
    item->setModelOfSubtree(mModel);
    mChildren.insert(row, item);
    // Rows must be right before the end call, whose signal lets views ask for indexes. Inserting
    // at row 1 of three children gives the new item 1 and moves the old rows 1 and 2 to 2 and 3.
    renumberChildren(row);
    mModel->endInsertItemRows();
}

void TObjectItem::appendChild(TObjectItem* item)
{
    insertChild(childCount(), item);
}

TObjectItem* TObjectItem::takeChild(int row)
{
    if (row < 0 || row >= childCount())
        return nullptr;
    TObjectTreeModel* model = mModel;
    if (model)
        model->beginRemoveItemRows(this, row, row);
    TObjectItem* item = mChildren.takeAt(row);
    item->mRow = -1;
    renumberChildren(row);
    item->setParent(nullptr);
    // From here on the detached subtree no longer reports to the model, and the caller owns it.
    item->setModelOfSubtree(nullptr);
    if (model)
        model->endRemoveItemRows();
    return item;
}

void TObjectItem::removeChild(TObjectItem* item)
{
    // An item that is not a child gives -1, which takeChild ignores. A child is detached, not
    // deleted.
    takeChild(indexOfChild(item));
}

void TObjectItem::setModelOfSubtree(TObjectTreeModel* model)
{
    // A work list instead of recursion, so a deep tree does not use up the call stack.
    std::vector<TObjectItem*> work{this};
    while (!work.empty())
    {
        TObjectItem* item = work.back();
        work.pop_back();
        item->mModel = model;
        work.insert(work.end(), item->mChildren.cbegin(), item->mChildren.cend());
    }
}

void TObjectItem::renumberChildren(int from)
{
    for (int row = from; row < childCount(); ++row)
        mChildren[row]->mRow = row;
}
