// Small questions the gating engine's parts ask of regions and gates.
#pragma once

#include "gating/CZarvoRegion.h"

#include <QString>

// The name of a region or gate; none for an empty slot.
template <typename Item> QString ZarvoNameOf(const Item* item)
{
    QString name;
    if (item)
        item->GetName(name);
    return name;
}

inline bool ZarvoIsActive(const CZarvoRegion* region)
{
    bool active = false;
    if (region)
        region->GetState(active);
    return active;
}
