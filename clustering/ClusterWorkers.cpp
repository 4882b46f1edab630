#include "ClusterWorkers.h"

#include "ClusterModule.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FERROWIN_PAUSE() _mm_pause()
#else
#define FERROWIN_PAUSE() std::this_thread::yield()
#endif

namespace ferrowin {

namespace {
// Neighbour searches follow each other within microseconds: workers spin that long before they sleep.
constexpr auto kSpinTime = std::chrono::microseconds(200);
} // namespace

int ClusterWorkers::ThreadsForCall()
{
    int limit = Module().threadLimit;
    if (limit > 0)
        return std::min(limit, 64);
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

ClusterWorkers::ClusterWorkers(int threads)
{
    m_threads.reserve(threads > 1 ? threads - 1 : 0);
    for (int i = 1; i < threads; ++i) {
        try {
            m_threads.emplace_back([this, i] { Loop(i); });
        } catch (...) {
            // No thread or no memory for one: the searches are shared among fewer.
            break;
        }
    }
}

ClusterWorkers::~ClusterWorkers()
{
    m_stop.store(true);
    Publish();
    for (std::thread& t : m_threads)
        t.join();
}

void ClusterWorkers::RunParts(int parts, PartFunction function, void* context)
{
    parts = std::clamp(parts, 1, Size());
    if (parts == 1) {
        function(context, 0);
        return;
    }
    m_function = function;
    m_context = context;
    m_parts.store(parts, std::memory_order_relaxed);
    m_pending.store(parts - 1, std::memory_order_relaxed);
    Publish();
    function(context, 0);
    while (m_pending.load(std::memory_order_acquire) != 0)
        FERROWIN_PAUSE();
}

void ClusterWorkers::Publish()
{
    m_generation.fetch_add(1);
    // A worker counts itself asleep before it checks the generation, so one of the two sees the other.
    if (m_sleeping.load() > 0) {
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_wake.notify_all();
    }
}

void ClusterWorkers::Loop(int index)
{
    // Nothing is published before the pool is built, so every worker starts from the first generation
    // even when it starts running after the first piece of work has been published.
    uint32_t seen = 0;
    for (;;) {
        auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
        uint32_t now;
        int spins = 0;
        while ((now = m_generation.load(std::memory_order_acquire)) == seen) {
            FERROWIN_PAUSE();
            if (++spins % 64 == 0 && std::chrono::steady_clock::now() > spinUntil) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_sleeping.fetch_add(1);
                m_wake.wait(lock, [&] { return m_generation.load() != seen; });
                m_sleeping.fetch_sub(1);
                spinUntil = std::chrono::steady_clock::now() + kSpinTime;
            }
        }
        seen = now;
        if (m_stop.load(std::memory_order_acquire))
            return;
        if (index < m_parts.load(std::memory_order_relaxed)) {
            m_function(m_context, index);
            m_pending.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
}

} // namespace ferrowin
