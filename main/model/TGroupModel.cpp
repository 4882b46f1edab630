/*
 * Keeps the tree of groups, tracks which group and item are current, and turns drops and opened
 * files into groups. The ways of choosing a current object end in switchGroup and switchItem,
 * which store the new value and signal only when it differs. Drops are sorted by payload format
 * and handled according to the tree item they land on. Opening an FCS file adds a session, then
 * tries to build an analysed group over it, using a method found in the runs or a new one. The
 * searches at the end walk the tree afresh on each call.
 */
#include "model/TGroupModel.h"

#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TAnalysisMimeType.h"
#include "model/TAnalysisWorkspace.h"
#include "model/TEventLog.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupPlaceholder.h"
#include "model/TModelNotices.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TSessionMethodReader.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TRegionMimeType.h"

#include <QFileInfo>

#include <algorithm>
#include <QHash>
#include <QMimeData>
#include <QUrl>

namespace
{
// The group's framed item: an analysed group's own current item is its 100 % reference, not this one.
TGroupItem* currentItemOf(TGroup* group)
{
    // The qualified name picks the member of TGroup itself, even where a derived class declares
    // one of the same name.
    return group ? group->TGroup::currentItem() : nullptr;
}

void setCurrentItemOf(TGroup* group, TGroupItem* item)
{
    if (group)
        group->TGroup::setCurrentItem(item);
}
} // namespace

TGroupModel::TGroupModel(QObject* parent)
    : TObjectTreeModel(parent)
{
}

// A group computed under the other setting has (or lacks) a curve it should not: it recomputes when next read.
void TGroupModel::setGroupFlagAndNotify(bool on)
{
    // Groups are marked before the signal below, so a listener that reads them on the signal finds
    // them due for recomputation. Setting the same value again marks nothing but still signals.
    if (on != mCurveFitting)
    {
        for (TAnalysedGroup* group : analysedGroups())
            group->setChanged(true);
    }
    mCurveFitting = on;
    if (mCurrentGroup)
        emit mCurrentGroup->signalGroupChanged();
}

TAnalysedGroupList* TGroupModel::analysedGroupList() const
{
    // The qualified call gives the owner of the model, not the parent of an index. Without a
    // workspace there is no list, and callers must expect null.
    auto* workspace = TAnalysisWorkspace::of(QObject::parent());
    return workspace ? workspace->analysedGroupList() : nullptr;
}

THeatMapGroupList* TGroupModel::heatMapGroupList() const
{
    auto* workspace = TAnalysisWorkspace::of(QObject::parent());
    return workspace ? workspace->heatMapGroupList() : nullptr;
}

// Makes a group current without touching the anchor or the current item, which remain the caller's
// task.
void TGroupModel::switchGroup(TGroup* group, bool resetHeatMaps)
{
    // Done before the comparison below, so heat maps are switched off even when the group stays
    // the same.
    if (resetHeatMaps)
    {
        if (THeatMapGroupList* list = heatMapGroupList())
        {
            for (int i = 0; i < list->childCount(); ++i)
            {
                if (auto* sector = qobject_cast<THeatMapGroup*>(list->child(i)))
                    sector->setDisplayFlag(false);
            }
        }
    }
    if (group == mCurrentGroup)
        return;
    TGroup* old = mCurrentGroup;
    // Stored before the signal, so a listener that asks the model already gets the new group.
    mCurrentGroup = group;
    emit currentGroupChanged(group, old);
}

// Choosing a pooled sample shows the head of its pool. Moving between two members of one pool
// therefore changes nothing here and sends no signal.
void TGroupModel::switchItem(TGroupItem* item)
{
    TGroupItem* shown = item;
    if (TAnalysedGroupItem* analysed = item ? item->asAnalysedGroupItem() : nullptr)
    {
        if (analysed->poolHead())
            shown = analysed->poolHead();
    }
    if (shown == mCurrentGroupItem)
        return;
    TGroupItem* old = mCurrentGroupItem;
    // Replaced before the two rows are announced, so a view repainting the old row no longer finds
    // it current.
    mCurrentGroupItem = shown;
    if (old)
        itemRowChanged(old);
    if (shown)
        itemRowChanged(shown);
    emit currentGroupItemChanged(shown, old);
}

