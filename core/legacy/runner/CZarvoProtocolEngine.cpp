#include "legacy/runner/CZarvoProtocolEngine.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolServiceThread.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ZarvoLegacy
{
// The exported interface, its engines and their timers run on the host's GUI thread: the registry has no
// lock; m_protocolTimersLock guards insertion and removal only, as lookups happen on that thread. The
// service threads own the timers of the protocols they service; m_threadProtocolsLock guards the map of
// those protocols, which the threads change when a protocol's service ends.

CZarvoProtocolTimerRegistry& CZarvoProtocolTimerRegistry::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoProtocolTimerRegistry>(
        CZarvoLibraryContext::EPart::LegacyTimers);
}

CZarvoProtocolEngine::CZarvoProtocolEngine()
{
    CZarvoProtocolTimerRegistry::Instance().Enter(this);
}

CZarvoProtocolEngine::~CZarvoProtocolEngine()
{
    // The service threads end first: none may tick a protocol of a freed engine.
    EndThreads();
    CZarvoProtocolTimerRegistry::Instance().Leave(this);
    // Timers still running would call into a freed engine: they go with it.
    auto& registry = CZarvoProtocolTimerRegistry::Instance().Timers();
    for (const auto& [timer, protocol] : m_protocolTimers)
    {
        CZarvoTimerService::ForThisThread().Kill(timer);
        registry.erase(timer);
    }
}

int CZarvoProtocolEngine::TimerPeriod(int serviceInterval)
{
    return serviceInterval > 0 ? serviceInterval : CZarvoProtocol::kDefaultServiceInterval;
}

std::map<unsigned, CZarvoProtocol*>::iterator CZarvoProtocolEngine::Find(const CZarvoProtocol* protocol)
{
    for (auto it = m_protocolTimers.begin(); it != m_protocolTimers.end(); ++it)
        if (it->second == protocol)
            return it;
    return m_protocolTimers.end();
}

void CZarvoProtocolEngine::Forget(const CZarvoProtocol* protocol)
{
    if (CZarvoProtocolServiceThread* thread = ThreadOf(protocol))
    {
        thread->Post(CZarvoProtocolServiceThread::kForgetMessage, const_cast<CZarvoProtocol*>(protocol));
        std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
        m_threadProtocols.erase(protocol);
    }
    for (auto it = Find(protocol); it != m_protocolTimers.end(); it = Find(protocol))
        RemoveTimer(it->first);
}

bool CZarvoProtocolEngine::IsServiced(const CZarvoProtocol* protocol) const
{
    for (const auto& entry : m_protocolTimers)
        if (entry.second == protocol)
            return true;
    return false;
}

void CZarvoProtocolEngine::RemoveTimer(unsigned timer)
{
    CZarvoTimerService::ForThisThread().Kill(timer);
    CZarvoProtocolTimerRegistry::Instance().Timers().erase(timer);
    std::lock_guard<std::mutex> guard(m_protocolTimersLock);
    m_protocolTimers.erase(timer);
}

CZarvoProtocolServiceThread* CZarvoProtocolEngine::ThreadOf(const CZarvoProtocol* protocol) const
{
    std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
    const auto found = m_threadProtocols.find(protocol);
    return found != m_threadProtocols.end() && found->second < m_threads.size() ? m_threads[found->second].get()
                                                                                 : nullptr;
}

int CZarvoProtocolEngine::CreateThread(unsigned long& threadId, int priority)
{
    // The thread priority levels: idle, lowest to highest, time-critical.
    if (priority != -15 && priority != 15 && (priority < -2 || priority > 2))
        return 1;
    const unsigned long id = CZarvoProtocolTimerRegistry::Instance().NextThreadId();
    m_threads.push_back(std::make_unique<CZarvoProtocolServiceThread>(id, [this](CZarvoProtocol* protocol) {
        std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
        m_threadProtocols.erase(protocol);
    }));
    threadId = id;
    return 0;
}

