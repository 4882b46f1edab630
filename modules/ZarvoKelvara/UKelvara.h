// The quantitation window: the eight-plot window with two coupled plots (beads selected by a rectangle on
// plot 1, their fluorescence histogram on plot 2), the plate map, the well details list and the standard
// curve, on the quantitation build's engine and the older framework build.
#pragma once

#include "TAEightPlotForm.h"
#include "TKelvaraPlate.h"
#include "TKelvaraWellList.h"
#include "device/ILoaderPanel.h"

#include <QStringList>

#include <memory>

class QButtonGroup;
class QTableWidget;
class TACommonZarvo;
class TAStdCurveDlg;
class TAStdSetupDlg;
class TFormKelvaraPrint;
class TKelvaraPlateGrid;
class TKelvaraTubeView;
class TKelvaraTip;

namespace Kelvara
{
// The worklist page of this build: no timeouts, cleaning choice or shutdown tube; link mode by the record
// version; its wash-tube pairs; special tubes 11 to 16.
TTrovlaneBuildPolicy WorklistPagePolicy();
} // namespace Kelvara

class TAKelvara : public TAEightPlotForm
{
    Q_OBJECT
public:
    explicit TAKelvara(TACommonZarvo& common, QWidget* parent = nullptr);
    ~TAKelvara() override;

    static TAKelvara* Instance(); // AKelvara: null when none

    static inline const QString kFirmware = QStringLiteral(
        "Sorry, the instrument firmware must be upgraded in order to acquire with Zarvo Kelvara\u2122.");
    static inline const QString kRecalculateWarning = QStringLiteral("Well settings have changed. Please Recalculate.");
    static inline const QString kMFIWarning = QStringLiteral("MFI would be recomputed after the dataset is saved.");
    static inline const QString kDefaultStdQtys = QStringLiteral("0.313,0.625,1.25,2.5,5.000,10.000,20.000,40.000,");
    static inline const QString kDefaultUnit = QString::fromLatin1("\xB5g/mL");
    // The gate of plot 1's rectangle alone (the marker's region is the first region, "R1").
    static inline const QString kRectGate = QStringLiteral("Plot 1 Rectangular Gate");

    // Instrument types 1 to 6 as the eight-plot table has them; every other type is six channels.
    EightPlot::TInstrumentConfig InstrumentConfig(int type) const override;
    void SetupCompensationPanel() override;
    int GetMaxConcentration() override;
    void ApplyPlotParams() override;
    void SetPlotAxisParameter(int plot, int parameter, bool redraw, int axis) override;
    void OnPlotActionMenuClicked(int plot, int tag, int position) override;
    void ApplyPlotGate(int plot, const QString& gate) override;
    void CloseDataFiles(const QString& fileName, bool abandon) override;
    void SequenceFinished(QObject* sender) override;
    // The run's data file opened for analysis: data set 0 loaded and its well selected.
    void SequencerProtocolComplete(bool showLog) override;
    // The end of a run's data file opened for analysis; false (told, logged) when it cannot be opened.
    bool OpenRunForAnalysis(const QString& fileName);
    // An opened data file's wells take their data sets and MFIs from it, and the list is made anew.
    void BtnOpenDataSetClick() override;
    void ShowCurrentSample() override;
    // Storing a sample recomputes the MFIs a parameter change left waiting for it.
    bool SaveCurrentSample() override;
    // A new session's wells and list start from the engine's records.
    bool StartNewSession(intptr_t& session, intptr_t& csvFile) override;
    // Settings applied to several samples: their MFIs and the curve recomputed.
    void BtnApplyChangesClick() override;
    bool BtnRetrieveSettingsClick() override;
    // The list's labels after an edited sample ID.
    void SampleIDLeft();
    // The left panel 188 wide, the client beside it.
    void OnShowLeftPanelClicked() override;
    // The data set of a well (index 0-111) shown; a well without one clears plots, results and selections.
    void OpenWellDataset(int index);
    // Only plots 1 and 2 change kind; any other number is ignored.
    void ShowAsDotPlot(int plot, bool redraw) override;
    void ShowAsHistogram(int plot, bool redraw) override;
    // Plots 1 and 2 redrawn by the mask; a change of plot 2 recalculates the curve from its MFIs.
    void RefreshPlotsByMask(uint16_t mask) override;
    // "Enable Rectangular Region": plot 1's one rectangle switched on or off, plot 2 gated by it or not.
    void OnCBPlot1RectRegionClicked();
    void ShowSelectedWell(int row, int column) override;
    void ShowInstrumentSettings() override;
    void LoadInstrumentSettings() override;
    void FormShownHook() override;
    // The plate map hidden while adjusting; the adjust group clear of the button group's strip.
    void SetAdjustMode(bool on) override;
    // Both laser lamps follow the power and the laser line.
    void ShowPowerState(bool on) override;
    void ShowLaserState() override;
    // Plots 1 and 2 side by side over the plate map and the well details list.
    void OnPAppClientResize() override;
    QPoint SampleNavigationPlace(const QSize& size) const override;
    void PlaceInGrid(int n, const EightPlot::TPlotLayout& layout) override;
    int PlotWidth() const;

