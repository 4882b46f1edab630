// The plate instrument's run driver: ports, converters and stream through the command layer, the syringe
// moved by timing (a motor timer integrates speed over time), and a 100 ms data timer that keeps one bulk
// read of 16,384 samples in flight and hands each block to the raw-data buffer pool.
#pragma once

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverUSB.h"

#include "base/ZarvoLibrary.h"

#include <QtGlobal>

#include <memory>
#include <string>

class CAcqBuffer;

namespace ZarvoLegacy
{
class CZarvoInstrumentDriver;
class CZarvoKemwaTray;
class CZarvoRunDriverTivan96;

// The plate driver's process-wide state (one instrument per process), in the library context.
class ZARVO_EXPORT CZarvoPlateState : public CZarvoLibraryPart
{
public:
    static constexpr int kDefaultRate = 19240;

    static CZarvoPlateState& Instance();
    ~CZarvoPlateState() override;
    void Reset() override;

    // Null while not connected; the driver's Layer() returns this pointer without passing
    // ownership.
    std::unique_ptr<CZarvoRunDriverUSB> commandLayer;
    // Holds the idle bit or the current operation's bit, plus bits for detection and collection.
    int statusWord = 0;
    bool detectionOn = false;
    bool collectionOn = false;
    // 0 means no timer, and so no running stream; the enable calls test it before starting one.
    unsigned dataTimer = 0;
    // Above 0 together with a currentBuffer, it tells DataTick that a read has to be completed
    // first.
    long bytesPending = 0;
    // Borrowed from the pool for the read in flight. It goes back through QueueFilledBuffer when
    // filled, or ReleaseBuffer when the read is dropped.
    CAcqBuffer* currentBuffer = nullptr;
    int dataTicks = 0;
    int rawDataRate = kDefaultRate;
    std::string endTime;
    unsigned motorTimer = 0;
    // Calculated from speed and time, not measured: 0 is the waste end, above 1000 is full, and it
    // can go negative on the way back.
    double motorPosition = 0.0;
    // Units per second at full step, negative towards the waste; half steps count for half.
    int signedSpeed = 0;
    // Instrument time of the last position update, in milliseconds; MoveMotor resets it so that
    // time spent standing still is not counted.
    qint64 lastMotorTick = 0;
    int halfStep = 0;
    // As read back from the instrument: 0 towards the waste, 1 forward.
    int direction = 0;
    int valve = 0;
    bool atWaste = false;
    bool capillaryFull = false;
    // True only after a move has started with its timer; it is also what MoveMotor returns.
    bool moving = false;
    // The driver the timers serve.
    CZarvoRunDriverTivan96* owner = nullptr;
    // The plate instrument the tray controller reaches; its destructor clears it.
    CZarvoInstrumentDriver* trayInstrument = nullptr;
    // The early plate's tray link (CZarvoKemwaTray::Instance makes it).
    std::unique_ptr<CZarvoKemwaTray> tray;

private:
    // The constructor is private, so apart from this class's own code only the library context can
    // create the state.
    friend class ::CZarvoLibraryContext;
    CZarvoPlateState() = default;
    // Lets Reset replace the whole state with a new one. It is private because elsewhere it would
    // lose timer ids that are still in use.
    CZarvoPlateState& operator=(CZarvoPlateState&&) = default;
};

// Several of these objects would share one command layer and one set of timers, since both live in
// CZarvoPlateState; the object itself holds only settings, caches and the start time.
class ZARVO_EXPORT CZarvoRunDriverTivan96 : public CZarvoRunDriver
{
public:
    static constexpr int kDataPeriodMs = 100;
    static constexpr int kTransferBytes = 32768;
    static constexpr int kSettingsSize = 512;
    // Reported by GetFlowConstant while the stored constant is 0 or negative, as it is before the
    // settings are read.
    static constexpr float kDefaultFlowConstant = 0.1180003f;

    CZarvoRunDriverTivan96();
    ~CZarvoRunDriverTivan96() override;

    // The buffer must hold at least kSettingsSize bytes, even when the block turns out shorter.
    int GetPersistentSettings(void* buffer, int size, int& bytes);
    int GetFirmwareRevision();
    int SetPDLine6State(int index, bool on);
    // One tick of each timer (the timers call them).
    void DataTick();
    void MotorTick();

    int GetStatus(int& word) override;
    // Says nothing about the device being present; only Connect tries to open it.
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    // Leaves the link and timers alone; Disconnect is what ends them.
    int Shutdown() override { return 0; }

