#include "platform/usb/ZarvoUsbWait.h"

#include "platform/ZarvoClock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
std::mutex g_idleLock;
std::function<void(qint64)> g_idle;

void idle(qint64 ms)
{
    std::function<void(qint64)> f;
    {
        std::lock_guard<std::mutex> lock(g_idleLock);
        f = g_idle;
    }
    if (f)
        f(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<qint64>(ms, 0, 1)));
}
} // namespace

namespace ZarvoUsbWait
{
bool Until(const std::function<bool()>& done, qint64 timeoutMs)
{
    const qint64 budget = ZarvoClock::ScaledMs(timeoutMs > 0 ? timeoutMs : 0);
    const qint64 start = ZarvoClock::MonotonicMs();
    // A manual clock that nobody advances must not turn a bounded wait into a hang: real time ends the
    // wait too, after the same scaled budget.
    QElapsedTimer real;
    real.start();
    for (;;)
    {
        if (done())
            return true;
        const qint64 elapsed = ZarvoClock::MonotonicMs() - start;
        if (elapsed >= budget || real.elapsed() >= budget)
            return done();
        idle(std::min<qint64>(budget - elapsed, 10));
    }
}

void Pause(qint64 ms)
{
    Until([] { return false; }, ms);
}

void SetIdleFunction(std::function<void(qint64 ms)> f)
{
    std::lock_guard<std::mutex> lock(g_idleLock);
    g_idle = std::move(f);
}
} // namespace ZarvoUsbWait
