// The acquisition level of the form chain: it owns the assay engine handle, starts the library's protocols
// by name and follows them with a 100 ms status timer, redraws during a run with a second timer, asks the
// protocols' prompts and checks the concentration at the end of a sample.
#pragma once

#include "ZarvoCoreExports.h"
#include "forms/TAAutomatForm.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QLineEdit;
class QSpinBox;
class QTimer;

// A protocol step's description split into its prompt and its phase title.
struct TProtocolPrompt
{
    QString message;
    QString title;

    // "MSG::" starts the message; "##TITLE::" after it ends the message and starts the title; without
    // "MSG::" the whole description is the title.
    static TProtocolPrompt Parse(const QString& description);
    // The question the operator answers with OK or Cancel.
    static QString Question(const QString& message);
};

class TADAQFormBase : public TAAutomatForm
{
    Q_OBJECT
public:
    explicit TADAQFormBase(QWidget* parent = nullptr);
    ~TADAQFormBase() override;

    static TADAQFormBase* Current(); // the acquisition form program-wide; null when none

    // 1 (restricted) or 2 (full) of the library's access rights: only 2 and 3 are full.
    static int AccessLevelOf(int rights);

    static inline const QString kAdjustProtocol = QStringLiteral("Adjust Settings Protocol");
    static inline const QString kSamplingProtocol = QStringLiteral("Sampling Protocol");
    static inline const QString kPumpResetProtocol = QStringLiteral("Pump Reset Protocol");
    static inline const QString kBackFlushProtocol = QStringLiteral("Back Flush Protocol");
    static inline const QString kQuickCleanProtocol = QStringLiteral("Quick Clean Protocol");
    static inline const QString kAdjustStep = QStringLiteral("Adjust Settings...");
    static inline const QString kAcquireStep = QStringLiteral("Acquiring...");

    void StartProtocol(QObject* sender, const QString& name);
    void ProtocolFinished(QObject* sender);
    bool IsProtocolRunning() const { return CurrentProtocol != 0; }
    bool HasFullAccess() const { return AccessLevel == 2; }
    bool IsAnalysisMode() const { return AnalysisMode; }
    void SettingsChanged();

    virtual void ActionThresholdExecute(QObject* sender);
    virtual void SetAdjustMode(bool adjusting);
    virtual void UpdateDisplays() {}
    virtual void ShowFlowInfo();
    virtual void RedrawPlots(bool) {}
    virtual void ResetPlots() {}
    virtual void ClearResults();
    virtual void UpdateProtocolStatus(QObject* sender);
    virtual void RefreshDuringRun();
    virtual bool SaveCurrentSample() { return true; }
    virtual void ApplyTerminationCount();
    virtual void EnableSampleControls(bool enable);
    virtual void ResetSampleFields();
    virtual void SetReadyForNextSample(bool ready);
    virtual void StoreSampleInfo();
    virtual int GetMaxConcentration() { return 500; }
    virtual int GetMinConcentration() { return 10; }
    virtual void UpdateErrorCounts();
    virtual void UpdateChannelBaseline();
    virtual void EnablePumpControls(bool enable);
    virtual bool ConvertOldDataFile() { return false; }
    virtual void ShowThresholdVoltage();
    virtual void ClearErrorCounts();
    virtual void EnableAnalysisControls(bool) {}

    // The enabling rules, the settings edits and the displays.
    void UpdateControlStates() override;
    void EnableAcquisitionControls(bool enable) override;
    void SetSettingsEditable(bool editable) override;
    void LoadInstrumentSettings() override;
    void PollInstrumentStatus() override;
    void ShowPumpState(int action) override;
    void SetMasterChannel(int channel);
    void SetMasterThresholdValue(int value);
    // "PM2" for master channel 1, "PM1" for 2, else "FSC".
    static QString ThresholdChannelText(int channel);
    // Threshold and baseline counts of the 12-bit converter over 10 V, as "%4.2f" volts.
    static QString ThresholdVoltageText(int threshold, double baselineVolts);
    static double SafeLog10(double x);
    static QString IntToStr4(int number);
    // A path shortened to at most `maximum` characters by leaving out its leading folders: "C:\...\f.FCS".
    static QString MinimizePathName(const QString& path, int maximum);
    bool IsMotorAtEOS() const;

    // Nests; back at 0 the normal cursor returns and the mouse clicks queued meanwhile are dropped.
    void SetBusy(bool on);
    int BusyCount = 0;
    void LockUserInterface();
    void UnlockUserInterface();

