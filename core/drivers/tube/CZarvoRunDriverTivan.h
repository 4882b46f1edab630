// The single-tube instrument's run driver: every run-driver operation over the card's hardware layer.
#pragma once

#include "drivers/CZarvoRunDriver.h"

#include <memory>

class CZarvoUtility;

// Works through the free functions of the hardware layer, which keep one state for the whole
// library: two instances of this class would drive the same card, motor model and acquisition
// buffer. The flags held here are this object's own and are separate from the layer's.
class ZARVO_EXPORT CZarvoRunDriverTivan : public CZarvoRunDriver
{
    Q_OBJECT
public:
    // The hardware layer makes a half buffer of rate / 8 scans, so one fills about every 125 ms at
    // any rate; this period is a little shorter than that.
    static constexpr int kDataTimerMs = 100;
    // Long enough for about eight call-backs at one per 125 ms, so a single late half buffer does
    // not look like a dead transfer.
    static constexpr int kWatchdogMs = 1000;
    static constexpr int kSwitchPollMs = 500;

    explicit CZarvoRunDriverTivan(QObject* parent = nullptr);
    ~CZarvoRunDriverTivan() override;

    int GetStatus(long& status) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;

    int GetNumLaserLines() override { return 1; }
    void GetLaserLineInfo(int line, CZarvoLaserLineInfo& info) override;
    int GetLaserLineState(int line, bool& on) override;
    int SetLaserLineState(int line, bool on) override;

    // Counted at each call, unlike the fixed laser line count, so the result should not be cached.
    int GetNumPDParameters() override { return CountPDsInUse(); }
    void GetPDParameterInfo(int channel, CZarvoPDParameterInfo& info) override;
    int GetPDParameterState(int channel, bool& on) override;
    int SetPDParameterState(int channel, bool on) override;
    int GetPDGain(int channel, int& index) override;
    int SetPDGain(int channel, int index) override;

    int GetNumPMParameters() override { return CountPMsInUse(); }
    void GetPMParameterInfo(int channel, CZarvoPMParameterInfo& info) override;
    int GetPMParameterState(int channel, bool& supplyOn) override;
    int SetPMParameterState(int channel, bool supplyOn) override;
    int GetPMHighVoltage(int channel, int& setting) override;
    int SetPMHighVoltage(int channel, int setting) override;
    int GetMeasuredPMHighVoltage(int channel, int& voltage) override;

    int GetNumBitsPerSample() override { return 12; }
    int GetFlowRate(int& rate) override;
    int SetFlowRate(int rate) override;
    int GetMotorPosition(float& position) override;
    int GetMotorActualSpeed(float& speed) override;
    int GetMotorHalfStepStatus() override;
    bool IsMotorAtHomeEOS() override;
    bool IsMotorAtWasteEOS() override;

    int StartWaste() override;
    int StartCapillaryRun() override;
    int StartBackFlush() override;
    int StartReset() override;
    int Abort() override;

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    int GetRawDataRate() override;
    // At 30000 the layer takes halves of 30000 / 8 = 3750 scans; with 4 channels the two halves
    // need 3750 x 4 x 2 = 30000 points, and a start whose halves do not fit the buffer is refused.
    int GetMaxRawDataRate() override { return 30000; }
    void SetRawDataRate(long rate) override;
    int EnableRawDataCollection() override;
    int GetRawData(short* buffer, long size, long& bytes) override;
    int DisableRawDataCollection() override;

    int SetLEDState(unsigned char led, int state) override;
    int GetSwitchStatus(unsigned char switchNo) override;
    int GetIntakeValveStatus(bool& open) override { return NotSupportedCleared(open); }
    int GetVXLValveStatus(bool& open) override { return NotSupportedCleared(open); }
    int GetWaterValveStatus(bool& open) override { return NotSupportedCleared(open); }

    void SetPMTstoUse(short mask) override;
    void SetPDstoUse(short mask) override;
    int GetSupportedNumChannels() override { return 3; }

    // The layer's start needs a present card, a buffer pool and a rate of at least 8, and it
    // resets the pool's buffers before it checks the rate.
    int StartAcquisition();
    // Stops the card's double-buffered acquisition and starts it again.
    int RestartAcquisition();
    int StopAcquisitionIfIdle();
    void PollSwitches();
    // Reports a transfer the card's thread stopped: an ERROR in every engine's log and AcquisitionError.
    void CheckAcquisitionFault();

    bool IsAcquiring() const { return m_bAcquiring; }
    bool GetSwitchState() const { return m_bSwitchState; }
    int GetDataTimerId() const { return m_nDataTimerId; }
    int GetWatchdogTimerId() const { return m_nWatchdogTimerId; }
    int GetSwitchPollTimerId() const { return m_nSwitchPollTimerId; }

protected:
    void timerEvent(QTimerEvent* event) override;
    // The watchdog timer's step: an acquisition without a call-back since the last one is restarted.
    virtual void WatchdogTick();
    // Every start of the acquisition (and of its watchdog timer) ends here.
    virtual void WatchdogStarted() {}

private:
    bool CardReady() const;
    // The stroke argument has the signature of the layer's four stroke starters: it takes a speed
    // and returns whether the motor runs, false when the syringe already stands at that end. When
    // a stroke reaches its end, the layer drops all status bits except the two acquisition bits
    // and sets ready.
    int StartStroke(bool (*stroke)(int), long bit);
    void StopAll();

    // The type is only declared in this header, so the destructor has to be defined where
    // CZarvoUtility is complete.
    std::unique_ptr<CZarvoUtility> m_pUtility;
    // 0 means no timer: QObject::startTimer returns 0 on failure and a nonzero id otherwise.
    int m_nWatchdogTimerId = 0;
    bool m_bLibraryLoaded = false;
    bool m_bCardReady = false;
    bool m_bConnected = false;
    // The initializer names two entries; if kNumPD grew, the added ones would start as false.
    bool m_bPDStates[kNumPD] = {true, true};
    bool m_bAcquiring = false;
    int m_nDataTimerId = 0;
    int m_nSwitchPollTimerId = 0;
    bool m_bSwitchState = false;
};
