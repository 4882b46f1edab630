// The abstract run driver: lasers, detectors, fluidics and acquisition of one instrument.
#pragma once

#include "drivers/ZarvoDriverStatus.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

class CAcqBuffMgr;
class CZarvoEventDetection;
class IZarvoAcquisitionSink;

struct CZarvoLaserLineInfo
{
    int nWavelength = 0;
    int nMaxPower = 0;
    int nMaxCurrent = 0;
};

struct CZarvoPDParameterInfo
{
    int nMinGain = 0;
    int nMaxGain = 0;
    int nGainStep = 0;
};

struct CZarvoPMParameterInfo
{
    int nMinGain = 0;
    int nMaxGain = 0;
    int nMinHighVoltage = 0;
    int nMaxHighVoltage = 0;
    int nHighVoltageStep = 0;
};

// Every operation an instrument may lack answers kDriverNotSupported (a reference argument untouched),
// false or nothing; a backend overrides only what its instrument does.
class ZARVO_EXPORT CZarvoRunDriver : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNumHighCalibrationSlots = 13;
    static constexpr int kNumPD = 2;
    static constexpr int kNumPM = 13;

    // The one consumer every run driver hands its filled buffers to; nullptr drops the hand-over.
    static void SetAcquisitionSink(IZarvoAcquisitionSink* sink);
    static IZarvoAcquisitionSink* GetAcquisitionSink();

    explicit CZarvoRunDriver(QObject* parent = nullptr);
    ~CZarvoRunDriver() override;

    virtual int GetStatus(long& status);
    virtual bool CanConnect();
    virtual int Connect();
    virtual int Disconnect();
    virtual int Initialize();
    virtual int Shutdown();

    virtual int GetNumLaserLines();
    virtual void GetLaserLineInfo(int line, CZarvoLaserLineInfo& info);
    virtual int GetLaserLineCurrent(int line, int& current);
    virtual int SetLaserLineCurrent(int line, int current);
    virtual int GetMeasuredLaserLineCurrent(int line, int& current);
    virtual int GetLaserLinePower(int line, int& power);
    virtual int SetLaserLinePower(int line, int power);
    virtual int GetMeasuredLaserLinePower(int line, int& power);
    virtual int GetLaserLineState(int line, bool& on);
    virtual int SetLaserLineState(int line, bool on);
    virtual int GetLaserLineUsageCounter(int line, long& counter);

    virtual int GetNumPDParameters();
    virtual void GetPDParameterInfo(int channel, CZarvoPDParameterInfo& info);
    virtual int GetPDParameterState(int channel, bool& on);
    virtual int SetPDParameterState(int channel, bool on);
    virtual int GetPDGain(int channel, int& index);
    virtual int SetPDGain(int channel, int index);
    virtual int GetPDGainFloat(int channel, float& factor);
    virtual int SetPDGainFloat(int channel, float requested, float& actual);
    virtual int CalculateActualGainFloat(int channel, float requested, float& actual);
    virtual int GetPDGainOffset(int channel, int& offset);
    virtual int SetPDGainOffset(int channel, int offset);

    virtual int GetNumPMParameters();
    virtual void GetPMParameterInfo(int channel, CZarvoPMParameterInfo& info);
    virtual int GetPMParameterState(int channel, bool& supplyOn);
    virtual int SetPMParameterState(int channel, bool supplyOn);
    virtual int GetPMHighVoltage(int channel, int& setting);
    virtual int SetPMHighVoltage(int channel, int setting);
    virtual int GetPMGain(int channel, int& index);
    virtual int SetPMGain(int channel, int index);
    virtual int GetPMGainFloat(int channel, float& factor);
    virtual int SetPMGainFloat(int channel, float requested, float& actual);
    virtual int GetMeasuredPMHighVoltage(int channel, int& voltage);
    virtual int GetPMGainVoltageEquivalent(int channel, int& value);
    virtual int SetPMGainVoltageEquivalent(int channel, int value);
    virtual int GetPMGainOffset(int channel, int& offset);
    virtual int SetPMGainOffset(int channel, int offset);

    virtual int GetNumBitsPerSample() = 0;
    virtual void GetFlowRateRange(int& minimum, int& maximum, int& step);
    virtual int GetFlowRate(int& rate);
    virtual int SetFlowRate(int rate);
    virtual int GetFlowConstant(float& constant);
    virtual int SetFlowConstant(float constant);
    virtual int GetMotorPosition(float& position);
    virtual int GetMotorActualSpeed(float& speed);
    virtual int GetMotorHalfStepStatus();
    virtual int SetMicrosteppingStatus(bool on);
    virtual bool GetMicrosteppingStatus();
    virtual bool IsMotorAtHomeEOS();
    virtual bool IsMotorAtWasteEOS();

    virtual int PrepareForWaste() { return 0; }
    virtual int StartWaste();
    virtual int PrepareForCapillaryRun() { return 0; }
    virtual int StartCapillaryRun();
    virtual int PrepareForBackFlush() { return 0; }
    virtual int StartBackFlush();
    virtual int PrepareForReset() { return 0; }
    virtual int StartReset();
    virtual int Abort();

    virtual int EnableEventDetection(CZarvoEventDetection* detection);
    virtual int DisableEventDetection();
    // The side-scatter monitor channel, read into the driver; false when there is none or it was not read.
    virtual bool HasMonitorChannel() { return false; }
    virtual bool ReadMonitorChannel() { return false; }

    virtual int GetRawDataRate() = 0;
    virtual int GetMaxRawDataRate() = 0;
    virtual void SetRawDataRate(long rate) = 0;
    virtual int EnableRawDataCollection();
    virtual int GetRawData(short* buffer, long size, long& bytes);
    virtual int DisableRawDataCollection();
    virtual QString GetDataAcquisitionStartTime() { return m_strStartTime; }
    virtual QString GetDataAcquisitionEndTime() { return m_strEndTime; }
    virtual void SetDataAcquisitionStartTime(const QString& time) { m_strStartTime = time; }
    virtual void SetDataAcquisitionEndTime(const QString& time) { m_strEndTime = time; }

    virtual int SetLEDState(unsigned char led, int state);
    virtual int GetSwitchStatus(unsigned char switchNo);
    virtual int SetIntakeValveStatus(bool open);
    virtual int GetIntakeValveStatus(bool& open);
    virtual int SetVXLValveStatus(bool open);
    virtual int GetVXLValveStatus(bool& open);
    virtual int SetWaterValveStatus(bool open);
    virtual int GetWaterValveStatus(bool& open);
    virtual int SetCompensationPM1(float value);
    virtual float GetCompensationPM1() { return m_fCompensationPM1; }
    virtual int SetCompensationPM3(float value);
    virtual float GetCompensationPM3() { return m_fCompensationPM3; }

    virtual void SetPMTstoUse(short mask);
    virtual void SetPDstoUse(short mask);
    virtual int GetSupportedNumChannels();
    virtual void SetSupportedNumChannels(int channels);
    virtual short GetPDGainCorrectionFactor();
    virtual void SetSideScatterState(bool on);
    virtual bool CanUseSideScatter();
    virtual void SetCalibrationSettings(bool on);
    virtual void SetConvertFSCGainFlag(bool on);
    virtual void StartAutoLoaderTimer(bool on);
    virtual bool IsBlueLaserOnlyModeAvailable();
    virtual int GetAnalogPLDMajorVersion();
    virtual bool IsRedLaserAvailable();
    virtual bool IsVioletLaserAvailable();
    virtual void RecordDCLevelValues(bool on);
    virtual int ReadDCLevel(int channel);
    virtual void SetFiveDecadeAcquisition(bool on);
    virtual void SetBlueLaserOnlyAcquisition(bool on);

    short GetPMTstoUse() const { return m_nPMTstoUse; }
    short GetPDstoUse() const { return m_nPDstoUse; }
    void SetCompensationState(bool on) { m_bCompensationState = on; }
    bool GetCompensationState() const { return m_bCompensationState; }
    bool IsConnectedToVimo2Instrument() const { return m_bConnectedToVimo2; }
    bool IsBlueLaserOnlyModeEnabled() const { return m_bBlueLaserOnlyMode; }
    bool IsFiveDecadeModeEnabled() const { return m_bFiveDecadeMode; }
    bool IsEventDetectionOn() const { return m_bEventDetectionOn; }
    bool IsRawDataCollectionOn() const { return m_bRawDataCollectionOn; }
    bool IsHighCalibrationVoltageSet(int channel) const;
    void SetHighCalibrationVoltage(int channel, bool on);

