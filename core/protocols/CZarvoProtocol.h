// Base of every fluidics and acquisition procedure: a named list of steps serviced on a timer.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

class ZARVO_EXPORT CZarvoProtocol : public QObject
{
    Q_OBJECT
public:
    enum ProtocolStatus
    {
        ProtocolIdle = 0,
        ProtocolRunning = 1,
        ProtocolSuspended = 2,
        ProtocolEnded = 3
    };

    explicit CZarvoProtocol(const QString& name = QString());
    ~CZarvoProtocol() override;

    virtual int GetProtocolName(QString& name);
    QString GetProtocolName() const { return m_strProtocolName; }
    void SetProtocolName(const QString& name) { m_strProtocolName = name; }
    virtual int GetStatus();
    virtual long GetServiceInterval();
    virtual int SetServiceInterval(long ms);
    // Milliseconds since the start; 0 while idle or ended.
    virtual long GetRunTime();
    int GetRunCount() const { return m_nRunCount; }

    virtual int OnStart();
    virtual int OnService();
    virtual int OnAbort();
    virtual void ReinitializeProtocolState();

protected:
    QString m_strProtocolName;
    int m_nStatus = ProtocolIdle;
    long m_lnServiceInterval = 100;
    quint32 m_ulStartTick = 0;
    int m_nRunCount = 0;
};
