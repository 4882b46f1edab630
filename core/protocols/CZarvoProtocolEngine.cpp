/*
 * Runs protocols on Qt timers, with a map from timer id to protocol as the shared state.
 * StartProtocol starts the protocol and its timer and enters it in the map; timerEvent services it
 * while it is running and removes it once it is idle or ended. AbortProtocol and Shutdown remove
 * protocols early. The map is accessed under m_servicedLock, and the protocols in it are not
 * deleted here, so they must outlive their entries.
 */
#include "protocols/CZarvoProtocolEngine.h"

#include "protocols/CZarvoProtocol.h"

#include <QMutexLocker>
#include <QTimerEvent>

CZarvoProtocolEngine::CZarvoProtocolEngine() = default;

CZarvoProtocolEngine::~CZarvoProtocolEngine()
{
    Shutdown();
}

int CZarvoProtocolEngine::Initialize()
{
    return 0;
}

int CZarvoProtocolEngine::StartProtocol(CZarvoProtocol* protocol, int threadId)
{
    if (!protocol)
        return 6;
    if (protocol->GetStatus() != CZarvoProtocol::ProtocolIdle)
        return 1;
    if (threadId != 0)
        return 3; // no protocol thread has this id
    const int result = protocol->OnStart();
    if (result != 0)
        return result;
    // The interval is read once, here: a later SetServiceInterval does not change a timer already
    // running.
    const int timerId = startTimer(static_cast<int>(protocol->GetServiceInterval()));
    if (timerId == 0)
    {
        // OnStart has already set the protocol running, so without a timer it is aborted to bring
        // it back to idle.
        protocol->OnAbort();
        return 1;
    }
    QMutexLocker guard(&m_servicedLock);
    m_mapServicedProtocols[static_cast<unsigned>(timerId)] = protocol;
    return 0;
}

int CZarvoProtocolEngine::AbortProtocol(CZarvoProtocol* protocol)
{
    if (!protocol)
        return 1;
    {
        QMutexLocker guard(&m_servicedLock);
        bool found = false;
        for (const auto& entry : m_mapServicedProtocols)
            found = found || entry.second == protocol;
        if (!found)
            return 3;
    }
    // OnAbort runs with the lock released, so an override may call back into the engine. The map
    // is searched again afterwards because it may have changed meanwhile. If OnAbort fails, the
    // entry and its timer stay.
    const int status = protocol->GetStatus();
    if (status != CZarvoProtocol::ProtocolRunning && status != CZarvoProtocol::ProtocolSuspended)
        return 0;
    const int result = protocol->OnAbort();
    if (result != 0)
        return result;
    QMutexLocker guard(&m_servicedLock);
    for (auto it = m_mapServicedProtocols.begin(); it != m_mapServicedProtocols.end(); ++it)
    {
        if (it->second == protocol)
        {
            killTimer(static_cast<int>(it->first));
            m_mapServicedProtocols.erase(it);
            break;
        }
    }
    return 0;
}

int CZarvoProtocolEngine::Shutdown()
{
    std::map<unsigned, CZarvoProtocol*> serviced;
    {
        QMutexLocker guard(&m_servicedLock);
        // Emptying the map first means that a timer event arriving from now on finds no entry and
        // services nothing.
        serviced.swap(m_mapServicedProtocols);
    }
    for (const auto& entry : serviced)
    {
        killTimer(static_cast<int>(entry.first));
        if (entry.second)
        {
            const int status = entry.second->GetStatus();
            if (status == CZarvoProtocol::ProtocolRunning || status == CZarvoProtocol::ProtocolSuspended)
                entry.second->OnAbort();
        }
    }
    return 0;
}

int CZarvoProtocolEngine::GetServicedProtocolCount()
{
    QMutexLocker guard(&m_servicedLock);
    return static_cast<int>(m_mapServicedProtocols.size());
}

CZarvoProtocol* CZarvoProtocolEngine::GetServicedProtocol(int index)
{
    // Ordered by decreasing run time: index 0 is the protocol that has run longest. Of two with the
    // same run time only the one with the lower timer id counts.
    std::map<long, CZarvoProtocol*> byRunTime;
    {
        QMutexLocker guard(&m_servicedLock);
        for (const auto& entry : m_mapServicedProtocols)
        {
            CZarvoProtocol* protocol = entry.second;
            if (!protocol)
                continue;
            const int status = protocol->GetStatus();
            if (status != CZarvoProtocol::ProtocolRunning && status != CZarvoProtocol::ProtocolSuspended)
                continue;
            byRunTime.emplace(protocol->GetRunTime(), protocol);
        }
    }
    // Only running and suspended protocols are counted here, while GetServicedProtocolCount counts
    // the whole map, so an index below that count can still give null.
    if (index < 0 || index >= static_cast<int>(byRunTime.size()))
        return nullptr;
    auto it = byRunTime.rbegin();
    std::advance(it, index);
    return it->second;
}

void CZarvoProtocolEngine::timerEvent(QTimerEvent* event)
{
    const unsigned id = static_cast<unsigned>(event->timerId());
    CZarvoProtocol* protocol = nullptr;
    {
        QMutexLocker guard(&m_servicedLock);
        auto it = m_mapServicedProtocols.find(id);
        if (it == m_mapServicedProtocols.end())
        {
            killTimer(event->timerId());
            return;
        }
        protocol = it->second;
        if (!protocol)
        {
            m_mapServicedProtocols.erase(it);
            killTimer(event->timerId());
            return;
        }
    }
    // A suspended protocol is not serviced but keeps its timer and entry, so service goes on once
    // it is running again.
    if (protocol->GetStatus() == CZarvoProtocol::ProtocolRunning)
        protocol->OnService();
    // Read again because OnService may have ended the protocol. Erasing by id does no harm if the
    // entry has gone by then.
    const int status = protocol->GetStatus();
    if (status == CZarvoProtocol::ProtocolIdle || status == CZarvoProtocol::ProtocolEnded)
    {
        QMutexLocker guard(&m_servicedLock);
        m_mapServicedProtocols.erase(id);
        killTimer(event->timerId());
    }
}
