// The five-parameter window: three plots side by side, each a dot plot or a histogram, whose rectangles,
// ellipses, quadrant lines and histogram markers are named regions of the five-parameter engine; counts,
// percentages, means and concentrations for plots 2 and 3; on the older framework build.
#pragma once

#include "TSolvanePlusSampleTables.h"
#include "TSolvanePlusTables.h"
#include "older/TOlderDeviceForm.h"
#include "plot/KrelOlderPanel.h"

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QHBoxLayout;
class QWidget;
class TBoundedEdit;
class TTrackBar;
class TACommonZarvo;
class TDotBuffer;
class TForm5ParamSolvanePlusPrint;
class TKrelAxes32;
class TKrelComponent;
class TKrelCourbe32;
class TKrelCrossCursor;
class TKrelGraph32;
class TKrelLineCursorEx;
class TKrelObliqueCrossCursor;
class TKrelSystemeAxe32;
class TKrelThresHold;
class TZRVEllipseCursor;

class TA5ParamSolvanePlus : public TAOlderDeviceForm
{
    Q_OBJECT
public:
    explicit TA5ParamSolvanePlus(TACommonZarvo& common, QWidget* parent = nullptr);
    ~TA5ParamSolvanePlus() override;

    static TA5ParamSolvanePlus* Instance(); // A5ParamSolvanePlus: null when none
    // The engine program-wide, for the parameter-names dialog.
    static ZarvoHandle ProcessEngine();

    static inline const QString kGateError = QStringLiteral("Error occured while updating gate definitions.");

    // One engine parameter as the axes offer it.
    struct TChannelParamInfo
    {
        int Channel = -1;
        QString ShortName;
        QString LongName;
        bool IsLog = false;
    };

    // A panel of the plot package with its graph, axes and curve.
    struct TPanel : TKrelOlderPanel
    {
        QLabel* XLabel = nullptr;
        QLabel* YLabel = nullptr;
    };

    struct TPlot
    {
        int Number = 1;
        QGroupBox* Group = nullptr;
        TPanel Dot;   // Dp1, DP2, Dp3
        TPanel Histo; // Histog1 ..
        QComboBox* RegionOption = nullptr;
        QPushButton* Show = nullptr;
        QLineEdit* CountScale = nullptr;
        QCheckBox* AllowOverlap = nullptr; // plots 2 and 3
        // Markers: owned by their graphs' lists once set on them.
        std::unique_ptr<TKrelCrossCursor> Corner1, Corner2;
        std::unique_ptr<TZRVEllipseCursor> Ellipse;
        std::unique_ptr<TKrelObliqueCrossCursor> Quadrant; // plots 2 and 3
        std::vector<std::unique_ptr<TKrelLineCursorEx>> Markers;
        std::unique_ptr<TKrelThresHold> XThreshold, YThreshold, HThreshold;
        // The selected parameters: dot plot X and Y, histogram.
        int XParam = 0;
        int YParam = 1;
        int HistoParam = 0;
        SolvanePlus::THistogramBins Bins;
        std::unique_ptr<TDotBuffer> Kept;
        int32_t Drawn = 0; // events the dot plot has taken
        bool HistogramShown() const;
        SolvanePlus::TRegionOption Option() const;
    };

    // The framework's operations.
    void RedrawPlots(bool startOver) override;
    void ResetPlots() override;
    void UpdateDisplays() override;
    int SetupChannels(int type) override;
    void SetAdjustMode(bool adjusting) override;
    void LoadInstrumentSettings() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void ShowCurrentSample() override;

    // The window's own.
    bool FillChannelTable();
    void SetAxisTitles();
    void ReadPlotSettings(int plot, bool useDefaults);
    void SendPlotSettings(int plot);
    bool UpdateGateDefinitions();
    void ApplyGateDefinitions();
    void DrawPlot(int plot, bool startOver);
    void RefreshPlotsAndResults();
    void ClearHistogramBins();
    void OnCBRefreshRateChanged();
    void OnCountScaleChanged(int plot);
    void ShowClick(int plot);
    void OnRegionOptionChanged(int plot);
    void OnGatedOnChanged(int plot, int item);
    // Axis 0 X, 1 Y, 2 histogram; ignored for a parameter without a channel.
    void SetAxisParameter(int plot, int axis, int parameter);
    void OnParamChannelSelected(QAction* item);
    void UpdateResultsCaption(int plot);
    // The runner's marker geometry in display units; false for no such marker.
    bool SetMarkerGeometry(int plot, const QString& kind, const std::vector<double>& values);
    bool WritePlotDump(const QString& path) const;
    // "Change Parameter Names": the dialog on the process-wide engine, then the axes' titles anew.
    void OnBtnParamNameClicked();
    // The results of plot 2 or 3 as the dump shows them, line by line.
    QString ResultsText(int plot) const;