int CZarvoProtocolEngine::StartProtocol(CZarvoProtocol* protocol, unsigned long serviceThread)
{
    if (!protocol || protocol->GetStatus() != CZarvoProtocol::kIdle)
        return 1;
    if (serviceThread != 0)
    {
        const auto thread = std::find_if(m_threads.begin(), m_threads.end(),
                                         [serviceThread](const auto& t) { return t->Id() == serviceThread; });
        if (thread == m_threads.end())
            return 3;
        // Entered before the start, so that a first tick that ends it finds it to remove.
        {
            std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
            m_threadProtocols[protocol] = static_cast<size_t>(thread - m_threads.begin());
        }
        const int result = (*thread)->Post(CZarvoProtocolServiceThread::kStartMessage, protocol,
                                           protocol->GetServiceInterval());
        if (result != 0)
        {
            std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
            m_threadProtocols.erase(protocol);
        }
        return result;
    }
    if (const int r = protocol->OnStart())
        return r;
    // The callback learns its timer's id once Start has given it.
    auto id = std::make_shared<unsigned>(0);
    const unsigned timer = CZarvoTimerService::ForThisThread().Start(
        TimerPeriod(protocol->GetServiceInterval()), [id] { ProtocolTimerProc(*id); });
    if (timer == 0)
    {
        // The system answered 0 here and left the protocol running, never serviced: its start is undone.
        protocol->ReinitializeProtocolState();
        return 1;
    }
    *id = timer;
    CZarvoProtocolTimerRegistry::Instance().Timers()[timer] = this;
    std::lock_guard<std::mutex> guard(m_protocolTimersLock);
    m_protocolTimers[timer] = protocol;
    return 0;
}

int CZarvoProtocolEngine::SuspendProtocol(CZarvoProtocol* protocol)
{
    if (CZarvoProtocolServiceThread* thread = ThreadOf(protocol))
        return protocol->GetStatus() == CZarvoProtocol::kRunning
                   ? thread->Post(CZarvoProtocolServiceThread::kSuspendMessage, protocol)
                   : 1;
    const auto it = Find(protocol);
    if (it == m_protocolTimers.end() || protocol->GetStatus() != CZarvoProtocol::kRunning)
        return 3;
    return protocol->OnSuspend();
}

int CZarvoProtocolEngine::ResumeProtocol(CZarvoProtocol* protocol)
{
    if (CZarvoProtocolServiceThread* thread = ThreadOf(protocol))
        return protocol->GetStatus() == CZarvoProtocol::kSuspended
                   ? thread->Post(CZarvoProtocolServiceThread::kResumeMessage, protocol)
                   : 1;
    const auto it = Find(protocol);
    if (it == m_protocolTimers.end() || protocol->GetStatus() != CZarvoProtocol::kSuspended)
        return 3;
    return protocol->OnResume();
}

int CZarvoProtocolEngine::AbortProtocol(CZarvoProtocol* protocol)
{
    if (CZarvoProtocolServiceThread* thread = ThreadOf(protocol))
        return protocol->GetStatus() == CZarvoProtocol::kRunning
                   ? thread->Post(CZarvoProtocolServiceThread::kAbortMessage, protocol)
                   : 1;
    const auto it = Find(protocol);
    if (it == m_protocolTimers.end())
        return 3;
    const int status = protocol->GetStatus();
    if (status != CZarvoProtocol::kRunning && status != CZarvoProtocol::kSuspended)
        return 3;
    const unsigned timer = it->first;
    if (const int r = protocol->OnAbort())
        return r;
    RemoveTimer(timer);
    return 0;
}

void CZarvoProtocolEngine::EndThreads()
{
    // Each thread quits (killing its timers) and is joined as it goes.
    m_threads.clear();
    std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
    m_threadProtocols.clear();
}

int CZarvoProtocolEngine::GetProtocolThread(const CZarvoProtocol* protocol, long& threadId) const
{
    threadId = -1;
    {
        std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
        const auto found = m_threadProtocols.find(protocol);
        if (found != m_threadProtocols.end())
        {
            if (found->second >= m_threads.size())
                return 1;
            threadId = static_cast<long>(m_threads[found->second]->Id());
            return 0;
        }
    }
    if (IsServiced(protocol))
    {
        threadId = 0;
        return 0;
    }
    return 3;
}

