#include "kit/TBackgroundRelease.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
// One thread drops the buffers in turn: several unmapping at once would queue on the process's memory map,
// and the GUI thread's own faults behind them.
struct TReleased
{
    QByteArray buffer;
    void* block = nullptr;
    qsizetype blockBytes = 0;
};

// The whole pages of a buffer given back a few megabytes at a time before the buffer goes: unmapping
// hundreds of megabytes at once holds the memory map so long that the GUI thread's own mapping and unmapping
// (an image let go of, a large allocation) waits behind it for a time the user feels.
void giveBackPages(const char* data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    if (!data || bytes <= 0)
        return;
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    constexpr quintptr kStep = quintptr(2) << 20;
    quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(page - 1);
    while (begin < end)
    {
        // Steps end on huge-page boundaries, so that none is split.
        const quintptr stepEnd = std::min(end, (begin + kStep) & ~(kStep - 1));
        ::madvise(reinterpret_cast<void*>(begin), size_t(stepEnd - begin), MADV_DONTNEED); // advice only
        begin = stepEnd;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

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
            // A buffer someone else still holds keeps its pages.
            if (next.buffer.isDetached())
                giveBackPages(next.buffer.constData(), next.buffer.size());
            next.buffer = QByteArray();
            giveBackPages(static_cast<const char*>(next.block), next.blockBytes);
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
    handOver(TReleased{std::move(taken), nullptr, 0});
}

void TBackgroundRelease::releaseBlock(void* block, qsizetype bytes)
{
    if (!block)
        return;
    if (bytes < kLargeBytes || !handOver(TReleased{QByteArray(), block, bytes}))
        std::free(block);
}

void TBackgroundRelease::waitForAll()
{
    TReleaser& r = releaser();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&r] { return r.pending == 0; });
}
