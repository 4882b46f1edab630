/*
 * Narrows the base iterator to the events a plot shows by setting its first event and count.
 */
#include "model/TPlotIterator.h"

#include "model/TRunItem.h"

#include <algorithm>

TPlotIterator::TPlotIterator(TGroupItem* item, const TGate* gate, int tailCount)
    : TEventListIterator(item, gate)
{
    if (!run || !data)
        return;
    const int events = run->eventCount();
    const int plotLimit = run->plotEventLimit();
    if (plotLimit != 0 || tailCount != 0)
    {
        // With 1000 events and a limit of 200 the plot starts at event 800; tailCount is used only
        // while the run has no plot limit.
        firstEvent = std::max(0, events - (plotLimit != 0 ? plotLimit : tailCount));
        count = events - firstEvent;
        seek(firstEvent);
    }
    else if (run->eventLimit() != 0)
    {
        count = std::max(0, events - run->eventLimit());
        if (count > 0)
            seek(run->eventLimit());
    }
    refreshRegionBits(item);
}

TPlotIterator::~TPlotIterator() = default;
