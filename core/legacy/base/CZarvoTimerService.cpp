#include "legacy/base/CZarvoTimerService.h"

#include "platform/ZarvoClock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
constexpr qint64 kMaxCatchUp = 10000;

// Instrument time moves on from where it was whenever the scale changes, so it never runs backwards.
struct InstrumentTime
{
    std::mutex lock;
    bool started = false;
    qint64 clockMs = 0;
    qint64 instrumentMs = 0;
    double scale = 1.0;
};

InstrumentTime& Time()
{
    static InstrumentTime time;
    return time;
}

// While a thread's service makes a call, the time that call was due: what it stamps and measures is the time
// it would have come on time. -1 outside a call.
thread_local qint64 t_callMs = -1;
// The last time the clock gave this thread outside a call: no call sees an earlier one, so nothing the thread
// stamped between two services measures backwards.
thread_local qint64 t_seenMs = 0;
} // namespace

qint64 CZarvoTimerService::InstrumentMs()
{
    if (t_callMs >= 0)
        return t_callMs;
    t_seenMs = ClockMs();
    return t_seenMs;
}

qint64 CZarvoTimerService::ClockMs()
{
    InstrumentTime& time = Time();
    std::lock_guard<std::mutex> guard(time.lock);
    const qint64 now = ZarvoClock::MonotonicMs();
    const double scale = ZarvoClock::TimeScale();
    if (!time.started)
    {
        time.started = true;
        time.clockMs = now;
        time.scale = scale;
        return time.instrumentMs;
    }
    // A test may put back a manual clock that starts earlier: time stands still rather than go back.
    const qint64 elapsed = std::max<qint64>(0, now - time.clockMs);
    time.instrumentMs += static_cast<qint64>(static_cast<double>(elapsed) * time.scale);
    time.clockMs = now;
    time.scale = scale;
    return time.instrumentMs;
}

CZarvoTimerService& CZarvoTimerService::ForThisThread()
{
    // Made on the thread's first use and parented to nothing, so it lives as long as the thread.
    thread_local CZarvoTimerService* service = new CZarvoTimerService();
    return *service;
}

CZarvoTimerService::CZarvoTimerService() : m_wake(new QTimer(this))
{
    m_wake->setSingleShot(true);
    m_wake->setTimerType(Qt::PreciseTimer);
    connect(m_wake, &QTimer::timeout, this, [this] { Service(); });
}

unsigned CZarvoTimerService::Start(qint64 periodMs, Callback callback)
{
    if (periodMs <= 0 || !callback)
        return 0;
    do
        ++m_lastId;
    while (m_lastId == 0 || m_timers.count(m_lastId));
    m_timers[m_lastId] = Timer{periodMs, InstrumentMs() + periodMs, std::move(callback)};
    Reschedule();
    return m_lastId;
}

bool CZarvoTimerService::Kill(unsigned id)
{
    if (!m_timers.erase(id))
        return false;
    Reschedule();
    return true;
}

int CZarvoTimerService::Service()
{
    int calls = 0;
    // A service inside a call (a status poll a callback makes) serves what was due by that call's time.
    const qint64 outer = t_callMs;
    const qint64 floor = outer >= 0 ? outer : t_seenMs;
    const qint64 now = InstrumentMs();
    // The due calls in the order of their times (a tie: the timer started first), as they would have come
    // on time: a late service (a loaded machine) must not run one timer's backlog, a protocol's steps to
    // their end, before another's earlier ticks, the data those steps wait for. Each call sees the clock at
    // the time it was due, so a step that ends after two seconds ends after the ticks of those two seconds,
    // however late the service came. A callback may start or kill timers, so the next one is looked for again
    // after each call.
    for (;;)
    {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.dueMs <= now && (next == m_timers.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        if (next == m_timers.end())
            break;
        Timer& timer = next->second;
        // Far behind (the clock's source was changed): one call, not a burst of thousands.
        if (now - timer.dueMs > kMaxCatchUp * timer.periodMs)
            timer.dueMs = now;
        const qint64 dueMs = timer.dueMs;
        timer.dueMs += timer.periodMs;
        Callback callback = timer.callback; // the timer may be killed inside
        {
            // Restored however the call ends: a call that throws must not leave the thread's clock standing.
            struct CallTime
            {
                qint64 outer;
                ~CallTime() { t_callMs = outer; }
            } restore{outer};
            t_callMs = std::max(dueMs, floor);
            callback();
        }
        ++calls;
    }
    Reschedule();
    return calls;
}

bool CZarvoTimerService::HostHasEventLoop()
{
    return QCoreApplication::instance() != nullptr;
}

void CZarvoTimerService::ServiceForHostWithoutEventLoop()
{
    if (!HostHasEventLoop())
        ForThisThread().Service();
}

qint64 CZarvoTimerService::NextDueMs() const
{
    qint64 due = -1;
    for (const auto& [id, timer] : m_timers)
        if (due < 0 || timer.dueMs < due)
            due = timer.dueMs;
    return due;
}

void CZarvoTimerService::Reschedule()
{
    // Without an event loop a wake-up timer would never fire (and Qt refuses it): the polls come instead. A
    // thread with a loop of its own services its timers itself.
    if (m_ownLoop || !HostHasEventLoop())
        return;
    if (m_timers.empty())
    {
        m_wake->stop();
        return;
    }
    qint64 due = std::numeric_limits<qint64>::max();
    for (const auto& [id, timer] : m_timers)
        due = std::min(due, timer.dueMs);
    const qint64 wait = ZarvoClock::ScaledMs(std::max<qint64>(0, due - InstrumentMs()));
    m_wake->start(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}
} // namespace ZarvoLegacy
