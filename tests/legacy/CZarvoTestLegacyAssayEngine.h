// The legacy test build's engine: the annexin assay's three regions and thirteen gates and a four-step
// "Sampling Protocol" (an operator prompt, the capillary run, acquisition with detection until the
// termination count or the step's time, then waste), so that the harness runs a legacy engine end to end.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

namespace ZarvoTestLegacy
{
class CZarvoTestLegacySamplingProtocol : public ZarvoLegacy::CZarvoProtocol
{
public:
    static constexpr int kStartMs = 2000;
    // Long enough that a loaded machine at a high time scale still plays the termination count.
    static constexpr int kAcquireMs = 300000;
    static constexpr int kWasteMs = 5000;
    // One pool buffer of four channels: the frames the baselines are measured on.
    static constexpr int kBaselineFrames = 12500;
    // Samples per channel a second, where the instrument takes the rate asked.
    static constexpr int kRawDataRate = 20000;

    CZarvoTestLegacySamplingProtocol();
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int Create(ZarvoLegacy::CZarvoAssayEngine* engine) override;
    int OnService() override;

private:
    void Enter(int step);
    void MeasureBaselines();
    bool Forced() const { return m_bForcedNextStep; }
    ZarvoLegacy::CZarvoAssayEngine* m_pEngine = nullptr;
};

class CZarvoTestLegacyAssayEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    static constexpr int kMasterChannel = 3;
    static constexpr int kMasterThreshold = 50;

    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int PrepareProtocols() override;
    // The result row: sample number, ID, events, termination count and every gate's count.
    int WriteCSV(ZarvoLegacy::CZarvoCSVFile* file) override;
    // Files of its own trigger (FS at 50) are its own.
    bool DetermineFCSAssayCompatibility(ZarvoLegacy::CZarvoFCSFile* file, bool checkVersion) override;

    // The frames the last baseline step measured on (0: no raw data came), -1 before the first.
    int baselineFrames = -1;
};

// The plate engine's "Sampling Protocol" until the assays' own exist: one timed step, no fluidics, so that a
// worklist runs through the sequencer container by container.
class CZarvoTestLegacyPlateSamplingProtocol : public ZarvoLegacy::CZarvoProtocol
{
public:
    static constexpr int kSampleMs = 1000;

    CZarvoTestLegacyPlateSamplingProtocol();
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int Create(ZarvoLegacy::CZarvoAssayEngine* engine) override;
    int OnService() override;

private:
    ZarvoLegacy::CZarvoAssayEngine* m_pEngine = nullptr;
};

// The test engine on the plate instrument: the sequencer, the stand-in sampling protocol, the plate quick
// clean, the pump reset and the plate backflush, the cleanings without their first prompt.
class CZarvoTestLegacyAssayEngineTivan96 : public CZarvoTestLegacyAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoTestLegacy
