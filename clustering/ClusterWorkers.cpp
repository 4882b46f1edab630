/*
 * Chooses a thread count and runs numbered parts of one job side by side, with the calling thread
 * taking its own share before it joins the others.
 */
#include "ClusterWorkers.h"

#include "ClusterModule.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace ferrowin {

int ClusterWorkers::ThreadsForCall()
{
    int limit = Module().threadLimit;
    if (limit > 0)
        return std::min(limit, 64);
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void ClusterWorkers::Run(int parts, const std::function<void(int)>& work)
{
    std::vector<std::thread> threads;
    threads.reserve(parts > 1 ? parts - 1 : 0);
    // Stays at the first part without a thread: if part 2 of 4 fails to start, the caller runs 0,
    // 2 and 3.
    int started = 1;
    for (; started < parts; ++started) {
        try {
            threads.emplace_back(work, started);
        } catch (...) {
            // No thread or no memory for one: the caller does the rest.
            break;
        }
    }
    work(0);
    for (int part = started; part < parts; ++part)
        work(part);
    for (std::thread& t : threads)
        t.join();
}

} // namespace ferrowin
