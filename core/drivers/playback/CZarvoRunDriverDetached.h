// The simulated instrument's run driver: plays a raw-data recording from the "Samples" folder into the
// buffer pool, keeps detector, valve and flow settings in memory and moves a simulated syringe motor.
#pragma once

#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverCallbacks.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

class CAcqBuffer;

class ZARVO_EXPORT CZarvoRunDriverDetached : public CZarvoRunDriver
{
    Q_OBJECT
public:
    static constexpr int kBlockBytes = 32768;
    static constexpr int kMaxPlaybackIntervalMs = 500;
    static constexpr int kMotorTimerMs = 200;
    static constexpr int kLoaderTimerMs = 500;
    static constexpr int kPathBufferSize = 1024;
    static constexpr float kMotorHomeEnd = 1000.0f;
    static constexpr int kMaxBlocksPerTick = 16;

    explicit CZarvoRunDriverDetached(QObject* parent = nullptr);
    ~CZarvoRunDriverDetached() override;

    // ZARVO_ROOT/Samples when ZARVO_ROOT is set, else "Samples" in the parent of the program's folder.
    static QString SamplesFolder();
    // The host's chooser of recordings; null removes it.
    static void RegisterGetRAWFileNameCallback(ZarvoGetRAWFileNameCallback callback);

    int GetStatus(long& status) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override { return 0; }
    int Initialize() override;
    int Shutdown() override;

    int GetNumLaserLines() override { return 3; }
    int GetLaserLineCurrent(int, int& current) override { return NotSupportedCleared(current); }
    int GetMeasuredLaserLineCurrent(int, int& current) override { return NotSupportedCleared(current); }
    int GetLaserLinePower(int, int& power) override { return NotSupportedCleared(power); }
    int GetMeasuredLaserLinePower(int, int& power) override { return NotSupportedCleared(power); }
    int GetLaserLineState(int line, bool& on) override;
    int GetLaserLineUsageCounter(int line, long& counter) override;

    int GetNumPDParameters() override { return CountPDsInUse(); }
    int GetPDParameterState(int channel, bool& on) override { return RecallPDState(channel, on); }
    int SetPDParameterState(int channel, bool on) override { return KeepPDState(channel, on); }
    int GetPDGain(int channel, int& index) override;
    int SetPDGain(int channel, int index) override;
    int GetPDGainFloat(int channel, float& factor) override;
    int SetPDGainFloat(int channel, float requested, float& actual) override;

    int GetNumPMParameters() override { return CountPMsInUse(); }
    int GetPMParameterState(int channel, bool& supplyOn) override { return RecallPMState(channel, supplyOn); }
    int SetPMParameterState(int channel, bool supplyOn) override { return KeepPMState(channel, supplyOn); }
    int GetPMHighVoltage(int channel, int& setting) override { return RecallPMHighVoltage(channel, setting); }
    int SetPMHighVoltage(int channel, int setting) override;
    int GetMeasuredPMHighVoltage(int channel, int& voltage) override;
    int GetPMGain(int channel, int& index) override;
    int SetPMGain(int channel, int index) override;
    int GetPMGainFloat(int channel, float& factor) override;
    int SetPMGainFloat(int channel, float requested, float& actual) override;
    int GetPMGainVoltageEquivalent(int channel, int& value) override;
    int SetPMGainVoltageEquivalent(int channel, int value) override;

    int GetNumBitsPerSample() override { return m_nSupportedNumChannels < 4 ? 12 : 16; }
    int GetFlowRate(int& rate) override { return Recall(m_nFlowRate, rate); }
    int SetFlowRate(int rate) override { return Keep(m_nFlowRate, rate); }
    int GetMotorPosition(float& position) override { return Recall(m_fMotorPosition, position); }
    int GetMotorActualSpeed(float& speed) override { return Recall(m_fMotorSpeed, speed); }
    int GetMotorHalfStepStatus() override { return (m_nHalfStepStatus >> 1) & 1; }
    bool IsMotorAtHomeEOS() override { return m_fMotorPosition >= kMotorHomeEnd; }
    bool IsMotorAtWasteEOS() override { return m_fMotorPosition <= 0.0f; }

    int StartWaste() override;
    int StartCapillaryRun() override;
    int StartBackFlush() override;
    int StartReset() override;
    int Abort() override;

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    int GetRawDataRate() override { return static_cast<int>(m_lnRawDataRate); }
    int GetMaxRawDataRate() override;
    void SetRawDataRate(long rate) override;
    int EnableRawDataCollection() override;
    int GetRawData(short* buffer, long size, long& bytes) override;
    int DisableRawDataCollection() override;

    int SetLEDState(unsigned char, int) override { return 1; }
    int GetSwitchStatus(unsigned char switchNo) override;
    int SetIntakeValveStatus(bool open) override { return Keep(m_bIntakeValve, open); }
    int GetIntakeValveStatus(bool& open) override { return Recall(m_bIntakeValve, open); }
    int SetVXLValveStatus(bool open) override { return Keep(m_bVXLValve, open); }
    int GetVXLValveStatus(bool& open) override { return Recall(m_bVXLValve, open); }
    int SetWaterValveStatus(bool open) override { return Keep(m_bWaterValve, open); }
    int GetWaterValveStatus(bool& open) override { return Recall(m_bWaterValve, open); }

