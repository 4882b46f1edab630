/*
 * Integrates signed speed over tick differences: SetMotor sets the speed and the starting tick,
 * and Tick adds the distance and stops the run at either end.
 */
#include "generations/early/CZarvoEarlyPumpTracker.h"

CZarvoEarlyPumpTracker::CZarvoEarlyPumpTracker(HomeLine homeLine) : m_homeLine(std::move(homeLine)) {}

int CZarvoEarlyPumpTracker::SetMotor(int speed, bool halfStep, int direction, quint32 now)
{
    m_bHalfStep = halfStep;
    m_nDirection = direction == kTowardHome ? kTowardHome : kTowardWaste;
    if (speed < 0 || (m_nDirection == kTowardHome && m_bAtHome) || (m_nDirection == kTowardWaste && m_bAtWaste))
        speed = 0;
    m_nSpeed = m_nDirection == kTowardWaste ? speed : -speed;
    m_ulLastTick = now;
    return speed;
}

bool CZarvoEarlyPumpTracker::Tick(quint32 now)
{
    const quint32 elapsed = now - m_ulLastTick;
    m_ulLastTick = now;
    // Half-stepping covers half the distance: 2000 ms at speed 100 adds 100 instead of 200.
    m_fPosition += float(double(elapsed) * 0.001 * m_nSpeed / (m_bHalfStep ? 2.0 : 1.0));

    if (m_nDirection == kTowardHome)
    {
        // A line that cannot be read also counts as home, which ends the run.
        m_bAtHome = !(m_homeLine && m_homeLine());
        if (!m_bAtHome && m_fPosition < kHomeLimit)
            m_bAtHome = true;
    }
    else
    {
        m_bAtHome = m_fPosition == 0.0f;
    }
    if (m_bAtHome)
    {
        // Zeroing at home keeps integration errors from building up over strokes.
        m_fPosition = 0.0f;
        m_bAtWaste = false;
    }
    else
    {
        m_bAtWaste = m_fPosition > kWasteEnd;
    }
    const bool reached = m_nDirection == kTowardWaste ? m_bAtWaste : m_bAtHome;
    if (!reached || m_nSpeed == 0)
        return false;
    SetMotor(0, true, kTowardWaste, now);
    return true;
}
