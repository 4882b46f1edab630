/*
 * Lets other threads have protocols run on this one. A caller queues a command record, posts a
 * wake-up to the event loop in run() and sleeps until the record is released; the loop carries the
 * command out and stores its result there. A started protocol then gets its ticks from a timer on
 * the same loop. The serviced entries and the record of which thread runs a protocol are kept by
 * the engine, the queue by this object. Records still queued when the loop has ended are released
 * with result 1.
 */
#include "runner/CZarvoProtocolThread.h"

#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include <QMutexLocker>
#include <QTimerEvent>

#include <algorithm>
#include <climits>

namespace
{
bool hasEnded(int status)
{
    return status == CZarvoProtocol::ProtocolIdle || status == CZarvoProtocol::ProtocolEnded;
}
} // namespace

// Made inside run(): a timer fires on the thread of the object that started it, and the thread object
// itself belongs to the thread that created it.
class CZarvoProtocolTimers : public QObject
{
public:
    explicit CZarvoProtocolTimers(CZarvoProtocolThread* thread) : m_thread(thread) {}

protected:
    void timerEvent(QTimerEvent* event) override { m_thread->ServiceTimer(event->timerId()); }

private:
    CZarvoProtocolThread* m_thread;
};

CZarvoProtocolThread::CZarvoProtocolThread(CZarvoProtocolEngine* engine, int threadIndex)
    : m_nThreadNumber(CZarvoProtocolEngine::NextThreadNumber()), m_nThreadIndex(threadIndex), m_pEngine(engine)
{
}

CZarvoProtocolThread::~CZarvoProtocolThread()
{
    if (isRunning())
    {
        quit();
        wait();
    }
    DiscardCommands();
}

bool CZarvoProtocolThread::StartAndWait(QThread::Priority priority)
{
    start(priority);
    // A thread that has already finished still released m_ready, so only one that never began is
    // turned away here; waiting for that one would never end.
    if (!isRunning() && !isFinished())
        return false;
    m_ready.acquire();
    return m_bAccepting.load();
}

int CZarvoProtocolThread::Execute(int command, int interval, CZarvoProtocol* protocol)
{
    ProtocolCommand record(command, interval, protocol);
    // A protocol of this thread starting or aborting its child: carried out at once, as waiting for
    // ourselves would never end.
    if (QThread::currentThread() == this)
    {
        record.nResult = CarryOut(record);
        if (m_pEngine)
            m_pEngine->setErr(record.nResult);
        return record.nResult;
    }
    {
        QMutexLocker guard(&m_queueLock);
        // Checked under the lock that also covers clearing the flag: a record is either refused
        // here or queued in time for DiscardCommands, so no caller is left waiting.
        if (!m_bAccepting.load())
            return 1;
        m_queue.push_back(&record);
    }
    m_commands.release();
    QMetaObject::invokeMethod(
        m_pTimers, [this] { TakeCommands(); }, Qt::QueuedConnection);
    record.done.acquire();
    return record.nResult;
}

void CZarvoProtocolThread::run()
{
    if (!m_pEngine)
    {
        m_ready.release();
        return;
    }
    CZarvoProtocolTimers timers(this);
    m_pTimers = &timers;
    // Set before m_ready is released, as StartAndWait returns this flag.
    m_bAccepting.store(true);
    m_ready.release();
    exec();
    {
        QMutexLocker guard(&m_queueLock);
        // Needed besides the quit command, as the destructor's quit() ends the loop without one.
        m_bAccepting.store(false);
    }
    DiscardCommands();
    m_pTimers = nullptr;
}

void CZarvoProtocolThread::TakeCommands()
{
    // One call may empty the queue: with two commands waiting, the first call takes both and the
    // second finds no permit and returns.
    while (m_commands.tryAcquire())
    {
        ProtocolCommand* record = nullptr;
        {
            QMutexLocker guard(&m_queueLock);
            if (m_queue.empty())
                return;
            record = m_queue.front();
            m_queue.pop_front();
        }
        // Called without m_queueLock, which the quit command takes itself; the mutex is not
        // recursive.
        record->nResult = CarryOut(*record);
        m_pEngine->setErr(record->nResult);
        // The record belongs to the waiting caller and may be gone once released.
        record->done.release();
    }
}

