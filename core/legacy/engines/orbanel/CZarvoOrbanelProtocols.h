// The DNA-content assay's step machines on the single-tube and plate instruments, as tables on the step kit:
// the adjustment on a control sample (a waste cycle, the fast prime, the steady flow, two baselines around the
// operator's adjustment) and the sampling run (purge, steady flow, acquisition until the termination count,
// waste).
#pragma once

#include "legacy/protocols/CZarvoSolvaneProtocols.h"

#include <memory>

namespace ZarvoLegacy
{
// Single tube: the prompt, the pump reset in the object's first run only, and "Adjust Settings..." that ends at
// its time or by the operator; a syringe that empties meanwhile switches detection off and holds the step for
// the operator.
class ZARVO_EXPORT CZarvoOrbanelAdjustSettingsProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kBaselineBytes = 100000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class CZarvoOrbanelTrayPreparation;

// Plate: the plate adjust-settings base's tray sub-machine brings the control well (the host's tray
// selection), then 17 steps without a prompt or pump reset, no raw rate before the baselines, every step to the
// worklist log; "Adjust Settings..." lasts 100 ms in automation mode.
class ZARVO_EXPORT CZarvoOrbanelAdjustSettingsProtocolKemwa : public CZarvoSolvaneAdjustSettingsProtocolKemwa
{
public:
    static constexpr int kAdjustStep = 8;
    static constexpr int kAutomationAdjustMs = 100;
    CZarvoOrbanelAdjustSettingsProtocolKemwa();
    ~CZarvoOrbanelAdjustSettingsProtocolKemwa() override;
    int GetProtocolVersion(std::string& version) const override;
    // Also binds the tray sub-machine to the engine, its protocol engine and the instrument's loader.
    int Create(CZarvoAssayEngine* engine) override;
    void ReinitializeProtocolState() override;
    // One sub-step of the tray sub-machine.
    int DoAdjustSteps() override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    bool Prepare() override;

private:
    std::unique_ptr<CZarvoOrbanelTrayPreparation> m_pTray;
};

// Single tube: the pump reset on the first run and every twentieth, the acquisition until the termination
// count, the syringe's end or 600,000 ms (with a WARNING). The plate form below shares the table.
class ZARVO_EXPORT CZarvoOrbanelSamplingProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kAcquireMs = 600000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int RunsStarted() const { return RunCounter(); }

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    // The plate form: no pump reset, the purge at 15, the waste at 500, the syringe's end and the time-out to
    // the worklist log, the sample counter + 1 in the start entry.
    bool m_bPlate = false;
};

class ZARVO_EXPORT CZarvoOrbanelSamplingProtocolKemwa : public CZarvoOrbanelSamplingProtocol
{
public:
    CZarvoOrbanelSamplingProtocolKemwa() { m_bPlate = true; }
};
} // namespace ZarvoLegacy