int CZarvoProtocolEngine::GetServicedProtocolCount() const
{
    std::lock_guard<std::mutex> guard(m_protocolTimersLock);
    return static_cast<int>(m_protocolTimers.size());
}

CZarvoProtocol* CZarvoProtocolEngine::GetServicedProtocol(int index) const
{
    std::vector<CZarvoProtocol*> active;
    {
        std::lock_guard<std::mutex> guard(m_protocolTimersLock);
        for (const auto& [timer, protocol] : m_protocolTimers)
        {
            const int status = protocol ? protocol->GetStatus() : CZarvoProtocol::kIdle;
            if (status == CZarvoProtocol::kRunning || status == CZarvoProtocol::kSuspended)
                active.push_back(protocol);
        }
    }
    std::stable_sort(active.begin(), active.end(),
                     [](const CZarvoProtocol* a, const CZarvoProtocol* b) { return a->GetRunTime() < b->GetRunTime(); });
    return index >= 0 && index < static_cast<int>(active.size()) ? active[static_cast<size_t>(index)] : nullptr;
}

int CZarvoProtocolEngine::Shutdown()
{
    // The thread-serviced protocols are aborted on their threads, then every thread quits. (Each thread
    // quits whatever the number of its protocols: one left running would service a protocol of an engine
    // that has shut down.)
    std::vector<std::pair<CZarvoProtocol*, CZarvoProtocolServiceThread*>> threaded;
    {
        std::lock_guard<std::mutex> guard(m_threadProtocolsLock);
        for (const auto& [protocol, index] : m_threadProtocols)
            if (index < m_threads.size())
                threaded.emplace_back(const_cast<CZarvoProtocol*>(protocol), m_threads[index].get());
    }
    for (const auto& [protocol, thread] : threaded)
        thread->Post(CZarvoProtocolServiceThread::kAbortMessage, protocol);
    EndThreads();

    // Taken first: aborting a parent aborts its child through this engine, which changes the maps.
    std::vector<unsigned> timers;
    for (const auto& [timer, engine] : CZarvoProtocolTimerRegistry::Instance().Timers())
        if (engine == this)
            timers.push_back(timer);
    // A protocol that refuses its abort still loses its timer, and the others are ended all the same: no
    // timer may call into an engine that is going. The first refusal is the answer.
    int result = 0;
    for (unsigned timer : timers)
    {
        if (!CZarvoProtocolTimerRegistry::Instance().Timers().count(timer))
            continue;
        const auto found = m_protocolTimers.find(timer);
        if (found != m_protocolTimers.end() && found->second)
            if (const int r = found->second->OnAbort(); r != 0 && result == 0)
                result = r;
        if (CZarvoProtocolTimerRegistry::Instance().Timers().count(timer))
            RemoveTimer(timer);
    }
    return result;
}

void CZarvoProtocolEngine::ProtocolTimerProc(unsigned timer)
{
    auto& registry = CZarvoProtocolTimerRegistry::Instance().Timers();
    const auto entry = registry.find(timer);
    if (entry == registry.end() || !entry->second)
        return;
    CZarvoProtocolEngine* engine = entry->second;
    const auto found = engine->m_protocolTimers.find(timer);
    if (found == engine->m_protocolTimers.end() || !found->second)
        return;
    CZarvoProtocol* protocol = found->second;
    if (protocol->GetStatus() == CZarvoProtocol::kRunning)
        protocol->OnService();
    // The service may have aborted the protocol through the engine, which ended the timer already.
    if (!engine->IsServicedBy(timer, protocol))
        return;
    const int status = protocol->GetStatus();
    if (status == CZarvoProtocol::kIdle || status == CZarvoProtocol::kAborted)
        engine->RemoveTimer(timer);
}

bool CZarvoProtocolEngine::IsServicedBy(unsigned timer, const CZarvoProtocol* protocol) const
{
    const auto found = m_protocolTimers.find(timer);
    return found != m_protocolTimers.end() && found->second == protocol;
}
} // namespace ZarvoLegacy
