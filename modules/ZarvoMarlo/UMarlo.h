// The DNA-fragmentation window: forward scatter against PM1 with the "Events of Interest" rectangle of two
// cross cursors, the PM1 histogram with two or three range markers, the results table and the adjust
// panel, on the reduced framework's form and the DNA-fragmentation build's engine.
#pragma once

#include "TMarloTables.h"
#include "reduced/TAReducedAssayForm.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TACommonZarvo;
class TDotBuffer;
class TFormMarloPrint;
class TKrelAxes32;
class TKrelCourbe32;
class TKrelGraph32;
class TKrelLineCursorEx;
class TKrelSystemeAxe32;
class TKrelThresHold;
class TSelectMarker;
class TTrackBar;

class TAMarlo : public TAReducedAssayForm
{
    Q_OBJECT
public:
    explicit TAMarlo(TACommonZarvo& common, QWidget* parent = nullptr);
    // The same on another engine factory (a test's).
    TAMarlo(TACommonZarvo& common, EngineFactory factory, QWidget* parent = nullptr);
    ~TAMarlo() override;

    // The build's engine factory as the loaded library has it, looked up by name (null when the library is
    // another build's, which the program's start tells).
    static constexpr const char* kFactoryName = "CreateZarvoMarloAssayEngine";
    static EngineFactory BuildFactory();

    static TAMarlo* Instance(); // AMarlo: null when none
    // The engine the window made, for the report.
    static ZarvoHandle MarloEngine();

    // The framework's operations.
    void LoadInstrumentSettings() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void ActionStartExecute() override;
    void ActionThresholdExecute(QObject* sender) override;
    void SetAdjustMode(bool adjusting) override;
    void UpdateDisplays() override;
    void ShowFlowInfo() override;
    void RedrawPlots(bool restart) override;
    void ResetPlots() override;
    void LoadAnalysisSettings() override;
    void EnableInstrumentControls(bool enabled) override;
    void SetCursorsActive(bool active) override;
    void ApplyTerminationCount() override;
    void LbPM1Change() override;
    void PrintResults() override;

    // The window's handlers.
    void AcqModeChange();
    void GatingCursorChange() override;
    void BtChangeGatingCursorClick();
    void BtChangeCurs2Click();
    void MarkerChange(int marker);
    void NbGates2Change();
    void cbGatedChange();
    void logxChange();
    void RGGatingDPChange();
    void EScalePM1Change();
    void EScaleHistoPMChange();
    void LCursX2Exit();
    void LCursY2Exit();
    void GatingEditExit(QLineEdit* edit, double current);

    // The window's own.
    void RedrawAll();
    void ResetAccumulators();
    void SelectMarker(int number);
    void SendEventsOfInterest();
    void UpdateMarkerCount();
    void SetGateStates();
    int SelectedMarker() const;
    // The 15 results cells, row by marker.
    std::array<std::array<QLabel*, 5>, 3> ResultCells{};

    TPanel HistoPM2, HistoPM;
    std::array<std::unique_ptr<TKrelLineCursorEx>, 3> Markers; // CursPM2_1 .. CursPM2_3
    std::unique_ptr<TKrelThresHold> PdThresHold;
    std::unique_ptr<TDotBuffer> Kept;
    Marlo::THistogram Histogram;
    uint16_t DotsKept = 0;
    // "FS-P", "FL1-P", "FS-PL", "FL1-PL".
    std::array<int32_t, 4> ParameterNumbers{-1, -1, -1, -1};
    std::unique_ptr<TFormMarloPrint> FormPrint;
    // The report form, made on first use (the program makes it at start-up, after the session question).
    TFormMarloPrint& PrintForm();

    QGroupBox* GBCur2 = nullptr;
    TSelectMarker* Id_Marker2 = nullptr;
    QLineEdit* LCursX2 = nullptr;
    QLineEdit* LCursY2 = nullptr;
    QPushButton* BtChangeCurs2 = nullptr;
    QSpinBox* NbGates2 = nullptr;
    QGroupBox* GBDP = nullptr;
    QGroupBox* GBCurDP1 = nullptr;
    QGroupBox* GBCurDP2 = nullptr;
    QLineEdit* LGatingCursorX1 = nullptr;
    QLineEdit* LGatingCursorY1 = nullptr;
    QLineEdit* LGatingCursorX2 = nullptr;
    QLineEdit* LGatingCursorY2 = nullptr;
    QPushButton* BtChangeGatingCursor1 = nullptr;
    QPushButton* BtChangeGatingCursor2 = nullptr;
    QCheckBox* logx = nullptr;
    QGroupBox* GbResPM2 = nullptr;
    TTrackBar* PM2Track = nullptr;
    QLabel* LbPM2Ad = nullptr;
    QLineEdit* SpinScalePM2 = nullptr;
    QLineEdit* SpinScaleHistoPM = nullptr;

protected:
    void FormShow() override;

private:
    void BuildPanel(TPanel& panel, QWidget* parent, const QString& name, bool histogram);
    void BuildControls();
    int MarkerCount() const;

    int mSelected = 1;
};
