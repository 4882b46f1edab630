#include "model/TGroupModel.h"

#include "acq/TEventLog.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"

TGroupModel::TGroupModel(QObject* parent)
    : TObjectTreeModel(parent)
{
}

void TGroupModel::setGroupFlagAndNotify(bool on)
{
    mCurveFitting = on;
    if (mCurrentGroup)
        emit mCurrentGroup->signalGroupChanged();
}

void TGroupModel::setCurrentGroup(TGroup* group)
{
    if (group == mCurrentGroup)
        return;
    TGroup* old = mCurrentGroup;
    mCurrentGroup = group;
    emit currentGroupChanged(group, old);
}

void TGroupModel::itemRowChanged(TGroupItem* item)
{
    const QModelIndex index = indexForItem(item);
    if (index.isValid())
        emit dataChanged(index, index);
}

void TGroupModel::setCurrentGroupItem(TGroupItem* item)
{
    if (item == mCurrentGroupItem)
        return;
    if (item && item->parentGroup())
        setCurrentGroup(item->parentGroup());
    TGroupItem* shown = item;
    if (TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr)
    {
        if (analysed->poolHead())
            shown = analysed->poolHead();
    }
    if (shown != mCurrentGroupItem)
    {
        TGroupItem* old = mCurrentGroupItem;
        mCurrentGroupItem = shown;
        if (old)
            itemRowChanged(old);
        if (shown)
            itemRowChanged(shown);
        emit currentGroupItemChanged(shown, old);
    }
    if (item && item->parentGroup())
        item->parentGroup()->setCurrentItem(item);
}

TGroup* TGroupModel::createGroupFromItems(const QList<TGroupItem*>& items) const
{
    auto* group = new TGroup;
    const QString name = uniqueName(tr("New Group"), nullptr);
    if (name.isEmpty())
        traceLine(QStringLiteral("ERROR - could not find a unique group name."));
    group->setName(0, name);
    TGroupItem* first = nullptr;
    for (TGroupItem* source : items)
    {
        if (!source)
            continue;
        auto* copy = new TGroupItem(*source);
        copy->setName(0, source->name(0));
        group->appendChild(copy);
        if (!first)
            first = copy;
    }
    group->setCurrentItem(first);
    return group;
}
