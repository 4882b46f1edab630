// The legacy library's thread timers: every step machine, data timer and watchdog starts its timer here.
// Periods are in instrument time, which runs ZarvoClock's time scale faster than the clock, so step times
// and time-outs follow the harness's --time-scale; a test on the manual clock calls Service itself.
// A host that is no Qt program has no event loop to run them: its polls of a protocol or driver status
// service the due timers instead (ServiceForHostWithoutEventLoop), still on the thread that started them.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <map>

class QTimer;

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoTimerService : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // The calling thread's service; its timers run on that thread's Qt event loop.
    static CZarvoTimerService& ForThisThread();

    // The library's one tick count: instrument milliseconds since the process began. Inside a timer's call,
    // the time the call was due (never before what this thread was last told outside one).
    static qint64 InstrumentMs();

    // A non-zero id, or 0 when the period is not positive or there is no callback. The first call comes
    // one period from now.
    unsigned Start(qint64 periodMs, Callback callback);
    // False for an id that runs no timer.
    bool Kill(unsigned id);
    bool IsRunning(unsigned id) const { return m_timers.count(id) != 0; }

    // Calls every timer that is due, one call per period passed: a timer a callback kills gets no
    // further call. The number of calls.
    int Service();

    // True when this process has a Qt event loop to run the timers (a Qt host): otherwise no wake-up timer
    // is started, and the host's status polls service the timers.
    static bool HostHasEventLoop();
    // Called by the exported status queries a polling host makes: services this thread's due timers when
    // the host has no event loop, as its message loop would; nothing in a Qt host.
    static void ServiceForHostWithoutEventLoop();

    // For a thread that runs a loop of its own (a protocol engine's service thread): no wake-up timer is
    // started, the loop calls Service and sleeps until NextDueMs.
    void SetServicedByOwnLoop(bool own) { m_ownLoop = own; }
    // The instrument time at which the next timer is due; -1 without timers.
    qint64 NextDueMs() const;

private:
    CZarvoTimerService();
    static qint64 ClockMs();
    void Reschedule();

    struct Timer
    {
        qint64 periodMs;
        qint64 dueMs;
        Callback callback;
    };
    std::map<unsigned, Timer> m_timers;
    unsigned m_lastId = 0;
    bool m_ownLoop = false;
    QTimer* m_wake;
};
} // namespace ZarvoLegacy
