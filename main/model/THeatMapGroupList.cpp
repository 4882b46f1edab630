/*
 * Builds the six children of a heat map group list and tracks how many of them, counted from the
 * first, are displayed. A lookup goes from an index to the heat map group and on to its analysed
 * group, with null when either is absent. A new number goes to the signal's listeners first and
 * then to the analysed groups.
 */
#include "model/THeatMapGroupList.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"

#include <QSet>

namespace
{
constexpr int kSectors = 6;
}

THeatMapGroupList::THeatMapGroupList()
{
    for (int i = 1; i <= kSectors; ++i)
    {
        auto* group = new THeatMapGroup(this);
        group->setName(0, tr("Sector%1").arg(i));
        appendChild(group);
    }
}

bool THeatMapGroupList::isContainer() const
{
    return true;
}

THeatMapGroupList* THeatMapGroupList::asHeatMapGroupList()
{
    return this;
}

THeatMapGroup* THeatMapGroupList::heatMapGroupAt(int index) const
{
    return index >= 0 && index < childCount() ? qobject_cast<THeatMapGroup*>(child(index)) : nullptr;
}

TAnalysedGroup* THeatMapGroupList::analysedGroupAt(int index) const
{
    const THeatMapGroup* group = heatMapGroupAt(index);
    return group ? group->analysedGroup() : nullptr;
}

void THeatMapGroupList::setNumDisplayedGroups(int count)
{
    // A count of 9 becomes 6 and a count of 0 becomes 1.
    count = std::max(std::min(count, kSectors), 1);
    if (count == mNumDisplayed)
        return;
    // Stored before the signal, so that a slot reading numDisplayedGroups() gets the new count.
    mNumDisplayed = count;
    emit signalNumDisplayedGroupsChanged(count);
    QSet<TAnalysedGroup*> told;
    for (int i = 0; i < count; ++i)
    {
        TAnalysedGroup* group = analysedGroupAt(i);
        if (group && !told.contains(group))
        {
            told.insert(group);
            group->slotDisplayChanged();
        }
    }
}

void THeatMapGroupList::clearDisplayFlags()
{
    for (int i = 0; i < mNumDisplayed; ++i)
    {
        if (THeatMapGroup* group = heatMapGroupAt(i))
            group->setDisplayFlag(false);
    }
}

void THeatMapGroupList::setDisplayFlag(bool flag)
{
    mDisplayFlag = flag;
    if (qobject_cast<TGroupModel*>(model()))
        itemChanged();
}
