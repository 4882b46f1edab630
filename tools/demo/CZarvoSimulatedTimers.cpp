/*
 * Stands in for the event loop's timers by comparing the clock reading with the next due time kept
 * for each timer. The data timer catches up on every interval missed, while the motor, tray and
 * protocol ticks run at most once a call and are then due again counted from now.
 */
#include "demo/CZarvoSimulatedTimers.h"

#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoLoadDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "runner/CZarvoProtocolEngine.h"

void CZarvoSimulatedTimers::RunDue(CZarvoInstrumentDriverDetached& instrument, CZarvoProtocolEngine& protocols,
                                   qint64 now)
{
    CZarvoRunDriverDetached* run = instrument.GetDetachedRunDriver();
    if (run->GetDataTimerId() != 0)
    {
        // Playback catches up block by block, so a long step never skips recorded data.
        if (m_llNextDataTick == 0)
            m_llNextDataTick = now + run->GetPlaybackInterval();
        // The timer is tested on every turn because the call may stop it.
        while (run->GetDataTimerId() != 0 && now >= m_llNextDataTick)
        {
            run->AcquireDataTimerProc(run->GetDataTimerId());
            m_llNextDataTick += run->GetPlaybackInterval();
        }
    }
    else
    {
        // Zero marks the timer as not armed, so a restart waits one full interval.
        m_llNextDataTick = 0;
    }
    if (run->GetMotorTimerId() != 0 && now >= m_llNextMotorTick)
    {
        run->MotorTimerProc();
        m_llNextMotorTick = now + CZarvoRunDriverDetached::kMotorTimerMs;
    }
    if (now >= m_llNextTrayTick)
    {
        instrument.GetDetachedLoadDriver()->TrayControllerProc();
        m_llNextTrayTick = now + CZarvoLoadDriverTivan96::kControllerTimerMs;
    }
    if (now >= m_llNextProtocolTick)
    {
        protocols.ServiceTick();
        m_llNextProtocolTick = now + kProtocolTickMs;
    }
}
