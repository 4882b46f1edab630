#include "kit/TBackgroundRelease.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
// One thread drops the buffers in turn: several unmapping at once would queue on the process's memory map,
// and the GUI thread's own faults behind them.
struct TReleased
{
    QByteArray buffer;
    void* block = nullptr;
};

struct TReleaser
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<TReleased> queue;
    int pending = 0;
    bool running = false;

    void work()
    {
        std::unique_lock lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return !queue.empty(); });
            TReleased next = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            next.buffer = QByteArray();
            std::free(next.block);
            lock.lock();
            --pending;
            done.notify_all();
        }
    }
};

TReleaser& releaser()
{
    // Never destroyed: the thread may still wait on it while the program ends.
    static TReleaser* instance = new TReleaser;
    return *instance;
}

// False when no thread can be started: the caller drops the buffer itself.
bool handOver(TReleased&& released)
{
    TReleaser& r = releaser();
    std::lock_guard lock(r.mutex);
    if (!r.running)
    {
        try
        {
            std::thread([&r] { r.work(); }).detach();
            r.running = true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }
    r.queue.push_back(std::move(released));
    ++r.pending;
    r.wake.notify_one();
    return true;
}
} // namespace

void TBackgroundRelease::release(QByteArray& buffer)
{
    QByteArray taken = std::exchange(buffer, QByteArray());
    if (taken.size() < kLargeBytes)
        return;
    // Dropped here without the thread, after the lock is let go.
    handOver(TReleased{std::move(taken), nullptr});
}

void TBackgroundRelease::releaseBlock(void* block, qsizetype bytes)
{
    if (!block)
        return;
    if (bytes < kLargeBytes || !handOver(TReleased{QByteArray(), block}))
        std::free(block);
}

void TBackgroundRelease::waitForAll()
{
    TReleaser& r = releaser();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&r] { return r.pending == 0; });
}
