// The four-parameter expression assay's step machines on the plate instrument: the adjustment (the plate
// adjust-settings base's tray preparation, then prime, baseline, live adjustment, prime, second baseline) and
// the sampling run of one sample with its reports to the worklist log.
#pragma once

#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"
#include "legacy/protocols/CZarvoStepProtocol.h"

namespace ZarvoLegacy
{
// The tray preparation is the plate base's DoAdjustSteps, as in the DNA-content plate adjustment; the steps
// are this assay's: no lasers or prompt, the termination count taken to 0 with its gate kept, no worklist
// reports.
class ZARVO_EXPORT CZarvo4ParamSolvanePlusAdjustSettingsProtocol : public CZarvoOrbanelAdjustSettingsProtocolKemwa
{
public:
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    bool Prepare() override;
};

class ZARVO_EXPORT CZarvo4ParamSolvanePlusSamplingProtocol : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
