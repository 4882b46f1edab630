// The end-of-day cleaning step machines: the single-tube clean and shutdown (cleaning solution, pump reset,
// three cleans with backflushes, water, two rinses), the plate's cleaning part alone and the plate's short
// rinse. The plate forms report their start and end through the host's quick-clean call-backs.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCleanAndShutdownProtocol : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // Set at construction, cleared once the cleaning-solution prompt is confirmed; a run's end keeps it.
    bool FirstRun() const { return PumpResetPending(); }
    // A record of the step table, null outside it.
    const ZarvoProtocolStep* Record(int number) const { return Step(number); }

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    // The plate forms: StartQuickClean on a run's first tick.
    bool Prepare() override;
    // The plate forms also stop the fluidics and tell the host, so that a host waiting for the quick-clean
    // completion does not wait for ever.
    int Fail(int step, const char* call, int code) override;

    // The plate forms' start and end call-backs and their failure hand-shake.
    bool m_bQuickCleanHost = false;
};

class ZARVO_EXPORT CZarvoCleanProtocolTivan96 : public CZarvoCleanAndShutdownProtocol
{
public:
    CZarvoCleanProtocolTivan96() { m_bQuickCleanHost = true; }
    ~CZarvoCleanProtocolTivan96() override;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

// Eighteen records of which the first ten are used.
class ZARVO_EXPORT CZarvoRinseProtocolTivan96 : public CZarvoCleanAndShutdownProtocol
{
public:
    static constexpr int kRecords = 18;
    static constexpr int kUsedSteps = 10;

    CZarvoRinseProtocolTivan96() { m_bQuickCleanHost = true; }
    ~CZarvoRinseProtocolTivan96() override;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};
} // namespace ZarvoLegacy
