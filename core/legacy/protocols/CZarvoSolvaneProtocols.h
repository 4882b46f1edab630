// The single-pair expression assay's step machines, single tube and early plate: the adjustment on a control
// sample (prime, baseline, live adjustment, prime, second baseline) and the sampling run of one sample.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

class ZARVO_EXPORT CZarvoSolvaneAdjustSettingsProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kBaselineBytes = 100000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

// The plate form starts every run with the plate preparation: DoAdjustSteps is called until its counter
// passes 8, then step 1 runs in the same tick. Until the plate adjust-settings base takes it over, the
// preparation here only advances the counter one stage a tick.
class ZARVO_EXPORT CZarvoSolvaneAdjustSettingsProtocolKemwa : public CZarvoStepProtocol
{
public:
    static constexpr int kBaselineBytes = 500000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // Also takes the instrument's tray loader (null when it has none).
    int Create(CZarvoAssayEngine* engine) override;
    CZarvoLoadDriver* GetLoadDriver() const { return m_pLoadDriver; }
    void ReinitializeProtocolState() override;
    // One tick of the plate preparation; advances the counter as each stage completes.
    virtual int DoAdjustSteps();
    int PreparationCounter() const { return m_nAdjustStep; }

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    bool Prepare() override;

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    int m_nAdjustStep = 0;
    bool m_bAdjustBusy = false;
};

class ZARVO_EXPORT CZarvoSolvaneSamplingProtocol : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoSolvaneSamplingProtocolKemwa : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
