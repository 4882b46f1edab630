// The apoptosis-enzyme assay's step machines, single tube and plate. The single-tube adjustment and sampling
// run are the single-pair expression assay's with their own last steps; the plate adjustment brings its
// control well through the plate base's pre-stage and then walks the single-tube table without its prompt.
// The plate expression engines run the two plate protocols too.
#pragma once

#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "legacy/protocols/CZarvoSolvaneProtocols.h"

#include <vector>

namespace ZarvoLegacy
{
// The prompt, the pump reset in the object's first run only, the live adjustment that an emptied syringe
// holds until the operator's next step; the last step logs its description before the abort.
class ZARVO_EXPORT CZarvoMultiDrevaneAdjustSettingsProtocol : public CZarvoSolvaneAdjustSettingsProtocol
{
public:
    // The 17 step records, which the plate table takes without the prompt.
    static std::vector<ZarvoProtocolStep> Steps();

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
};

class ZARVO_EXPORT CZarvoMultiDrevaneAdjustSettingsProtocolTivan96 : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    static constexpr int kAdjustStep = 7;
    static constexpr int kAutomationAdjustMs = 100;

    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    // The pre-stage, then step 1 in the same tick; the live adjustment lasts 100 ms in automation mode.
    bool Prepare() override;
};

// A pump reset on run 1, every 20th run and a syringe below 100 (never on the playback driver).
class ZARVO_EXPORT CZarvoMultiDrevaneSamplingProtocol : public CZarvoSolvaneSamplingProtocol
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

// No pump reset and no detector switching; the sample number counts from 1.
class ZARVO_EXPORT CZarvoMultiDrevaneSamplingProtocolTivan96 : public CZarvoMultiDrevaneSamplingProtocol
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
