// The device form's embedded worklist editor page, PanelTrovlane: the plate grid and tube view, the
// fields of the selected containers, the worklist-wide and automation options, and the file commands.
// The form builds it once (TrovlaneEditorCreate) and reaches it through its operations.
#pragma once

#include "editor/ITrovlaneHost.h"
#include "editor/TPlateEditor.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSaveAlert;
class TWorklist;

class TPanelTrovlane : public QWidget
{
    Q_OBJECT
public:
    TPanelTrovlane(ITrovlaneHost& host, const TTrovlaneBuildPolicy& policy, QWidget* parent);
    ~TPanelTrovlane() override;

    TWorklist& Worklist() const { return *mWorklist; }
    TPlateEditor& Editor() { return *mEditor; }

    // Page-wide operations.
    void TrovlaneEditorShow();
    void ShowWorklistSettings();
    void UpdateWellControls();
    void ResetWorklistEventsToAcquire(int events);
    void SetWorklistModified(bool modified);
    bool WorklistModified() const { return mModified; }
    bool AutomationMode() const { return mAutomation; }
    // A worklist read elsewhere (the sequencer's file question, the command line) replaces the page's.
    void TakeWorklist(std::unique_ptr<TWorklist> worklist);
    // The per-user cleaning option: 0 Clean and Rinse, 1 Quick Clean, -1 none stored.
    int ReadCleaningOption() const;
    void WriteCleaningOption(int option) const;

    // File commands.
    void BtnOpenClick();
    bool BtnSaveWorklistClick();
    void BtClearClick();
    void BtnStartWorklistClick();
    void BtTrovlaneClick();
    // The form's close query: false keeps the form.
    bool TrovlaneClose();
    void btprintClick();

    // Value handlers.
    void AcquireSampleClick(bool raisedByControl = true);
    void EventsToAcquireExit();
    void OnTimeToAcquireExit();
    void SampleIDExit();
    void ReplicateCountChange(int index);
    void AutosaveSampleClick();
    void DilutionFactorExit();
    void OriginalVolumeExit();
    void MixTimeChange(int index);
    void MixSpeedChange(int index);

    // Worklist-option handlers.
    void byRowClick();
    void byColClick();
    void WashCapillaryClick();
    void WashCapillaryAndMixerClick();
    void MixEachWellClick();
    void QuickCleanFrequencyChange(int index);
    void RGCleanChange(int index, bool raisedByControl);
    void IntEditHighExit();
    void IntEditvlowExit();
    void IntEditlowExit();
    void cbWellTimeoutChange();
    void cbTubeTimeoutChange();
    void cbZarvoLinkClick();
    void CBClogClick();
    void ClogOperationClicked(int operation);
    void OnClogThExit();
    void cbWashTubesChange(int index);
    // The wash-tube pairs the build's policy offers.
    std::vector<TTextCode> WashTubeList() const;
    void cbAllowAppendClick();
    void cbCleanShutDownClick();
    void cbShutDownChange(int index);
    void BtSettinsFileClick();
    void WellEditExit();
    void Bflushexit();
    void QCleanExit();

    QString WorklistFileName;
    QString DefaultWorklistFileName;

