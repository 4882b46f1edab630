#include "model/TStatIterator.h"

#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include <algorithm>

TStatIterator::TStatIterator(TGroupItem* item, const TGate* gate, bool afterLimit)
    : TRegionBitsIterator(item, gate)
{
    if (!run || !data || !item->asAnalysedGroupItem())
        return;
    const int events = run->eventCount();
    if (afterLimit)
    {
        const int limit = run->eventLimit();
        count = std::max(0, events - limit);
        if (count > 0)
            seek(limit);
    }
    else if (run->plotEventLimit() != 0)
    {
        firstEvent = std::max(0, events - run->plotEventLimit());
        count = events - firstEvent;
        seek(firstEvent);
    }
    refreshRegionBits(item);
}

TStatIterator::~TStatIterator() = default;
