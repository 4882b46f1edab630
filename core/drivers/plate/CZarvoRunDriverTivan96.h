// The plate instrument's run driver: detectors, lasers, syringe pump, valves and raw-data acquisition over
// the USB command layer, with its data, motor and autoloader timers.
#pragma once

#include "drivers/CZarvoRunDriver.h"
#include "drivers/plate/CZarvoTivan96SettingsImage.h"
#include "drivers/plate/IZarvoTivan96RunDriver.h"

#include <memory>

class CAcqBuffer;
class CZarvoRunDriverUSB;

class ZARVO_EXPORT CZarvoRunDriverTivan96 : public CZarvoRunDriver, public IZarvoTivan96RunDriver
{
    Q_OBJECT
public:
    static constexpr int kDataTimerMs = 10;
    // Reads one data-timer tick may make when a fast clock packs several periods into it.
    static constexpr int kMaxReadsPerTick = 64;
    static constexpr int kAutoLoaderTimerMs = 500;
    static constexpr long kBlockBytes = 32768;
    // A bulk read that has not completed after this much instrument time ends the acquisition.
    static constexpr qint64 kDataStallMs = 5000;
    // Consecutive ticks whose bulk read could not be started before the acquisition is ended.
    static constexpr int kMaxFailedStarts = 10;

    explicit CZarvoRunDriverTivan96(QObject* parent = nullptr);
    ~CZarvoRunDriverTivan96() override;

    int GetStatus(long& status) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;

    int GetNumLaserLines() override { return 3; }
    int GetLaserLineCurrent(int, int& current) override { return NotSupportedCleared(current); }
    int GetMeasuredLaserLineCurrent(int, int& current) override { return NotSupportedCleared(current); }
    int GetLaserLinePower(int, int& power) override { return NotSupportedCleared(power); }
    int GetMeasuredLaserLinePower(int, int& power) override { return NotSupportedCleared(power); }
    int GetLaserLineState(int line, bool& on) override;
    int SetLaserLineState(int line, bool on) override;
    int GetLaserLineUsageCounter(int, long& counter) override { return NotSupportedCleared(counter); }

    int GetNumPDParameters() override { return CountPDsInUse(); }
    int GetPDParameterState(int channel, bool& on) override { return RecallPDState(channel, on); }
    int SetPDParameterState(int channel, bool on) override { return KeepPDState(channel, on); }
    int GetPDGain(int channel, int& index) override;
    int SetPDGain(int channel, int index) override;
    int GetPDGainFloat(int channel, float& factor) override;
    int SetPDGainFloat(int channel, float requested, float& actual) override;
    int GetPDGainOffset(int channel, int& offset) override;
    int SetPDGainOffset(int channel, int offset) override;

    int GetNumPMParameters() override { return CountPMsInUse(); }
    int GetPMParameterState(int channel, bool& supplyOn) override;
    int SetPMParameterState(int channel, bool supplyOn) override;
    int GetPMHighVoltage(int channel, int& setting) override { return RecallPMHighVoltage(channel, setting); }
    int SetPMHighVoltage(int channel, int setting) override;
    int GetPMGain(int channel, int& index) override;
    int SetPMGain(int channel, int index) override;
    int GetPMGainFloat(int channel, float& factor) override;
    int SetPMGainFloat(int channel, float requested, float& actual) override;
    int GetMeasuredPMHighVoltage(int channel, int& voltage) override;
    int GetPMGainVoltageEquivalent(int channel, int& value) override;
    int SetPMGainVoltageEquivalent(int channel, int value) override;
    int GetPMGainOffset(int channel, int& offset) override;
    int SetPMGainOffset(int channel, int offset) override;