    // Controls, by the form's names.
    QLabel* LFileName = nullptr;
    QGroupBox* GBWell = nullptr;
    QCheckBox* AcquireSample = nullptr;
    QLineEdit* EventsToAcquire = nullptr;
    QLineEdit* TimeToAcquire = nullptr;
    QLineEdit* SampleID = nullptr;
    QComboBox* ReplicateCount = nullptr;
    QCheckBox* AutosaveSample = nullptr;
    QComboBox* MixTime = nullptr;
    QComboBox* MixSpeed = nullptr;
    QGroupBox* AssayGroup = nullptr;
    QWidget* FerrowinPanel = nullptr;
    QLineEdit* DilutionFactor = nullptr;
    QLineEdit* OriginalVolume = nullptr;
    QWidget* LimitPanel = nullptr;
    QLineEdit* IntEditHigh = nullptr;
    QLineEdit* IntEditvlow = nullptr;
    QLineEdit* IntEditlow = nullptr;
    QCheckBox* cbRCS = nullptr;
    QComboBox* ReagentType = nullptr;
    QGroupBox* GBOrder = nullptr;
    QRadioButton* byRow = nullptr;
    QRadioButton* byCol = nullptr;
    QCheckBox* WashCapillary = nullptr;
    QCheckBox* WashCapillaryAndMixer = nullptr;
    QCheckBox* MixEachWell = nullptr;
    QComboBox* QuickCleanFrequency = nullptr;
    QLabel* LCleaningOption = nullptr;
    QGroupBox* RGClean = nullptr;
    QRadioButton* RGCleanRinse = nullptr;
    QRadioButton* RGQuickClean = nullptr;
    QCheckBox* cbWellTimeout = nullptr;
    QCheckBox* cbTubeTimeout = nullptr;
    QCheckBox* cbZarvoLink = nullptr;
    QGroupBox* GBAutomation = nullptr;
    QLineEdit* Settings = nullptr;
    QPushButton* BTnSettings = nullptr;
    QLineEdit* WellEdit = nullptr;
    QLineEdit* EdBflush = nullptr;
    QLineEdit* EdQClean = nullptr;
    QCheckBox* CBClog = nullptr;
    QGroupBox* GBClogOperation = nullptr;
    QRadioButton* Bflush = nullptr;
    QRadioButton* QC = nullptr;
    QRadioButton* Abort = nullptr;
    QLineEdit* ClogTh = nullptr;
    QComboBox* cbWashTubes = nullptr;
    QCheckBox* cbAllowAppend = nullptr;
    QCheckBox* cbCleanShutDown = nullptr;
    QComboBox* cbShutDown = nullptr;
    QGroupBox* GBTrovlaneButton = nullptr;
    QPushButton* BtStart = nullptr;
    QPushButton* BtOpen = nullptr;
    QPushButton* Btsave = nullptr;
    QPushButton* BtClear = nullptr;
    QPushButton* btprint = nullptr;
    QPushButton* BtTrovlane = nullptr;
    QCheckBox* btpreview = nullptr;
    QGroupBox* GBAssay = nullptr;
    QComboBox* Assay = nullptr;
    std::unique_ptr<TSaveAlert> SaveAlert;

    // Page state.
    int DefaultEventsToAcquire = 1000;
    int DefaultsDocVersion = 0;
    int AssayIndex = 0;
    bool PerContainerMixing = false;
    int EventsMaximum = 20000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(const TTrovlaneBuildPolicy& policy);
    void NewEmptyWorklist(int reserveFrom, int events);
    void LinkWorklist();
    bool IsCheckAssay() const;
    bool Running() const { return mHost.WorklistRunning(); }
    // The page's message, with its one "OK".
    static void ShowMessage(const QString& text);
    // The save dialog; a chosen file saves the worklist. False when cancelled or not saved.
    bool SaveThroughDialog();
    void StoreContainerFields();
    void SetQuickCleanEntry(bool offered);
    void ChooseFrequency(int interval);
    void ShowClogOperation(int operation);
    // The current container moved one step back in the worklist's order.
    void StepBack(int& row, int& column) const;

    ITrovlaneHost& mHost;
    TTrovlaneBuildPolicy mPolicy;
    std::unique_ptr<TWorklist> mWorklist;
    std::unique_ptr<TPlateEditor> mEditor;
    bool mModified = false;
    bool mAutomation = false;
    bool mUpdating = false;
};

// Builds the page once, from the device form's show.
TPanelTrovlane* TrovlaneEditorCreate(ITrovlaneHost& host, const TTrovlaneBuildPolicy& policy, QWidget* parent);
