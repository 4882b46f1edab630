/*
 * Fixes the list of runs at construction and holds them by guarded pointers, so a deleted run, a
 * null item and a position outside the list give null.
 */
#include "model/TRunItemCursor.h"

#include "model/TAnalysedGroupItem.h"

TRunItemCursor::TRunItemCursor(TGroupItem* item)
{
    if (!item)
        return;
    TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
    if (analysed && analysed->isPoolHead())
    {
        for (TAnalysedGroupItem* member : analysed->poolMembers())
            mItems.append(member);
    }
    else
        mItems.append(item);
}

TGroupItem* TRunItemCursor::current() const
{
    if (position < 0 || position >= mItems.size())
        return nullptr;
    return mItems[position].data();
}
