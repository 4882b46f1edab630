#include "regions/TRegionListItem.h"

#include "regions/TRegion.h"
#include "regions/TRegionItem.h"

TRegionListItem::TRegionListItem(QObject* parent)
    : TAnalysisItem(parent)
{
    setName(0, tr("Region List"));
}

// The item repaints through the model on a rename, not only announces it.
void TRegionListItem::addRegion(TRegion* region)
{
    if (!region)
        return;
    auto* item = new TRegionItem;
    item->setMethod(method());
    item->setRegion(region);
    connect(region, &TRegion::signalNameChanged, item, &TRegionItem::slotRegionNameChanged);
    appendChild(item);
}
