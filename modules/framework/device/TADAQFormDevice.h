// The acquisition level of the plate-loader instruments: the loader frame with its nine buttons and tray
// picture (or the Vimo2 model's plain panel), the tray's load and eject, backflush and quick clean from the
// frame, the enabling of the loader's buttons by the run and tray state, and the instrument's removal.
#pragma once

#include "forms/TADAQFormBase.h"

#include <QString>

#include <cstdint>
#include <functional>

class IAutoLoaderClicks;
class ILoaderPanel;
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

class TADAQFormDevice : public TADAQFormBase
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
    virtual void RegisterCallbacks() {}
    virtual void DisableLoaderButtons();
    virtual void LockSampleControls();
    virtual void StartStopWorklist() {}
    virtual void OpenSettings();
    virtual void PauseResumeWorklist() {}
    using TADAQFormBase::NextStep;
    virtual void NextStep();
    virtual void AbortWorklist() {}
    virtual void StartBackflush();
    virtual void StartQuickClean();
    virtual void LoadEjectTray();
    virtual void OpenWorklistEditor();
    virtual void TrayStateChanged(int state);
    virtual void SelectAdjustSettingsWell() {}
    virtual void ShowSelectedWell(int, int) {}
    virtual void SetSampleInfo() {}
    virtual void SequencerProtocolComplete(bool) {}
    virtual void StartNewSession() {}
    // Ends a clean, the worklist and the run: the loader's worklist-abort, the instrument's removal.
    virtual void AbortAllTasks();
    virtual void BtTrovlaneClick() {}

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
    void HaltWorklist(bool) override {}

    // Registers the form's window number for the instrument's device notifications (at show).
    void RegisterDeviceNotification();
    // WM_DEVICECHANGE.
    virtual void DeviceChange(const TDeviceChangeMessage& message);
    void OnAutoLoaderCheckboxStatChanged();
    void BringButtonGroupToFront();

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
    QString SettingsIniPath;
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

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    // The command line the form reads at show (the program's by default).
    virtual QStringList CommandLine() const;

private:
    void StartClean(bool backflush);
    QPushButton* LoaderButton(int index) const;

    int32_t mWindowNumber = 0;
    int mPendingBeeps = 0;
    QMetaObject::Connection mUsbNotification;
    QMetaObject::Connection mUsbChange;
    QString mLastInterfaceClass;
};
