// The apoptosis-enzyme window: the eight-plot window with one fixed analysis on plots 1 to 3 (a region gate
// on plot 1, a quadrant marker with two tilted arms on plot 2 and, with both peptides, plot 3), the reagent
// mode, the apoptosis results table and the one-page report, on the apoptosis-enzyme build's engine.
#pragma once

#include "TAEightPlotForm.h"
#include "TDrevaneTables.h"

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TACommonZarvo;
class TFormDrevanePrint;
class TKrelObliqueCrossCursor;

class TADrevane : public TAEightPlotForm
{
    Q_OBJECT
public:
    explicit TADrevane(TACommonZarvo& common, QWidget* parent = nullptr);
    ~TADrevane() override;

    static TADrevane* Instance(); // ADrevane: null when none

    static inline const QString kModeQuestion = QStringLiteral(
        "Changing this option will require Adjust Settings to be repeated. Do you want to continue?");

    // Every instrument type runs the window: 1 to 5 as the table has them, any other as six channels without SSC.
    EightPlot::TInstrumentConfig InstrumentConfig(int type) const override;
    void SetupCompensationPanel() override;
    void ApplyPlotParams() override;
    void FillChannelMenu() override;
    void OnAxisClicked(int plot, int axis) override;
    void OnPlotMenuPopup(int plot) override;
    void OnPlotActionMenuClicked(int plot, int tag, int position) override;
    void UpdateResultsBox(int plot, int index) override;
    void SetPlotAxisParameter(int plot, int parameter, bool redraw, int axis) override;
    void UpdateToolButtons() override;
    void SetPlotCursorsActive(bool active) override;
    void OnMarkerCursorChange(TKrelCustomCursor* cursor) override;
    QString NewPlotMarkerName(int plot, int slot) const override;
    // The plot groups at the mode's lefts.
    void OnPAppClientResize() override;

    void LoadInstrumentSettings() override;
    void ShowInstrumentSettings() override;
    void SetAdjustMode(bool on) override;
    void UpdateAnalysisControls() override;
    void EnableAnalysisControls(bool enable) override;
    void ApplyAcquisitionSettings() override;
    void ApplyTerminationCount() override;
    void UpdateChannelBaseline() override;
    void ResetSampleFields() override;
    void UpdateDisplays() override;
    void FormShownHook() override;
    void ProtocolStopped() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void ActionStartExecute() override;
    void ActionThresholdExecute(QObject* sender) override;
    void ShowCurrentSample() override;
    void PrintResults() override;
    bool CanPrint() override;
    void BtnAcqAnalysisClick() override;

    // The mode (part of the window's own state only through the engine).
    void OnDrevaneOptionChanged(QObject* sender, int index);
    void OnRGPlot1YAxisOptionChanged(int index);
    int DrevaneMode() const;
    void FillApoptosisResults();
    // The refresh list: the window's alone, never the engine's, and no change of the data.
    void OnCBRefreshRate();

    // Gates and markers of the fixed analysis.
    void DefinePlotGate(int plot, const QString& marker);
    void RemoveFirstMarker(int plot, uint16_t& mask);
    void GatePlot2ByFirstGate();
    void UngatePlot(int plot);
    void SetGatingMarkerActive(bool flag);
    void OnEnableGatingClicked();
    void OnDPQuadStatCursChanged(TKrelCustomCursor* cursor);
    void OnQuadStatPosChanged() { QuadPositionEdited = true; }
    void OnQuadStatPositionSetClicked();
    void OnQuadStatEditExit(int edit); // 0 X, 1 Y, 2 Angle X, 3 Angle Y
    // The gating rule: plot 1's gate may be edited with full access while adjusting, or in analysis with
    // no acquisition data set open.
    bool GateEditable() const;
    bool GatingSecondHalf() const;
    // The engine's marker type of the plot's slot 0; 0 without a marker.
    int FirstMarkerType(int plot) const;
    QString GateDefinition(const QString& gate) const;
    // The quadrant marker of plot 2's slot 0, or null.
    TKrelCustomCursor* Plot2Quadrant() const;
    // The results table as printed: label, count, cells, %, X mean, Y mean; row 0 the headers.
    QList<QStringList> ResultsTable(int plot) const;

    QAction* GatingMarkerItem = nullptr;
    std::array<std::unique_ptr<TKrelCustomCursor>, 2> RemovedGatingCursors;
    bool QuadPositionEdited = false;
    std::unique_ptr<TFormDrevanePrint> FormDrevanePrint;

    // Controls, by their names.
    QGroupBox* GBDrevaneOptions = nullptr;
    QButtonGroup* RGDrevaneOption = nullptr;
    std::array<QRadioButton*, 3> DrevaneOptionItems{};
    QLabel* Label59 = nullptr;
    QGroupBox* GBPlot1YAxis = nullptr;
    QButtonGroup* RGPlot1YAxisOptions = nullptr;
    std::array<QRadioButton*, 2> Plot1YAxisItems{};
    QCheckBox* cbEnableGating = nullptr;
    QGroupBox* GBPlot2QuadStat = nullptr;
    QLineEdit* LCursX = nullptr;
    QLineEdit* LCursY = nullptr;
    QLineEdit* LCurAngle1 = nullptr;
    QLineEdit* LCurAngle2 = nullptr;
    QPushButton* BtChangeXCurs = nullptr;
    QGroupBox* gbAnalysisResults = nullptr;
    QWidget* GBResultsP2 = nullptr;
    QWidget* GBResultsP3_QuadStat = nullptr;
    QWidget* GBHideP2Stats = nullptr;
    QWidget* GBHideP3Stats = nullptr;
    QComboBox* CbFSCGain = nullptr;
    QLabel* LbFSCFineGainVal = nullptr;
    // Per plot 2 and 3 (index 0 and 1): the headers (%, X mean, Y mean) and six rows of label + 5 values.
    struct TResultsBlock
    {
        QLabel* percentHeader = nullptr;
        QLabel* xHeader = nullptr;
        QLabel* yHeader = nullptr;
        std::array<QLabel*, 6> rowLabels{};
        std::array<std::array<QLabel*, 5>, 6> values{};
    };
    std::array<TResultsBlock, 2> Results;
    // The channel selector's items of the seven remembered parameters (RED, YLW, GRN, SSC-Log, SSC-Lin,
    // FSC-Log, FSC-Lin); null when the engine has none.
    std::array<QAction*, 7> RememberedItems{};

protected:
    void FormShow() override;

private:
    void BuildDrevaneControls();
    void BuildResultsTable();
    void ShowPmtControls(bool ylw, bool grn, bool ssc, bool nir);
    void ReadPmtVoltages();
    void SetMarkerCSV(int plot, int16_t plotFlags, int16_t markerFlags);
    void SetAxisByName(int plot, const char* name, int axis);
    int FindParameter(const char* name) const;
    void FillResultsBlock(int block, int plot);
    void ResetWorklistEvents(int events);
    void ShowQuadPosition();
    void WriteQuadEdit(QLineEdit* edit, double value);
    void QuadrantChanged(TKrelCustomCursor* cursor, const std::array<double, 4>* typed);
    // True (values: the engine's geometry) when the cursor stands where the engine's marker would put it.
    bool StandsOnEngineMarker(TKrelObliqueCrossCursor& cursor, int plot, const QByteArray& name,
                              std::array<double, 4>& values);

    TACommonZarvo& mCommon;
    bool mPlot1AxesAnswer = true;
};