    int GetNumBitsPerSample() override { return m_nBitsPerSample; }
    int GetFlowRate(int& rate) override { return Recall(m_nFlowRate, rate); }
    int SetFlowRate(int rate) override { return Keep(m_nFlowRate, rate); }
    int GetMotorPosition(float& position) override { return Recall(m_fPumpPosition, position); }
    int GetMotorActualSpeed(float& speed) override { return Recall(m_fActualPumpSpeed, speed); }
    int GetMotorHalfStepStatus() override { return m_bHalfStep ? 1 : 0; }
    int SetMicrosteppingStatus(bool on) override { return Keep(m_bMicrostepping, on); }
    bool GetMicrosteppingStatus() override { return m_bMicrostepping; }
    bool IsMotorAtHomeEOS() override { return m_bAtHomeEnd; }
    bool IsMotorAtWasteEOS() override { return m_bAtWasteEnd; }

    int StartWaste() override;
    int StartCapillaryRun() override;
    int StartBackFlush() override;
    int StartReset() override;
    int Abort() override;

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    int GetRawDataRate() override { return static_cast<int>(m_lnRawDataRate); }
    int GetMaxRawDataRate() override;
    void SetRawDataRate(long rate) override { m_lnRawDataRate = rate; }
    int EnableRawDataCollection() override;
    int GetRawData(short* buffer, long size, long& bytes) override;
    int DisableRawDataCollection() override;

    int SetLEDState(unsigned char, int) override { return 1; }
    int GetSwitchStatus(unsigned char switchNo) override;
    int SetIntakeValveStatus(bool open) override;
    int GetIntakeValveStatus(bool& open) override;
    int SetVXLValveStatus(bool open) override;
    int GetVXLValveStatus(bool& open) override;
    int SetWaterValveStatus(bool open) override;
    int GetWaterValveStatus(bool& open) override;

    void SetPMTstoUse(short mask) override;
    void SetPDstoUse(short mask) override;
    short GetPDGainCorrectionFactor() override { return 1; }
    void StartAutoLoaderTimer(bool on) override;
    bool IsBlueLaserOnlyModeAvailable() override { return m_bBlueLaserOnlyAvailable; }
    int GetAnalogPLDMajorVersion() override;
    void RecordDCLevelValues(bool on) override { m_bRecordDCLevels = on; }
    void SetBlueLaserOnlyAcquisition(bool on) override;

    virtual int SetPDChannelState(int channel, bool on);

    // IZarvoTivan96RunDriver
    int RetrievePersistentSettings(char* buffer, long size, long& length) override;
    int StorePersistentSettings(char* image, long size) override;
    int QueryFirmwareVersion() override;
    int GetDSPVersion() override;

    bool HasMonitorChannel() override { return true; }
    bool ReadMonitorChannel() override;
    unsigned short GetMonitorValue() const { return m_usMonitorValue; }
    int SetPumpSpeed(int speed);
    bool MovePump(int speed, bool halfStep, int direction, bool option, int interval);
    void MotorTimerProc();
    void ReadDataStep();
    void AutoLoaderTimerProc();
    void StopDataTransfer();

