// The instrument check's sampling on the small tube instrument: three bead replicates as XML steps, each
// replicate's FCS file written by its last step.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoCheckVimo2SamplingProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    CZarvoCheckVimo2SamplingProtocol();
    ~CZarvoCheckVimo2SamplingProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnComplete() override;

protected:
    bool m_bRecordSSCDCLevel = true;
    bool m_bSSCDCLevelRecorded = false;
};
