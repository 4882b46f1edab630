// The viability-count assay's step machines, single tube and early plate: the adjustment on a stained
// sample (waste, steady flow, baseline, the operator's live marker placement, waste, second baseline) and
// the sampling run of one sample (purge, steady flow, acquisition, waste).
#pragma once

#include "legacy/engines/tramo/CZarvoTramoProtocols.h"

namespace ZarvoLegacy
{
// Single tube: the single-pair adjustment's name, version and conduct (the pump reset in the object's first
// run only) with this assay's table: the stained-sample prompt, and "Adjust Settings..." that ends with the
// operator's next step, the end of the capillary run or its time; an emptied syringe switches detection off
// and holds it for the operator.
class ZARVO_EXPORT CZarvoFerrowinAdjustSettingsProtocol : public CZarvoSolvaneAdjustSettingsProtocol
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
};

// Plate: the annexin plate adjustment's preparation (the control well brought first, "Adjust
// Settings..." 100 ms in automation mode) with this assay's table.
class ZARVO_EXPORT CZarvoFerrowinAdjustSettingsProtocolKemwa : public CZarvoTramoAdjustSettingsProtocolTivan96
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

// Single tube: the single-pair sampling's name, version and conduct (the pump reset on the first run, every
// twentieth, or with the syringe below 100, never by the playback driver's position) with this assay's
// table; the waste's end and the last step follow in one tick.
class ZARVO_EXPORT CZarvoFerrowinSamplingProtocol : public CZarvoSolvaneSamplingProtocol
{
public:
    static constexpr int kAcquireMs = 300000;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
};

// Plate: no pump reset, a two-stage purge, 120,000 ms of acquisition, every step on the worklist log.
class ZARVO_EXPORT CZarvoFerrowinSamplingProtocolKemwa : public CZarvoFerrowinSamplingProtocol
{
public:
    static constexpr int kAcquireMs = 120000;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
