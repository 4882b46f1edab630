// Small stand-ins for an instrument and an assay engine, for tests of the core below the real drivers.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"

#include <QStringList>

#include <functional>
#include <memory>

// An in-memory instrument: every abstract operation stores or answers a value (6 for a bad channel);
// the optional operations keep the base answers. Calls that start or stop acquisition or change the
// rate are logged in calls.
class CTestRunDriver : public CZarvoRunDriver
{
public:
    static constexpr int kNumPD = 2;
    static constexpr int kNumPM = 13;

    explicit CTestRunDriver(int channels = 4, int rate = 40000, int bits = 16);

    QStringList calls;

    void SetChannels(int channels) { m_nSupportedNumChannels = channels; }
    void SetSideScatter(bool on) { m_bSideScatterState = on; }
    void SetBits(int bits) { m_bits = bits; }
    void EmitLinearScale(int scale) { emit SignalSetLinearScale(scale); }
    void SetAnalogPLDMajorVersion(int version) { m_pldVersion = version; }
    void SetBlueLaserOnlyModeAvailable(bool available) { m_blueLaserAvailable = available; }
    void SetMaxRawDataRate(int rate) { m_maxRate = rate; }
    CZarvoEventDetection* GetEventDetection() const { return m_pEventDetection; }
    bool IsEventDetectionOn() const { return m_bEventDetectionOn; }
    bool IsRawDataCollectionOn() const { return m_bRawDataCollectionOn; }

    int GetStatus(long& status) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }

    int GetNumLaserLines() override { return 1; }
    void GetLaserLineInfo(int line, CZarvoLaserLineInfo& info) override;
    int GetLaserLineCurrent(int line, int& current) override;
    int SetLaserLineCurrent(int line, int current) override;
    int GetMeasuredLaserLineCurrent(int line, int& current) override;
    int GetLaserLinePower(int line, int& power) override;
    int SetLaserLinePower(int line, int power) override;
    int GetMeasuredLaserLinePower(int line, int& power) override;
    int GetLaserLineState(int line, bool& on) override;
    int SetLaserLineState(int line, bool on) override;
    int GetLaserLineUsageCounter(int line, long& counter) override;

    int GetNumPDParameters() override { return kNumPD; }
    void GetPDParameterInfo(int channel, CZarvoPDParameterInfo& info) override;
    int GetPDParameterState(int channel, bool& on) override;
    int SetPDParameterState(int channel, bool on) override;
    int GetPDGain(int channel, int& index) override;
    int SetPDGain(int channel, int index) override;

    int GetNumPMParameters() override { return kNumPM; }
    void GetPMParameterInfo(int channel, CZarvoPMParameterInfo& info) override;
    int GetPMParameterState(int channel, bool& supplyOn) override;
    int SetPMParameterState(int channel, bool supplyOn) override;
    int GetPMHighVoltage(int channel, int& setting) override;
    int SetPMHighVoltage(int channel, int setting) override;
    int GetMeasuredPMHighVoltage(int channel, int& voltage) override;

    int GetNumBitsPerSample() override { return m_bits; }
    void GetFlowRateRange(int& minimum, int& maximum, int& step) override;
    int GetFlowRate(int& rate) override;
    int SetFlowRate(int rate) override;
    int GetFlowConstant(float& constant) override;
    int SetFlowConstant(float constant) override;
    int GetMotorPosition(float& position) override;
    int GetMotorActualSpeed(float& speed) override;
    int GetMotorHalfStepStatus() override { return 0; }
    int SetMicrosteppingStatus(bool on) override;
    bool GetMicrosteppingStatus() override { return m_microstepping; }
    bool IsMotorAtHomeEOS() override { return true; }
    bool IsMotorAtWasteEOS() override { return false; }

    int PrepareForWaste() override { return Log("PrepareForWaste"); }
    int StartWaste() override { return Log("StartWaste"); }
    int PrepareForCapillaryRun() override { return Log("PrepareForCapillaryRun"); }
    int StartCapillaryRun() override { return Log("StartCapillaryRun"); }
    int PrepareForBackFlush() override { return Log("PrepareForBackFlush"); }
    int StartBackFlush() override { return Log("StartBackFlush"); }
    int PrepareForReset() override { return Log("PrepareForReset"); }
    int StartReset() override { return Log("StartReset"); }
    int Abort() override { return Log("Abort"); }

    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    int GetRawDataRate() override { return static_cast<int>(m_lnRawDataRate); }
    int GetMaxRawDataRate() override { return m_maxRate; }
    void SetRawDataRate(long rate) override;
    int EnableRawDataCollection() override;
    int GetRawData(short* buffer, long size, long& bytes) override;
    int DisableRawDataCollection() override;
    QString GetDataAcquisitionStartTime() override { return m_startTime; }
    QString GetDataAcquisitionEndTime() override { return m_endTime; }
    void SetDataAcquisitionStartTime(const QString& time) override { m_startTime = time; }
    void SetDataAcquisitionEndTime(const QString& time) override { m_endTime = time; }

    int SetLEDState(unsigned char, int) override { return 0; }
    int GetSwitchStatus(unsigned char) override { return 1; }
    int SetIntakeValveStatus(bool open) override;
    int GetIntakeValveStatus(bool& open) override;
    int SetVXLValveStatus(bool open) override;
    int GetVXLValveStatus(bool& open) override;
    int SetWaterValveStatus(bool open) override;
    int GetWaterValveStatus(bool& open) override;
    int SetCompensationPM1(float value) override;
    float GetCompensationPM1() override { return m_compensationPM1; }
    int SetCompensationPM3(float value) override;
    float GetCompensationPM3() override { return m_compensationPM3; }

    int GetAnalogPLDMajorVersion() override { return m_pldVersion; }
    bool IsBlueLaserOnlyModeAvailable() override { return m_blueLaserAvailable; }
    int GetPMGain(int channel, int& index) override;
    int SetPMGain(int channel, int index) override;
    int SetPMGainFloat(int channel, float requested, float& actual) override;
    float GetPMGainFactor(int channel) const { return channel >= 0 && channel < kNumPM ? m_pmGainFactor[channel] : 0; }
    short GetPDGainCorrectionFactor() override { return m_pdCorrection; }
    void SetPDGainCorrectionFactor(short value) { m_pdCorrection = value; }

