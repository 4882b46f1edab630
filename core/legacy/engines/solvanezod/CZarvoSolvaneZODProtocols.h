// The second plate expression edition's step machines: the plate adjustment (plate preparation, prime,
// baseline, live adjustment ended by the capillary run, prime, second baseline) and the sampling run of one
// well. Unlike the single-pair expression plate protocols they send no worklist messages and set up no laser
// or photomultiplier; the sampling run ends with 1 when the capillary run stops during acquisition.
#pragma once

#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"

namespace ZarvoLegacy
{
// The control well comes through the plate base's pre-stage and its start call-back; then the table.
class ZARVO_EXPORT CZarvoSolvaneZODAdjustSettingsProtocolTivan96 : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    // The pre-stage, then step 1 in the same tick with the forced-next flag cleared.
    bool Prepare() override;
};

class ZARVO_EXPORT CZarvoSolvaneZODSamplingProtocolTivan96 : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
