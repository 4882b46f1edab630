// Runs protocols: starts each on a service timer, services it on every tick, aborts and drops it.
#pragma once

#include "platform/ZarvoExport.h"

#include <QMutex>
#include <QObject>

#include <map>

class CZarvoProtocol;

class ZARVO_EXPORT CZarvoProtocolEngine : public QObject
{
    Q_OBJECT
public:
    CZarvoProtocolEngine();
    ~CZarvoProtocolEngine() override;

    int Initialize();
    int StartProtocol(CZarvoProtocol* protocol, int threadId);
    int AbortProtocol(CZarvoProtocol* protocol);
    int Shutdown();

    int GetServicedProtocolCount();
    CZarvoProtocol* GetServicedProtocol(int index);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<unsigned, CZarvoProtocol*> m_mapServicedProtocols;
    QMutex m_servicedLock;
};
