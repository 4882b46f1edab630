// The DNA-fragmentation assay's step machines: the annexin adjustments with this assay's texts and plate
// commands, and the sampling run of one sample (purge, steady flow, acquisition, waste), single tube and
// early plate.
#pragma once

#include "legacy/engines/tramo/CZarvoTramoProtocols.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoMarloAdjustSettingsProtocol : public CZarvoTramoAdjustSettingsProtocol
{
public:
    CZarvoMarloAdjustSettingsProtocol();
};

class ZARVO_EXPORT CZarvoMarloAdjustSettingsProtocolTivan96 : public CZarvoTramoAdjustSettingsProtocolTivan96
{
public:
    CZarvoMarloAdjustSettingsProtocolTivan96();
};

// The pump reset runs on the first start, every twentieth, or with the syringe below 100 (never by the
// playback driver's position).
class ZARVO_EXPORT CZarvoMarloSamplingProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kAcquireMs = 120000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    // The plate form: no pump reset, the purge at 15 and the waste at 500.
    bool m_bPlate = false;
};

class ZARVO_EXPORT CZarvoMarloSamplingProtocolTivan96 : public CZarvoMarloSamplingProtocol
{
public:
    CZarvoMarloSamplingProtocolTivan96() { m_bPlate = true; }
};
} // namespace ZarvoLegacy