// Returns the group that was current before, which lets a caller put it back later. If the group
// is already current, neither its item nor the anchor changes.
TGroup* TGroupModel::setCurrentGroup(TGroup* group, bool resetHeatMaps)
{
    TGroup* previous = mCurrentGroup;
    if (group == mCurrentGroup)
        return previous;
    switchGroup(group, resetHeatMaps);
    // The anchor goes to the group first and moves on to its framed item only if there is one.
    storeAnchorIndex(indexForItem(group));
    if (group)
    {
        // A group that has not framed an item yet leaves the current item to the one shown before (the
        // automated compensation's group is made current while the run it was started on stays shown).
        if (TGroupItem* item = currentItemOf(group))
        {
            switchItem(item);
            storeAnchorIndex(indexForItem(item));
        }
    }
    else
    {
        switchItem(nullptr);
    }
    return previous;
}

void TGroupModel::itemRowChanged(TGroupItem* item)
{
    const QModelIndex index = indexForItem(item);
    // An item without a valid index in this tree has no row to repaint.
    if (index.isValid())
        emit dataChanged(index, index);
}

// The anchor is stored first, then the group and the item are switched, so listeners to either
// signal already see the new anchor.
void TGroupModel::setCurrentGroupItem(TGroupItem* item)
{
    if (item == mCurrentGroupItem)
        return;
    if (item)
        storeAnchorIndex(indexForItem(item));
    if (item && item->parentGroup())
        switchGroup(item->parentGroup(), true);
    switchItem(item);
    // The group frames the item that was asked for, not the pool head shown in its place. If B is
    // pooled under A, choosing B shows A while the group and the anchor keep B.
    if (item && item->parentGroup())
        setCurrentItemOf(item->parentGroup(), item);
}

void TGroupModel::storeAnchorIndex(const QModelIndex& index)
{
    // Calls the base class directly: the override below would start the whole switching again from
    // inside it.
    TObjectTreeModel::setAnchorIndex(index);
}

// Makes the group and item behind an index current. An index that leads to neither kind clears
// both.
void TGroupModel::setAnchorIndex(const QModelIndex& index)
{
    if (index == anchorIndex())
        return;
    TObjectItem* item = itemFromIndex(index);
    TGroup* group = nullptr;
    TGroupItem* groupItem = nullptr;
    if (auto* asItem = qobject_cast<TGroupItem*>(item))
    {
        group = asItem->parentGroup();
        groupItem = asItem;
        // Framed before the switch, so a listener to the group change already finds the new item
        // in its group.
        if (group)
            setCurrentItemOf(group, asItem);
    }
    else if (auto* asGroup = qobject_cast<TGroup*>(item))
    {
        group = asGroup;
        // Null when the group has framed nothing yet, which clears the current item;
        // setCurrentGroup keeps the old one in that case.
        groupItem = currentItemOf(asGroup);
    }
    switchGroup(group, true);
    switchItem(groupItem);
    // Stored last: while the signals above are delivered, anchorIndex still gives the old index.
    storeAnchorIndex(index);
}

void TGroupModel::setDoseResponseShown(bool shown)
{
    mDoseResponseShown = shown;
    if (mCurrentGroup)
        emit mCurrentGroup->signalGroupChanged();
}

// Only groups may stand at the top level. Another kind of item is ignored and stays with the
// caller.
void TGroupModel::insertTopLevelItem(int row, TObjectItem* item)
{
    auto* group = qobject_cast<TGroup*>(item);
    if (!group)
        return;
    // Connected before the insertion, so that signals sent from then on find the workspace
    // listening.
    if (auto* workspace = TAnalysisWorkspace::of(QObject::parent()))
        workspace->connectAnalysedGroup(group);
    TObjectTreeModel::insertTopLevelItem(row, group);
}

QStringList TGroupModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), TGroupItemListMimeData::kFormat, TGroupMimeData::kFormat,
            TAnalysisMimeType::kFormat, TRegionMimeType::kFormat};
}

Qt::DropActions TGroupModel::supportedDropActions() const
{
    // With copying as the sole action, a Qt view does not remove the dragged rows from their
    // source after the drop.
    return Qt::CopyAction;
}

