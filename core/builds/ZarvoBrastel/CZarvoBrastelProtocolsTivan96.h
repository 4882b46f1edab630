// The early proliferation build's own protocols: adjusting settings after the plate instrument's well or
// tube preparation, and sampling one well with the early step service.
#pragma once

#include "generations/early/CZarvoEarlyStepProtocol.h"
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class ZARVO_EXPORT CZarvoBrastelAdjustSettingsProtocolTivan96 : public CZarvoAdjustSettingsProtocolTivan96
{
    Q_OBJECT
public:
    CZarvoBrastelAdjustSettingsProtocolTivan96();
    // 1 without steps when the engine, its protocol engine, instrument driver or detection is missing.
    int Create(IZarvoProtocolHost* host) override;
    // The loading phases first; the host hears once, on the tick step 1 begins.
    int OnService() override;
    // The host's adjust-settings-complete call-back, then "AdjustSettings Protocol Completed".
    int OnComplete() override;
};

class ZARVO_EXPORT CZarvoBrastelSamplingProtocolTivan96 : public CZarvoEarlyStepProtocol
{
    Q_OBJECT
public:
    CZarvoBrastelSamplingProtocolTivan96();
    int Create(IZarvoProtocolHost* host) override;
    // Logs the sample number, the engine's counter plus 1.
    int OnStart() override;
};
