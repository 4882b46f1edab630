// The instrument check's engine: bead counts per channel in three replicates, the replicate FCS files and
// the check history.
#pragma once

#include "check/CZarvoCheckAssayEngineTables.h"
#include "engine/CZarvoAssayEngine.h"

#include <array>

class CZarvoCheckCSVFile;

class ZARVO_EXPORT CZarvoCheckAssayEngine : public CZarvoAssayEngine
{
    Q_OBJECT
public:
    CZarvoCheckAssayEngine();
    ~CZarvoCheckAssayEngine() override;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    CZarvoCheckAssayEngine* GetInstrumentCheckEngine() override { return this; }
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int Shutdown() override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int ResetLogFile() override { return 0; }
    void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area, float time,
                            float* values) override;
    int GetTerminationCountGateName(QString& name, bool noName) override;
    int GetChannelName(int channel, char* buffer, int size) override;
    void ExportReplicateDataToFCS(int replicate) override;
    int PrepareEventDetection() override;
    int PrepareProtocols() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    int ApplyAssaySettings() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    virtual bool IsCheckDataSet(CZarvoFCSFile* file, bool checkVersion);

    void EnableEventLogging(bool on) { m_bEventLogging = on; }
    bool IsEventLoggingEnabled() const { return m_bEventLogging; }
    CZarvoCheckCSVFile* GetHistoryCSVFile(bool& refused);
    // The history file takes the check's rows through the persistence engine like a file opened there.
    CZarvoCSVFile* OwnCSVFile(const void* address) const override;
    int CloseHistoryCSVFile(CZarvoCheckCSVFile*& file);
    int SetBeadLotNumber(const QString& lot);
    int SetBeadExpirationDate(const QString& date);
    int SetExpectedParticles(int particles);
    QString GetBeadLotNumber() const { return m_strBeadLot; }
    QString GetBeadExpirationDate() const { return m_strBeadExpiry; }
    int GetExpectedParticles() const { return m_nExpectedParticles; }
    int GetNumChannelsSupported() const { return m_nChannelsSupported; }
    int UpdateChannelsToUse(int masterChannel, int mask);
    void StartingNextReplicate(int replicate);
    int ExportServiceLog(const QString& destination);
    void SetAdjustSettingsPosition(int row, int column);
    int GetAdjustSettingsRow() const { return m_nAdjustRow; }
    int GetAdjustSettingsColumn() const { return m_nAdjustColumn; }
    // DC level of channel (index into the channel table) during replicate 1..3; 0 when not recorded.
    int GetDCLevel(int channel, int replicate) const;
    // Takes the run driver's recorded DC levels as those of replicate 1..3.
    void StoreDCLevels(int replicate);
    // The history file's path, "" when the log folder cannot be placed.
    QString GetHistoryFilePath() const { return m_strHistoryPath; }
    int OpenHistoryCSVFile();
    int CreateHistoryCSVFile(CZarvoCheckCSVFile*& file, bool overwrite);
    bool IsHistoryFormatCurrent() const;

    // Asked for a backup name (into a zeroed buffer of size bytes) before an incompatible history file is
    // replaced: false cancels, an empty name overwrites without a backup. Library-wide.
    using BackupNameCallback = bool (*)(char* fileName, int32_t size);
    static void SetBackupNameCallback(BackupNameCallback callback);
    static BackupNameCallback GetBackupNameCallback();

    // Expression of the channels in mask, in mask-bit order ("R14 AND R13 ...").
    static QString ChannelsExpression(int mask);

protected:
    bool IsEightChannelForm() const { return m_shConnectedInstrumentType == 7; }
    int LocateHistoryFiles();
    int OpenEventLog();

    bool m_bEventLogging = false;
    int m_nAdjustRow = 0;
    int m_nAdjustColumn = 0;
    int m_nChannelsSupported = 14;
    CZarvoCheckCSVFile* m_pHistoryFile = nullptr;
    std::array<int, ZarvoCheckTables::kNumChannels * ZarvoCheckTables::kNumReplicates> m_anDCLevels = {};
    QString m_strBeadLot;
    int m_nExpectedParticles = 0;
    QString m_strBeadExpiry;
    int m_nEventsExported = 0;
    bool m_bHistoryRefused = false;
    QString m_strHistoryPath;
    QString m_strEventLogPath;
};