// The first index decides the payload. If it is a group, that group alone is carried; if it is a
// group item, the other group items of the selection go along and groups among them are left out.
// The caller takes over the returned object.
QMimeData* TGroupModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    TObjectItem* first = itemFromIndex(indexes.first());
    if (auto* group = qobject_cast<TGroup*>(first))
    {
        auto* data = new TGroupMimeData;
        data->setGroup(group);
        return data;
    }
    if (!qobject_cast<TGroupItem*>(first))
        return nullptr;
    QList<TGroupItem*> items;
    for (const QModelIndex& index : indexes)
    {
        if (auto* item = qobject_cast<TGroupItem*>(itemFromIndex(index)))
            items.append(item);
    }
    auto* data = new TGroupItemListMimeData;
    data->setItems(items);
    return data;
}

// The first format that matches decides, in the order tested here, and the later ones are not
// tried even if its handler refuses the drop.
bool TGroupModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                               const QModelIndex& parent)
{
    if (!data)
        return false;
    if (data->hasFormat(TGroupItemListMimeData::kFormat))
    {
        auto* list = qobject_cast<const TGroupItemListMimeData*>(data);
        // A payload that merely bears the format name but is not of this class is refused, since
        // the items exist only in the object itself.
        if (!list)
            return false;
        // The extra value tells two drags with the same payload class apart: zero adds the items
        // to a group, another value sets control wells.
        if (list->value() != 0)
            return dropControlWells(data, action, row, column, parent);
        return dropGroupItems(data, action, row, column, parent);
    }
    if (data->hasFormat(TGroupMimeData::kFormat))
        return dropGroup(data, action, row, column, parent);
    if (data->hasFormat(TAnalysisMimeType::kFormat))
        return dropAnalysisMethod(data, action, row, column, parent);
    if (data->hasFormat(TRegionMimeType::kFormat))
        return dropRegion(data, action, row, column, parent);
    if (data->hasUrls())
    {
        for (const QUrl& url : data->urls())
        {
            // Only the first FCS file among the dropped ones is opened, and the drop counts as
            // taken whether or not it could be read.
            if (url.toLocalFile().endsWith(QStringLiteral(".FCS"), Qt::CaseInsensitive))
            {
                openFcsFile(url.toLocalFile());
                return true;
            }
        }
    }
    return false;
}

bool TGroupModel::dropGroupItems(const QMimeData* data, Qt::DropAction, int row, int column,
                                 const QModelIndex& parent)
{
    auto* list = qobject_cast<const TGroupItemListMimeData*>(data);
    if (!list)
        return false;
    const QList<TGroupItem*> items = list->items();
    // Items deleted during the drag have dropped out, so the list can be empty; the drop is then
    // taken without effect.
    if (items.isEmpty())
        return true;
    // Qt passes -1 for row and column when the drop lands on an item instead of between two, and
    // the items then go to the end.
    const bool placed = row >= 0 && column >= 0;
    TObjectItem* target = itemFromIndex(parent);
    if (!target || target == rootItem())
    {
        // Dropped on empty space, the items form a new group. It is null when their runs do not
        // match, which the user has already been told.
        TGroup* group = createGroupFromItems(items);
        if (!group)
            return true;
        if (placed)
            insertTopLevelItem(row, group);
        else
            appendTopLevelItem(group);
        return true;
    }
    if (auto* group = qobject_cast<TGroup*>(target))
    {
        addItemsToGroup(group, placed ? row : group->childCount(), items);
        return true;
    }
    if (auto* item = qobject_cast<TGroupItem*>(target))
    {
        // Dropped on an item, the copies go right behind it: on the item at row 2 they start at
        // row 3.
        if (TGroup* group = item->parentGroup())
            addItemsToGroup(group, group->indexOfChild(item) + 1, items);
    }
    return true;
}

bool TGroupModel::dropControlWells(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    auto* list = qobject_cast<const TGroupItemListMimeData*>(data);
    auto* analysed = qobject_cast<TAnalysedGroup*>(itemFromIndex(parent));
    // Control wells belong to the method of the analysed group on show, so a drop on another
    // group, or on one without a method, is refused.
    if (!list || !analysed || analysed != mCurrentGroup || !analysed->analysisMethod())
        return false;
    // Only the positions are handed on, not the items, so the method does not depend on the
    // dragged items staying alive.
    QList<TWellLocation> wells;
    for (TGroupItem* item : list->items())
        wells.append(item->wellLocation());
    analysed->analysisMethod()->setControlList(wells);
    return true;
}

