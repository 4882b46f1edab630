// The run driver for working without an instrument: settings are only stored, moves only set their status
// bits (nothing clears them: protocols go on by step time), and a raw-data file is played back in a loop,
// block by block, into the raw-data buffer pool, so that detection and gating work as with an instrument.
#pragma once

#include "legacy/drivers/CZarvoRunDriver.h"

#include "base/ZarvoLibrary.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace ZarvoLegacy
{
// The playback's process-wide state, shared by every detached run driver, in the library context.
class ZARVO_EXPORT CZarvoDetachedPlayback : public CZarvoLibraryPart
{
public:
    static constexpr int kDefaultRate = 19240;
    static constexpr int kBlockSamples = 38480;
    static constexpr int kPlaybackPeriodMs = 500;

    static CZarvoDetachedPlayback& Instance();
    ~CZarvoDetachedPlayback() override;
    void Reset() override;

    int statusWord = 0;
    int rawDataRate = kDefaultRate;
    int blockSamples = kBlockSamples;
    unsigned playbackTimer = 0;
    int64_t position = 0;
    std::string fileName;
    std::FILE* file = nullptr;
    bool collectionOn = false;
    std::string endTime;
    int ticks = 0;

    void CloseFile();

private:
    friend class ::CZarvoLibraryContext;
    CZarvoDetachedPlayback() = default;
};

class ZARVO_EXPORT CZarvoRunDriverDetached : public CZarvoRunDriver
{
public:
    static constexpr int kEngineTickMs = 100;

    CZarvoRunDriverDetached();
    ~CZarvoRunDriverDetached() override;

    void EnableRAWDataFileSelection(bool enable) { m_bFileSelectionEnabled = enable; }
    bool IsRAWDataFileSelectionEnabled() const { return m_bFileSelectionEnabled; }
    // "<program>.RAW" in "Samples" beside the program's folder (in ZARVO_ROOT when that is set).
    static std::string DefaultRawFileName();
    // The file the playback reads.
    static void SetPlaybackFileName(const std::string& name);
    static std::string GetPlaybackFileName();
    // One playback tick (the 500 ms timer calls it).
    void PlaybackTick();

    int GetStatus(int& word) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override { return 0; }
    int Initialize() override;
    int Shutdown() override { return 0; }

    int GetNumLaserLines() override { return 1; }
    void GetLaserLineInfo(int, ZarvoLaserLineInfo& info) override { info = ZarvoLaserLineInfo{}; }
    int GetLaserLineCurrent(int, float& value) override { return NotSupported(value); }
    int SetLaserLineCurrent(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLineCurrent(int, float& value) override { return NotSupported(value); }
    int GetLaserLinePower(int, float& value) override { return NotSupported(value); }
    int SetLaserLinePower(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLinePower(int, float& value) override { return NotSupported(value); }
    int GetLaserLineState(int, bool& on) override
    {
        on = m_bLaserLineState;
        return 0;
    }
    int SetLaserLineState(int, bool on) override
    {
        m_bLaserLineState = on;
        return 0;
    }
    int GetLaserLineUsageCounter(int, int& value) override
    {
        value = 0;
        return kNotSupported;
    }

    int GetNumPDParameters() override { return 1; }
    void GetPDParameterInfo(int, ZarvoParameterInfo& info) override { info = ZarvoParameterInfo{}; }
    int GetPDParameterState(int index, bool& on) override;
    int SetPDParameterState(int index, bool on) override;
    int GetPDGain(int index, int& gain) override;
    int SetPDGain(int index, int gain) override;

    int GetNumPMParameters() override;
    void GetPMParameterInfo(int, ZarvoParameterInfo& info) override { info = ZarvoParameterInfo{}; }
    int GetPMParameterState(int index, bool& on) override;
    int SetPMParameterState(int index, bool on) override;
    int GetPMHighVoltage(int index, int& volts) override;
    int SetPMHighVoltage(int index, int volts) override;
    int GetMeasuredPMHighVoltage(int index, int& volts) override { return GetPMHighVoltage(index, volts); }

    int GetNumBitsPerSample() override { return 12; }

    void GetFlowRateRange(int& minimum, int& maximum, int& step) override { minimum = maximum = step = 0; }
    int GetFlowRate(int& rate) override
    {
        rate = m_nFlowRate;
        return 0;
    }
    int SetFlowRate(int rate) override
    {
        m_nFlowRate = rate;
        return 0;
    }
    int GetFlowConstant(float& constant) override;
    int SetFlowConstant(float constant) override
    {
        m_fFlowConstant = constant;
        return 0;
    }
    int GetMotorPosition(float& position) override
    {
        position = 10.0f;
        return 0;
    }
    int GetMotorHalfStepStatus() override { return 1; }

    int PrepareForWaste() override { return 0; }
    int StartWaste() override { return StartMove(kWaste); }
    int PrepareForCapillaryRun() override { return 0; }
    int StartCapillaryRun() override { return StartMove(kCapillaryRun); }
    int PrepareForBackFlush() override { return 0; }
    int StartBackFlush() override { return StartMove(kBackFlush); }
    int PrepareForReset() override { return 0; }
    int StartReset() override { return StartMove(kReset); }
    int Abort() override;

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    int GetRawDataRate() override;
    int GetMaxRawDataRate() override { return GetRawDataRate(); }
    void SetRawDataRate(int samplesPerSecond) override;
    int EnableRawDataCollection() override;
    int GetRawData(void* buffer, int sizeBytes, int& bytes) override;
    int DisableRawDataCollection() override;
    std::string GetDataAcquisitionStartTime() override { return m_strStartTime; }
    std::string GetDataAcquisitionEndTime() override;

    int SetLEDState(int, int) override { return 1; }
    int GetSwitchStatus(int) override { return 1; }
    int SetValveStatus(bool open) override
    {
        m_nValveState = open ? 1 : 0;
        return 0;
    }
    int GetValveStatus(bool& open) override
    {
        open = m_nValveState != 0;
        return 0;
    }
    int SetCompensationPM1(float value) override
    {
        m_fCompensationPM1 = value;
        return 0;
    }
    float GetCompensationPM1() override { return m_fCompensationPM1; }
    int SetCompensationPM3(float value) override
    {
        m_fCompensationPM3 = value;
        return 0;
    }
    float GetCompensationPM3() override { return m_fCompensationPM3; }

    bool IsDetectionOn() const { return m_bDetectionOn; }
    CZarvoEventDetection* GetDetectionArgument() const { return m_pDetectionArgument; }
    bool IsEngineTickRunning() const { return m_nEngineTickTimer != 0; }

private:
    static int NotSupported(float& value)
    {
        value = 0.0f;
        return kNotSupported;
    }
    int StartMove(int bit);
    void StartPlayback();
    void StopPlayback();
    void StopEngineTick();
    static std::string Now();

    bool m_bDetectionOn = false;
    bool m_bLaserLineState = true;
    bool m_bPDParameterState = true;
    int m_nPDGain = 1;
    int m_nFlowRate = 1;
    float m_fFlowConstant = 0.0f;
    bool m_bFileSelectionEnabled = true;
    CZarvoEventDetection* m_pDetectionArgument = nullptr;
    unsigned m_nEngineTickTimer = 0;
    int m_PMHighVoltage[6] = {};
    int m_PMSupplyState[6] = {1, 1, 1, 1, 1, 1};
    std::string m_strStartTime;
    int m_nValveState = 0;
    float m_fCompensationPM1 = 0.0f;
    float m_fCompensationPM3 = 0.0f;
};
} // namespace ZarvoLegacy
