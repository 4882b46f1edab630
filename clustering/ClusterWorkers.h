// Splitting one piece of work into parts run on their own threads; the caller runs part 0.
#pragma once

#include <functional>

namespace ferrowin {

class ClusterWorkers
{
public:
    // Threads the library uses for a call: the module's limit, else the machine's cores up to eight.
    static int ThreadsForCall();

    // Calls work(part) for every part below parts and returns when all are done. A part whose thread
    // cannot be started runs on the caller.
    static void Run(int parts, const std::function<void(int)>& work);
};

} // namespace ferrowin