bool TGroupModel::dropGroup(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    auto* payload = qobject_cast<const TGroupMimeData*>(data);
    TObjectItem* target = itemFromIndex(parent);
    auto* analysed = qobject_cast<TAnalysedGroup*>(target);
    // The placeholder stands inside the analysed group it belongs to, so a drop on it counts as a
    // drop on that group.
    if (auto* placeholder = qobject_cast<TGroupPlaceholder*>(target))
        analysed = qobject_cast<TAnalysedGroup*>(placeholder->parentItem());
    // Checked in full before the first change: a refused drop leaves both the analysed group and
    // the current group as they were.
    if (!payload || !payload->group() || !analysed || !analysed->isGroupCompatible(payload->group()))
        return false;
    analysed->setGroup(payload->group());
    setCurrentGroup(analysed, true);
    return true;
}

bool TGroupModel::dropAnalysisMethod(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    TAnalysisMimeType reference;
    reference.fromMimeData(data);
    auto* method = reinterpret_cast<TAnalysisMethod*>(quintptr(reference.value()));
    TObjectItem* target = itemFromIndex(parent);
    auto* analysed = qobject_cast<TAnalysedGroup*>(target);
    if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(target))
        analysed = qobject_cast<TAnalysedGroup*>(placeholder->parentItem());
    // A refused method leaves the analysed group and the current group unchanged.
    if (!method || !analysed || !analysed->isMethodCompatible(method))
        return false;
    analysed->setAnalysisMethod(method);
    setCurrentGroup(analysed, true);
    return true;
}

bool TGroupModel::dropRegion(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    TObjectItem* target = itemFromIndex(parent);
    auto* analysed = qobject_cast<TAnalysedGroup*>(target);
    if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(target))
        analysed = qobject_cast<TAnalysedGroup*>(placeholder->parentItem());
    TRegionMimeType payload;
    payload.fromMimeData(data);
    // The target is tested first, so the payload is not asked for a statistic when the drop did
    // not land on an analysed group or its placeholder.
    return analysed && payload.makeStatistic(analysed->analysisMethod(), tr("Metric"));
}

TSession* TGroupModel::newSession()
{
    auto* session = new TSession;
    // Added to the tree before it is made current, because setCurrentGroup looks up its index
    // there.
    appendTopLevelItem(session);
    setCurrentGroup(session, true);
    return session;
}

namespace
{
// Names in parameter order. Comparing two such lists therefore demands the same count and the same
// order, not just the same set.
QStringList parameterNames(const TRunItem* run)
{
    QStringList names;
    for (int i = 0; i < run->parameterCount(); ++i)
        names << run->parameterName(i);
    return names;
}
} // namespace

void TGroupModel::insertCopies(TGroup* group, int row, const QList<TGroupItem*>& items)
{
    // A row outside the group is brought into range: row 9 in a group of four becomes 4, and two
    // copies land at 4 and 5.
    int at = std::clamp(row, 0, group->childCount());
    for (TGroupItem* source : items)
    {
        auto* copy = source ? qobject_cast<TGroupItem*>(source->clone()) : nullptr;
        // A skipped source does not advance the position, so the copies stay adjacent and in the
        // order of the list.
        if (!copy)
            continue;
        copy->setName(0, source->name(0));
        group->insertChild(at++, copy);
    }
}

// Returns the reason for the user, or an empty string when the items fit. Items without a run are
// not compared, so a list made up of them fits anywhere.
QString TGroupModel::itemsMismatch(const QList<TGroupItem*>& items, const TGroup* group)
{
    const TRunItem* first = nullptr;
    for (TGroupItem* item : items)
    {
        const TRunItem* run = item ? item->runItem() : nullptr;
        if (!run)
            continue;
        if (!first)
        {
            first = run;
            continue;
        }
        // The first run found is the yardstick for the rest, which makes one pass enough.
        if (parameterNames(run) != parameterNames(first))
            return tr("Inconsistent Parameter list in the added list");
        if (run->hasExtendedRange() != first->hasExtendedRange())
            return tr("Inconsistent decade mode in the added list");
    }
    if (group && first)
    {
        const QList<TRunItem*> held = group->runItems();
        // Only the first run already held is compared, which relies on the group being uniform. A
        // group without runs accepts any matching set.
        if (!held.isEmpty())
        {
            if (parameterNames(held.first()) != parameterNames(first))
                return tr("Incompatible parameter list.");
            if (held.first()->hasExtendedRange() != first->hasExtendedRange())
                return tr("Incompatible decade mode (four and five).");
        }
    }
    return QString();
}

