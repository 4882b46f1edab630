// The annexin assay's adjustment on a control sample, single tube and early plate: a waste cycle, the steady
// flow, a baseline, the operator's live adjustment, a second waste cycle and baseline. The DNA-fragmentation
// assay runs the same machines with a few texts and commands of its own (ZarvoAdjustDeltas).
#pragma once

#include "legacy/protocols/CZarvoSolvaneProtocols.h"

#include <string>

namespace ZarvoLegacy
{
// What the DNA-fragmentation adjustments change in the annexin ones.
struct ZarvoAdjustDeltas
{
    std::string prompt = "MSG::Load Negative Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ";
    std::string startedText = "AdjustSettings Protocol Started";
    // Plate: step 1 sets the raw rate; step 11 leaves it; step 12 sets it before the capillary run.
    bool plateRateAtStart = true;
    // Plate: the last step logs its description before the host's call-back rather than after it.
    bool plateLogBeforeCallback = false;
};

// Single tube: the prompt, the pump reset in the object's first run only, and "Adjust Settings..." that only
// the operator's next step ends (an emptied syringe switches detection off and waits for it).
class ZARVO_EXPORT CZarvoTramoAdjustSettingsProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kBaselineBytes = 100000;
    explicit CZarvoTramoAdjustSettingsProtocol(ZarvoAdjustDeltas deltas = {}) : m_Deltas(std::move(deltas)) {}
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;

private:
    ZarvoAdjustDeltas m_Deltas;
};

// Plate: the preparation brings the control well, then "Adjust Settings..." runs until its time or the end of
// the capillary run; 100 ms in automation mode.
class ZARVO_EXPORT CZarvoTramoAdjustSettingsProtocolTivan96 : public CZarvoSolvaneAdjustSettingsProtocolKemwa
{
public:
    static constexpr int kAdjustStep = 7;
    static constexpr int kAutomationAdjustMs = 100;
    explicit CZarvoTramoAdjustSettingsProtocolTivan96(ZarvoAdjustDeltas deltas = {}) : m_Deltas(std::move(deltas)) {}

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    bool Prepare() override;

private:
    ZarvoAdjustDeltas m_Deltas;
};
} // namespace ZarvoLegacy