signals:
    void AutoLoaderStateChanged(bool present);
    void SignalSetLinearScale(int maximum);
    void SignalFiveDecadeStateChanged();
    void SignalBlueLaserOnlyStateChanged();
    // The acquisition ended on its own (no free buffer, a transfer that failed or does not fit); the
    // text is also in every engine's event log as an ERROR.
    void AcquisitionError(const QString& text);

protected:
    // Instruments of 5, 6 and 14 channels end every block with this many values that are not samples.
    static constexpr int kTrailingWords = 4;
    bool HasTrailingWords() const;

    // A setting the driver keeps itself: stored as given and read back as stored, both with 0.
    template <typename T>
    static int Keep(T& kept, T value)
    {
        kept = value;
        return 0;
    }
    template <typename T>
    static int Recall(const T& kept, T& value)
    {
        value = kept;
        return 0;
    }
    // kDriverNotSupported with the caller's value cleared, for operations whose callers read it regardless.
    template <typename T>
    static int NotSupportedCleared(T& value)
    {
        value = T();
        return kDriverNotSupported;
    }

    // Channels the in-use masks name, and how many they name.
    bool InPDMask(int channel) const;
    bool InPMMask(int channel) const;
    int CountPDsInUse() const;
    int CountPMsInUse() const;
    // The high voltage kept for a channel's supply and the on/off states kept for the detectors; 1 for a
    // channel outside the mask.
    int RecallPMHighVoltage(int channel, int& setting) const;
    int RecallPDState(int channel, bool& on) const;
    int KeepPDState(int channel, bool on);
    int RecallPMState(int channel, bool& supplyOn) const;
    int KeepPMState(int channel, bool supplyOn);
    // Switches off event detection and raw-data collection, whichever is on.
    void StopAcquisitionUsers();
    // The library's buffer pool (none before the library made one) and a consumer's share in it.
    static CAcqBuffMgr* BufferPool();
    static void SetPoolConsumer(int consumer, bool active);
    // Event detection and raw-data collection take the pool's buffers as its consumers 0 and 1: a user that
    // joins the acquisition is flagged on together with its consumer.
    void JoinEventDetection(CZarvoEventDetection* detection);
    void JoinRawDataCollection();
    // Raw-data collection's queued blocks copied out whole, each without its last trailingWords values.
    int CopyQueuedRawData(short* buffer, long size, long& bytes, long trailingWords);

    // The high-voltage supply that feeds a PMT channel: eight-channel and larger instruments wire channels 6,
    // 7, 8, 9 and 12 to other supplies.
    int HighVoltageSlot(int channel) const;
    // Kills the QObject timer when there is one and marks it gone.
    void StopTimer(int& timerId);
    // A timer interval at the project's time scale, from 1 ms to longest.
    static int ScaledInterval(qint64 ms, qint64 longest);
    // The acquisition start and end stamps, from the project clock.
    static QString LocalTimeText();
    // Hand-overs to the acquisition sink; nothing happens while none is registered.
    static void NotifyAcquisitionStarting();
    // A sample's first buffer is about to come: its raw-data recording starts here.
    static void NotifyRecordingStart();
    static void NotifyBuffersFilled(unsigned timerId = 0);
    // To the sink (every engine's event log) and through AcquisitionError.
    void ReportAcquisitionFault(const QString& text);
    // A loader switch state that differs from the kept one is kept and told to the host, through
    // AutoLoaderStateChanged and the registered call-back.
    void NoteLoaderSwitch(bool& kept, bool present);
    short m_nPMTstoUse = 0;
    short m_nPDstoUse = 1;
    bool m_bCompensationState = false;
    int m_nSupportedNumChannels = 3;
    bool m_bSideScatterState = false;
    bool m_bCalibrationSettings = true;
    bool m_bConvertFSCGain = false;
    bool m_bConnectedToVimo2 = false;
    bool m_bFiveDecadeMode = false;
    bool m_bBlueLaserOnlyMode = false;
    long m_lnRawDataRate = 0;
    bool m_bEventDetectionOn = false;
    bool m_bRawDataCollectionOn = false;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    bool m_bHighCalibrationVoltage[kNumHighCalibrationSlots] = {true, true, true, true, true, true, true,
                                                                true, true, true, true, true, true};
    bool m_bRedLaserAvailable = false;
    bool m_bVioletLaserAvailable = false;
    QString m_strStartTime;
    QString m_strEndTime;
    float m_fCompensationPM1 = 0.0f;
    float m_fCompensationPM3 = 0.0f;
    float m_fFlowConstant = 0.0f; // 0: the instrument's settings gave none
    float m_fDefaultFlowConstant = 0.118f; // the single-tube driver sets its own
    // Kept by supply (HighVoltageSlot) on the plate and playback drivers, by channel on the single-tube one.
    int m_nPMHighVoltages[kNumPM] = {};
    bool m_bPDState = true; // one state for both photodiodes where the driver keeps it
    bool m_bPMStates[kNumPM] = {true, true, true, true, true, true, true, true, true, true, true, true, true};
};
