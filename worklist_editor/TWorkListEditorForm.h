// The worklist editor's main window: it owns the worklist being edited, shows its plate as the grid and its
// tube places as the rack (the framework's selection in the editor's layout), the assay with its defaults,
// the selected samples' settings, the run options, and moves the worklist to and from its binary and CSV
// files. Every question goes through the dialog seam.
#pragma once

#include "TEditorWorklist.h"
#include "TTrovlaneCsv.h"
#include "editor/TPlateEditor.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TAZarvoMsg;
class TSaveAlert;
class TWashAndMixAlert;

// The shared message form as this program has it: 470 x 193, green 13-pixel Arial text.
void SetUpTrovlaneMsg(TAZarvoMsg& msg);

// A number edit held to its bounds when it is left.
class TNumberEdit : public QLineEdit
{
public:
    TNumberEdit(bool whole, double lower, double upper, QWidget* parent);

    bool Whole;
    double LowerBound;
    double UpperBound;
    // The text as a number, 0 when it is none.
    double Value() const;
    // Whether the text is a finite number: "nan", "inf" or letters are none, and change no well.
    bool HoldsNumber() const;
    // The value clamped into the bounds.
    double BoundedValue() const;
};

class TWorkListEditorForm : public QWidget
{
public:
    // versionText follows "Trovlane " in the caption.
    explicit TWorkListEditorForm(const QString& versionText, QWidget* parent = nullptr);
    ~TWorkListEditorForm() override;

    // A new worklist (plate format 0, document version 4) replaces the one edited; the tube items are
    // made anew on its tube places, the wash positions reserved, nothing selected.
    void NewWorklist();

    TEditorWorklist& Worklist() { return *mWorklist; }
    // The plate grid fPlateGrid, the tube view TubeView, the 16 tube items (TubeItems[1..16]) and the
    // selection state.
    TPlateEditor& Plate() { return *mPlate; }
    bool Modified = false;

    // What the CSV export and import read of the window.
    TCsvWindowValues CsvValues() const;

    // Controls, by their form names.
    QComboBox* Assay = nullptr;
    QGroupBox* WellGroup = nullptr;
    QCheckBox* AcquireSample = nullptr;
    TNumberEdit* EventsToAcquire = nullptr;
    QLineEdit* SampleID = nullptr;
    // "No", "2" .. "8"; up to "15" while only tube places are selected.
    QComboBox* ReplicateCount = nullptr;
    QCheckBox* AutosaveSample = nullptr;
    QRadioButton* byRow = nullptr;
    QRadioButton* byCol = nullptr;
    QCheckBox* WashCapillary = nullptr;
    QCheckBox* WashCapillaryAndMixer = nullptr;
    QCheckBox* MixEachWell = nullptr;
    QComboBox* MixTime = nullptr;
    QComboBox* MixSpeed = nullptr;
    QComboBox* QuickCleanFrequency = nullptr;
    QGroupBox* AssaySpecificGroupBox = nullptr;
    QWidget* FerrowinPanel = nullptr;
    QWidget* SolvanePlusPanel = nullptr;
    QLabel* LbDilutionFactor = nullptr;
    QLabel* LbOriginalVolume = nullptr;
    QLabel* LbmL = nullptr;
    TNumberEdit* DilutionFactor = nullptr;
    TNumberEdit* OriginalVolume = nullptr;
    QCheckBox* cbRCS = nullptr;
    QLabel* LbLimits = nullptr;
    QLabel* LbVeryLow = nullptr;
    QLabel* LbLow = nullptr;
    QLabel* LbMedium = nullptr;
    TNumberEdit* IntEditvlow = nullptr;
    TNumberEdit* IntEditlow = nullptr;
    TNumberEdit* IntEditmedium = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* BtnOpenWorklist = nullptr;
    QPushButton* BtnSaveWorklist = nullptr;
    QPushButton* BtnXL = nullptr;
    QPushButton* BtnExport = nullptr;
    QPushButton* Button1 = nullptr;

    TSaveAlert* SaveAlert = nullptr;
    TWashAndMixAlert* WashAndMixAlert = nullptr;

    // The assay choice; byOperator false for loading, which asks nothing and changes no well.
    void AssayChange(bool byOperator);
    void AcquireSampleClick();
    void EventsToAcquireExit();
    void SampleIDExit();
    void ReplicateCountChange();
    void AutosaveSampleClick();
    void DilutionFactorExit();
    void OriginalVolumeExit();
    void WashCapillaryClick();
    void WashCapillaryAndMixerClick();
    void MixEachWellClick();
    void MixTimeChange();
    void MixSpeedChange();
    void QuickCleanFrequencyChange();
    void OnEnableRCSClick();
    void LimitExit(TNumberEdit* edit);
    void btClearClick();
    void UpdateSampleControls();
    void ShowWorklist();

    void BtnSaveWorklistClick();
    void BtnOpenWorklistClick();
    void BtnXLClick();
    void BtnExportClick();
    // "Print": the window's picture on the default printer, no dialog.
    void Button1Click();
    // Whether the window may close now (the save alert when there are changes).
    bool FormCloseQuery();

    // The assay list's entry shown last (what a choice of another entry is compared with).
    int ShownAssayEntry = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The show-time set-up; buildList only at the first showing.
    void FormShow(bool buildList);
    // The entry of an assay code in the list; -1 when the list has none.
    int EntryOfCode(int code) const;
    int CodeOfEntry(int entry) const;
    void ReplaceWorklist(std::unique_ptr<TEditorWorklist> worklist);
    void ClearSelections();
    void ClearAcquireMarks();
    void ForEachPlace(const std::function<void(TWell&)>& change);
    // The wells and the sample tubes 1-10.
    void ForEachSamplePlace(const std::function<void(TWell&)>& change);
    void ForSelection(const std::function<void(TWell&)>& change);
    // Reset without the show-time set-up.
    void ResetWorklist();
    void ShowMessage(const QString& text);
    // The save dialog and the save; false when cancelled or failed.
    bool SaveThroughDialog();
    // The save alert before the worklist is replaced; false when the operator keeps it.
    bool MayReplace();
    // The wash options: whether the positions they need may be taken (asking when they hold samples).
    bool CanWashCapillary();
    bool CanWashCapillaryAndMixer();
    void WriteEnterFields(TWell& well);

    std::unique_ptr<TEditorWorklist> mWorklist;
    // After the worklist: the grid and the tube view go with it before the worklist they draw.
    std::unique_ptr<TPlateEditor> mPlate;
    QString mCaption;
    bool mShown = false;
    bool mListBuilt = false;
};
