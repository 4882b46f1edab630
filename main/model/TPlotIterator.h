// Events a plot shows: the newest ones when the run or the caller limits them, else those after the run's
// leading skipped events.
#pragma once

#include "model/TEventListIterator.h"

class TPlotIterator : public TEventListIterator
{
public:
    TPlotIterator(TGroupItem* item, const TGate* gate, int tailCount);
    ~TPlotIterator() override;
};
