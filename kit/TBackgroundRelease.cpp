#include "kit/TBackgroundRelease.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
std::mutex gMutex;
std::condition_variable gDone;
int gPending = 0;
} // namespace

void TBackgroundRelease::release(QByteArray& buffer)
{
    QByteArray taken = std::exchange(buffer, QByteArray());
    if (taken.size() < kLargeBytes)
        return;
    {
        std::lock_guard lock(gMutex);
        ++gPending;
    }
    auto drop = [](QByteArray data) {
        data = QByteArray();
        std::lock_guard lock(gMutex);
        --gPending;
        gDone.notify_all();
    };
    try
    {
        std::thread(drop, std::move(taken)).detach();
    }
    catch (const std::system_error&)
    {
        drop(std::move(taken));
    }
}

void TBackgroundRelease::waitForAll()
{
    std::unique_lock lock(gMutex);
    gDone.wait(lock, [] { return gPending == 0; });
}
