// Starts, suspends, resumes and aborts protocols, and services each started one on a timer of the thread
// that started it, at the protocol's service interval.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoExport.h"

#include <map>
#include <mutex>
#include <set>

namespace ZarvoLegacy
{
class CZarvoProtocol;
class CZarvoProtocolEngine;

// The process-wide map of protocol timers to the engines that service them, in the library context.
class ZARVO_EXPORT CZarvoProtocolTimerRegistry : public CZarvoLibraryPart
{
public:
    static CZarvoProtocolTimerRegistry& Instance();
    std::map<unsigned, CZarvoProtocolEngine*>& Timers() { return m_timers; }
    // The engines that exist, so that a protocol outliving its engine does not call into it.
    bool IsLive(const CZarvoProtocolEngine* engine) const { return m_engines.count(engine) != 0; }
    void Enter(const CZarvoProtocolEngine* engine) { m_engines.insert(engine); }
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
};

class ZARVO_EXPORT CZarvoProtocolEngine
{
public:
    CZarvoProtocolEngine();
    virtual ~CZarvoProtocolEngine();
    CZarvoProtocolEngine(const CZarvoProtocolEngine&) = delete;
    CZarvoProtocolEngine& operator=(const CZarvoProtocolEngine&) = delete;

    int Initialize() { return 0; }
    // serviceThread must be 0 (this thread's timers); 3 otherwise. 1 for a protocol that is not idle, or
    // when no timer could be made (the protocol is then idle again).
    int StartProtocol(CZarvoProtocol* protocol, unsigned long serviceThread = 0);
    int SuspendProtocol(CZarvoProtocol* protocol);
    int ResumeProtocol(CZarvoProtocol* protocol);
    int AbortProtocol(CZarvoProtocol* protocol);
    // Aborts every protocol this engine services; the first failing abort's result ends it.
    int Shutdown();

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

    std::map<unsigned, CZarvoProtocol*> m_protocolTimers;
    std::mutex m_protocolTimersLock;
};
} // namespace ZarvoLegacy