    bool IsConnected() const { return m_pUSB != nullptr; }
    CZarvoRunDriverUSB* GetTransport() const { return m_pUSB.get(); }
    int GetDataTimerId() const { return m_nDataTimerId; }
    // The data timer's period in ms (before the harness's time scale).
    int GetDataTimerPeriod() const { return DataTimerMs(); }
    int GetMotorTimerId() const { return m_nMotorTimerId; }
    int GetAutoLoaderTimerId() const { return m_nAutoLoaderTimerId; }
    int GetDataTimerTicks() const { return m_nDataTimerTicks; }
    bool IsAutoLoaderPresent() const { return m_bAutoLoaderPresent; }
    bool IsPumpMoving() const { return m_bPumpMoving; }

protected:
    void timerEvent(QTimerEvent* event) override;
    // What a generation's form of the set-up changes: the channel count (and the large instruments'
    // model) from the settings image and the DSP version, and whether the image's side-scatter byte counts.
    virtual void ChannelsFromImage(const unsigned char* image, int dspVersion, int& channels, bool& vimo2)
    {
        CZarvoTivan96SettingsImage::ChannelsAndModel(image, dspVersion, channels, vimo2);
    }
    virtual bool ReadsSideScatterFromImage() const { return true; }
    // The older builds' set-up: no firmware-version refusal, laser line 0 and photodiode 0 switched on before
    // the settings are read whatever the PLD version, no laser-line or auto-loader detection.
    virtual bool HasEarlySetUp() const { return false; }
    virtual int DataTimerMs() const { return kDataTimerMs; }
    // Whether a failed read of the end switch counts as the pump at that end (else the last reading holds).
    virtual bool EndSwitchFailsSafe() const { return false; }

private:
    bool PDChannelOk(int channel) const;
    int PDFactorAccess(int channel);
    int PMFactorAccess(int channel);
    // What is known of one detector's gain: the index (-1 = not read), from PLD version 4 the divider it
    // stands for (0 = not read), and the offset (-1 = not read).
    struct SGain
    {
        int nIndex = -1;
        unsigned short usDivider = 0;
        int nOffset = -1;
    };
    bool ReadGainDivider(int detector, SGain& gain);
    void CacheGainDivider(unsigned short value, SGain& gain);
    int ReadGainIndex(int detector, unsigned char reg, SGain& gain);
    int WriteGainIndex(int detector, unsigned char reg, int index, SGain& gain);
    int ReadGainFactor(int detector, SGain& gain, float& factor);
    int WriteGainFactor(int detector, float factor, SGain& gain, float& actual);
    int ReadGainOffset(int detector, SGain& gain, int& offset);
    int WriteGainOffset(int detector, int offset, SGain& gain);
    int PLDVersion();
    int StartAcquisition();
    void StopAcquisitionTimers();
    // Ends the instrument's stream, the data timer and the transfer in flight; the pool hands out the rest.
    void StopStream();
    bool ReadAutoLoaderSwitch(bool& present);
    void RestartAutoLoaderTimer();
    void AcquisitionFault(const QString& text);
    void QueueBlock();
    int StartFluidicsRun(int direction, bool option, int interval, long statusBit);
    int StartWasteOrBackFlush(bool option, long statusBit);
    int ValveSet(unsigned char reg, int bit, bool on);
    int ValveGet(unsigned char reg, int bit, bool& on);
    int StartTimer(int& id, int ms);
    void ForgetInstrument();

    SGain m_PDGain;
    SGain m_PMGain[kNumPM];
    int m_nPMGainVoltageEquivalent[kNumPM] = {};
    int m_nFlowRate = 1;
    bool m_bHalfStep = false;
    bool m_bPumpDirection = false;
    bool m_bPumpOption = false;
    bool m_bAtWasteEnd = false;
    bool m_bAtHomeEnd = false;
    int m_nPumpVelocity = 0;
    bool m_bPumpMoving = false;
    int m_nMotorTimerId = 0;
    float m_fPumpPosition = 0.0f;
    qint64 m_llLastMotorTickMs = 0;
    int m_nPMHighVoltageCode[kNumPM]; // -1: nothing sent to the slot yet
    CAcqBuffer* m_pCurrentBuffer = nullptr;
    CZarvoTivan96SettingsImage m_settings;
    float m_fActualPumpSpeed = 0.0f;
    int m_nBitsPerSample = 16;
    int m_nDSPVersion = 0;
    int m_nFirmwareByte = 0; // register 12 as read from this instrument; 0 = not read
    bool m_bRecordDCLevels = false;
    bool m_bBlueLaserOnlyAvailable = false;
    bool m_bMicrostepping = false;
    std::unique_ptr<CZarvoRunDriverUSB> m_pUSB;
    long m_lnStatus = 0;
    int m_nDataTimerId = 0;
    int m_nDataTimerTicks = 0;
    long m_lnOutstandingBytes = 0;
    long m_lnFilledBytes = 0;
    qint64 m_llReadStartMs = 0;
    int m_nFailedStarts = 0;
    bool m_bAutoLoaderWatch = false;
    int m_nAutoLoaderTimerId = 0;
    bool m_bAutoLoaderPresent = false;
    unsigned short m_usMonitorValue = 0;
};
