#include "kit/TParallelSlices.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

int TParallelSlices::count(long long total, long long serialBelow)
{
    if (total < serialBelow)
        return 1;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
}

// Each thread, the calling one among them, takes the next slice nobody has taken yet until none is left.
// On a busy machine a started thread may wait long for a processor: its slices are then done by the
// threads already running, and the caller waits only for slices begun elsewhere, never for a thread that
// has not yet started. Each slice is still done once, whole, under its own number.
void TParallelSlices::run(long long start, long long end, int slices,
    const std::function<void(int, long long, long long)>& work)
{
    if (end <= start)
        return;
    slices = std::max(slices, 1);
    const long long slice = (end - start + slices - 1) / slices;
    int used = 1;
    while (used < slices && start + used * slice < end)
        ++used;
    std::atomic<int> next {0};
    auto take = [&] {
        for (int s = next.fetch_add(1); s < used; s = next.fetch_add(1))
        {
            const long long first = start + s * slice;
            work(s, first, std::min(end, first + slice));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < used; ++t)
    {
        try
        {
            threads.emplace_back(take);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    take();
    for (std::thread& thread : threads)
        thread.join();
}
