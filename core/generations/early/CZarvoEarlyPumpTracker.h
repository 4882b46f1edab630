// The early plate driver's estimate of the sample pump's position: the pump reports only its home
// end-of-stroke switch, so the position (0 at home, up toward the waste end) is integrated from the time
// and the signed speed, in unsigned 32-bit tick differences that survive the tick count's wrap.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

#include <functional>

class ZARVO_EXPORT CZarvoEarlyPumpTracker
{
public:
    enum Direction
    {
        kTowardHome = 0,
        kTowardWaste = 1,
    };
    // Beyond these the estimate ends a run: homing without the switch, and the waste end.
    static constexpr float kHomeLimit = -1500.0f;
    static constexpr float kWasteEnd = 1000.0f;

    // Whether the home switch's line (digital input 7 of port 0) reads 1; false also when it cannot be read.
    using HomeLine = std::function<bool()>;
    explicit CZarvoEarlyPumpTracker(HomeLine homeLine);

    // Starts (speed above 0) or stops the pump at the given tick; a move further toward an end the pump
    // is at is refused with speed 0. The speed that was set.
    int SetMotor(int speed, bool halfStep, int direction, quint32 now);
    // One position-timer tick. True when the run reached its end now: the pump is then stopped (speed 0,
    // half-stepping, toward waste) and the caller stops its timer.
    bool Tick(quint32 now);

    float GetPosition() const { return m_fPosition; }
    bool IsAtHome() const { return m_bAtHome; }
    bool IsAtWaste() const { return m_bAtWaste; }
    bool IsMoving() const { return m_nSpeed != 0; }
    bool IsHalfStep() const { return m_bHalfStep; }
    int GetSignedSpeed() const { return m_nSpeed; }

private:
    HomeLine m_homeLine;
    float m_fPosition = 0.0f;
    int m_nSpeed = 0; // toward waste positive
    int m_nDirection = kTowardWaste;
    bool m_bHalfStep = false;
    bool m_bAtHome = false;
    bool m_bAtWaste = false;
    quint32 m_ulLastTick = 0;
};
