// The protein-expression protocols of the plate instrument: adjust settings after the tray has loaded
// the position, and sampling at the raw-data rate the plate firmware allows.
#pragma once

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class CZarvoSallowmarAdjustSettingsProtocol : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    CZarvoSallowmarAdjustSettingsProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    // The steady-flow step's time from the capillary run speed; while it or the adjusting step runs, the
    // capillary is restarted at that speed.
    void ApplyCapillarySpeed();

private:
    bool m_bAborted = false;
};

class CZarvoSallowmarSamplingProtocol : public CZarvoProtocol
{
public:
    CZarvoSallowmarSamplingProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnComplete() override;
    void ChangeMaxTimeToAcquire(long ms) override;
};

// Both sampling protocols: warns of the events above the maximum velocity.
void WarnOfMaximumVelocity(CZarvoProtocol& protocol, CZarvoAssayEngine* engine, CZarvoEventDetection* detection);
