/*
 * Gives protocols their default behaviour: a status, a service interval, a run count and a run
 * time measured from the tick stored by OnStart. OnService does nothing here, so a subclass
 * supplies the work.
 */
#include "protocols/CZarvoProtocol.h"

#include "platform/ZarvoClock.h"

CZarvoProtocol::CZarvoProtocol(const QString& name) : m_strProtocolName(name)
{
}

CZarvoProtocol::~CZarvoProtocol() = default;

int CZarvoProtocol::GetProtocolName(QString& name)
{
    name = m_strProtocolName;
    return 0;
}

int CZarvoProtocol::GetStatus()
{
    return m_nStatus;
}

long CZarvoProtocol::GetServiceInterval()
{
    return m_lnServiceInterval;
}

int CZarvoProtocol::SetServiceInterval(long ms)
{
    if (ms < 1)
        return 6;
    m_lnServiceInterval = ms;
    return 0;
}

long CZarvoProtocol::GetRunTime()
{
    // A start at tick 4294967290 read at tick 10 gives 16 ms.
    if (m_nStatus == ProtocolIdle || m_nStatus == ProtocolEnded)
        return 0;
    // Unsigned difference of 32-bit ticks stays right across the tick count's wrap.
    return static_cast<long>(static_cast<quint32>(ZarvoClock::TickCount() - m_ulStartTick));
}

int CZarvoProtocol::OnStart()
{
    m_nStatus = ProtocolRunning;
    m_ulStartTick = ZarvoClock::TickCount();
    ++m_nRunCount;
    return 0;
}

int CZarvoProtocol::OnService()
{
    return 0;
}

// Ended lasts only until the reset, which sets Idle so that the protocol can be started again.
int CZarvoProtocol::OnAbort()
{
    m_nStatus = ProtocolEnded;
    ReinitializeProtocolState();
    return 0;
}

void CZarvoProtocol::ReinitializeProtocolState()
{
    m_nStatus = ProtocolIdle;
}