    // The sequence actions.
    void ActionStartExecute() override;
    void ActionNextExecute() override { NextStep(this); }
    void ActionEscapeExecute() override;
    void ActionBackFlushExecute() override { Clean(kBackFlushProtocol); }
    void ActionQuickCleanExecute() override { Clean(kQuickCleanProtocol); }

    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;

    // The library's callbacks; each reaches the form through the host pointer.
    static void OnProtocolDialog(intptr_t host, char* text);

    ZarvoHandle EngineHandle = 0;
    ZarvoHandle RealDriver = 0;
    ZarvoHandle CurrentProtocol = 0;
    ZarvoHandle WorklistProtocol = 0;
    QTimer* StatusTimer = nullptr;
    QTimer* RefreshTimer = nullptr;
    QString BaseCaption;
    QString PhaseAfterRun;
    bool InstrumentAvailable = true;
    bool AnalysisMode = false;
    bool SessionOpen = false;
    bool AnalysisFileOpen = false;
    bool Adjusting = false;
    bool SettingsAdjusted = false;
    bool ReadyForNextSample = true;
    bool SampleRunning = false;
    bool Aborted = false;
    bool TimedOut = false;
    bool SamplePending = false;
    bool AutoSaveFCS20 = false;
    bool ResultsShown = false;
    bool TooConcentrated = false;
    bool TooDilute = false;
    bool ConcentrationOK = false;
    bool SettingsRetrieved = false;
    int MasterChannel = 0;
    int MasterThreshold = 0;
    double ChannelBaseline = 0;
    int AccessLevel = 2;
    int ErrorBase = 0;
    int WarningBase = 0;
    int ErrorCount = 0;
    int WarningCount = 0;
    int SampleCount = 0; // samples acquired into the open data file
    QString DataFileName;
    static constexpr int kMinimumFreeMB = 10;

    QAction* ActionNewSession = nullptr;
    QAction* ActionThreshold = nullptr;
    QWidget* GBOrgSample = nullptr;
    QLabel* LbSampleNo = nullptr;
    QSpinBox* EditSampleNo = nullptr;
    QLineEdit* EditSampleID = nullptr;
    QSpinBox* LPeakNb = nullptr;
    QCheckBox* CBFCS = nullptr;
    QCheckBox* cbDumpRAWData = nullptr;
    QCheckBox* CBAutoLoader = nullptr;
    QSpinBox* ESampleNb = nullptr;
    QLabel* LFlowrate = nullptr;
    QLabel* LVolume = nullptr;
    QLabel* LDuration = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* LThFSC = nullptr;
    QLabel* SPDS = nullptr;
    QSpinBox* SPDG = nullptr;
    QLabel* LSample = nullptr;
    QLineEdit* ESampleID = nullptr;
    QProgressBar* PbEvents = nullptr;
    QListWidget* SampleListBox = nullptr;
    QPushButton* BtnAcqAnalysis = nullptr;
    QLabel* LabelAcqAnalysisMode = nullptr;
    QPushButton* BtnPreviousSample = nullptr;
    QPushButton* BtnNextSample = nullptr;
    QPushButton* BtnUnitPreviousSample = nullptr;
    QPushButton* BtnUnitNextSample = nullptr;
    QWidget* AnalysisButtonGroup = nullptr;
    QPushButton* BtnOpenDataSet = nullptr;
    QPushButton* BtnApplyChanges = nullptr;
    QPushButton* BtnExportFCS2 = nullptr;
    QPushButton* BtnExportSpreadsheet = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnPrintPreview = nullptr;
    QPushButton* BtnViewEventLog = nullptr;
    QPushButton* BtnLogComment = nullptr;
    QLabel* lbShieldAnalysisButtons = nullptr;

protected:
    void FormShow() override;
    void FormHide() override;
    void closeEvent(QCloseEvent* event) override;

    void LbPM1Change() override;
    void LbPM2Change() override;
    void SPDGChange();
    void PMChange(int photomultiplier, int value);
    void BuildRuleControls();
    // Both drives an acquisition writes to have room; refusing, the operator is told and the log keeps it.
    bool CheckDiskSpace();
    void NextStep(QObject* sender);
    void Clean(const QString& protocol);
    // Asks the prompt; false when the operator cancelled and the run was aborted.
    bool AskPrompt(const QString& message);
    void ShowClocks();
    void AddLogEntry(int type, const QString& text);
    int Question(const QString& text, bool yesNo);

private:
    bool mInStatusTick = false;
    int mSampleMaximum = 9999;
};
