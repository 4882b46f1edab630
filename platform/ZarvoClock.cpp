/*
 * Answers time queries from an installed source, or from the system's clocks when there is none,
 * and shortens waits by a process-wide scale.
 */
#include "platform/ZarvoClock.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>

namespace
{
std::atomic<IZarvoClockSource*> g_source{nullptr};
std::atomic<double> g_timeScale{1.0};

qint64 systemMonotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Offset so that the tick count never starts at 0 (0 is used as "never" by callers).
    return timer.elapsed() + 1000;
}
} // namespace

namespace ZarvoClock
{
qint64 MonotonicMs()
{
    // Loaded once, so the null test and the call use the same pointer even if SetSource runs in
    // between.
    IZarvoClockSource* source = g_source.load();
    return source ? source->MonotonicMs() : systemMonotonicMs();
}

quint32 TickCount()
{
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<quint32>(MonotonicMs());
}

qint64 WallSeconds()
{
    IZarvoClockSource* source = g_source.load();
    return source ? source->WallSeconds() : QDateTime::currentSecsSinceEpoch();
}

double TimeScale()
{
    return g_timeScale.load();
}

void SetTimeScale(double scale)
{
    g_timeScale.store(scale > 0.0 ? scale : 1.0);
}

qint64 ScaledMs(qint64 ms)
{
    // At scale 100, 250 ms becomes 2, while 50 ms truncates to 0 and is raised to 1.
    const qint64 scaled = static_cast<qint64>(ms / g_timeScale.load());
    return ms > 0 && scaled < 1 ? 1 : scaled;
}

void SetSource(IZarvoClockSource* source)
{
    g_source.store(source);
}
} // namespace ZarvoClock

CZarvoManualClock::CZarvoManualClock(qint64 startMs, qint64 wallSeconds)
    : m_ms(startMs), m_wallStart(wallSeconds), m_msStart(startMs)
{
}

qint64 CZarvoManualClock::MonotonicMs()
{
    return m_ms;
}

qint64 CZarvoManualClock::WallSeconds()
{
    // Whole seconds only: advancing 1999 ms adds 1.
    return m_wallStart + (m_ms - m_msStart) / 1000;
}

void CZarvoManualClock::Advance(qint64 ms)
{
    m_ms += ms;
}
