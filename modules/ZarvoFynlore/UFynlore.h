// The cytotoxicity window: forward scatter against the labelling channel or PM2 with a rectangular gate
// between two cross cursors, the labelling channel against PM2 split into four quadrants by the oblique
// cross cursor, the quadrant results with the percentage of target cells killed, and the adjust panel, on
// the reduced framework's form and the cytotoxicity build's engine.
#pragma once

#include "TFynloreTables.h"
#include "reduced/TAReducedAssayForm.h"

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TACommonZarvo;
class TDotBuffer;
class TKrelObliqueCrossCursor;
class TKrelThresHold;
class TTrackBar;

class TAFynlore : public TAReducedAssayForm
{
    Q_OBJECT
public:
    explicit TAFynlore(TACommonZarvo& common, QWidget* parent = nullptr);
    // The same on another engine factory (a test's).
    TAFynlore(TACommonZarvo& common, EngineFactory factory, QWidget* parent = nullptr);
    ~TAFynlore() override;

    static TAFynlore* Instance(); // AFynlore: null when none
    // The engine the window made, for the report.
    static ZarvoHandle FynloreEngine();
    // The build's display-update callback (a ZarvoFynloreDisplayUpdateCallback): the window the engine was
    // given runs SetLabelChannel with the type.
    static void DisplayUpdate(void* form, uint16_t type);

    // The framework's operations.
    void LoadInstrumentSettings() override;
    void UpdateControlStates() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void SetAdjustMode(bool adjusting) override;
    void UpdateDisplays() override;
    void ShowFlowInfo() override;
    void RedrawPlots(bool restart) override;
    void ResetPlots() override;
    void LoadAnalysisSettings() override;
    void ShowInstrumentSettings() override;
    void PrintResults() override;
    void EnableInstrumentControls(bool enabled) override;
    void SetCursorsActive(bool active) override;
    void ApplyTerminationCount() override;
    void ResetSampleFields() override;
    void BtnAcqAnalysisClick() override;
    void LbPM1Change() override;
    void LbPM2Change() override;

    // The window's handlers.
    void RGAcqModeChange();
    void GatingCursorChange() override;
    void BtChangeGateClick();
    void BtChangeXCursClick();
    void PMCursorChange();
    void CbGatedClick();
    void cbLogScaledClicked();
    void RGGatingDPChanged();
    void GBDisplayEventsChanged();
    void BtnShowGraphClicked();
    void LCursXKeyDown();
    // Leaving a marker edit: empty or "-" shows the cursor's current value.
    void MarkerEditExit(QLineEdit* edit, double current);

    // The window's own.
    void SetLabelChannel(int channel);
    // The engine's analysis settings reset to the connected instrument, whose layout the window then shows.
    void ResetToInstrument();
    void SendGateRects();
    void SendQuadrantMarker();
    void SetGateStates();
    void SetGatingControlsActive(bool enabled);
    int AxisChoice() const;
    int DisplayChoice() const;
    bool AnalysisPlotShown() const;

    TPanel PMDotPlot, GraphPM1;
    std::unique_ptr<TKrelThresHold> PDThreshold;
    std::unique_ptr<TKrelObliqueCrossCursor> PMCursor;
    std::unique_ptr<TDotBuffer> Kept;
    Fynlore::TLabelChannel Label = Fynlore::LabelChannel(2);
    uint16_t DotsKept = 100;
    bool EditsTyped = false;
    int SavedDisplayOption = 0;
    // "FS-PL", the labelling channel's log parameter, "FL2-PL".
    std::array<int32_t, 3> ParameterNumbers{-1, -1, -1};
    // [row][column]: L11 .. L56; the sixth row hidden.
    std::array<std::array<QLabel*, 6>, 5> Cells{};

    QGroupBox* GBGating = nullptr;
    QGroupBox* GBAnalysis = nullptr;
    QGroupBox* RGGatingDP = nullptr;
    QButtonGroup* GatingDPButtons = nullptr;
    QGroupBox* GBMarkerDotPlot = nullptr;
    QLineEdit* LDP1 = nullptr;
    QLineEdit* LDP2 = nullptr;
    QLineEdit* RDP1 = nullptr;
    QLineEdit* RDP2 = nullptr;
    QPushButton* BtChangeGate = nullptr;
    QCheckBox* cbLogScale = nullptr;
    QGroupBox* GBMarkerApop = nullptr;
    QLineEdit* LCursX = nullptr;
    QLineEdit* LCursY = nullptr;
    QLineEdit* LCurAngle1 = nullptr;
    QLineEdit* LCurAngle2 = nullptr;
    QPushButton* BtChangeXCurs = nullptr;
    QGroupBox* GBDisplayEvents = nullptr;
    QButtonGroup* DisplayButtons = nullptr;
    QPushButton* BtnShowGraph = nullptr;
    QPushButton* BtApoptosis = nullptr;
    QGroupBox* GBResult = nullptr;
    QLabel* L50 = nullptr;
    QLabel* Label23 = nullptr; // "Cells/mL"
    QLabel* Label25 = nullptr; // "% Gated" / "% Total"
    QLabel* LbMFIHeader = nullptr;
    QLabel* LbGatedCnt = nullptr;
    QLabel* LbTotalCnt = nullptr;
    QLabel* LbInsideGate = nullptr;
    QLabel* LbOutsideGate = nullptr;
    TTrackBar* PM1Track = nullptr;
    TTrackBar* PM2Track = nullptr;
    QLabel* LbPM1Ad = nullptr;
    QLabel* LbPM2Ad = nullptr;
    QLabel* LAdjPM1 = nullptr;
    QLabel* LAdjPM2 = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildPanel(TPanel& panel, QWidget* parent, const QString& name);
    void EmptySeries();
    void RedrawBoth();
    void ShowQuadrantEdits();
    void SetRegionStates(int axis);
    QString GateName(const QString& quadrant) const;
};
