/*
 * Creates analysed groups as children of this node and packs a dragged tree item into mime data.
 * Both jobs need the group model the node sits in and return null outside one. An analysed group
 * travels as a pointer inside its own mime type, while a method travels as a bare address behind
 * the process token.
 */
#include "model/TAnalysedGroupList.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupMimeData.h"
#include "model/TAnalysisMimeType.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"

#include <QMimeData>

TAnalysedGroupList::TAnalysedGroupList()
    : mBaseName(tr("AnalysedGroup"))
{
}

bool TAnalysedGroupList::isContainer() const
{
    return true;
}

TAnalysedGroupList* TAnalysedGroupList::asAnalysedGroupList()
{
    return this;
}

TGroupModel* TAnalysedGroupList::groupModel() const
{
    return qobject_cast<TGroupModel*>(model());
}

TAnalysedGroup* TAnalysedGroupList::analysedGroupAt(int index) const
{
    // A child of another type gives null, just as an index out of range does.
    return index >= 0 && index < childCount() ? qobject_cast<TAnalysedGroup*>(child(index)) : nullptr;
}

TAnalysedGroup* TAnalysedGroupList::newAnalysedGroup(const TAnalysedGroup* source)
{
    TGroupModel* groupModel = this->groupModel();
    if (!groupModel)
        return nullptr;
    auto* group = source ? new TAnalysedGroup(*source) : new TAnalysedGroup;
    // The name is settled before the group joins the list; its index can be asked for only once it
    // is a child.
    group->setName(0, groupModel->uniqueName(source ? source->name(0) : mBaseName, this));
    appendChild(group);
    groupModel->setAnchorIndex(groupModel->indexForItem(group));
    return group;
}

QMimeData* TAnalysedGroupList::mimeDataFor(const QModelIndexList& indexes) const
{
    TGroupModel* groupModel = this->groupModel();
    if (indexes.isEmpty() || !groupModel)
        return nullptr;
    // Only the first index counts: a selection of three items drags one.
    TObjectItem* item = groupModel->itemFromIndex(indexes.first());
    if (auto* group = qobject_cast<TAnalysedGroup*>(item))
    {
        auto* data = new TAnalysedGroupMimeData;
        data->setAnalysedGroup(group);
        return data;
    }
    if (auto* placeholder = qobject_cast<TGroupPlaceholder*>(item))
    {
        auto* data = new TGroupMimeData;
        data->setGroup(placeholder->group());
        return data;
    }
    if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(item))
    {
        auto* data = new QMimeData;
        // Going through quintptr to 64 bits gives the payload the same size on 32-bit and 64-bit
        // builds.
        TAnalysisMimeType(quint64(reinterpret_cast<quintptr>(placeholder->method()))).toMimeData(data);
        return data;
    }
    return nullptr;
}
