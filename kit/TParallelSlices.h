// Work over a large range of independent events, shared by a few threads that each take their own slice;
// the calling thread takes the first slice, and a small range runs on it alone. The work is mostly moving
// memory, so that more than a few threads gain nothing.
#pragma once

#include <functional>

class TParallelSlices
{
public:
    // How many slices a range of total events is cut into: one below serialBelow events.
    static int count(long long total, long long serialBelow);
    // Calls work(slice, first, end) for each of the slices of [start, end) and returns once all are done.
    // A thread that cannot be started leaves its slice to the calling thread.
    static void run(long long start, long long end, int slices,
        const std::function<void(int slice, long long first, long long end)>& work);
};
