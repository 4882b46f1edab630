// Events of an item's run after the run's leading skipped events.
#pragma once

#include "model/TEventListIterator.h"

class TRegionBitsIterator : public TEventListIterator
{
public:
    TRegionBitsIterator(TGroupItem* item, const TGate* gate);
    ~TRegionBitsIterator() override;
};
