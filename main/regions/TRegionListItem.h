// The "Region List" item of an analysis method's tree: one child per region.
#pragma once

#include "regions/TAnalysisItem.h"

class TRegion;

class TRegionListItem : public TAnalysisItem
{
    Q_OBJECT

public:
    explicit TRegionListItem(QObject* parent = nullptr);

    // Appends an item for the region; a null region adds nothing.
    void addRegion(TRegion* region);
};