    int GetNumLaserLines() override { return 1; }
    // Leaves the caller's structure unchanged.
    void GetLaserLineInfo(int, ZarvoLaserLineInfo&) override {}
    int GetLaserLineCurrent(int, float& value) override { return NotSupported(value); }
    int SetLaserLineCurrent(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLineCurrent(int, float& value) override { return NotSupported(value); }
    int GetLaserLinePower(int, float& value) override { return NotSupported(value); }
    int SetLaserLinePower(int, float) override { return kNotSupported; }
    int GetMeasuredLaserLinePower(int, float& value) override { return NotSupported(value); }
    int GetLaserLineState(int line, bool& on) override;
    int SetLaserLineState(int line, bool on) override;
    int GetLaserLineUsageCounter(int, int& value) override
    {
        value = 0;
        return kNotSupported;
    }

    int GetNumPDParameters() override { return 1; }
    void GetPDParameterInfo(int, ZarvoParameterInfo&) override {}
    int GetPDParameterState(int index, bool& on) override;
    int SetPDParameterState(int index, bool on) override;
    int GetPDGain(int index, int& gain) override;
    int SetPDGain(int index, int gain) override;

    int GetNumPMParameters() override;
    void GetPMParameterInfo(int, ZarvoParameterInfo&) override {}
    int GetPMParameterState(int index, bool& on) override;
    int SetPMParameterState(int index, bool on) override;
    int GetPMHighVoltage(int index, int& volts) override;
    int SetPMHighVoltage(int index, int volts) override;
    int GetMeasuredPMHighVoltage(int index, int& volts) override;
    int SetPMTstoUse(uint16_t mask) override;

    int GetNumBitsPerSample() override { return 12; }

    void GetFlowRateRange(int& minimum, int& maximum, int& step) override { minimum = maximum = step = 0; }
    int GetFlowRate(int& rate) override
    {
        rate = m_nFlowRate;
        return 0;
    }
    int SetFlowRate(int rate) override
    {
        // Only stored: the next start call passes it to the motor, and a move already under way
        // keeps its speed.
        m_nFlowRate = rate;
        return 0;
    }
    int GetFlowConstant(float& constant) override
    {
        constant = m_fFlowConstant > 0.0f ? m_fFlowConstant : kDefaultFlowConstant;
        return 0;
    }
    int SetFlowConstant(float constant) override
    {
        m_fFlowConstant = constant;
        return 0;
    }
    int GetMotorPosition(float& position) override;
    int GetMotorHalfStepStatus() override;

    int PrepareForWaste() override { return 0; }
    // Waste and backflush both drive back to the waste end; they differ in the valve, 1 here and 0
    // for backflush, and in the status bit.
    int StartWaste() override { return StartTowardsWaste(1, kWaste); }
    int PrepareForCapillaryRun() override { return 0; }
    // Forward with the move valve off and a tick every 500 ms; StartReset makes the same movement
    // with the valve on and ticks every 200 ms.
    int StartCapillaryRun() override { return StartForward(0, 500, kCapillaryRun); }
    int PrepareForBackFlush() override { return 0; }
    int StartBackFlush() override { return StartTowardsWaste(0, kBackFlush); }
    int PrepareForReset() override { return 0; }
    int StartReset() override { return StartForward(1, 200, kReset); }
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
    int SetValveStatus(bool open) override;
    int GetValveStatus(bool& open) override;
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

private:
    // Zeroes the output before returning the code, so a caller that ignores the result does not
    // read an unset value.
    static int NotSupported(float& value)
    {
        value = 0.0f;
        return kNotSupported;
    }
    static CZarvoRunDriverUSB* Layer();
    int StartTowardsWaste(int valve, int bit);
    int StartForward(int valve, int periodMs, int bit);
    bool MoveMotor(int speed, int halfStep, int direction, int valve, int periodMs);
    void StopMotor();
    bool StartStream();
    void StopDataTimer();
    static std::string Now();

    bool m_bPDParameterState = true;
    // Kept in the callers' range of 1 to 8, not as port bits.
    int m_nPDGainCache = 1;
    int m_nFlowRate = 1;
    // Filled by Initialize from the settings block or by SetFlowConstant.
    float m_fFlowConstant = 0.0f;
    CZarvoEventDetection* m_pDetectionArgument = nullptr;
    // The last requested or the last measured voltage, whichever came later.
    int m_PMHighVoltage[6] = {};
    // The last converter value the instrument accepted; SetPMHighVoltage compares against it to
    // skip repeated writes.
    int m_PMDacValue[6] = {};
    bool m_PMSupplyState[6] = {true, true, true, true, true, true};
    std::string m_strStartTime;
    unsigned char m_SettingsCache[1024] = {};
    // Number of valid bytes in m_SettingsCache; 0 means nothing is cached and the instrument has
    // to be asked.
    uint32_t m_nSettingsCacheLength = 0;
    float m_fCompensationPM1 = 0.0f;
    float m_fCompensationPM3 = 0.0f;
};
} // namespace ZarvoLegacy
