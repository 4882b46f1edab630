// The acquisition level of the plate-loader instruments: the loader frame with its nine buttons and tray
// picture (or the Vimo2 model's plain panel), the tray's load and eject, backflush and quick clean from the
// frame, the enabling of the loader's buttons by the run and tray state, and the instrument's removal.
#pragma once

#include "editor/ITrovlaneHost.h"
#include "forms/TADAQFormBase.h"

#include <QString>

#include <cstdint>
#include <functional>

class IAutoLoaderClicks;
class ILoaderPanel;
class IWorklistPage;
class QKeyEvent;
class QObject;

// A device-change message as the form's handler takes it.
struct TDeviceChangeMessage
{
    static constexpr uint32_t kRemoveComplete = 0x8004;
    static constexpr uint32_t kDeviceInterface = 5;
    uint32_t event = 0;
    uint32_t deviceType = 0;
    QString interfaceClass; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};

class TADAQFormDevice : public TADAQFormBase, public ITrovlaneHost
{
    Q_OBJECT
public:
    static inline const QString kInstrumentInterface = QStringLiteral("{5DA666E0-A683-11D4-BE1A-000398237A08}");
    static inline const QString kSequencerProtocol = QStringLiteral("Zarvo Sequencer");

    explicit TADAQFormDevice(QWidget* parent = nullptr);
    ~TADAQFormDevice() override;

    static TADAQFormDevice* Current(); // the device form program-wide; null when none
    // The window number the form registers for device notifications: unique in the program.
    int32_t WindowNumber() const { return mWindowNumber; }

    // The form's own operations.
    virtual void WorklistEditKeyPress(QKeyEvent*) {}
    // Called by the constructor, so C++ runs this level's: a descendant changes what the frame's buttons
    // do by overriding the nine operations below, or hands the frame a component of its own with
    // SetAutoManager.
    virtual IAutoLoaderClicks* CreateAutoManager(TADAQFormDevice& owner);
    void SetAutoManager(IAutoLoaderClicks* manager);
    virtual void SetDilutionInfo(float, float) {}
    // The library's callbacks of the worklist run, after SetUDAQFormDevicePointer (the show's, with an engine).
    virtual void RegisterCallbacks();
    virtual void DisableLoaderButtons();
    virtual void LockSampleControls();
    void StartStopWorklist() override;
    virtual void OpenSettings();
    virtual void PauseResumeWorklist();
    using TADAQFormBase::NextStep;
    virtual void NextStep();
    virtual void AbortWorklist();
    virtual void StartBackflush();
    virtual void StartQuickClean();
    virtual void LoadEjectTray();
    virtual void OpenWorklistEditor();
    virtual void TrayStateChanged(int state);
    // The adjust-settings well the operator picks; false (row and column 0) when cancelled.
    virtual bool SelectAdjustSettingsWell(int& row, int& column);
    virtual void ShowSelectedWell(int row, int column);
    virtual void SetSampleInfo(int number, const QString& sampleId, float dilutionFactor, float originalVolume,
                               bool autosave, int events);
    virtual void SequencerProtocolComplete(bool showLog);
    // New Data Set for the run; the handles of the open data set, true when one is open.
    virtual bool StartNewSession(intptr_t& session, intptr_t& csvFile);
    // Ends a clean, the worklist and the run: the loader's worklist-abort, the instrument's removal.
    virtual void AbortAllTasks();
    virtual void BtTrovlaneClick();
    // The library aborted the run (its abort-protocol callback).
    void ProtocolAborted();
    // Whether Start may start a run (the assay window's say).
    virtual bool CanStartWorklist() { return true; }
    // Whether a start asks how to take the worklist; without the question the sequencer asks for its file.
    virtual bool OffersWorklistChoice() const { return true; }
    // Whether the title bar offers the worklist editor in analysis (a window without analysis does not).
    virtual bool OffersWorklistEditor() const { return true; }
    void ShowWorklistError(const QString& text);
    void ShowEventLog();

    // The reactions to the library's questions and progress (one per callback of the run).
    bool AskLoadSamples();
    bool AskEjectedTrayWarning();
    bool AskCheckTubes(int& row, int& column);
    bool AskBackflushContainer(int& row, int& column);
    bool AskQuickCleanContainer(int& row, int& column);
    // The chosen worklist's path into the library's 1024-byte buffer; false when none was chosen or the
    // path does not fit.
    bool AskWorklistFile(char* buffer);
    bool AskSettings();
    void SamplingStarted(ZarvoHandle protocol);
    void SamplingEnded();
    void AdjustSettingsStarted(ZarvoHandle protocol);
    void AdjustSettingsEnded();
    void AdjustSettingsAborted();
    void CleanStarted(bool backflush, ZarvoHandle protocol);
    void CleanEnded(bool backflush);
    void ProtocolStatus(const QString& text, int first, int second);
    void LoadError(const QString& text);
    void ReplicatesEnded();
    void PauseStateChanged(bool running);
    void StartingNextReplicate();
    void TrayMovingChanged(bool moving);
    void ShowTrayStatus(const QString& text);
    static void LogWorklistMessage(int type, const QString& text);

