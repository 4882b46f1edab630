// Starts, suspends, resumes and aborts protocols, and services each started one at the protocol's service
// interval: on a timer of the thread that started it (thread id 0), or on one of the engine's service
// threads (CreateThread), which takes the commands as thread messages. A protocol serviced on a thread is
// deleted only while it is not running there (suspended or ended): its service calls its own functions.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoExport.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoProtocolServiceThread;

// The process-wide map of protocol timers to the engines that service them, in the library context.
class ZARVO_EXPORT CZarvoProtocolTimerRegistry : public CZarvoLibraryPart
{
public:
    static CZarvoProtocolTimerRegistry& Instance();
    std::map<unsigned, CZarvoProtocolEngine*>& Timers() { return m_timers; }
    // The engines that exist, so that a protocol outliving its engine does not call into it.
    bool IsLive(const CZarvoProtocolEngine* engine) const { return m_engines.count(engine) != 0; }
    void Enter(const CZarvoProtocolEngine* engine) { m_engines.insert(engine); }
    // A new service thread's identifier, never 0 and never given twice in the process.
    unsigned long NextThreadId() { return ++m_lastThreadId; }
    void Leave(const CZarvoProtocolEngine* engine) { m_engines.erase(engine); }
    void Reset() override
    {
        m_timers.clear();
        m_engines.clear();
    }

private:
    friend class ::CZarvoLibraryContext;
    CZarvoProtocolTimerRegistry() = default;
    std::map<unsigned, CZarvoProtocolEngine*> m_timers;
    std::set<const CZarvoProtocolEngine*> m_engines;
    unsigned long m_lastThreadId = 0;
};

class ZARVO_EXPORT CZarvoProtocolEngine
{
public:
    CZarvoProtocolEngine();
    virtual ~CZarvoProtocolEngine();
    CZarvoProtocolEngine(const CZarvoProtocolEngine&) = delete;
    CZarvoProtocolEngine& operator=(const CZarvoProtocolEngine&) = delete;

    int Initialize() { return 0; }
    // Starts a service thread; 1 for a priority that is none of the thread priority levels (-15, -2 to 2,
    // 15; the level is kept, as the system gives a program's threads one priority).
    int CreateThread(unsigned long& threadId, int priority);
    // serviceThread 0: this thread's timers; else one of this engine's service threads (3 for another id).
    // 1 for a protocol that is not idle, or when no timer could be made (the protocol is then idle again).
    int StartProtocol(CZarvoProtocol* protocol, unsigned long serviceThread = 0);
    // A thread-serviced protocol is suspended only while running, resumed only while suspended and
    // aborted only while running (1 otherwise); a timer-serviced one answers 3 for a status that does not
    // allow the command, and so does a protocol the engine does not service.
    int SuspendProtocol(CZarvoProtocol* protocol);
    int ResumeProtocol(CZarvoProtocol* protocol);
    int AbortProtocol(CZarvoProtocol* protocol);
    // Aborts every protocol this engine services and ends its service threads; the first failing abort's
    // result ends the timer-serviced part.
    int Shutdown();
    // threadId is -1 first; the service thread's id and 0, 0 and 0 for a timer-serviced protocol, 3 for
    // a protocol the engine does not service.
    int GetProtocolThread(const CZarvoProtocol* protocol, long& threadId) const;
    // The timer-serviced protocols.
    int GetServicedProtocolCount() const;
    // The index-th running or suspended timer-serviced protocol by ascending run time; none out of range.
    CZarvoProtocol* GetServicedProtocol(int index) const;

    // The timer's tick: services the protocol while it runs, ends the timer once it is idle or aborted.
    static void ProtocolTimerProc(unsigned timer);

    // Ends the protocol's timer whatever its status: for a protocol that is going away.
    void Forget(const CZarvoProtocol* protocol);
    bool IsServiced(const CZarvoProtocol* protocol) const;
    bool IsServicedBy(unsigned timer, const CZarvoProtocol* protocol) const;
    // The timer's period for a protocol's interval: a stored 0 runs at the default rather than spinning.
    static int TimerPeriod(int serviceInterval);

private:
    std::map<unsigned, CZarvoProtocol*>::iterator Find(const CZarvoProtocol* protocol);
    void RemoveTimer(unsigned timer);

    // The service thread of a thread-serviced protocol; none for another.
    CZarvoProtocolServiceThread* ThreadOf(const CZarvoProtocol* protocol) const;
    void EndThreads();

    std::map<unsigned, CZarvoProtocol*> m_protocolTimers;
    mutable std::mutex m_protocolTimersLock;
    std::vector<std::unique_ptr<CZarvoProtocolServiceThread>> m_threads;
    // Thread-serviced protocol to its index in m_threads; the service threads remove ended ones.
    std::map<const CZarvoProtocol*, size_t> m_threadProtocols;
    mutable std::mutex m_threadProtocolsLock;
};
} // namespace ZarvoLegacy
