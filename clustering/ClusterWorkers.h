// A small pool of threads that split one piece of work into parts; the caller runs part 0.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <thread>
#include <vector>

namespace ferrowin {

class ClusterWorkers
{
public:
    // threads counts the caller; a thread that cannot be started leaves the pool smaller.
    explicit ClusterWorkers(int threads);
    ~ClusterWorkers();
    ClusterWorkers(const ClusterWorkers&) = delete;
    ClusterWorkers& operator=(const ClusterWorkers&) = delete;

    int Size() const { return static_cast<int>(m_threads.size()) + 1; }

    // Calls work(part) for every part below parts (at most Size()) and returns when all are done.
    template <class Work>
    void Run(int parts, Work& work)
    {
        RunParts(parts, [](void* context, int part) { (*static_cast<Work*>(context))(part); }, &work);
    }

    // Threads the library uses for a call: the module's limit, else the machine's cores up to eight.
    static int ThreadsForCall();

private:
    using PartFunction = void (*)(void* context, int part);
    void RunParts(int parts, PartFunction function, void* context);
    void Publish();
    void Loop(int index);

    std::vector<std::thread> m_threads;
    std::atomic<uint32_t> m_generation{0};
    std::atomic<int> m_sleeping{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_stop{false};
    PartFunction m_function = nullptr;
    void* m_context = nullptr;
    std::atomic<int> m_parts{0};
};

} // namespace ferrowin
