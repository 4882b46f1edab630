// The instrument check's step machines: the adjust-settings run on diluent (single tube) or on the check
// sample (early plate), and the sampling run of the three timed bead replicates. The plate forms wash, mix
// and load the check sample through the tray loader, before the adjustment and before every replicate.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

// Where the check sample stands: row 0 names a tube (column = tube number), rows 1 to 8 a well.
class ZARVO_EXPORT IZarvoCheckTubeSource
{
public:
    virtual ~IZarvoCheckTubeSource() = default;
    virtual int GetCheckTubeRow() const = 0;
    virtual int GetCheckTubeColumn() const = 0;
};

// The wash, mix and load of the check sample, one stage a tick (counter 1 to 6; 7 when done). The two plate
// protocols differ only in the rules.
class ZARVO_EXPORT CZarvoCheckTubePreparation
{
public:
    struct Rules
    {
        int readPositionAt;        // the counter at which the position is read from the engine (1 or 3)
        bool refusedSelectEnds;    // a refused mix selection ends the run (else only the mix is skipped)
    };
    static constexpr int kWashing = 0x40, kMixing = 0x04, kLoading = 0x02;
    static constexpr int kDone = 7;

    explicit CZarvoCheckTubePreparation(Rules rules) : m_Rules(rules) {}
    // Counter 0 starts a new preparation. 0 while it goes on or is done; a refusal that ends the run gives
    // its code and resets the preparation.
    int AdvanceTubePreparation(CZarvoAssayEngine* engine, CZarvoLoadDriver* loader);
    int Counter() const { return m_nCounter; }
    void SetCounter(int counter) { m_nCounter = counter; }
    void Reset();
    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }
    // (row - 1) x 12 + column - 1.
    static int WellIndex(int row, int column) { return (row - 1) * 12 + column - 1; }

private:
    int Stage(CZarvoAssayEngine* engine, CZarvoLoadDriver* loader);
    void ReadPosition(CZarvoAssayEngine* engine);

    Rules m_Rules;
    int m_nCounter = 0;
    bool m_bBusy = false;
    bool m_bAccepted = false;
    int m_nRow = 0;
    int m_nColumn = 0;
};

class ZARVO_EXPORT CZarvoCheckAdjustSettingsProtocol : public CZarvoStepProtocol
{
public:
    static constexpr int kBaselineBytes = 100000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

// The plate forms: the loader bound at Create, the check sample prepared before step 1, the preparation reset
// with the run.
class ZARVO_EXPORT CZarvoCheckPlateStepProtocol : public CZarvoStepProtocol
{
public:
    int Create(CZarvoAssayEngine* engine) override;
    void ReinitializeProtocolState() override;
    const CZarvoCheckTubePreparation& Preparation() const { return m_Preparation; }

protected:
    explicit CZarvoCheckPlateStepProtocol(CZarvoCheckTubePreparation::Rules rules) : m_Preparation(rules) {}
    // One preparation tick; true once the sample is ready (the counter back at 0). A preparation that ends the
    // run tells the host, which waits for the run's next call-back, through its AbortProtocol; code is its result.
    bool PrepareSample(int& code);

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoCheckTubePreparation m_Preparation;
};

class ZARVO_EXPORT CZarvoCheckAdjustSettingsProtocolKemwa : public CZarvoCheckPlateStepProtocol
{
public:
    static constexpr int kBaselineBytes = 500000;
    CZarvoCheckAdjustSettingsProtocolKemwa();
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    bool Prepare() override;
};

class ZARVO_EXPORT CZarvoCheckSamplingProtocol : public CZarvoStepProtocol
{
public:
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoCheckSamplingProtocolKemwa : public CZarvoCheckPlateStepProtocol
{
public:
    CZarvoCheckSamplingProtocolKemwa();
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;

protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
    bool Prepare() override;
    // The replicate pauses (steps 8 and 15): the check sample prepared again, the host told, then NextStep.
    bool WaitHook(int step, int& code) override;
};
} // namespace ZarvoLegacy
