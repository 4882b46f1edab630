// Events a statistic counts: those after the run's leading skipped events, or its newest ones while the run
// limits what plots show.
#pragma once

#include "model/TRegionBitsIterator.h"

class TStatIterator : public TRegionBitsIterator
{
public:
    TStatIterator(TGroupItem* item, const TGate* gate, bool afterLimit);
    ~TStatIterator() override;
};
