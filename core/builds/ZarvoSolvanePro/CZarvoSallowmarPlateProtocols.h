// The protein-expression protocols of the plate instrument: adjust settings after the tray has loaded
// the position, and sampling at the raw-data rate the plate firmware allows.
#pragma once

#include "generations/2011/CZarvo2011PlateProtocols.h"

class CZarvoSallowmarAdjustSettingsProtocol : public CZarvo2011PlateAdjustSettingsProtocol
{
public:
    // The steady-flow step 3; the capillary restarted during it and the adjusting step 4, which passes
    // at once in automation mode.
    CZarvoSallowmarAdjustSettingsProtocol() : CZarvo2011PlateAdjustSettingsProtocol({3, {3, 4}, 4}) {}

protected:
    ZarvoStepTable::Steps MakeSteps() override;
};

using CZarvoSallowmarSamplingProtocol = CZarvo2011PlateSamplingProtocol;
