/*
 * Runs protocol commands and periodic service on one thread, so those calls into a protocol do not
 * overlap. Post hands a command to Run through the queue and sleeps until the result is signalled;
 * Run passes it to Execute, and a successful start adds a timer whose callback is Tick. A protocol
 * counts as serviced while it has an entry in m_timers, and EndService removes that entry. The
 * queue, the result and the timer map share m_lock, which is released before protocol code or the
 * ended callback runs, because both may come back into this class.
 */
#include "legacy/runner/CZarvoProtocolServiceThread.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
// The longest sleep between looks at the clock: a test's clock may be moved on from another thread.
constexpr qint64 kLongestWaitMs = 20;
} // namespace

// Run starts inside this initializer and uses the locks, queue and timer map at once, so m_thread
// has to stay the last member declared in the class.
CZarvoProtocolServiceThread::CZarvoProtocolServiceThread(unsigned long id,
                                                         std::function<void(CZarvoProtocol*)> ended)
    : m_id(id), m_ended(std::move(ended)), m_thread([this] { Run(); })
{
}

CZarvoProtocolServiceThread::~CZarvoProtocolServiceThread()
{
    if (!m_thread.joinable())
        return;
    // The quit command must come before the join, since Run returns only after executing it.
    Post(kQuitMessage);
    m_thread.join();
}

int CZarvoProtocolServiceThread::Post(int message, CZarvoProtocol* protocol, int serviceInterval)
{
    const Posted posted{message, protocol, serviceInterval};
    // Queuing from the thread itself would wait for a completion that only this same thread can
    // signal.
    if (std::this_thread::get_id() == m_thread.get_id())
        return Execute(posted);
    // Held for the whole exchange, so a second caller cannot take the first one's result. It is
    // taken before m_lock, which the wait below releases.
    std::lock_guard<std::mutex> caller(m_callers);
    std::unique_lock<std::mutex> lock(m_lock);
    // After the quit command nobody empties the queue, so a late caller gets 1 instead of waiting
    // forever.
    if (m_quit)
        return 1;
    m_queue.push_back(posted);
    m_wake.notify_one();
    m_completion.wait(lock, [this] { return m_signalled; });
    // Left set, it would hand the next caller this result before its own command had run.
    m_signalled = false; // an auto-reset event
    return m_result;
}

bool CZarvoProtocolServiceThread::Services(const CZarvoProtocol* protocol) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timers.count(protocol) != 0;
}

void CZarvoProtocolServiceThread::Run()
{
    CZarvoTimerService& timers = CZarvoTimerService::ForThisThread();
    timers.SetServicedByOwnLoop(true);
    for (;;)
    {
        Posted posted{0, nullptr, 0};
        bool have = false;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_queue.empty())
            {
                // Without timers only a command wakes the thread; with them, the next one due (or the
                // longest wait, for a clock moved on from elsewhere).
                const qint64 due = timers.NextDueMs();
                if (due < 0)
                    m_wake.wait(lock, [this] { return !m_queue.empty(); });
                else
                {
                    // An overdue timer gives a negative difference and so no wait; a scaled wait
                    // of 50 is cut to 20, after which the loop looks at the clock again.
                    const qint64 wait = std::clamp<qint64>(
                        ZarvoClock::ScaledMs(due - CZarvoTimerService::InstrumentMs()), 0, kLongestWaitMs);
                    m_wake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return !m_queue.empty(); });
                }
            }
            if (!m_queue.empty())
            {
                posted = m_queue.front();
                m_queue.pop_front();
                have = true;
            }
        }
        if (have)
        {
            // Executed without m_lock, which Execute takes itself and which is not recursive.
            const int result = Execute(posted);
            std::lock_guard<std::mutex> lock(m_lock);
            m_result = result;
            m_signalled = true;
            m_completion.notify_all();
            if (posted.message == kQuitMessage)
                return;
            // Goes back to the queue first, so waiting commands run ahead of due timers.
            continue;
        }
        timers.Service();
    }
}

int CZarvoProtocolServiceThread::Execute(const Posted& posted)
{
    CZarvoProtocol* protocol = posted.protocol;
    switch (posted.message)
    {
    case kStartMessage: {
        if (!protocol)
            return 1;
        if (const int r = protocol->OnStart())
            return r;
        const unsigned timer = CZarvoTimerService::ForThisThread().Start(
            CZarvoProtocolEngine::TimerPeriod(posted.serviceInterval), [this, protocol] { Tick(protocol); });
        if (timer == 0)
        {
            // No timer: the protocol would run unserviced, so its start is undone.
            protocol->ReinitializeProtocolState();
            return 1;
        }
        // The entry is made after the timer starts, yet no tick can miss it: ticks come from
        // timers.Service() on this same thread.
        std::lock_guard<std::mutex> lock(m_lock);
        m_timers[protocol] = timer;
        return 0;
    }
    case kSuspendMessage:
        return protocol && protocol->GetStatus() == CZarvoProtocol::kRunning ? protocol->OnSuspend() : 1;
    case kResumeMessage:
        return protocol && protocol->GetStatus() == CZarvoProtocol::kSuspended ? protocol->OnResume() : 1;
    case kAbortMessage: {
        if (!protocol || protocol->GetStatus() != CZarvoProtocol::kRunning)
            return 1;
        // The status is read again after the abort. If it is neither idle nor aborted yet, the
        // timer stays and a later Tick ends the service.
        const int r = protocol->OnAbort();
        const int status = protocol->GetStatus();
        if ((status == CZarvoProtocol::kIdle || status == CZarvoProtocol::kAborted) && Services(protocol))
            EndService(protocol);
        return r;
    }
    // Succeeds for a protocol that is not serviced too. The status plays no part, and m_ended is
    // still called through EndService.
    case kForgetMessage:
        if (protocol && Services(protocol))
            EndService(protocol);
        return 0;
    case kQuitMessage: {
        // EndService erases from m_timers and takes m_lock, so the protocols are copied out first
        // and ended after the lock is released.
        std::vector<CZarvoProtocol*> serviced;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
            for (const auto& [served, timer] : m_timers)
                serviced.push_back(const_cast<CZarvoProtocol*>(served));
        }
        for (CZarvoProtocol* served : serviced)
            EndService(served);
        return 0;
    }
    default:
        return 1;
    }
}

void CZarvoProtocolServiceThread::Tick(CZarvoProtocol* protocol)
{
    if (!Services(protocol))
        return;
    if (protocol->GetStatus() == CZarvoProtocol::kRunning)
        protocol->OnService();
    // The service may have ended the protocol through the engine, which ended its timer already.
    if (!Services(protocol))
        return;
    const int status = protocol->GetStatus();
    if (status == CZarvoProtocol::kIdle || status == CZarvoProtocol::kAborted)
        EndService(protocol);
}

// The entry goes first, so m_ended already sees Services() return false, and a repeated call
// returns early without a second notification. It must run on the service thread, because Kill
// acts on the calling thread's timer service.
void CZarvoProtocolServiceThread::EndService(CZarvoProtocol* protocol)
{
    unsigned timer = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_timers.find(protocol);
        if (found == m_timers.end())
            return;
        timer = found->second;
        m_timers.erase(found);
    }
    CZarvoTimerService::ForThisThread().Kill(timer);
    if (m_ended)
        m_ended(protocol);
}
} // namespace ZarvoLegacy
