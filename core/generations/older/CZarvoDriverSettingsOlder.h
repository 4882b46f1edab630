// How the quantitation build's instrument drivers read settings back from a data set: the 2011 parameter
// maps, filled by configurations 1 to 6 without emptying them first, photodiode gains and PMT high
// voltages by the linear parameter, the raw-data rate truncated, the serial number; no acquisition times
// and no PMT gains.
#pragma once

#include "generations/2011/CZarvoDriverSettings2011.h"

class ZARVO_EXPORT CZarvoDriverSettingsOlder : public CZarvoDriverSettings2011
{
public:
    IZarvoDriverSettingsForm* Clone() const override { return new CZarvoDriverSettingsOlder(*this); }
    // 0, or 1 without a run driver. A "$P%dV" outside 250..999 (a damaged or foreign file) is not applied:
    // the instrument would be driven beyond its detectors' range.
    int ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword) override;

    // The raw-data rate of a $TIMESTEP value, 1/t truncated; 0 for none.
    static long TruncatedRateOfTimeStep(const QString& text);
};
