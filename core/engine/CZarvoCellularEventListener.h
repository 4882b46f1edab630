// Follows an acquisition: told of each tick's new events, of re-announced events and of the end of a sample.
#pragma once

#include "platform/ZarvoExport.h"

class ZARVO_EXPORT CZarvoCellularEventListener
{
public:
    virtual ~CZarvoCellularEventListener() = default;
    virtual int BeginUpdateCellularEvents(long first, long last) = 0;
    virtual int UpdateCellularEvent(long index) = 0;
    virtual int EndUpdateCellularEvents() = 0;
    virtual int TerminationCountReached() = 0;
    // Events first .. last at once; a listener may take them in one go instead of one call per event.
    virtual int UpdateCellularEvents(long first, long last)
    {
        for (long i = first; i <= last; ++i)
            UpdateCellularEvent(i);
        return 0;
    }
};