private:
    int Log(const char* call);

    int m_bits;
    int m_maxRate = 60000;
    int m_pldVersion = 0;
    bool m_blueLaserAvailable = false;
    bool m_laserOn = false;
    int m_laserCurrent = 0;
    int m_laserPower = 0;
    bool m_pdOn[kNumPD] = {};
    int m_pdGain[kNumPD] = {};
    bool m_pmOn[kNumPM] = {};
    int m_pmVoltage[kNumPM] = {};
    int m_pmGain[kNumPM] = {};
    float m_pmGainFactor[kNumPM] = {};
    short m_pdCorrection = 0;
    int m_flowRate = 0;
    float m_flowConstant = 0.0f;
    bool m_microstepping = false;
    bool m_intakeOpen = false;
    bool m_vxlOpen = false;
    bool m_waterOpen = false;
    float m_compensationPM1 = 0.0f;
    float m_compensationPM3 = 0.0f;
    bool m_connected = false;
    QString m_startTime;
    QString m_endTime;
};

// A tray that does at once what it is told: positions are stored, loads and mixes succeed, and
// moving the tray is up to the test (SetTrayMoving).
class CTestLoadDriver : public CZarvoLoadDriver
{
public:
    static constexpr int kNumTubes = 16;
    static constexpr int kNumWells = 96;

    QStringList calls;

    void SetTrayMoving(bool moving);

