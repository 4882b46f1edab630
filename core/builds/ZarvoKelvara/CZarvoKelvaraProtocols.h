// The quantitation protocols of the plate instrument, on the plate protocols the 2011 builds share: adjust
// settings by the apoptosis-enzyme table, and sampling whose every completed sample updates its well.
#pragma once

#include "generations/2011/CZarvo2011PlateProtocols.h"

class CZarvoKelvaraAdjustSettingsProtocol : public CZarvo2011PlateAdjustSettingsProtocol
{
public:
    static constexpr int kSteadyFlowStep = 3;
    static constexpr int kEndOfSettingsStep = 7;

    // The steady-flow step 3; a new speed restarts the capillary during steps 3, 6 and 7; "End of
    // Settings" (7) passes at once in automation mode.
    CZarvoKelvaraAdjustSettingsProtocol() : CZarvo2011PlateAdjustSettingsProtocol({kSteadyFlowStep, {3, 6, 7}, kEndOfSettingsStep}) {}

protected:
    ZarvoStepTable::Steps MakeSteps() override;
};

class CZarvoKelvaraSamplingProtocol : public CZarvo2011PlateSamplingProtocol
{
public:
    int OnAbort() override;
    // Completed: the well of the sample gets its data set, MFI and label; aborted: nothing.
    int OnComplete() override;

private:
    bool m_bAborted = false;
};
