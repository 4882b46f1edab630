/*
 * Narrows the base iterator's range once, at construction.
 */
#include "model/TRegionBitsIterator.h"

#include "model/TRunItem.h"

#include <algorithm>

TRegionBitsIterator::TRegionBitsIterator(TGroupItem* item, const TGate* gate)
    : TEventListIterator(item, gate)
{
    if (!run || !data)
        return;
    const int limit = run->eventLimit();
    if (limit == 0)
        return;
    // With 1000 events and a limit of 200, 800 remain; a limit equal to the event count leaves
    // none and skips the seek.
    count = std::max(0, run->eventCount() - limit);
    if (count > 0)
        seek(limit);
}

TRegionBitsIterator::~TRegionBitsIterator() = default;
