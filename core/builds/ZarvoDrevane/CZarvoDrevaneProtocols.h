// The apoptosis-enzyme protocols: on the plate instrument adjust settings with thresholds set before and
// after adjusting, and sampling; on the small tube instrument adjust settings with the control-sample
// prompt, and sampling, both at capillary speed 5 or 2.
#pragma once

#include "generations/2011/CZarvo2011PlateProtocols.h"

class CZarvoDrevaneAdjustSettingsProtocol : public CZarvo2011PlateAdjustSettingsProtocol
{
public:
    // The steady-flow step 3; a new speed restarts the capillary during steps 3, 6 and 7; "End of
    // Settings" (7) passes at once in automation mode.
    CZarvoDrevaneAdjustSettingsProtocol() : CZarvo2011PlateAdjustSettingsProtocol({3, {3, 6, 7}, 7}) {}

protected:
    ZarvoStepTable::Steps MakeSteps() override;
};

class CZarvoDrevaneSamplingProtocol : public CZarvo2011PlateSamplingProtocol
{
};

class CZarvoDrevaneVimo2AdjustSettingsProtocol : public CZarvoProtocol
{
public:
    CZarvoDrevaneVimo2AdjustSettingsProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
};

class CZarvoDrevaneVimo2SamplingProtocol : public CZarvoProtocol
{
public:
    CZarvoDrevaneVimo2SamplingProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
};

namespace ZarvoDrevaneSteps
{
ZarvoStepTable::Steps TubeAdjustSettings();
ZarvoStepTable::Steps TubeSampling();
} // namespace ZarvoDrevaneSteps