    // ---- Channels, voltages, master threshold and compensation (U5ParamSolvanePlusChannels.cpp) ----------
    void ShowInstrumentSettings() override;
    void UpdateChannelBaseline() override;
    void UpdateProtocolStatus(QObject* sender) override;
    void LbPM1Change() override;
    void LbPM2Change() override;
    // The channel of CbMasterCh's text on this window's channels.
    int MasterChannelFromBox() const;
    // Sends the channel (and the threshold after it); what the engine holds afterwards is shown.
    void ApplyMasterChannel(int channel);
    void OnCbMasterChChange();
    void BtnSetMasterThClick();
    void SetThresholdLinePositions();
    void ShowThresholdLines(int channel);
    // The engine's master channel and threshold in the box, the label and the value edit.
    void ShowMasterChannel();
    void ShowPM3PM4Voltages();
    void ShowSSCVoltageControls();
    void ReadCompensation();
    void OnCompensationChanged(int bar);
    void OnCompensationTrack(int bar, int code);
    void PMTrackTrack(int pmt, int code); // pmt 0..3
    void PM4TrackTrack(int code) { PMTrackTrack(3, code); }
    // Sets high voltage pmt (0..3) and shows what the run driver holds afterwards; false when refused.
    bool ApplyPMVoltage(int pmt, int volts);
    // The box, the voltage and compensation controls of the instrument type.
    void ShowChannelControls(int type);
    void ShowSampleChannels();
    void AdjustModeChannels(bool adjusting);
    // The instrument's settings read: PMT 3, the bars from their edits, the master channel and threshold.
    void LoadChannelSettings();
    void TracksFromEdits();
    QWidget* BuildGainsAndCompensation(QWidget* parent);
    void BuildAdjustOptions(QHBoxLayout* row);
    void BuildThresholdControls(QHBoxLayout* row);
    void BuildInstrumentPanel();

    std::array<TTrackBar*, 4> PMTrack{};  // PM1Track .. PM4Track
    std::array<QLabel*, 4> LbPMAd{};      // LbPM1Ad .. LbPM4Ad
    TBoundedEdit* LbPM3 = nullptr;
    QLabel* LPD2Gain = nullptr;           // "GRN" beside LbPM3
    QLabel* Label48 = nullptr;            // its "V"
    QLabel* Label31 = nullptr;            // "GRN" of PM3Track
    QLabel* Label47 = nullptr;            // "V" of LbPM3Ad
    QLabel* Label64 = nullptr;            // "SSC" of PM4Track
    QLabel* Label62 = nullptr;            // "V" of LbPM4Ad
    QLabel* LSSCGain = nullptr;           // "SSC : 300 V"
    QComboBox* CbFSCGain = nullptr;
    TTrackBar* FSCFineCtrlTrack = nullptr; // shown only
    QLabel* LbFSCFineGainVal = nullptr;    // "(150%)"
    // The side-scatter gain controls, never shown: side scatter is set by its voltage.
    QComboBox* CbSSCGain = nullptr;
    QLabel* LbSSCGainCtrls = nullptr;
    TTrackBar* SSCFineCtrlTrack = nullptr;
    QLabel* Label71 = nullptr;
    QLabel* Label72 = nullptr;
    QLabel* LbSSCGainFactor = nullptr;
    QLabel* LbSSCFineGainVal = nullptr;
    QGroupBox* grpGainsVoltages = nullptr;
    QGroupBox* grpCompensation = nullptr;
    std::array<TTrackBar*, 6> CompTrack{};
    std::array<QLabel*, 6> CompValue{};
    std::array<QLabel*, 6> CompCaption{};
    QCheckBox* cbUpsamplingFilter = nullptr;
    QComboBox* CBUpsamplingCutOff = nullptr;
    QCheckBox* CbMicroSteppingMotor = nullptr;
    QSpinBox* ESFStepTime = nullptr;
    QSpinBox* CustFlowRate = nullptr;
    QSpinBox* LbMasterThVal = nullptr;
    QPushButton* BtnSetMasterTh = nullptr;
    std::array<QLabel*, 5> Baselines{};   // txtFSCBaseline, txtSSCBaseline, txtYLWBaseline, txtREDBaseline, txtGRNBaseline