    // The program-wide current container: row 0 a tube, row -1 none.
    static int CurrentContainerRow;
    static int CurrentContainerColumn;
    // Each callback of the library as it arrives ("LoadSampleMsg", "ShowSelectedWell 1 2" ...): the runner's.
    static std::function<void(const QString&)> CallbackTrace;
    static void Trace(const QString& text);
    static constexpr int kWorklistBufferSize = 1024;

    // ITrovlaneHost: the worklist page's view of the form.
    ZarvoHandle AssayEngine() const override { return EngineHandle; }
    QString SettingsIniPath() const override { return mSettingsIniPath; }
    bool IsAnalysisMode() const override { return AnalysisMode; }
    void SetCurrentContainer(int row, int column) override;
    virtual void PrintWorklist(bool preview) override;
    void TrovlanePageShown(bool shown) override;
    // While the worklist page is up, the client is at least as wide as the page's layout needs.
    int ClientLeastWidth() const override;
    bool WorklistPageShown() const override;
    bool WorklistRunning() const override { return WorklistProtocol != 0; }
    int CurrentRow() const override { return CurrentContainerRow; }
    int CurrentColumn() const override { return CurrentContainerColumn; }
    int GetNextContainer(int& row, int& column) override;

    // The worklist page the build's policy made at the first show (none without the editor).
    IWorklistPage* WorklistPage = nullptr;
    // The title bar's "Worklist Editor": the editor page in analysis mode.
    QPushButton* BtnShowTrovlane = nullptr;

    // Overrides of the base.
    void ActionThresholdExecute(QObject* sender) override;
    void BtnAcqAnalysisClick() override;
    void SetAdjustMode(bool adjusting) override;
    void EnableSampleControls(bool enable) override;
    void SetReadyForNextSample(bool ready) override;
    void UpdateErrorCounts() override;
    void ProtocolStopped() override;
    void UpdateLoaderButtons() override;
    void SetAnalysisMode(bool analysis) override;
    void HaltWorklist(bool abort) override;
    void ActionStartExecute() override;
    void ActionEscapeExecute() override;

    // Registers the form's window number for the instrument's device notifications (at show).
    void RegisterDeviceNotification();
    // WM_DEVICECHANGE.
    virtual void DeviceChange(const TDeviceChangeMessage& message);
    void OnAutoLoaderCheckboxStatChanged();
    void BringButtonGroupToFront();
    // Whether the sliding group holds anything to show; an assay window with acquisition buttons of its own
    // in the group says so.
    virtual bool ButtonGroupHasContent() const;

    // The beeps of a new error or warning: one call each (the default sounds the bell), the next two on
    // BeepTimer's 200 ms ticks.
    std::function<void()> BeepHook;
    QTimer* BeepTimer = nullptr;
    void BeepTick();
    int PendingBeeps() const { return mPendingBeeps; }
    // Demo mode ignores device removal (the instrument data module's).
    virtual bool InDemoMode() const;

    ILoaderPanel* AutoLoader = nullptr;
    QWidget* Vimo2AcquisitionGroupBox = nullptr;
    IAutoLoaderClicks* AutoManager = nullptr;
    QString SettingsFileArg;
    QString WorklistFileName;
    QString DefaultWorklistFileName;
    bool WorklistPaused = false;
    bool TrayEjected = false;
    bool QuickCleanRunning = false;
    bool BackflushRunning = false;
    bool AutomationMode = false;
    bool WorklistModified = false;
    bool LeftPanelWasHidden = false;
    // The older build's loader: no tray-moving state (no query at show, no loader-state callback), and an
    // abort during a clean ends the clean it started, never a "MaybeClean Protocol" of the frame's.
    bool FollowsTrayMoving = true;
    bool AbortEndsMaybeClean = true;

    void StopForShutdown() override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    // Tab walks only what a person sees: while the worklist page is up, the client's controls under it are
    // passed over.
    bool focusNextPrevChild(bool next) override;
    bool UnderWorklistPage(const QWidget* widget) const;
    // The command line the form reads at show (the program's by default).
    virtual QStringList CommandLine() const;

private:
    void StartClean(bool backflush);
    QPushButton* LoaderButton(int index) const;

    QString mSettingsIniPath;
    int32_t mWindowNumber = 0;
    int mPendingBeeps = 0;
    QMetaObject::Connection mUsbNotification;
    QMetaObject::Connection mUsbChange;
    QString mLastInterfaceClass;
    // The worklist page is up (told before the page shows or hides).
    bool mPageUp = false;
};
