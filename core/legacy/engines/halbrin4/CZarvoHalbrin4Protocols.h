// The CD3/CD4 assay's sampling runs, single tube and plate: laser and PM1/PM2 on, the capillary purged, a
// steady flow, detection until the termination count or 240 s, a waste cycle. Both end the run with 1 when
// the capillary run stops during the acquisition; the single tube's pump reset comes without a log entry.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoHalbrin4SamplingProtocol : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoHalbrin4SamplingProtocolTivan96 : public CZarvoHalbrin4SamplingProtocol
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
};
} // namespace ZarvoLegacy
