// Runs protocols: starts each on a service timer (directly or on a protocol thread), services it on
// every tick, suspends, resumes, aborts and drops it.
#pragma once

#include "platform/ZarvoExport.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <map>
#include <vector>

class CZarvoProtocol;
class CZarvoProtocolThread;

class ZARVO_EXPORT CZarvoProtocolEngine : public QObject
{
    Q_OBJECT
public:
    CZarvoProtocolEngine();
    ~CZarvoProtocolEngine() override;

    int Initialize();
    int CreateThread(int& threadId, QThread::Priority priority);
    int StartProtocol(CZarvoProtocol* protocol, int threadId);
    int SuspendProtocol(CZarvoProtocol* protocol);
    int ResumeProtocol(CZarvoProtocol* protocol);
    int AbortProtocol(CZarvoProtocol* protocol);
    int GetProtocolThread(CZarvoProtocol* protocol, long& threadId);
    int Shutdown();
    void setErr(int result) { m_nLastCommandResult.store(result); }

    int GetServicedProtocolCount();
    CZarvoProtocol* GetServicedProtocol(int index);

    // One service tick for every directly run protocol of this engine, in the order they were started,
    // as their timers would give it: lets a test clock drive the protocols without an event loop.
    void ServiceTick();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class CZarvoProtocolThread;

    struct ServicedEntry
    {
        CZarvoProtocol* protocol;
        quint64 order; // start order
    };

    void ServiceDirectTimer(unsigned timerId);
    void AddServiced(unsigned timerId, CZarvoProtocol* protocol);
    bool RemoveServiced(unsigned timerId);
    bool IsServiced(unsigned timerId);
    // 0 when the protocol has no serviced entry.
    unsigned FindServicedTimer(CZarvoProtocol* protocol);
    int FindThreadOfProtocol(CZarvoProtocol* protocol);
    void SetThreadOfProtocol(CZarvoProtocol* protocol, int threadIndex);
    void ForgetThreadOfProtocol(CZarvoProtocol* protocol);
    int HandOver(CZarvoProtocol* protocol, int command);
    // False when the command is settled before this engine carries it out, with its result.
    bool ControlledHere(CZarvoProtocol* protocol, int command, int& result);
    // The number the next protocol thread of the process gets.
    static int NextThreadNumber();

    std::map<unsigned, ServicedEntry> m_mapServicedProtocols;
    QMutex m_servicedLock;
    std::map<CZarvoProtocol*, int> m_mapThreadOfProtocol;
    QMutex m_threadMapLock;
    std::vector<CZarvoProtocolThread*> m_vecThreads;
    std::atomic<int> m_nLastCommandResult{0};
    quint64 m_ullStartOrder = 0;
};
