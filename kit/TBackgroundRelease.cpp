#include "kit/TBackgroundRelease.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
// One thread drops the buffers in turn: several unmapping at once would queue on the process's memory map,
// and the GUI thread's own faults behind them.
struct TReleaser
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<QByteArray> queue;
    int pending = 0;
    bool running = false;

    void work()
    {
        std::unique_lock lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return !queue.empty(); });
            QByteArray next = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            next = QByteArray();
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
} // namespace

void TBackgroundRelease::release(QByteArray& buffer)
{
    QByteArray taken = std::exchange(buffer, QByteArray());
    if (taken.size() < kLargeBytes)
        return;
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
            // Dropped here, as without the thread; taken goes after the lock is let go.
            return;
        }
    }
    r.queue.push_back(std::move(taken));
    ++r.pending;
    r.wake.notify_one();
}

void TBackgroundRelease::waitForAll()
{
    TReleaser& r = releaser();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&r] { return r.pending == 0; });
}
