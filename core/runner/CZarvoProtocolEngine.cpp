#include "runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolThread.h"

#include <QMutexLocker>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <tuple>

namespace
{
// Direct-mode timer id -> the engine whose timer it is, for every engine of the process. Timer ids are
// unique in the process, so engines never collide; each engine touches only its own entries.
struct TimerEngines : CZarvoLibraryPart
{
    // The entries belong to engines still alive, which a library reset does not destroy: each engine
    // removes its own when its timers stop.
    void Reset() override {}

    QMutex lock;
    std::map<unsigned, CZarvoProtocolEngine*> engines;
    // Protocol threads are numbered in the order they are made; numbers are never reused, as threads
    // outlive a reset too.
    std::atomic<int> threadNumbers{0};
};

TimerEngines& timerEngines()
{
    return CZarvoLibraryContext::Instance().Part<TimerEngines>(CZarvoLibraryContext::EPart::ProtocolTimers);
}

} // namespace

int CZarvoProtocolEngine::NextThreadNumber()
{
    return ++timerEngines().threadNumbers;
}

namespace
{
bool ownsTimer(unsigned timerId, const CZarvoProtocolEngine* engine)
{
    TimerEngines& map = timerEngines();
    QMutexLocker guard(&map.lock);
    const auto it = map.engines.find(timerId);
    return it != map.engines.end() && it->second == engine;
}

bool isActive(int status)
{
    return status == CZarvoProtocol::ProtocolRunning || status == CZarvoProtocol::ProtocolSuspended;
}

bool hasEnded(int status)
{
    return status == CZarvoProtocol::ProtocolIdle || status == CZarvoProtocol::ProtocolEnded;
}
} // namespace

CZarvoProtocolEngine::CZarvoProtocolEngine() = default;

CZarvoProtocolEngine::~CZarvoProtocolEngine()
{
    Shutdown();
}

int CZarvoProtocolEngine::Initialize()
{
    return 0;
}

int CZarvoProtocolEngine::CreateThread(int& threadId, QThread::Priority priority)
{
    auto* thread = new CZarvoProtocolThread(this, static_cast<int>(m_vecThreads.size()));
    // Protocol threads never run above high priority: the time-critical level must not starve the host.
    if (priority == QThread::TimeCriticalPriority)
        priority = QThread::HighestPriority;
    if (!thread->StartAndWait(priority))
    {
        delete thread;
        return 1;
    }
    m_vecThreads.push_back(thread);
    threadId = thread->GetThreadNumber();
    return 0;
}

int CZarvoProtocolEngine::StartProtocol(CZarvoProtocol* protocol, int threadId)
{
    if (!protocol)
        return 6;
    if (protocol->GetStatus() != CZarvoProtocol::ProtocolIdle)
        return 1;
    if (threadId != 0)
    {
        const auto it =
            std::find_if(m_vecThreads.begin(), m_vecThreads.end(),
                         [threadId](CZarvoProtocolThread* t) { return t->GetThreadNumber() == threadId; });
        if (it == m_vecThreads.end())
            return 3;
        // The thread enters the protocol into the thread map itself, before its first tick can end it.
        return (*it)->Execute(CZarvoProtocolThread::CommandStart,
                              static_cast<int>(protocol->GetServiceInterval()), protocol);
    }

    const int result = protocol->OnStart();
    if (result != 0)
        return result;
    const qint64 interval = ZarvoClock::ScaledMs(std::max(0L, protocol->GetServiceInterval()));
    const int timerId = startTimer(static_cast<int>(std::min<qint64>(interval, INT_MAX)));
    if (timerId == 0)
    {
        protocol->OnAbort();
        return 1;
    }
    {
        TimerEngines& map = timerEngines();
        QMutexLocker guard(&map.lock);
        map.engines[static_cast<unsigned>(timerId)] = this;
    }
    AddServiced(static_cast<unsigned>(timerId), protocol);
    return 0;
}

int CZarvoProtocolEngine::HandOver(CZarvoProtocol* protocol, int command)
{
    const int index = FindThreadOfProtocol(protocol);
    if (index < 0 || index >= static_cast<int>(m_vecThreads.size()))
        return 3;
    return m_vecThreads[static_cast<size_t>(index)]->Execute(command, 0, protocol);
}

// A protocol with a thread of its own is controlled through that thread; otherwise it must be one this
// engine's timer services.
bool CZarvoProtocolEngine::ControlledHere(CZarvoProtocol* protocol, int command, int& result)
{
    if (!protocol)
        result = 1;
    else if (FindThreadOfProtocol(protocol) >= 0)
        result = HandOver(protocol, command);
    else if (FindServicedTimer(protocol) == 0)
        result = 3;
    else
        return true;
    return false;
}