    // The five PMT tracks hold the voltage in volts: the label follows the track, the end of a drag sends
    // it (read back, shown and logged when refused) and writes it into the row's edit.
    static constexpr int kVoltageTracks = 5;
    void OnPMTrackChange(int pmt);
    void OnPMTrackScroll(int pmt, int code, int position);
    void TracksFollowVoltages();

    // The forward-scatter gain box: step = item + 1 (4 outside 0..7), sent and read back when refused.
    void OnCbFSCGainChanged(int item);
    // The fine gain of the forward-scatter channel, 100 to 200 %.
    void ShowFineGain(int value);
    // The engine's software fine gain of the forward-scatter channel: its channel by instrument type, its
    // track's labels, and the send at the end of a drag, read back and logged when refused.
    int FineGainChannel() const;
    void OnFineGainTrackChange();
    void OnFineGainTrackScroll(int code, int position);

    // The window's worklist buttons do what the loader frame's do and take their enabled state (three also
    // their caption) from them after each click and after a change of the tray's state.
    void MirrorLoaderButtons();
    void TrayStateChanged(int state) override;
    void SetAnalysisMode(bool analysis) override;

    // The plate map.
    void CreatePlateMap();
    void ResetPlateMapTypes() { mPlate.ResetTypes(); }
    void ClearWellSelection() { mPlate.ClearWellSelection(); }
    void ClearTubeSelection() { mPlate.ClearTubeSelection(); }
    void BuildWellTypesMenu();
    void OnSCWellTypesMenuPopup();
    void OnSCWellMenuClicked(int tag, bool shift);
    void OnBtnHideTubesClicked();
    // The plate map laid out for the tubes' state, left of the loader frame when that is in sight.
    void LayOutPlateMap();
    int PlateMapRoom() const;
    void RepaintPlateMap();
    // The well of the shown data set selected on the plate map (nothing for -1).
    void SelectWellOfCurrentDataset(int well);
    Kelvara::TPlateModel& Plate() { return mPlate; }
    Kelvara::TEnginePort EnginePort() const;
    bool TubesHidden() const { return mTubesHidden; }

    // The well details list.
    void FillWellDetails(bool reread);
    void OnRGWellListSortOrderChanged();
    void OnListWellDetailsClicked();
    void OnBtnExpandGridClicked();
    int SortOrder() const;

    // The standard curve.
    void BtnRecalculateClick();
    void ChangeStdCurveParameter(int parameter);
    // "Setup": the dialog's lists, unit and parameter into the engine, only what changed.
    void BtnStdSetupClick();
    // "Std Curve": recalculated and shown (analysis with a data file open).
    void OnShowStdCurveClicked();
    // "Export Std Curve CSV": the fit and the well list, written whole or not at all.
    void OnBtnExportStdCurveCSV();
    // Writes the file (a temporary beside it, renamed over it); false with the reason.
    bool WriteStdCurveCSV(const QString& path, QString& error);
    // The list as the CSV and the report take it: the header, then the rows.
    std::vector<QStringList> WellListTable() const;
    void OnBtnExportPlateSettingsClicked();
    void OnBtnImportPlateSettingsClicked();
    // Unsaved analysis changes, when a data file is open for analysis.
    void MarkAnalysisChanged();
    TAStdSetupDlg* StdSetupDlg() const { return mStdSetupDlg.get(); }
    // The report of the current sample: previewed or printed; a print ends done or failed.
    void PrintResults() override;
    bool CanPrint() override;
    TFormKelvaraPrint* FormKelvaraPrint() const { return mPrint.get(); }
    // Each position's type, quantity, dilution, replicate and selection, a line each, then the list's current
    // row's well (the runner's "positions").
    QStringList PositionLines();
    TAStdCurveDlg* StdCurveDlg() const { return mStdCurveDlg.get(); }