// The runs of a new group must match like those added to a group: a mixed group cannot be analysed.
TGroup* TGroupModel::createGroupFromItems(const QList<TGroupItem*>& items) const
{
    const QString mismatch = itemsMismatch(items, nullptr);
    if (!mismatch.isEmpty())
    {
        TModelNotices::tell(TModelNotices::Kind::Information, tr("New Group"), mismatch);
        return nullptr;
    }
    // The new group is not yet part of the tree; the caller has to insert it.
    auto* group = new TGroup;
    const QString name = uniqueName(newItemBaseName(), nullptr);
    if (name.isEmpty())
        traceLine(QStringLiteral("ERROR - could not find a unique group name."));
    group->setName(0, name);
    insertCopies(group, 0, items);
    const QList<TGroupItem*> copies = group->groupItems();
    // The framed item must be one of the copies, since the sources remain in their own groups.
    group->setCurrentItem(copies.isEmpty() ? nullptr : copies.first());
    return group;
}

bool TGroupModel::addItemsToGroup(TGroup* group, int row, const QList<TGroupItem*>& items)
{
    // A container takes no group items directly.
    if (!group || group->isContainer())
        return false;
    const QString mismatch = itemsMismatch(items, group);
    if (!mismatch.isEmpty())
    {
        TModelNotices::tell(TModelNotices::Kind::Information, tr("New Group"), mismatch);
        return false;
    }
    insertCopies(group, row, items);
    return true;
}

// Returns the new session, or null when the file could not be opened; nothing has been added to
// the tree in that case.
TSession* TGroupModel::openFcsFile(const QString& path)
{
    const QFileInfo info(path);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("*** Error: File %1 does not exist.").arg(path);
    else if (!info.isReadable())
        problem = QStringLiteral("*** Error: File %1 is not readable.").arg(path);
    if (!problem.isEmpty())
    {
        traceLine(problem);
        return nullptr;
    }
    auto* session = new TSession;
    // Any result other than zero is a failure. The reason is read from the session, so the session
    // is deleted only after the message.
    if (session->openFcsFile(path) != 0)
    {
        traceLine(QStringLiteral("***ERROR opening file %1").arg(path));
        // The trace is not the user's: they learn why the file did not open.
        TModelNotices::tell(TModelNotices::Kind::Warning, tr("Open File"),
                             tr("The file %1 could not be opened:\n%2").arg(path, session->lastError()));
        delete session;
        return nullptr;
    }
    const QList<TGroupItem*> items = session->groupItems();
    // Framed before the session can become current, so that setCurrentGroup has an item to show.
    if (!items.isEmpty())
        session->setCurrentItem(items.first());
    appendTopLevelItem(session);
    // Null when there is no workspace or no method could be made; the session itself then becomes
    // current.
    TAnalysedGroup* analysed = createAnalysedGroupForSession(session);
    if (analysed)
        setCurrentGroup(analysed, true);
    else
        setCurrentGroup(session, true);
    return session;
}