int CZarvoProtocolEngine::SuspendProtocol(CZarvoProtocol* protocol)
{
    int result = 0;
    if (!ControlledHere(protocol, CZarvoProtocolThread::CommandSuspend, result))
        return result;
    if (protocol->GetStatus() != CZarvoProtocol::ProtocolRunning)
        return 0;
    return protocol->OnSuspend();
}

int CZarvoProtocolEngine::ResumeProtocol(CZarvoProtocol* protocol)
{
    int result = 0;
    if (!ControlledHere(protocol, CZarvoProtocolThread::CommandResume, result))
        return result;
    if (protocol->GetStatus() != CZarvoProtocol::ProtocolSuspended)
        return 0;
    return protocol->OnResume();
}

int CZarvoProtocolEngine::AbortProtocol(CZarvoProtocol* protocol)
{
    int result = 0;
    if (!ControlledHere(protocol, CZarvoProtocolThread::CommandAbort, result))
        return result;
    if (!isActive(protocol->GetStatus()))
        return 0;
    result = protocol->OnAbort();
    if (result != 0)
        return result;
    // Looked up again: the abort may have ended the entry already (a shutdown from inside it).
    const unsigned timerId = FindServicedTimer(protocol);
    if (timerId != 0 && ownsTimer(timerId, this))
    {
        RemoveServiced(timerId);
        {
            TimerEngines& map = timerEngines();
            QMutexLocker guard(&map.lock);
            map.engines.erase(timerId);
        }
        killTimer(static_cast<int>(timerId));
    }
    return 0;
}

int CZarvoProtocolEngine::GetProtocolThread(CZarvoProtocol* protocol, long& threadId)
{
    threadId = -1;
    const int index = FindThreadOfProtocol(protocol);
    if (index >= 0 && index < static_cast<int>(m_vecThreads.size()))
    {
        threadId = m_vecThreads[static_cast<size_t>(index)]->GetThreadNumber();
        return 0;
    }
    if (protocol && FindServicedTimer(protocol) != 0)
    {
        threadId = 0;
        return 0;
    }
    return 3;
}

