// Work over a large range of independent events, shared by a few threads that each take their own slices;
// the calling thread takes slices too, and a small range runs on it alone. The work is mostly moving
// memory, so that more than a few threads gain nothing.
#pragma once

#include <functional>

class TParallelSlices
{
public:
    // How many slices a range of total events is cut into: one below serialBelow events.
    static int count(long long total, long long serialBelow);
    // Calls work(slice, first, end) once for each of the slices of [start, end), on whichever thread takes
    // it first, and returns once all are done. Slices no other thread has taken are left to the caller.
    static void run(long long start, long long end, int slices,
        const std::function<void(int slice, long long first, long long end)>& work);
};
