// The suite's one clock: monotonic milliseconds, a 32-bit tick count, wall time and a time scale.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

class ZARVO_EXPORT IZarvoClockSource
{
public:
    virtual ~IZarvoClockSource() = default;
    virtual qint64 MonotonicMs() = 0;
    virtual qint64 WallSeconds() = 0;
};

namespace ZarvoClock
{
ZARVO_EXPORT qint64 MonotonicMs();
ZARVO_EXPORT quint32 TickCount();
ZARVO_EXPORT qint64 WallSeconds();
// Waits for the instrument are divided by this factor (1.0 real time, 100.0 a hundred times faster).
ZARVO_EXPORT double TimeScale();
ZARVO_EXPORT void SetTimeScale(double scale);
ZARVO_EXPORT qint64 ScaledMs(qint64 ms);
// nullptr restores the system clock; the source is not owned.
ZARVO_EXPORT void SetSource(IZarvoClockSource* source);
} // namespace ZarvoClock

// A clock that moves only when told to; tests use it so that nothing waits for real time.
class ZARVO_EXPORT CZarvoManualClock : public IZarvoClockSource
{
public:
    explicit CZarvoManualClock(qint64 startMs = 1000, qint64 wallSeconds = 1700000000);
    qint64 MonotonicMs() override;
    qint64 WallSeconds() override;
    void Advance(qint64 ms);

private:
    qint64 m_ms;
    qint64 m_wallStart;
    qint64 m_msStart;
};
