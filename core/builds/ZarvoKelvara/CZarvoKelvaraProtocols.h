// The quantitation protocols of the plate instrument: adjust settings after the tray has loaded the
// position, its steady-flow step following the capillary run speed, and sampling at the raw-data rate the
// plate firmware allows, each completed sample updating its well.
#pragma once

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class CZarvoKelvaraAdjustSettingsProtocol : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    static constexpr int kSteadyFlowStep = 3;
    static constexpr int kEndOfSettingsStep = 7;

    CZarvoKelvaraAdjustSettingsProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    // The steady-flow step's time from the capillary run speed; while it or the adjusting steps run, the
    // capillary is restarted at that speed.
    void ApplyCapillarySpeed();

private:
    bool m_bAborted = false;
};

class CZarvoKelvaraSamplingProtocol : public CZarvoProtocol
{
public:
    CZarvoKelvaraSamplingProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    // Completed: the well of the sample gets its data set, MFI and label; aborted: nothing.
    int OnComplete() override;
    void ChangeMaxTimeToAcquire(long ms) override;

private:
    bool m_bAborted = false;
};
