// The legacy view of an instrument's fluidics and data path: lasers, photodiode and photomultiplier
// channels, the syringe, the four moves (waste, capillary run, backflush, reset), event detection and
// raw-data collection. Protocols and engines command an instrument only through these operations.
#pragma once

#include "legacy/events/ZarvoLegacyForms.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZarvoLegacy
{
class CZarvoEventDetection;

// What a driver tells of one laser line or one detector channel.
struct ZarvoLaserLineInfo
{
    int wavelength = 0;
    std::string name;
};

struct ZarvoParameterInfo
{
    std::string name;
    std::string description;
};

class ZARVO_EXPORT CZarvoRunDriver
{
public:
    // GetStatus's word.
    enum EStatus : int
    {
        kIdle = 0x01,      // no move running
        kBackFlush = 0x02, // backflush running
        kCapillaryRun = 0x04,
        kWaste = 0x08,
        kReset = 0x10,
        kDetection = 0x20,  // event detection on
        kCollection = 0x40, // raw-data collection on
    };
    // The answer of an operation a driver does not support; its out values are set to 0.
    static constexpr int kNotSupported = 4;

    // What a driver calls of the engine it serves: the termination progress reset when detection starts,
    // the engine's acquisition tick, and an ERROR text for the engine's log.
    struct EngineHooks
    {
        std::function<void()> resetTermination;
        std::function<void()> acquisitionTick;
        std::function<void(const std::string&)> logError;
    };

    CZarvoRunDriver() = default;
    virtual ~CZarvoRunDriver() = default;
    void SetEngineHooks(EngineHooks hooks) { m_hooks = std::move(hooks); }
    CZarvoRunDriver(const CZarvoRunDriver&) = delete;
    CZarvoRunDriver& operator=(const CZarvoRunDriver&) = delete;

    virtual int GetStatus(int& word) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;

    virtual int GetNumLaserLines() = 0;
    virtual void GetLaserLineInfo(int line, ZarvoLaserLineInfo& info) = 0;
    virtual int GetLaserLineCurrent(int line, float& value) = 0;
    virtual int SetLaserLineCurrent(int line, float value) = 0;
    virtual int GetMeasuredLaserLineCurrent(int line, float& value) = 0;
    virtual int GetLaserLinePower(int line, float& value) = 0;
    virtual int SetLaserLinePower(int line, float value) = 0;
    virtual int GetMeasuredLaserLinePower(int line, float& value) = 0;
    virtual int GetLaserLineState(int line, bool& on) = 0;
    virtual int SetLaserLineState(int line, bool on) = 0;
    virtual int GetLaserLineUsageCounter(int line, int& value) = 0;

    virtual int GetNumPDParameters() = 0;
    virtual void GetPDParameterInfo(int index, ZarvoParameterInfo& info) = 0;
    virtual int GetPDParameterState(int index, bool& on) = 0;
    virtual int SetPDParameterState(int index, bool on) = 0;
    virtual int GetPDGain(int index, int& gain) = 0;
    virtual int SetPDGain(int index, int gain) = 0;

    virtual int GetNumPMParameters() = 0;
    virtual void GetPMParameterInfo(int index, ZarvoParameterInfo& info) = 0;
    virtual int GetPMParameterState(int index, bool& on) = 0;
    virtual int SetPMParameterState(int index, bool on) = 0;
    virtual int GetPMHighVoltage(int index, int& volts) = 0;
    virtual int SetPMHighVoltage(int index, int volts) = 0;
    virtual int GetMeasuredPMHighVoltage(int index, int& volts) = 0;

    // 12 in every driver of this generation.
    virtual int GetNumBitsPerSample() = 0;

    virtual void GetFlowRateRange(int& minimum, int& maximum, int& step) = 0;
    virtual int GetFlowRate(int& rate) = 0;
    // The syringe speed of the next move.
    virtual int SetFlowRate(int rate) = 0;
    virtual int GetFlowConstant(float& constant) = 0;
    virtual int SetFlowConstant(float constant) = 0;
    virtual int GetMotorPosition(float& position) = 0;
    virtual int GetMotorHalfStepStatus() = 0;

    // A move is its preparation, then its start; it ends by itself (its bit clears, 0x01 sets) or by Abort.
    virtual int PrepareForWaste() = 0;
    virtual int StartWaste() = 0;
    virtual int PrepareForCapillaryRun() = 0;
    virtual int StartCapillaryRun() = 0;
    virtual int PrepareForBackFlush() = 0;
    virtual int StartBackFlush() = 0;
    virtual int PrepareForReset() = 0;
    virtual int StartReset() = 0;
    // Stops every move, detection and collection.
    virtual int Abort() = 0;

    // The detection is only kept: raw data reach it through the buffer pool.
    virtual int EnableEventDetection(CZarvoEventDetection* detection) = 0;
    virtual int DisableEventDetection() = 0;
    virtual int GetRawDataRate() = 0;
    virtual int GetMaxRawDataRate() = 0;
    virtual void SetRawDataRate(int samplesPerSecond) = 0;
    virtual int EnableRawDataCollection() = 0;
    virtual int GetRawData(void* buffer, int sizeBytes, int& bytes) = 0;
    virtual int DisableRawDataCollection() = 0;
    // "%H:%M:%S" of the last start and the last stop.
    virtual std::string GetDataAcquisitionStartTime() = 0;
    virtual std::string GetDataAcquisitionEndTime() = 0;

    virtual int SetLEDState(int led, int state) = 0;
    virtual int GetSwitchStatus(int switchNumber) = 0;
    virtual int SetValveStatus(bool open) = 0;
    virtual int GetValveStatus(bool& open) = 0;
    virtual int SetCompensationPM1(float value) = 0;
    virtual float GetCompensationPM1() = 0;
    virtual int SetCompensationPM3(float value) = 0;
    virtual float GetCompensationPM3() = 0;

    // Bit i: photomultiplier channel i + 1 in use. Each driver's constructor sets the first mask.
    virtual int SetPMTstoUse(uint16_t mask)
    {
        m_pmtMask = mask;
        return 0;
    }
    uint16_t GetPMTstoUse() const { return m_pmtMask; }
    // Whether an engine reads a third photomultiplier; kept for the host, nothing in the driver acts on it.
    void SetPM3InUse(bool inUse) { m_bPM3InUse = inUse; }
    bool GetPM3InUse() const { return m_bPM3InUse; }

protected:
    // The photomultipliers an index may name: the mask's among the six lowest, or 0 and 1 in the forms that
    // have exactly two.
    bool IsPMTIndex(int index) const
    {
        if (CZarvoLegacyClasses::Current().Traits().twoPhotomultipliers)
            return index == 0 || index == 1;
        return index >= 0 && index <= 5 && ((m_pmtMask >> index) & 1);
    }
    int CountPMTs() const
    {
        if (CZarvoLegacyClasses::Current().Traits().twoPhotomultipliers)
            return 2;
        int count = 0;
        for (int i = 0; i <= 5; ++i)
            count += (m_pmtMask >> i) & 1;
        return count;
    }

    uint16_t m_pmtMask = 0;
    bool m_bPM3InUse = false;
    EngineHooks m_hooks;
};
} // namespace ZarvoLegacy