// Builds an analysed group over a session, with a method taken from its runs where one can be
// read.
TAnalysedGroup* TGroupModel::createAnalysedGroupForSession(TSession* session)
{
    auto* workspace = TAnalysisWorkspace::of(QObject::parent());
    TAnalysisTreeModel* methods = workspace ? workspace->analysisTreeModel() : nullptr;
    if (!session || !methods)
        return nullptr;
    TAnalysisMethod* method = nullptr;
    {
        // The inner block ends the reader's life before the group is built; only the method is
        // carried out of it.
        TSessionMethodReader reader(session, 0);
        reader.collectRuns();
        if (reader.methodCount() > 0)
        {
            // The last method found wins: with three of them, the one at index 2 is read.
            const int last = reader.methodCount() - 1;
            const QByteArray bytes = reader.methodBytes(last);
            if (!bytes.isEmpty())
                method = methods->readMethodForRun(bytes, reader.methodRun(last));
        }
    }
    // Reached when the runs hold no method and also when the one found could not be read.
    if (!method)
        method = methods->newMethod();
    if (!method)
        return nullptr;
    auto* analysed = new TAnalysedGroup;
    analysed->setName(0, session->name(0));
    if (TAnalysedGroupList* list = analysedGroupList())
    {
        // The group joins the list and is connected before it receives its session and method, so
        // whatever those calls signal can reach the workspace. The sub-regions come last, as they
        // need both the items and the method.
        list->appendChild(analysed);
        workspace->connectAnalysedGroup(analysed);
        analysed->setGroup(session);
        analysed->setAnalysisMethod(method);
        analysed->slotSyncAllSubRegions();
        analysed->slotUpdateAllSubRegionsFromKeyword();
    }
    // The plots show the analysed group's first run when it becomes current.
    if (!currentItemOf(analysed) && !analysed->groupItems().isEmpty())
        setCurrentItemOf(analysed, analysed->groupItems().first());
    // Pooled samples follow the item of the well their "ZRV$POOLHEAD" names.
    QHash<QString, TAnalysedGroupItem*> byWell;
    const QList<TAnalysedGroupItem*> analysedItems = analysed->analysedItems();
    for (TAnalysedGroupItem* item : analysedItems)
    {
        // If two items name the same well, the later one replaces the earlier, and pool members
        // then follow the later one.
        if (TRunItem* run = item->runItem(); run && !run->wellId().isEmpty())
            byWell.insert(run->wellId(), item);
    }
    QHash<TAnalysedGroupItem*, QList<TAnalysedGroupItem*>> pools;
    // A hash keeps no order, so the heads are listed separately in the order they are first named.
    QList<TAnalysedGroupItem*> heads;
    for (TAnalysedGroupItem* item : analysedItems)
    {
        TRunItem* run = item->runItem();
        const QString head = run ? run->keyword(QStringLiteral("ZRV$POOLHEAD")) : QString();
        TAnalysedGroupItem* headItem = head.isEmpty() ? nullptr : byWell.value(head);
        // A sample whose head is unnamed or unknown, or which names itself, starts no pool.
        if (!headItem || headItem == item)
            continue;
        if (!pools.contains(headItem))
        {
            heads.append(headItem);
            // The head is the first member of its own pool: if A2 and A3 both name A1, the list is
            // A1, A2, A3.
            pools[headItem].append(headItem);
        }
        pools[headItem].append(item);
    }
    // Handed over only after the whole pass, so a head receives its complete list in one call.
    for (TAnalysedGroupItem* head : heads)
        head->setPoolMembers(pools.value(head));
    return analysed;
}

QString TGroupModel::newItemBaseName() const
{
    return tr("Group");
}

TGroup* TGroupModel::groupFromIndex(const QModelIndex& index) const
{
    // Null for an item of another kind. An analysed group is found here too, since it is also a
    // TGroup.
    return qobject_cast<TGroup*>(itemFromIndex(index));
}

TGroupItem* TGroupModel::groupItemFromIndex(const QModelIndex& index) const
{
    return qobject_cast<TGroupItem*>(itemFromIndex(index));
}

TAnalysedGroup* TGroupModel::analysedGroupFromIndex(const QModelIndex& index) const
{
    return qobject_cast<TAnalysedGroup*>(itemFromIndex(index));
}

QList<TGroup*> TGroupModel::topLevelGroups() const
{
    QList<TGroup*> groups;
    // Row 0 is left out, so whatever stands there is also not considered by groupsSharingRuns.
    for (int row = 1; row < rootItem()->childCount(); ++row)
    {
        if (auto* group = qobject_cast<TGroup*>(topLevelItem(row)))
            groups.append(group);
    }
    return groups;
}

// Walks the groups at every depth, a parent before its children and the children in row order.
QList<TAnalysedGroup*> TGroupModel::analysedGroups() const
{
    QList<TAnalysedGroup*> found;
    QList<TObjectItem*> work{rootItem()};
    while (!work.isEmpty())
    {
        TObjectItem* item = work.takeFirst();
        // Prepending from the last child to the first leaves the first at the front. With A
        // holding A1 and A2, followed by B, the visits are A, A1, A2, B.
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
    // The question is answered for sessions only; another kind of group, or null, gives an empty
    // list.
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
                // One shared run is enough, and stopping here keeps the group from being listed
                // twice.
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
        // Without the null test, asking for no group would return the analysed groups that have no
        // source yet.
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
        // The null test keeps analysed groups without a method out of the answer.
        if (method && analysed->analysisMethod() == method)
            users.append(analysed);
    }
    return users;
}