    int GetStatus(long& state) override;
    bool CanConnect() override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override;
    int HomeTray() override;
    int GetNumTubePositions() override { return kNumTubes; }
    int GetTubePositionName(int position, char* name, int size) override;
    int GetNumPlateFormats() override { return 1; }
    void GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info) override;
    bool CanMixTube() override { return true; }
    int SetMixTubePosition(int position) override;
    int MixTube(int tube, int speed, int time) override;
    int GetCurrentTubePosition(int& tube) override;
    bool CanMixWell() override { return true; }
    int SetMixWellPosition(int plate, int well) override;
    int MixWell(int plate, int well, int speed, int time) override;
    int GetCurrentWellPosition(int& plate, int& well) override;
    int QueueZZCommand() override { return Log("QueueZZCommand"); }
    int SetLoadTubePosition(int position) override;
    int LoadTube(int tube) override;
    int GetLoadedTubePosition(int& tube) override;
    int SetLoadWellPosition(int plate, int well) override;
    int LoadWell(int plate, int well) override;
    int GetLoadedWellPosition(int& plate, int& well) override;
    int QueueZZCommandAlt() override { return Log("QueueZZCommandAlt"); }
    int WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube) override;
    int WashCapillary(int washTime, int washTube) override;
    int ResetWellCount() override { return Log("ResetWellCount"); }
    int RequestTrayLocation() override { return 0; }
    int GetTrayLocation(int& row, int& column, char& state) override;
    int PlaceCapillaryInTube(int tube) override;
    int PlaceCapillaryInWell(int plate, int well) override;
    int UnloadTray() override { return Log("UnloadTray"); }

private:
    int Log(const QString& call);

    bool m_trayOut = false;
    int m_mixTube = -1;
    int m_mixWell = -1;
    int m_loadTube = -1;
    int m_loadWell = -1;
    // The capillary's place: a tube (row 0, column = tube) or a well (row, column 1-based); -1 none.
    int m_row = -1;
    int m_column = -1;
};

// Owns its run and load drivers; a copy shares them, as a real driver's copy does.
class CTestInstrumentDriver : public CZarvoInstrumentDriver
{
public:
    explicit CTestInstrumentDriver(int channels = 4, int rate = 40000, int bits = 16);

    // The persistent-settings image the instrument hands out: 512 bytes, valid marker "\x04EE02" at 416.
    QByteArray& SettingsImage() { return m_settings; }
    void SetSettingsWord(int word, short value);
    void SetSettingsReadable(bool readable) { m_settingsReadable = readable; }

    CTestRunDriver& Run() { return *m_run; }
    CTestLoadDriver& Load() { return *m_load; }
    const QMap<int, int>& PDParamMap() const { return m_mapPDParamNo; }
    const QMap<int, int>& PMTParamMap() const { return m_mapPMTParamNo; }

    void GetInstrumentName(char* buffer, int size) override;
    int GetFirmwareVersion(char* buffer, int size) override;
    bool CanConnect() override { return true; }
    int Connect() override { return m_run->Connect(); }
    int Disconnect() override { return m_run->Disconnect(); }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    CZarvoRunDriver* GetRunDriver() override { return m_run.get(); }
    CZarvoLoadDriver* GetLoadDriver() override { return m_load.get(); }

    // No firmware; the persistent settings can be read, not written.
    bool CanDownloadFirmware() override { return false; }
    long GetMaxFirmwarePacketSize() override { return 0; }
    int BeginFirmwareDownload() override { return 4; }
    int SendNextFirmwarePacket(const char*, long) override { return 4; }
    int EndFirmwareDownload() override { return 4; }
    bool HasPersistentSettings() override { return false; }
    long GetMaxPersistentSettingsPacketSize() override { return 0; }
    int BeginPersistentSettingsDownload() override { return 4; }
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    int EndPersistentSettingsDownload() override { return 4; }
    int BeginPersistentSettingsUpload() override { return 4; }
    int SendNextPersistentSettingsPacket(const char*, long) override { return 4; }
    int EndPersistentSettingsUpload() override { return 4; }

    int WriteSettingsCSV(CZarvoCSVFile*) override { return 0; }
    int RegisterDvcNotification(long) override { return 0; }

private:
    std::shared_ptr<CTestRunDriver> m_run;
    std::shared_ptr<CTestLoadDriver> m_load;
    QByteArray m_settings;
    bool m_settingsReadable = true;
};

// An engine with the base behaviour; prepareDetection, when set, runs as PrepareEventDetection.
class CTestAssayEngine : public CZarvoAssayEngine
{
public:
    std::function<int(CTestAssayEngine&)> prepareDetection;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    int PrepareEventDetection() override;
};