int CZarvoProtocolEngine::Shutdown()
{
    std::vector<CZarvoProtocol*> threaded;
    {
        QMutexLocker guard(&m_threadMapLock);
        for (const auto& entry : m_mapThreadOfProtocol)
            threaded.push_back(entry.first);
    }
    for (CZarvoProtocol* protocol : threaded)
        HandOver(protocol, CZarvoProtocolThread::CommandAbort);

    // The threads are ended and freed here: nothing else would ever free them.
    std::vector<CZarvoProtocolThread*> threads;
    threads.swap(m_vecThreads);
    for (CZarvoProtocolThread* thread : threads)
    {
        thread->Execute(CZarvoProtocolThread::CommandQuit, 0, nullptr);
        if (thread == QThread::currentThread())
            continue; // shut down from one of its own ticks: it cannot wait for itself
        thread->wait();
        delete thread;
    }

    // Only this engine's timers, and every one of them, whatever the protocols' aborts answer: a timer
    // left behind would tick into a freed engine.
    std::vector<unsigned> timers;
    {
        TimerEngines& map = timerEngines();
        QMutexLocker guard(&map.lock);
        for (auto it = map.engines.begin(); it != map.engines.end();)
        {
            if (it->second == this)
            {
                timers.push_back(it->first);
                it = map.engines.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    int firstFailure = 0;
    for (unsigned timerId : timers)
    {
        killTimer(static_cast<int>(timerId));
        CZarvoProtocol* protocol = nullptr;
        {
            QMutexLocker guard(&m_servicedLock);
            const auto it = m_mapServicedProtocols.find(timerId);
            if (it == m_mapServicedProtocols.end())
                continue; // a parent's abort has taken its child along already
            protocol = it->second.protocol;
            m_mapServicedProtocols.erase(it);
        }
        if (!protocol)
            continue;
        const int result = protocol->OnAbort();
        if (result != 0 && firstFailure == 0)
            firstFailure = result;
    }

    {
        QMutexLocker guard(&m_servicedLock);
        m_mapServicedProtocols.clear();
    }
    {
        QMutexLocker guard(&m_threadMapLock);
        m_mapThreadOfProtocol.clear();
    }
    return firstFailure;
}

int CZarvoProtocolEngine::GetServicedProtocolCount()
{
    QMutexLocker guard(&m_servicedLock);
    return static_cast<int>(m_mapServicedProtocols.size());
}

CZarvoProtocol* CZarvoProtocolEngine::GetServicedProtocol(int index)
{
    if (index < 0)
        return nullptr;
    std::vector<ServicedEntry> entries;
    {
        QMutexLocker guard(&m_servicedLock);
        for (const auto& entry : m_mapServicedProtocols)
            if (entry.second.protocol)
                entries.push_back(entry.second);
    }
    // Longest run first; protocols with the same run time all count, the earlier started first.
    std::vector<std::tuple<long, quint64, CZarvoProtocol*>> ranked;
    for (const ServicedEntry& entry : entries)
    {
        if (isActive(entry.protocol->GetStatus()))
            ranked.emplace_back(entry.protocol->GetRunTime(), entry.order, entry.protocol);
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b)
              {
                  if (std::get<0>(a) != std::get<0>(b))
                      return std::get<0>(a) > std::get<0>(b);
                  return std::get<1>(a) < std::get<1>(b);
              });
    if (index >= static_cast<int>(ranked.size()))
        return nullptr;
    return std::get<2>(ranked[static_cast<size_t>(index)]);
}

void CZarvoProtocolEngine::ServiceTick()
{
    std::vector<std::pair<quint64, unsigned>> due;
    {
        QMutexLocker guard(&m_servicedLock);
        for (const auto& entry : m_mapServicedProtocols)
            due.emplace_back(entry.second.order, entry.first);
    }
    std::sort(due.begin(), due.end());
    for (const auto& entry : due)
    {
        if (ownsTimer(entry.second, this))
            ServiceDirectTimer(entry.second);
    }
}

void CZarvoProtocolEngine::timerEvent(QTimerEvent* event)
{
    ServiceDirectTimer(static_cast<unsigned>(event->timerId()));
}

void CZarvoProtocolEngine::ServiceDirectTimer(unsigned timerId)
{
    if (!ownsTimer(timerId, this))
        return;
    CZarvoProtocol* protocol = nullptr;
    bool drop = false;
    {
        QMutexLocker guard(&m_servicedLock);
        const auto it = m_mapServicedProtocols.find(timerId);
        if (it == m_mapServicedProtocols.end() || !it->second.protocol)
        {
            if (it != m_mapServicedProtocols.end())
                m_mapServicedProtocols.erase(it);
            drop = true;
        }
        else
        {
            protocol = it->second.protocol;
        }
    }
    if (!drop)
    {
        if (protocol->GetStatus() == CZarvoProtocol::ProtocolRunning)
        {
            protocol->OnService();
            // The tick may have aborted the protocol or shut the engine down; its entry is gone then.
            if (!IsServiced(timerId))
                return;
        }
        if (!hasEnded(protocol->GetStatus()))
            return;
        RemoveServiced(timerId);
    }
    {
        TimerEngines& map = timerEngines();
        QMutexLocker guard(&map.lock);
        map.engines.erase(timerId);
    }
    killTimer(static_cast<int>(timerId));
}

void CZarvoProtocolEngine::AddServiced(unsigned timerId, CZarvoProtocol* protocol)
{
    QMutexLocker guard(&m_servicedLock);
    m_mapServicedProtocols[timerId] = ServicedEntry{protocol, ++m_ullStartOrder};
}

bool CZarvoProtocolEngine::RemoveServiced(unsigned timerId)
{
    QMutexLocker guard(&m_servicedLock);
    return m_mapServicedProtocols.erase(timerId) > 0;
}

bool CZarvoProtocolEngine::IsServiced(unsigned timerId)
{
    QMutexLocker guard(&m_servicedLock);
    return m_mapServicedProtocols.count(timerId) > 0;
}

unsigned CZarvoProtocolEngine::FindServicedTimer(CZarvoProtocol* protocol)
{
    QMutexLocker guard(&m_servicedLock);
    for (const auto& entry : m_mapServicedProtocols)
    {
        if (entry.second.protocol == protocol)
            return entry.first;
    }
    return 0;
}

int CZarvoProtocolEngine::FindThreadOfProtocol(CZarvoProtocol* protocol)
{
    QMutexLocker guard(&m_threadMapLock);
    const auto it = m_mapThreadOfProtocol.find(protocol);
    return it == m_mapThreadOfProtocol.end() ? -1 : it->second;
}

void CZarvoProtocolEngine::SetThreadOfProtocol(CZarvoProtocol* protocol, int threadIndex)
{
    QMutexLocker guard(&m_threadMapLock);
    m_mapThreadOfProtocol[protocol] = threadIndex;
}

void CZarvoProtocolEngine::ForgetThreadOfProtocol(CZarvoProtocol* protocol)
{
    QMutexLocker guard(&m_threadMapLock);
    m_mapThreadOfProtocol.erase(protocol);
}
