// A thread that runs protocols for one protocol engine: it carries out start, suspend, resume, abort
// and quit commands handed over by the engine and services its protocols on timers of its own.
#pragma once

#include "platform/ZarvoExport.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <deque>

class CZarvoProtocol;
class CZarvoProtocolEngine;

class ZARVO_EXPORT CZarvoProtocolThread : public QThread
{
    Q_OBJECT
public:
    enum Command
    {
        CommandStart = 1,
        CommandSuspend = 2,
        CommandResume = 3,
        CommandAbort = 4,
        CommandQuit = 99
    };

    CZarvoProtocolThread(CZarvoProtocolEngine* engine, int threadIndex);
    ~CZarvoProtocolThread() override;

    int GetThreadNumber() const { return m_nThreadNumber; }
    // Starts the thread and waits until it takes commands; false when it could not be started.
    bool StartAndWait(QThread::Priority priority);
    // Hands the command over, waits until the thread has carried it out and gives its result.
    int Execute(int command, int interval, CZarvoProtocol* protocol);

protected:
    void run() override;

private:
    friend class CZarvoProtocolTimers;

    struct ProtocolCommand
    {
        ProtocolCommand(int command, int interval, CZarvoProtocol* protocol)
            : nCommand(command), nInterval(interval), pProtocol(protocol)
        {
        }
        int nCommand;
        int nInterval;
        CZarvoProtocol* pProtocol;
        int nResult = 1;
        QSemaphore done;
    };

    void TakeCommands();
    int CarryOut(ProtocolCommand& command);
    void ServiceTimer(int timerId);
    void DiscardCommands();

    const int m_nThreadNumber;
    const int m_nThreadIndex;
    CZarvoProtocolEngine* const m_pEngine;
    QMutex m_queueLock;
    std::deque<ProtocolCommand*> m_queue;
    QSemaphore m_commands;
    QSemaphore m_ready;
    // Owns the service timers; created inside run(), so that they fire on this thread.
    QObject* m_pTimers = nullptr;
    std::atomic<bool> m_bAccepting{false};
};
