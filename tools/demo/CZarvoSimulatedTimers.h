// The simulated instrument's timers on a manual clock: each call runs every data, motor, tray and protocol
// tick that has fallen due, as the event loop would between two clock readings.
#pragma once

#include <QtGlobal>

class CZarvoInstrumentDriverDetached;
class CZarvoProtocolEngine;

class CZarvoSimulatedTimers
{
public:
    static constexpr int kProtocolTickMs = 100;

    void RunDue(CZarvoInstrumentDriverDetached& instrument, CZarvoProtocolEngine& protocols, qint64 now);

private:
    qint64 m_llNextProtocolTick = 0;
    qint64 m_llNextTrayTick = 0;
    qint64 m_llNextDataTick = 0;
    qint64 m_llNextMotorTick = 0;
};