    // Controls, by their names.
    QGroupBox* gbPlateMap = nullptr;
    TKelvaraPlateGrid* SCPlateGrid = nullptr;
    TKelvaraTubeView* SCTubeView = nullptr;
    QGroupBox* Legend = nullptr;
    QPushButton* BtnHideTubes = nullptr;
    QPushButton* BtnStdSetup = nullptr;
    QPushButton* BtnExportPlate = nullptr;
    QPushButton* BtnImportPlate = nullptr;
    QLabel* lbWellMapInfo = nullptr;
    QMenu* pmSCWellTypes = nullptr;
    QMenu* StandardMenu = nullptr;
    QMenu* UnknownDilutionMenu = nullptr;
    QMenu* ControlDilutionMenu = nullptr;
    QGroupBox* gbWellList = nullptr;
    QTableWidget* listWellDetails = nullptr;
    QGroupBox* RGWellListSortorder = nullptr;
    QButtonGroup* SortGroup = nullptr;
    QLabel* lbRecalculateWarning = nullptr;
    QLabel* lbMFIError = nullptr;
    QPushButton* BtnExpandWellGrid = nullptr;
    // How far the expanded well list reaches left: over plot 2's place, never over plot 1.
    int WellGridShift = 280;
    int ExpandButtonGrowth = 0;
    QPushButton* BtnShowStdCurve = nullptr;
    QPushButton* BtnRecalculate = nullptr;
    QPushButton* BtnExportStdCurveCSV = nullptr;
    QComboBox* CbFSCGain = nullptr;
    TKelvaraTip* WellTip = nullptr;
    QCheckBox* cbPlot1RectRegion = nullptr;
    QGroupBox* GBKVAcquisition = nullptr;
    QPushButton* BtnKVTrovlane = nullptr;
    QPushButton* BtnKVStartStop = nullptr;
    QPushButton* BtnKVThreshold = nullptr;
    QPushButton* BtnKVPauseResume = nullptr;
    QPushButton* BtnKVNext = nullptr;
    QPushButton* BtnKVAbort = nullptr;
    QPushButton* BtnKVBackflush = nullptr;
    QPushButton* BtnKVQuickClean = nullptr;
    QPushButton* BtnKVLoadEject = nullptr;

    QStringList StdQtyList;
    QStringList DilutionList;
    QString StdCurveUnit;
    bool MFIPending = false;
    bool WellSettingsChanged = false;
    bool ListRowGuard = false;
    // The last list's rows, beside the grid's.
    std::vector<Kelvara::TWellRow> WellRows;

protected:
    void FormShow() override;
    void LbPM1Change() override;
    void LbPM2Change() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The group holds the window's own acquisition buttons in acquisition.
    bool ButtonGroupHasContent() const override { return true; }

private:
    void BuildPlateMap();
    void BuildWellList();
    void BuildStdCurveButtons();
    void BuildAcquisitionButtons();
    struct TMirroredButton
    {
        QPushButton* Window;
        ELoaderButton Frame;
        bool Caption;
    };
    std::vector<TMirroredButton> MirroredButtons() const;
    void AddPlot1Rectangle();
    void ReadStdCurveUnit();

    TACommonZarvo& mCommon;
    std::unique_ptr<TAStdSetupDlg> mStdSetupDlg;
    std::unique_ptr<TAStdCurveDlg> mStdCurveDlg;
    std::unique_ptr<TFormKelvaraPrint> mPrint;
    Kelvara::TPlateModel mPlate;
    bool mTubesHidden = false;
};
