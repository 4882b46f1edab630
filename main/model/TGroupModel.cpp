#include "model/TGroupModel.h"

#include "acq/TEventLog.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"

#include <QFileInfo>

TGroupModel::TGroupModel(QObject* parent)
    : TObjectTreeModel(parent)
{
}

// A group computed under the other setting has (or lacks) a curve it should not: it recomputes when next read.
void TGroupModel::setGroupFlagAndNotify(bool on)
{
    if (on != mCurveFitting)
    {
        for (TAnalysedGroup* group : analysedGroups())
            group->setChanged(true);
    }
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

TSession* TGroupModel::openFcsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
    {
        traceLine(QStringLiteral("*** Error: File %1 does not exist.").arg(path));
        return nullptr;
    }
    if (!info.isReadable())
    {
        traceLine(QStringLiteral("*** Error: File %1 is not readable.").arg(path));
        return nullptr;
    }
    auto* session = new TSession;
    if (session->openFcsFile(path) != 0)
    {
        traceLine(QStringLiteral("***ERROR opening file %1").arg(path));
        delete session;
        return nullptr;
    }
    const QList<TGroupItem*> items = session->groupItems();
    if (!items.isEmpty())
        session->setCurrentItem(items.first());
    appendTopLevelItem(session);
    setCurrentGroup(session);
    return session;
}

QList<TGroup*> TGroupModel::topLevelGroups() const
{
    QList<TGroup*> groups;
    for (int row = 1; row < rootItem()->childCount(); ++row)
    {
        if (auto* group = qobject_cast<TGroup*>(topLevelItem(row)))
            groups.append(group);
    }
    return groups;
}

QList<TAnalysedGroup*> TGroupModel::analysedGroups() const
{
    QList<TAnalysedGroup*> found;
    QList<TObjectItem*> work{rootItem()};
    while (!work.isEmpty())
    {
        TObjectItem* item = work.takeFirst();
        for (int row = item->childCount() - 1; row >= 0; --row)
        {
            // Group items hold no groups: only groups are searched further.
            if (auto* group = qobject_cast<TGroup*>(item->child(row)))
                work.prepend(group);
        }
        if (auto* analysed = qobject_cast<TAnalysedGroup*>(item))
            found.append(analysed);
    }
    return found;
}

QList<TGroup*> TGroupModel::groupsSharingRuns(TGroup* group) const
{
    QList<TGroup*> sharing;
    if (!qobject_cast<TSession*>(group))
        return sharing;
    const QList<TRunItem*> runs = group->runItems();
    for (TGroup* other : topLevelGroups())
    {
        if (other == group)
            continue;
        for (TRunItem* run : other->runItems())
        {
            if (runs.contains(run))
            {
                sharing.append(other);
                break;
            }
        }
    }
    return sharing;
}

QList<TAnalysedGroup*> TGroupModel::analysedGroupsUsingGroup(const TGroup* group) const
{
    QList<TAnalysedGroup*> users;
    for (TAnalysedGroup* analysed : analysedGroups())
    {
        if (group && analysed->sourceGroup() == group)
            users.append(analysed);
    }
    return users;
}

QList<TAnalysedGroup*> TGroupModel::analysedGroupsUsingMethod(const TAnalysisMethod* method) const
{
    QList<TAnalysedGroup*> users;
    for (TAnalysedGroup* analysed : analysedGroups())
    {
        if (method && analysed->analysisMethod() == method)
            users.append(analysed);
    }
    return users;
}