    void StartAutoLoaderTimer(bool on) override;
    int GetAnalogPLDMajorVersion() override { return m_nAnalogPLDMajorVersion; }
    // Each channel's DC level, the baseline of the last block played while recording is on.
    void RecordDCLevelValues(bool on) override { m_bRecordDCLevels = on; }
    int ReadDCLevel(int channel) override;

    // This driver's own choice; without one the library-wide switch (EnableRAWDataFileSelection) holds.
    void EnableRAWDataFileSelection(bool on) { m_optRAWFileSelection = on; }
    bool IsRAWDataFileSelectionEnabled() const;
    int SelectRAWPlaybackFile();
    virtual bool CanUseThisRAWFile(QString& path);
    int GetPersistentSettings(char* buffer, long size, long& length);

    // PMT gain step and voltage equivalent of each other.
    static int GainStepFromVoltage(int voltage);
    static int VoltageFromGainStep(int step);
    // The high voltage at which a recording plays at its own heights.
    static constexpr int kReferenceVoltage = 251;
    // What the detector settings do to the signal of each channel of the recording (1: as recorded).
    std::vector<double> ChannelSignalFactors() const;

    QString GetPlaybackPath() const { return m_strPlaybackPath; }
    void SetPlaybackPath(const QString& path);
    bool IsPlaybackFileOpen() const { return m_PlaybackFile.isOpen(); }
    int GetPlaybackInterval() const { return m_nPlaybackIntervalMs; }
    long GetTickCounter() const { return m_lnTickCounter; }
    bool IsLoaderPresent() const { return m_bLoaderPresent; }
    bool GetLoaderSwitchState() const { return m_bLoaderSwitchState; }
    int GetDataTimerId() const { return m_nDataTimerId; }
    int GetMotorTimerId() const { return m_nMotorTimerId; }
    int GetLoaderTimerId() const { return m_nLoaderTimerId; }

    // The three timers' ticks; tests with a manual clock call them directly.
    void AcquireDataTimerProc(int timerId = 0);
    void MotorTimerProc();
    void AutoLoaderTimerProc(int timerId = 0);

protected:
    // Samples per frame of the recordings played: one per supported channel.
    virtual int FrameChannels() const { return std::max(1, m_nSupportedNumChannels); }
    void timerEvent(QTimerEvent* event) override;
    int GetEEPROMSettingsFromFile(char* buffer, long size, long& length);
    void StartMotorTimer();
    void StopMotorTimer();
    // The program's arguments; "-vimo2" among them gives the simulation a loader.
    virtual QStringList CommandLineArguments() const;

private:
    QString FindDefaultRawFile() const;
    bool OpenPlaybackFile();
    void ClosePlaybackFile();
    qint64 ReadFrames(char* target, qint64 frames, int frameBytes);
    void ApplyDetectorModel(short* samples, long frames, int channels);
    void StartDataTimer();
    void PlayDueBlocks();
    // Stops the playback when nobody uses it any more.
    void StopPlayback();
    bool LoaderAllowsStart();
    int StartMovement(int direction, long flag, bool atEnd);

    long m_lnStatus = 0;
    long m_lnBlockBytes = kBlockBytes;
    int m_nPlaybackIntervalMs = kMaxPlaybackIntervalMs;
    int m_nAnalogPLDMajorVersion = 5;
    std::optional<bool> m_optRAWFileSelection;
    QString m_strPlaybackPath;
    QFile m_PlaybackFile;
    bool m_bHasHeader = false;
    // The log was told that this sample's playback reached the recording's end (once a sample: a short
    // recording loops on every tick).
    bool m_bToldPlaybackEnd = false;
    qint64 m_llDataOffset = 0;
    // Where the next sample goes on in the recording; -1: at its first sample.
    qint64 m_llResumePosition = -1;
    long m_lnTickCounter = 0;
    int m_nPDGains[kNumPD] = {1, 1};
    int m_nPDGainStep = 1;
    int m_nPMGains[kNumPM] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int m_nPMVoltageEquivalents[kNumPM] = {};
    // Gain factors last set, by index, factor or voltage equivalent.
    double m_adPDGain[kNumPD];
    double m_adPMGain[kNumPM];
    bool m_bRecordDCLevels = false;
    std::vector<int> m_vecDCLevels;
    std::vector<short> m_vecScratch;
    bool m_bIntakeValve = false;
    bool m_bVXLValve = false;
    bool m_bWaterValve = false;
    int m_nFlowRate = 0;
    float m_fMotorPosition = 0.0f;
    float m_fMotorSpeed = 0.0f;
    int m_nMotorDirection = 1;
    int m_nHalfStepStatus = 1;
    quint32 m_ulMotorLastTick = 0;
    bool m_bLoaderPresent = false;
    bool m_bLoaderSwitchState = false;
    bool m_bLoaderTimerWanted = false;
    int m_nDataTimerId = 0;
    int m_nMotorTimerId = 0;
    int m_nLoaderTimerId = 0;
    qint64 m_llLastPlaybackMs = 0;
    double m_dPlaybackDueMs = 0.0;
};
