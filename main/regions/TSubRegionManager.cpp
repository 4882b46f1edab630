#include "regions/TSubRegionManager.h"

#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"

TSubRegionManager::TSubRegionManager(QObject* parent)
    : QObject(parent)
{
    mSubRegions.reserve(TRegionManager::kSlotCount);
}

TSubRegionManager::~TSubRegionManager()
{
    clear();
}

TSubRegionManager* TSubRegionManager::clone() const
{
    auto* copy = new TSubRegionManager(parent());
    for (const TSubRegion* subRegion : mSubRegions)
        copy->mSubRegions.append(subRegion->clone());
    return copy;
}

TSubRegion* TSubRegionManager::findSubRegion(const TRegion* region) const
{
    if (!region)
        return nullptr;
    for (TSubRegion* subRegion : mSubRegions)
    {
        if (subRegion->region() == region)
            return subRegion;
    }
    return nullptr;
}

TSubRegion* TSubRegionManager::findSubRegionByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TSubRegion* subRegion : mSubRegions)
    {
        if (subRegion->region() && QString::localeAwareCompare(subRegion->region()->name(), name) == 0)
            return subRegion;
    }
    return nullptr;
}

int TSubRegionManager::indexOf(const TRegion* region) const
{
    if (!region)
        return -1;
    for (int i = 0; i < mSubRegions.size(); ++i)
    {
        if (mSubRegions[i]->region() == region)
            return i;
    }
    return -1;
}

void TSubRegionManager::createFrom(const TRegionManager* regionManager)
{
    clear();
    if (!regionManager)
        return;
    for (int i = 0; i < regionManager->count(); ++i)
        appendFor(regionManager->regionAt(i));
}

void TSubRegionManager::appendFor(const TRegion* region)
{
    if (!region)
        return;
    if (TSubRegion* subRegion = region->createSubRegion())
        mSubRegions.append(subRegion);
}

void TSubRegionManager::removeFor(const TRegion* region)
{
    const int index = indexOf(region);
    if (index >= 0)
        delete mSubRegions.takeAt(index);
}

void TSubRegionManager::clear()
{
    for (TSubRegion* subRegion : mSubRegions)
        delete subRegion;
    mSubRegions.clear();
}
