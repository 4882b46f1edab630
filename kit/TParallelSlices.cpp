#include "kit/TParallelSlices.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

int TParallelSlices::count(long long total, long long serialBelow)
{
    if (total < serialBelow)
        return 1;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
}

void TParallelSlices::run(long long start, long long end, int slices,
    const std::function<void(int, long long, long long)>& work)
{
    if (end <= start)
        return;
    slices = std::max(slices, 1);
    const long long slice = (end - start + slices - 1) / slices;
    std::vector<std::thread> threads;
    for (int s = 1; s < slices; ++s)
    {
        const long long first = start + s * slice;
        if (first >= end)
            break;
        const long long last = std::min(end, first + slice);
        try
        {
            threads.emplace_back(work, s, first, last);
        }
        catch (const std::system_error&)
        {
            work(s, first, last);
        }
    }
    work(0, start, std::min(end, start + slice));
    for (std::thread& thread : threads)
        thread.join();
}
