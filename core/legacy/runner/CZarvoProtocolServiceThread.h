// An engine service thread of the protocol engine: a message loop of its own that starts, suspends, resumes
// and aborts the protocols posted to it and services each on a timer of that thread, at the protocol's
// interval. A caller posts one command at a time and waits for the thread's completion event, which hands
// back the command's result.
#pragma once

#include "platform/ZarvoExport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ZarvoLegacy
{
class CZarvoProtocol;

class ZARVO_EXPORT CZarvoProtocolServiceThread
{
public:
    // The thread messages.
    enum Message : int
    {
        kQuitMessage = 0x0012,
        kStartMessage = 1025,
        kSuspendMessage = 1026,
        kResumeMessage = 1027,
        kAbortMessage = 1028,
        // The library's own: drops a protocol that is going away from the thread's timers, calling nothing.
        kForgetMessage = 1100
    };

    // ended is called on the thread for each protocol whose service ends (its timer killed).
    CZarvoProtocolServiceThread(unsigned long id, std::function<void(CZarvoProtocol*)> ended);
    // Quits the loop (killing its timers) and joins the thread.
    ~CZarvoProtocolServiceThread();
    CZarvoProtocolServiceThread(const CZarvoProtocolServiceThread&) = delete;
    CZarvoProtocolServiceThread& operator=(const CZarvoProtocolServiceThread&) = delete;

    unsigned long Id() const { return m_id; }
    // Posts a message and waits for its result. On the thread itself (a protocol serviced here commands
    // another) the message runs at once. serviceInterval is the start message's period.
    int Post(int message, CZarvoProtocol* protocol = nullptr, int serviceInterval = 0);
    // Whether the thread services the protocol now.
    bool Services(const CZarvoProtocol* protocol) const;

private:
    struct Posted
    {
        int message;
        CZarvoProtocol* protocol;
        int serviceInterval;
    };
    void Run();
    int Execute(const Posted& posted);
    void Tick(CZarvoProtocol* protocol);
    void EndService(CZarvoProtocol* protocol);

    const unsigned long m_id;
    const std::function<void(CZarvoProtocol*)> m_ended;
    // One caller at a time: the completion event carries one result.
    std::mutex m_callers;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_completion;
    std::deque<Posted> m_queue;
    bool m_signalled = false;
    int m_result = 0;
    bool m_quit = false;
    // Protocol to its timer on this thread; written by the thread, read under m_lock.
    std::map<const CZarvoProtocol*, unsigned> m_timers;
    std::thread m_thread;
};
} // namespace ZarvoLegacy
