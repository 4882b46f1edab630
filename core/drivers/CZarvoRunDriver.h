// The abstract run driver: detectors, fluidics and acquisition of one instrument.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>

class ZARVO_EXPORT CZarvoRunDriver : public QObject
{
    Q_OBJECT
public:
    CZarvoRunDriver();
    ~CZarvoRunDriver() override;

    virtual int GetRawDataRate() = 0;
    virtual long SetRawDataRate(long rate) = 0;
    virtual int GetNumBitsPerSample() = 0;
    virtual int GetSupportedNumChannels();
    virtual bool CanUseSideScatter();

signals:
    void SignalSetLinearScale(int scale);

protected:
    int m_nSupportedNumChannels = 3;
    bool m_bSideScatterState = false;
};
