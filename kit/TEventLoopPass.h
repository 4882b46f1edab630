// How long the GUI thread's current pass over its pending work has run. Work done in slices, a slice per
// queued call, measures its budget from the pass's start: slices of several kinds queued together, behind
// a repaint, then share one budget instead of adding theirs up into a stall the user feels.
#pragma once

#include <QtGlobal>

class TEventLoopPass
{
public:
    // Milliseconds since the GUI thread's event dispatcher last woke; 0 while it has none, or from a thread
    // of its own.
    static qint64 elapsedMs();
};
