// The acquisition level of the form chain: it owns the assay engine handle, starts the library's protocols
// by name and follows them with a 100 ms status timer, redraws during a run with a second timer, asks the
// protocols' prompts and checks the concentration at the end of a sample.
#pragma once

#include "ZarvoCoreExports.h"
#include "forms/TAAutomatForm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QLineEdit;
class QSpinBox;
class QTimer;
class TAProgress;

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

    // A build's engine factory: the engine for the driver, and the engine's start status (0: started).
    using EngineFactory = ZarvoHandle (*)(ZarvoHandle driver, int* status);
    // Made first in the assay window's show, before this level's. A status other than 0 still gives an
    // engine: the status is logged as an error, the operator told, the window closes, and the engine is
    // called for nothing but its shutdown at hide. False then, and the show goes no further.
    bool StartEngine(EngineFactory factory);
    // What the operator is told of a failed start: 8 is the instrument settings unread.
    static QString EngineStartMessage(int status);
    // The argument after the last "-d" (in any case); empty without one.
    static QString DataFileArgument(const QStringList& arguments);
    // The path with its extension (after the last dot of the name) replaced by ext.
    static QString ChangeFileExtension(const QString& path, const QString& ext);
    // The message cut into lines of at most columns, after a tab, a blank, "-", ".", "/" or "\"; a
    // word longer than a line stays whole.
    static QString WrapText(const QString& text, int columns = 42);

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
    // The refresh timer's interval while a sample runs.
    virtual int RefreshInterval() const { return Adjusting ? 70 : 50; }
    // A run's refresh ends: the events it has not drawn yet are drawn and the displays show the result;
    // resultsShown marks them as the sample's shown results (the step was seen past acquisition). A sample
    // that ended (sampleEnded) before any status tick saw it acquire is drawn and counted all the same.
    void FinishRefresh(bool resultsShown, bool sampleEnded = false);
    virtual bool SaveCurrentSample();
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
    // A file the engine refuses as incompatible may be an older one: true with the converted file's name.
    virtual bool ConvertOldDataFile(QString& /*fileName*/) { return false; }
    // The older build keeps the analysis file and mode when a data set cannot be stored, read or a
    // spreadsheet cannot be written, and logs an export only once it is written.
    virtual bool KeepsAnalysisOnFailure() const { return false; }
    // Whether a file opened for analysis is read with a dummy driver of its instrument type (the older
    // build reads it with the program's own driver).
    virtual bool SubstitutesFileDriver() const { return true; }
    virtual void ShowThresholdVoltage();
    virtual void ClearErrorCounts();
    virtual void EnableAnalysisControls(bool) {}
    // Events to acquire and the PMT voltages of the engine and driver (TADAQFormBaseAnalysis.cpp).
    virtual void ShowInstrumentSettings();
    // Adapts the window to the instrument type; 0 when it could.
    virtual int SetupChannels(int) { return 0; }
    // The sample loader's arm was raised or lowered.
    virtual void LoaderArmChanged(bool raised);
    // Sets the hint of the form's component of that name; none of that name: nothing.
    void SetHintByName(const QString& name, const QString& hint);

    // Analysis mode (TADAQFormBaseAnalysis.cpp) and the hooks the device form and the assay windows fill;
    // empty here.
    virtual void SetAnalysisMode(bool analysis);
    // Acquisition only on the simulated instrument of demo mode, or (allowed) on one connected at the start;
    // otherwise analysis, and no instrument command is offered. The show of the device form calls it.
    void CheckInstrumentAvailable(bool allow);
    virtual void BtnAcqAnalysisClick();
    virtual void ProtocolStopped() {}
    virtual void UpdateModeControls(bool) {}
    virtual void UpdateLoaderButtons() {}
    virtual void HaltWorklist(bool) {}
    virtual void FormShownHook() {}
    virtual void ApplyAcquisitionSettings() {}
    bool TrayMoving = false;
    bool Vimo2Instrument = false;

    // Analysis files and batch jobs (TADAQFormBaseAnalysis.cpp).
    virtual void CloseDataFiles(const QString& fileName, bool abandon);
    virtual void BtnOpenDataSetClick();
    virtual void BtnApplyChangesClick();
    virtual void ShowCurrentSample();
    virtual void UpdateAnalysisControls() { EnableAnalysisControls(HasFullAccess()); }
    virtual void SetupPlots() {}
    virtual int AskSaveBeforeOpen();
    // Opens a data file for analysis (the dialog's road after the name); false when it failed.
    bool OpenAnalysisFile(const QString& fileName);
    // The first data set's instrument type, the whole number of "ZRV$INSTRUMENTTYPE"; -1 when the
    // keyword is missing, too long for its 5 characters or no whole number.
    int FileInstrumentType() const;
    // Why the library could not read the file it was last asked to open (empty when it gives none).
    QString LastFileProblem() const;
    // 0 when the data set was loaded; non-zero when it could not be, or index names none. A failed read
    // closes the file and says so; where analysis is kept on failure the file stays open with its list, and
    // the failure is told unless tell is false.
    int LoadDataset(int index, bool tell = true);
    bool SaveAnalysisChanges();
    void SelectListItem(QListWidget* list, bool select, int index);
    void SampleListClicked();
    void BtnPreviousSampleClick();
    void BtnNextSampleClick();
    void BtnExportFCS2Click();
    void BtnExportSpreadsheetClick();
    void RunExportJob(const QString& path);
    void ApplyChangesStep();
    void ExportFCS2Step();
    void ExportCSVStep();
    // The assay's three-letter data code ("SLV").
    QString DataCode() const;
    static void OnSampleListEntry(intptr_t host, const char* text);
    static bool OnExportProgress(intptr_t host, int32_t index, int32_t total);
    ZarvoHandle SessionHandle = 0;
    ZarvoHandle DummyDriver = 0;
    int CurrentDataset = -1;
    bool LoadingDataset = false;
    bool ForceModified = false;
    int BatchIndex = 0;
    int BatchResult = 0;
    QString BatchTarget;
    QString ApplyErrors;
    int LastParameterIndex = 0;
    // The sliding button group and left panel: each step moves them and pauses (10 ms, messages served;
    // tests answer at once). The slide button's text: "Show " or "Hide " and the group's name.
    virtual void OnShowButtonGroupClicked();
    virtual void OnShowLeftPanelClicked();
    QString ButtonGroupSlideText() const;
    std::function<void(int ms)> SlidePause;
    // Where the slides left the group and the panel, put back after every layout of the window: the group at
    // w - 397 in or w - 20 out of the current width, the panel's and the client's slid geometry.
    void KeepSlidePositions();
    // A wide client keeps the room the 1280-pixel window gives it with the panel slid out too.
    int ClientLeastWidth() const override;
    // What the slid-out left panel leaves on screen: its slide button's strip (the client starts there).
    static constexpr int kLeftPanelStrip = 24;
    void PlaceLeftPanelSlideButton();
    // A window whose left panel stays in place: no slide button, and its strip given back to the panel.
    void HideLeftPanelSlide();
    // A slide runs with the event loop turning: a close asked meanwhile (a person's, through the window
    // manager, or a script's) waits for the slide's end, which would otherwise write to a destroyed form.
    void RunSlide(const std::function<void()>& slide);
    bool Sliding = false;
    bool CloseAfterSlide = false;
    // A shutdown (SIGTERM) closes the window as the operator's close does, after ending what runs: the data
    // files are closed, so nothing is left as a kill would leave it. The start's signal hook calls it.
    Q_INVOKABLE void CloseForShutdown();
    // Ends a running acquisition or protocol for a shutdown's close; the device form aborts its worklist.
    virtual void StopForShutdown();
    bool ButtonGroupIn = false;
    bool LeftPanelSlid = false;
    bool LeftPanelHidden = false;
    QGroupBox* GBButtonGroup = nullptr;
    QPushButton* BtnShowButtonGroup = nullptr;
    QPushButton* BtnShowLeftPanel = nullptr;
    // Printing: one selected data set at once, several under the progress form when CanPrint allows.
    virtual void PrintResults() {}
    virtual bool CanPrint() { return false; }
    void BtnPrintClick();
    void OnBtnPrintPreviewClicked();
    void PrintStep(TAProgress& progress);
    bool PrintPreview = true;
    // The event-log viewer and the log comment, modal for the engine.
    void BtnViewEventLogClicked();
    void BtnLogCommentClick();


    // The data files of acquisition and the settings files (TADAQFormBaseFiles.cpp).
    // A chosen name completed to name.CODE.EXT (ext ".FCS", ".ZST" or ".CSV"); an existing file only takes ext.
    static QString CompleteFileName(const QString& name, const QString& code, const QString& ext, bool exists);
    // The FCS name without ".FCS" and without its data code: the base of the FCS 2.0 copies.
    static QString FCS20BaseNameOf(const QString& fcsName, const QString& code);
    // Leading folders replaced by "...": the drive ("C:\"), the server ("\\srv\") or "/" kept; "\" and "/"
    // alike.
    static QString MinimizePathName(const QString& path, int maximum);
    // The owner's write bit set again, only on a file the user owns; true when the file is writable by its
    // owner afterwards (or does not exist).
    static bool ClearReadOnly(const QString& path);
    // Opened for reading and writing (created when create) under an exclusive lock, released at once.
    static bool CanOpenExclusive(const QString& path, bool create);
    // Another program holds a lock on the file (probed without writing to it).
    static bool LockedByAnother(const QString& path);
    // A unique temporary file can be made in the file's folder.
    static bool FolderWritable(const QString& path);
    void ActionNewSessionExecute();
    bool NewDataSetDialog(QString& name, int& mode);
    void SaveFCS20Copy();
    bool BtnSaveSettingsClick();
    virtual bool BtnRetrieveSettingsClick();
    virtual void SettingsButtonClicked();
    bool ChooseSettingsFileName(const QString& title, const QString& filter, QString& name, const QString& ext);
    bool ChooseOutputFileName(const QString& title, const QString& filter, bool checkCSV, QString& name,
                              const QString& ext);
    // The name analysis changes are saved under: the open file overwritten, or a name chosen.
    virtual bool CheckNewDataFileNames(const QString& title, const QString& filter, QString& name, const QString& ext);
    // A CSV file name not taken yet; default extension the code's ".CSV" when withCode.
    bool GetCSVFileName(const QString& title, QString& name, bool withCode);
    // The file dialogs, non-native and through the dialog seam; relative answers are taken in the samples
    // folder. With check, the can-close check below refuses a name in its accept (or a seam answer) and
    // the dialog is asked again. Empty when cancelled.
    QString AskFile(bool save, const QString& title, const QString& filter, const QString& defaultExt, bool check);
    // The session and open dialogs' can-close check: a file in use keeps the dialog open, and so does a No
    // to replacing an existing file from a save dialog in analysis mode; a nearly full drive is reported.
    bool OnCanCloseFileDialog(QFileDialog& dialog, bool save, const QString& path);
    QString FCSFilter() const;
    QString CSVFilter() const;
    QString SettingsFilter() const;
    // Saves a pending sample and closes the acquisition file before the window goes; false keeps it.
    bool CloseFilesForClose();
    // Leaving the sample ID: a changed ID goes to the current data set (and to its line of an analysis file).
    void ESampleIDExit();
    ZarvoHandle CSVHandle = 0;
    QString FCS20BaseName;
    QString LogFileName;
    bool AppendDenied = false;
    bool OverwriteDenied = false;
    // Sample fields and Apply Changes stay locked in analysis mode while an acquisition file is open.
    bool LockSampleFieldsInSession = true;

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
    bool IsMotorAtEOS() const;
    // Whether the pump has reached the end of its stroke, which ends Adjust Settings and a run: the driver's
    // end-of-stroke switch here.
    virtual bool IsPumpAtEnd();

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
    static int OnInstrumentTypeChanged(intptr_t host, short type);
    static bool OnFileWriteError(const char* message, const char* firstCaption, const char* secondCaption);

    ZarvoHandle EngineHandle = 0;
    ZarvoHandle RealDriver = 0;
    ZarvoHandle CurrentProtocol = 0;
    ZarvoHandle WorklistProtocol = 0;
    QTimer* StatusTimer = nullptr;
    QTimer* RefreshTimer = nullptr;
    bool SampleDrawDue = false; // a sample started whose events are not drawn yet
    QString BaseCaption;
    QString PhaseAfterRun;
    bool InstrumentAvailable = true;
    bool HasInstrument() const override { return InstrumentAvailable; }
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
    QString CommandLineDataFile;
    bool EngineStartFailed = false;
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
    // " Sample List Navigation ": previous and next sample while the left panel is out.
    QGroupBox* GroupBox2 = nullptr;
    // The window's own navigation group, in the client's top right corner: the previous and next sample
    // where the left panel, with the sample list and its buttons, is slid out and the worklist page is not
    // up. A window with a navigation of its own there (the eight plots') keeps it hidden.
    QGroupBox* GBAppNavigation = nullptr;
    QPushButton* BtnAppPreviousSample = nullptr;
    QPushButton* BtnAppNextSample = nullptr;
    virtual bool HasOwnSampleNavigation() const { return false; }
    virtual bool WorklistPageShown() const { return false; }
    // Shows GBAppNavigation where it is wanted, in its corner, and hides it elsewhere.
    void ShowAppNavigation();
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
    void BuildAnalysisControls();
    // Both drives an acquisition writes to have room; refusing, the operator is told and the log keeps it.
    bool CheckDiskSpace();
    void NextStep(QObject* sender);
    void Clean(const QString& protocol);
    // Asks the prompt; false when the operator cancelled and the run was aborted.
    bool AskPrompt(const QString& message);
    // The step's clocks; gives the step time remaining, 0 for a step without allocated time.
    int32_t ShowClocks();
    void AddLogEntry(int type, const QString& text);
    int Question(const QString& text, bool yesNo);
    // The working copies of this assay that a program left when it ended without closing its files, each
    // offered back by name: Yes finishes its data file and result CSV, No keeps it where it is.
    void OfferLeftWorkingCopies();

private:
    bool mInStatusTick = false;
    ZarvoHandle mOwnedEngine = 0; // made by StartEngine: shut down at hide
    int mSampleMaximum = 9999;
};
