/*
 * Reads the region's name afresh on each call, so a rename needs only itemChanged() to show.
 */
#include "regions/TRegionItem.h"

#include "regions/TRegion.h"

TRegionItem::TRegionItem(QObject* parent)
    : TAnalysisItem(parent)
{
    setName(0, tr("???"));
}

QString TRegionItem::name(int column) const
{
    if (column == 0 && mRegion)
        return mRegion->name();
    return TAnalysisItem::name(column);
}

void TRegionItem::slotRegionNameChanged()
{
    itemChanged();
}
