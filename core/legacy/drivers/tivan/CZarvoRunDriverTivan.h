// The single-tube instrument's run driver: the card layer's lines, converters and syringe, the status
// word, event detection and raw-data collection as the two consumers of the card's acquisition, its
// 1000 ms watchdog and the engine's 100 ms acquisition tick. Everything runs on the host's thread; only
// the card layer's buffer call-back runs on the card's.
#pragma once

#include "legacy/drivers/CZarvoRunDriver.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoRunDriverTivan : public CZarvoRunDriver
{
public:
    static constexpr int kMaxRawDataRate = 30000;
    static constexpr int kChannels = 4;
    static constexpr int kWatchdogMs = 1000;
    static constexpr int kEngineTickMs = 100;

    CZarvoRunDriverTivan();
    ~CZarvoRunDriverTivan() override;

    int GetStatus(int& word) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;

    int GetNumLaserLines() override { return 1; }
    void GetLaserLineInfo(int, ZarvoLaserLineInfo& info) override { info = ZarvoLaserLineInfo{}; }
    int GetLaserLineCurrent(int, float& value) override { return Unsupported(value); }
    int SetLaserLineCurrent(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLineCurrent(int, float& value) override { return Unsupported(value); }
    int GetLaserLinePower(int, float& value) override { return Unsupported(value); }
    int SetLaserLinePower(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLinePower(int, float& value) override { return Unsupported(value); }
    int GetLaserLineState(int line, bool& on) override;
    int SetLaserLineState(int line, bool on) override;
    int GetLaserLineUsageCounter(int, int& value) override
    {
        value = 0;
        return kNotSupported;
    }

    int GetNumPDParameters() override { return 1; }
    void GetPDParameterInfo(int index, ZarvoParameterInfo& info) override;
    int GetPDParameterState(int index, bool& on) override;
    int SetPDParameterState(int index, bool on) override;
    int GetPDGain(int index, int& gain) override;
    int SetPDGain(int index, int gain) override;

    // Two whatever the mask holds.
    int GetNumPMParameters() override { return 2; }
    void GetPMParameterInfo(int index, ZarvoParameterInfo& info) override;
    int GetPMParameterState(int index, bool& on) override;
    int SetPMParameterState(int index, bool on) override;
    int GetPMHighVoltage(int index, int& volts) override;
    int SetPMHighVoltage(int index, int volts) override;
    int GetMeasuredPMHighVoltage(int index, int& volts) override;

    int GetNumBitsPerSample() override { return 12; }
    void GetFlowRateRange(int& minimum, int& maximum, int& step) override { minimum = maximum = step = 0; }
    int GetFlowRate(int& rate) override;
    int SetFlowRate(int rate) override;
    int GetFlowConstant(float& constant) override;
    int SetFlowConstant(float constant) override
    {
        m_fFlowConstant = constant;
        return 0;
    }
    int GetMotorPosition(float& position) override;
    int GetMotorHalfStepStatus() override;

    int PrepareForWaste() override { return 0; }
    int StartWaste() override;
    int PrepareForCapillaryRun() override { return 0; }
    int StartCapillaryRun() override;
    int PrepareForBackFlush() override { return 0; }
    int StartBackFlush() override;
    int PrepareForReset() override { return 0; }
    int StartReset() override;
    int Abort() override;

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    // The card's real rate for the rate asked, over four channels; 0 without a rate.
    int GetRawDataRate() override;
    int GetMaxRawDataRate() override { return kMaxRawDataRate; }
    void SetRawDataRate(int samplesPerSecond) override;
    int EnableRawDataCollection() override;
    int GetRawData(void* buffer, int sizeBytes, int& bytes) override;
    int DisableRawDataCollection() override;
    std::string GetDataAcquisitionStartTime() override { return m_strStartTime; }
    std::string GetDataAcquisitionEndTime() override { return m_strEndTime; }

    int SetLEDState(int led, int state) override;
    int GetSwitchStatus(int switchNumber) override;
    int SetValveStatus(bool) override { return kNotSupported; }
    int GetValveStatus(bool& open) override
    {
        open = false;
        return kNotSupported;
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

    // One watchdog tick (its timer calls it).
    void WatchdogTick();
    bool IsAcquisitionRunning() const { return m_bAcquisitionRunning; }

private:
    static int Unsupported(float& value)
    {
        value = 0.0f;
        return kNotSupported;
    }
    static std::string Now();
    int StartMove(int moveResult, int bit);
    // Starts the card's scan unless it runs; the pool is reset only for a new acquisition.
    int StartPollTimer(bool resetPool);
    int StopPollTimer();
    void StartWatchdog();
    void KillWatchdog();
    // A transfer the card's thread stopped becomes an ERROR of the engine's log and stops the scan.
    void ReportStoppedTransfer();

    bool m_bDeviceInitialised = false;
    bool m_bDevicePresent = false;
    bool m_bConnected = false;
    bool m_bPDParameterState = true;
    bool m_bPMSupplyState[2] = {true, true};
    bool m_bAcquisitionRunning = false;
    bool m_bDetectionOn = false;
    bool m_bCollectionOn = false;
    int m_nRawDataRate = 0;
    CZarvoEventDetection* m_pDetectionArgument = nullptr;
    unsigned m_nEngineTickTimer = 0;
    std::string m_strStartTime;
    std::string m_strEndTime;
    int m_nPMHighVoltage[2] = {0, 0};
    float m_fFlowConstant = 0.0f;
    float m_fCompensationPM1 = 0.0f;
    float m_fCompensationPM3 = 0.0f;
    unsigned m_nWatchdogTimer = 0;
    bool m_bSkipNextTick = false;
};
} // namespace ZarvoLegacy