    // ---- Gating groups, counting gate and marker handlers (U5ParamSolvanePlusGating.cpp) ----
    // A marker's change as it reaches the window (moved: the component, null for none in particular): held to
    // its limits, the chained markers pushed, its plot sent, the gates evaluated again, the plots depending on
    // it drawn.
    void MarkerChanged(int plot, TKrelComponent* moved = nullptr);
    // Overlap unticked: the three markers re-spaced; ticked: nothing until the plot's next send.
    void OnAllowOverlapClicked(int plot);
    void RedrawAfterChange(int plot, const SolvanePlus::TGatingChoices& before);
    std::array<SolvanePlus::TPlotState, 3> PlotStates() const;
    // Both groups' and captions' items from Gating.
    void ShowGatingChoices();
    // LabelPlot2Gated's and LabelPlot3Gated's texts as written ("&&" for the ampersand).
    static QString GatedCaption(int plot, int item);
    void UpdateAnalysisControls() override;
    void ApplyAcquisitionSettings() override;
    void EnableAnalysisControls(bool enable) override;
    void BtnAcqAnalysisClick() override;
    void EnablePlotControls(bool enabled);
    void EnableCountGatePlots(bool enable);
    void EnablePlot1Controls(bool enable);
    void EnablePlot2Controls(bool enable);
    void EnablePlot3Controls(bool enable);
    // The counting gate's name with the termination count ("" for all events).
    QString CountingGateName;
    std::array<QLabel*, 2> GatedLabels{};
    // The gating captions under the results captions.
    void BuildGatingControls();
    void EnablePlotChain(int plot, bool enable);
    // The three plots' panels, buttons, region boxes and histogram markers, and the groups' items.
    void EnablePlotPanels(bool enable, const std::vector<QButtonGroup*>& groups);
    std::array<SolvanePlus::TMarkerRange, 3> MarkerRanges(const TPlot& p) const;
    void SetMarkerRanges(TPlot& p, const std::array<SolvanePlus::TMarkerRange, 3>& ranges);

    // ---- Sample values, control states, old data files and the report (U5ParamSolvanePlusSamples.cpp) ----
    int GetMaxConcentration() override;
    void UpdateControlStates() override;
    void UpdateLoaderButtons() override;
    void ProtocolStopped() override;
    bool ConvertOldDataFile(QString& fileName) override;
    void PrintResults() override;
    void ShowFlowInfo() override;
    // Leaving the dilution and volume edits, and typing in them.
    void EDilutionChange();
    void ETotalVolumeChange();
    void OnDilutionFactorTextChange();
    void OnTotalVolumeTextChange();
    void UpdateParamNameButton();
    // After the framework's control states or its loader buttons: "Change Parameter Names" and, by the rule of
    // either, "Configure Settings".
    void UpdateOwnButtons(bool byLoader);
    // The engine's dilution factor and original volume into their edits.
    void ShowSampleValues();
    SolvanePlus::TControlState ControlState() const;
    QLineEdit* EDilution = nullptr;
    QLineEdit* ETotalVolume = nullptr;
    QPushButton* BtSettingsOption = nullptr;
    QLabel* LTFSC = nullptr; // " Cell Count ": events, and events per µL
    QLabel* LFSC = nullptr;
    std::unique_ptr<TForm5ParamSolvanePlusPrint> FormPrint;

    TPlot& Plot(int n) { return mPlots[std::size_t(n - 1)]; }
    const TPlot& Plot(int n) const { return mPlots[std::size_t(n - 1)]; }

    std::vector<TChannelParamInfo> ChannelTable;
    int ChannelCount = 5;
    int LastParameter = -1;
    int KeptEvents = 0;
    // " Gated On: " of plots 2 and 3, as last accepted.
    SolvanePlus::TGatingChoices Gating;
    std::array<QStringList, 2> StatGates;
    QButtonGroup* RadGrp2 = nullptr;
    QButtonGroup* RadGrp3 = nullptr;
    QComboBox* CBAcqMode = nullptr;
    QComboBox* CbMasterCh = nullptr;
    QComboBox* CbCountGate = nullptr;
    QPushButton* BtnParamName = nullptr;
    QGroupBox* GBAdjust = nullptr;
    QButtonGroup* RGFlowrate = nullptr;
    QGroupBox* GBResult = nullptr;
    std::array<QLabel*, 2> ResultsCaption{};
    std::array<QLabel*, 2> ResultsTable{};
    QMenu* pmChannelSelector = nullptr;
    // The plot shown as its dot plot or its histogram, its controls placed for it (the Show button's work).
    void ShowMode(TPlot& plot, bool histogram);
    // The axis the channel menu was opened on: plot and axis, or none.
    int PendingPlot = 0;
    int PendingAxis = -1;

protected:
    void FormShow() override;

private:
    void BuildPlot(TPlot& plot);
    void BuildPanel(TPlot& plot, TPanel& panel, bool histogram);
    void BuildControls();
    void BuildSampleControls();
    void SetupHistogramCurve(TPlot& plot);
    void ShowMarkersOfOption(TPlot& plot);
    void SetHistogramMarker(TKrelLineCursorEx& marker, double lower, double upper);
    void ApplyAxis(TPlot& plot, int axis, int parameter);
    int MeanParameter(int parameter, bool log) const;
    void FillResults(int plot);

    TACommonZarvo& mCommon;
    std::array<TPlot, 3> mPlots;
    bool mReading = false;
};
