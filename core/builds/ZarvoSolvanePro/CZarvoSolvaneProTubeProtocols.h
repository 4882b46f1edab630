// The protein-expression protocols of the small-tube instrument: adjust settings with the control-sample
// prompt, and sampling.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoSolvaneProAdjustSettingsProtocolBlue : public CZarvoProtocol
{
public:
    CZarvoSolvaneProAdjustSettingsProtocolBlue();
    int Create(IZarvoProtocolHost* host) override;
    // The steady-flow and adjust-settings steps take their time from the capillary run speed.
    int OnStart() override;
    int OnService() override;
};

class CZarvoSolvaneProSamplingProtocolBlue : public CZarvoProtocol
{
public:
    CZarvoSolvaneProSamplingProtocolBlue();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnComplete() override;
};
