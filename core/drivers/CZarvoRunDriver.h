// The abstract run driver: lasers, detectors, fluidics and acquisition of one instrument.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

class CZarvoEventDetection;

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

class ZARVO_EXPORT CZarvoRunDriver : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNumHighCalibrationSlots = 13;

    explicit CZarvoRunDriver(QObject* parent = nullptr);
    ~CZarvoRunDriver() override;

    virtual int GetStatus(long& status) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;

    virtual int GetNumLaserLines() = 0;
    virtual void GetLaserLineInfo(int line, CZarvoLaserLineInfo& info) = 0;
    virtual int GetLaserLineCurrent(int line, int& current) = 0;
    virtual int SetLaserLineCurrent(int line, int current) = 0;
    virtual int GetMeasuredLaserLineCurrent(int line, int& current) = 0;
    virtual int GetLaserLinePower(int line, int& power) = 0;
    virtual int SetLaserLinePower(int line, int power) = 0;
    virtual int GetMeasuredLaserLinePower(int line, int& power) = 0;
    virtual int GetLaserLineState(int line, bool& on) = 0;
    virtual int SetLaserLineState(int line, bool on) = 0;
    virtual int GetLaserLineUsageCounter(int line, long& counter) = 0;

    virtual int GetNumPDParameters() = 0;
    virtual void GetPDParameterInfo(int channel, CZarvoPDParameterInfo& info) = 0;
    virtual int GetPDParameterState(int channel, bool& on) = 0;
    virtual int SetPDParameterState(int channel, bool on) = 0;
    virtual int GetPDGain(int channel, int& index) = 0;
    virtual int SetPDGain(int channel, int index) = 0;
    virtual int GetPDGainFloat(int channel, float& factor);
    virtual int SetPDGainFloat(int channel, float requested, float& actual);
    virtual int CalculateActualGainFloat(int channel, float requested, float& actual);
    virtual int GetPDGainOffset(int channel, int& offset);
    virtual int SetPDGainOffset(int channel, int offset);

    virtual int GetNumPMParameters() = 0;
    virtual void GetPMParameterInfo(int channel, CZarvoPMParameterInfo& info) = 0;
    virtual int GetPMParameterState(int channel, bool& supplyOn) = 0;
    virtual int SetPMParameterState(int channel, bool supplyOn) = 0;
    virtual int GetPMHighVoltage(int channel, int& setting) = 0;
    virtual int SetPMHighVoltage(int channel, int setting) = 0;
    virtual int GetPMGain(int channel, int& index);
    virtual int SetPMGain(int channel, int index);
    virtual int GetPMGainFloat(int channel, float& factor);
    virtual int SetPMGainFloat(int channel, float requested, float& actual);
    virtual int GetMeasuredPMHighVoltage(int channel, int& voltage) = 0;
    virtual int GetPMGainVoltageEquivalent(int channel, int& value);
    virtual int SetPMGainVoltageEquivalent(int channel, int value);
    virtual int GetPMGainOffset(int channel, int& offset);
    virtual int SetPMGainOffset(int channel, int offset);

    virtual int GetNumBitsPerSample() = 0;
    virtual void GetFlowRateRange(int& minimum, int& maximum, int& step);
    virtual int GetFlowRate(int& rate) = 0;
    virtual int SetFlowRate(int rate) = 0;
    virtual int GetFlowConstant(float& constant);
    virtual int SetFlowConstant(float constant);
    virtual int GetMotorPosition(float& position) = 0;
    virtual int GetMotorActualSpeed(float& speed) = 0;
    virtual int GetMotorHalfStepStatus() = 0;
    virtual int SetMicrosteppingStatus(bool on) = 0;
    virtual bool GetMicrosteppingStatus() = 0;
    virtual bool IsMotorAtHomeEOS() = 0;
    virtual bool IsMotorAtWasteEOS() = 0;

    virtual int PrepareForWaste() { return 0; }
    virtual int StartWaste() = 0;
    virtual int PrepareForCapillaryRun() { return 0; }
    virtual int StartCapillaryRun() = 0;
    virtual int PrepareForBackFlush() { return 0; }
    virtual int StartBackFlush() = 0;
    virtual int PrepareForReset() { return 0; }
    virtual int StartReset() = 0;
    virtual int Abort() = 0;

    virtual int EnableEventDetection(CZarvoEventDetection* detection) = 0;
    virtual int DisableEventDetection() = 0;
    virtual int GetRawDataRate() = 0;
    virtual int GetMaxRawDataRate() = 0;
    virtual void SetRawDataRate(long rate) = 0;
    virtual int EnableRawDataCollection() = 0;
    virtual int GetRawData(short* buffer, long size, long& bytes) = 0;
    virtual int DisableRawDataCollection() = 0;
    virtual QString GetDataAcquisitionStartTime() { return m_strStartTime; }
    virtual QString GetDataAcquisitionEndTime() { return m_strEndTime; }
    virtual void SetDataAcquisitionStartTime(const QString& time) { m_strStartTime = time; }
    virtual void SetDataAcquisitionEndTime(const QString& time) { m_strEndTime = time; }

    virtual int SetLEDState(unsigned char led, int state) = 0;
    virtual int GetSwitchStatus(unsigned char switchNo) = 0;
    virtual int SetIntakeValveStatus(bool open) = 0;
    virtual int GetIntakeValveStatus(bool& open) = 0;
    virtual int SetVXLValveStatus(bool open) = 0;
    virtual int GetVXLValveStatus(bool& open) = 0;
    virtual int SetWaterValveStatus(bool open) = 0;
    virtual int GetWaterValveStatus(bool& open) = 0;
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

protected:
    // The high-voltage supply that feeds a PMT channel: eight-channel and larger instruments wire channels 6,
    // 7, 8, 9 and 12 to other supplies.
    int HighVoltageSlot(int channel) const;
    // Kills the QObject timer when there is one and marks it gone.
    void StopTimer(int& timerId);
    // The acquisition start and end stamps, from the project clock.
    static QString LocalTimeText();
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
};