void CZarvoProtocolThread::DiscardCommands()
{
    QMutexLocker guard(&m_queueLock);
    while (!m_queue.empty())
    {
        ProtocolCommand* record = m_queue.front();
        m_queue.pop_front();
        m_commands.tryAcquire();
        record->nResult = 1;
        record->done.release();
    }
}

int CZarvoProtocolThread::CarryOut(ProtocolCommand& command)
{
    CZarvoProtocol* protocol = command.pProtocol;
    switch (command.nCommand)
    {
    case CommandStart:
    {
        if (!protocol || !m_pTimers)
            return 1;
        const int result = protocol->OnStart();
        if (result != 0)
            return result;
        m_pEngine->SetThreadOfProtocol(protocol, m_nThreadIndex);
        // A negative interval counts as 0, and a scaled 3,000,000,000 ms is cut to 2,147,483,647
        // to fit startTimer's int.
        const qint64 interval = ZarvoClock::ScaledMs(std::max(0, command.nInterval));
        const int timerId = m_pTimers->startTimer(static_cast<int>(std::min<qint64>(interval, INT_MAX)));
        if (timerId == 0)
        {
            // Started but never to be serviced: better not started at all.
            protocol->OnAbort();
            m_pEngine->ForgetThreadOfProtocol(protocol);
            return 1;
        }
        // The running timer cannot tick before its entry is in: ticks come from this thread's
        // event loop, which has to wait for this command.
        m_pEngine->AddServiced(static_cast<unsigned>(timerId), protocol);
        return 0;
    }
    case CommandSuspend:
        if (!protocol || protocol->GetStatus() != CZarvoProtocol::ProtocolRunning)
            return 1;
        return protocol->OnSuspend();
    case CommandResume:
        if (!protocol || protocol->GetStatus() != CZarvoProtocol::ProtocolSuspended)
            return 1;
        return protocol->OnResume();
    case CommandAbort:
    {
        if (!protocol)
            return 1;
        const int status = protocol->GetStatus();
        if (status != CZarvoProtocol::ProtocolRunning && status != CZarvoProtocol::ProtocolSuspended)
            return 1;
        const int result = protocol->OnAbort();
        // An abort that leaves the protocol in another state keeps its entry and timer;
        // ServiceTimer drops them on the tick that finds it ended.
        if (hasEnded(protocol->GetStatus()))
        {
            const unsigned timerId = m_pEngine->FindServicedTimer(protocol);
            if (timerId != 0 && m_pEngine->RemoveServiced(timerId) && m_pTimers)
                m_pTimers->killTimer(static_cast<int>(timerId));
            m_pEngine->ForgetThreadOfProtocol(protocol);
        }
        return result;
    }
    case CommandQuit:
    {
        QMutexLocker guard(&m_queueLock);
        m_bAccepting.store(false);
        // Only tells the loop to end: records queued behind a queued quit are still carried out by
        // the TakeCommands call in progress.
        exit(0);
        return 0;
    }
    default:
        return 1;
    }
}

void CZarvoProtocolThread::ServiceTimer(int timerId)
{
    const unsigned id = static_cast<unsigned>(timerId);
    CZarvoProtocol* protocol = nullptr;
    {
        QMutexLocker guard(&m_pEngine->m_servicedLock);
        auto& serviced = m_pEngine->m_mapServicedProtocols;
        const auto it = serviced.find(id);
        if (it != serviced.end())
        {
            protocol = it->second.protocol;
            if (!protocol)
                serviced.erase(it);
        }
    }
    if (!protocol)
    {
        m_pTimers->killTimer(timerId);
        return;
    }
    // A suspended protocol keeps its timer and its ticks pass without service, so resuming needs
    // no new timer. The status is read again below because OnService may have ended the protocol.
    if (protocol->GetStatus() == CZarvoProtocol::ProtocolRunning)
        protocol->OnService();
    if (!hasEnded(protocol->GetStatus()))
        return;
    // An abort from inside the tick may have removed the entry and its timer already.
    if (m_pEngine->RemoveServiced(id))
        m_pTimers->killTimer(timerId);
    m_pEngine->ForgetThreadOfProtocol(protocol);
}
