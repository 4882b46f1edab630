// The eight-plot acquisition window the protein-expression, quantitation and apoptosis-enzyme windows are
// written as differences from: its plots and their drawing, the instrument settings of the eight-channel
// instrument, the parameter table and the plot-area layout. The windows fill the hooks where they differ.
#pragma once

#include "TCSVTemplate.h"
#include "TEightPlotTables.h"
#include "device/TADAQFormDevice.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QToolButton;
class TBoundedEdit;
class TDotBuffer;
class TKrelAxes32;
class TKrelCourbe32;
class TKrelCustomCursor;
class TResultsBox;
class TCSVTemplatePanel;
class TGateListPanel;
class TMarkerListPanel;
class TOverlayPanel;
class TKrelGraph32;
class TKrelSystemeAxe32;
class TKrelThresHold;
class TTrackBar;

// The 2011 rows of the core the windows use beside the common table: resolved from the process like it.
struct TEightPlot2011Rows
{
    int32_t (*GetParamsForChannel)(ZarvoHandle, int32_t, int32_t*, int32_t*) = nullptr;
    int32_t (*GetParameterName)(ZarvoHandle, int32_t, char*, int32_t, char*, int32_t) = nullptr;
    int32_t (*GetParamType)(ZarvoHandle, int32_t, int32_t*, int32_t*) = nullptr;
    int32_t (*SetMinConsecutiveSamples)(ZarvoHandle, int32_t) = nullptr;
};
TEightPlot2011Rows& EightPlot2011();
// From the symbols the process has loaded; false with the names not found in missing.
bool ResolveEightPlot2011(QStringList* missing = nullptr);

struct TChannelParamInfo
{
    int32_t Channel = -1;
    QString ShortName;
    QString LongName;
    bool IsLog = false;
    int16_t Kind = 0; // 0 height, 1 time, 2 and 3 area and width (alike here)
};

struct TPlotBin
{
    int32_t Count = 0;
    int32_t Color = EightPlot::kPlainColour;
};

// One marker slot of a plot: its cursor (two corners for a rectangle; none for an empty slot), the
// engine's name of the marker and its CSV flags.
struct TPlotCursors
{
    std::unique_ptr<TKrelCustomCursor> Cursor;
    std::unique_ptr<TKrelCustomCursor> Corner2;
    int Kind = -1; // EightPlot::TMarkerKind; -1 empty
    int16_t CSVFlags = 0;
    TPlotCursors();
    ~TPlotCursors();
    TPlotCursors(TPlotCursors&&) noexcept;
    TPlotCursors& operator=(TPlotCursors&&) noexcept;
};

struct TPlotStructure
{
    QGroupBox* GroupBox = nullptr;
    QToolButton* ButtonPanel = nullptr;
    TKrelSystemeAxe32* BasePlot = nullptr;
    bool IsHistogram = false;
    int32_t XParam = 0;
    int32_t YParam = 0;
    int32_t SavedXParam = 0;
    int32_t SavedYParam = 0;
    TKrelThresHold* XThreshold = nullptr;
    TKrelThresHold* YThreshold = nullptr;
    std::unique_ptr<TDotBuffer> DotBuffer;
    std::array<TPlotBin, EightPlot::kBinCount> Bins{};
    int32_t BinnedEvents = 0;
    QSpinBox* CountScale = nullptr;
    std::vector<QString> Markers; // marker slot names; empty: free
    std::vector<TPlotCursors> MarkerSlots; // beside Markers, slot for slot
    int32_t MarkerCount = 0;
    int32_t DotsPercent = 100;
    bool StatsShown = false;
    int16_t CSVFlags = 0;
    int32_t GateIndex = -1;
    int32_t BackGateIndex = -1;
    int32_t BackGateColor = 255;
    QLabel* GatedByLabel = nullptr;
    QWidget* ResultsBox = nullptr;
    bool Minimised = false;
    // The graph's parts, owned here.
    std::unique_ptr<TKrelGraph32> Graph;
    std::unique_ptr<TKrelAxes32> AxeX;
    std::unique_ptr<TKrelAxes32> AxeY;
    std::unique_ptr<TKrelCourbe32> Curve;
    // The overlay samples' curves over curve 0, made anew by every full draw.
    std::vector<std::unique_ptr<TKrelCourbe32>> OverlayCurves;
    std::vector<int> OverlaySamples; // the sample of each overlay curve

    bool HasMarkers() const;
};

class TAEightPlotForm : public TADAQFormDevice
{
    Q_OBJECT
public:
    explicit TAEightPlotForm(QWidget* parent = nullptr);
    ~TAEightPlotForm() override;

    static TAEightPlotForm* Instance(); // the window program-wide; null when none

    // Hooks of the windows.
    virtual void ApplyPlotParams();
    virtual EightPlot::TInstrumentConfig InstrumentConfig(int type) const { return EightPlot::InstrumentConfig(type); }
    virtual void SetupCompensationPanel();
    virtual void FillChannelMenu();
    virtual void OnAxisClicked(int plot, int axis);
    virtual void OnPlotMenuPopup(int plot);
    virtual void UpdateResultsBox(int plot, int index);
    // The plot's results grid as printed (header row first); none while the window keeps no grid.
    virtual std::vector<QStringList> ResultsGrid(int plot) const;
    // Where the refresh rate's list index is kept (the engine's own row in the protein-expression build).
    virtual int StoredRefreshRate() const { return mRefreshIndex; }
    virtual void StoreRefreshRate(int index) { mRefreshIndex = index; }
    // The build's calibration voltage rows; without them nothing is switched.
    virtual bool IsHighCalibrationVoltageSet(int) const { return false; }
    virtual long ResetPMTVoltage(int, bool) { return 0; }
    // A channel's baseline: the data set's stored one, or the detector's live value.
    virtual int32_t ChannelBaseline(int, bool) const { return 0; }

    // Instrument settings.
    void ShowGainsAndVoltages();
    void ShowCompensationValues();
    void ApplyMasterChannel(int channel);
    int GetSelectedChannel(bool areaWidthList) const;
    void UpdateCountGateName();
    void LoadInstrumentSettings() override;
    void ShowInstrumentSettings() override;
    void EnableAnalysisControls(bool enable) override;
    void SetAdjustMode(bool on) override;
    void ApplyAcquisitionSettings() override;
    void UpdateChannelBaseline() override;
    virtual void BtnSetMasterThClick();
    virtual void OnCbMasterThChange();

    void PMTrackChange(int pmt); // 1..7
    void OnFSCFineTrackChange();
    void OnFSCFineTrackScroll(int code, int position);
    void OnGainTrackMouseDown(int x, int y);
    void OnGainTrackMouseUp(int x, int y);
    void OnCBLowSensitivityClicked(int pmt); // 1..7
    void OnPMTGainSpinChanged(int pmt);     // 1..6
    void OnPMTSpinEnter(int pmt);
    void OnPMTSpinExit(int pmt);
    void OnPMCompTrackBarChanged(int slot); // 1..6
    void OnRGCompensationChannelChanged(int item);
    void OnAdjustSettingsTabChanged(int tab);
    // The twelve-bar compensation panel (PMCompTrackBar1 to 12 on two tabs) in place of the six slots and
    // their channel choice: built once by a window that uses it, laid out by channel count.
    void BuildTwelveBarCompensation();
    void LayoutTwelveBarCompensation(int channelCount);
    void ShowTwelveBarValues();
    void OnPMCompTwelveBarChanged(int bar); // 1..12
    bool TwelveBars = false;
    QGroupBox* grpCompensation1 = nullptr;
    QGroupBox* grpCompensation2 = nullptr;
    std::array<TTrackBar*, EightPlot::kTwelveBars + 1> PMCompTrackBar{};   // 1..12
    std::array<QLabel*, EightPlot::kTwelveBars + 1> LabelPMCompTrack{};    // 1..12
    std::array<QLabel*, EightPlot::kTwelveBars + 1> lblPMCompTrackValue{}; // 1..12
    std::array<std::array<int, 2>, EightPlot::kTwelveBars + 1> TwelveBarPairs{};
    void RGFlowrateChange(int item);
    void OnCBRefreshRateChanged(bool bySender);
    void OnThresHoldValChanged();
    void OnCountGateChanged() { UpdateCountGateName(); }
    void EDilutionChange();
    void ETotalVolumeChange();
    void OnMinADReadingCntScroll(int code, int position);
    // A histogram's count scale (its Y axis maximum) changed.
    void OnCountScaleChanged(int plot, int value);
    // The area or width scale track bar moved; the engine hears of it while settings are adjusted.
    void OnScaleTrackChange(bool width);
    // The channel of the area and width parameters, while adjusting: the plots that showed such a parameter
    // or lost theirs are set up again.
    void OnCBAreaWidthParameterChanged();
    void StoreSampleInfo() override;

    // Parameters and channel names.
    bool LoadParameterInfo();
    void LoadChannelNames();
    void SetAxisTitles();
    QString DisplayName(int parameter) const;
    void ShowThresholdChannelLabel();
    void OnBtnTimeScaleClicked();
    void OnBtnParamNameClicked();
    // "Set Time Scale" and "Change Parameter Names" follow the access, mode and run state.
    virtual void UpdateToolButtons();
    void UpdateControlStates() override;
    void UpdateLoaderButtons() override;
    int SetupChannels(int type) override;
    // A PMT's whole column in the adjust group and its voltage display: track, gain label, channel name,
    // calibration box.
    void ShowPmtColumn(int pmt, bool shown);

    // Plots.
    virtual void ShowAsDotPlot(int plot, bool redraw);
    virtual void ShowAsHistogram(int plot, bool redraw);
    virtual void SetPlotAxisParameter(int plot, int parameter, bool redraw, int axis);
    virtual void DrawEvents(int mode, int plot);
    void RedrawPlots(bool full) override;
    void RefreshDuringRun() override;
    void ResetPlots() override;
    void SetupPlots() override;
    void ClearDotBuffers();
    virtual void RefreshPlotsByMask(uint16_t mask);
    virtual void LayoutPlot(int plot);
    void RestorePlot(int plot);
    virtual void OnPAppClientResize();
    void OnShowLeftPanelClicked() override;
    // The eight plots' window shows its own " Sample List Navigation " below the plots.
    bool HasOwnSampleNavigation() const override { return true; }
    // " Sample List Navigation " shown (the left panel out) or hidden.
    void ShowSampleNavigation(bool shown);
    bool SampleNavigationWanted() const;
    void CoverPlots();
    std::vector<int> PlotsCovered; // the plots hidden under the shown adjust group or the zoomed plot
    std::vector<QPointer<QWidget>> OthersCovered; // the client's other widgets hidden under the zoomed plot
    void TrovlanePageShown(bool shown) override;
    // Where the shown group of the size stands in the plot area: below the first plot column's two rows.
    virtual QPoint SampleNavigationPlace(const QSize& size) const;
    // The loader frame when it shows in the plot area, else null.
    QWidget* ShownLoaderFrame() const;
    // The grid's row height in a column (0-3): the standard 290, or less while the shown loader frame would
    // cover a plot of that column. Without a column: the least of the four.
    int PlotRowHeight(int column = -1) const;
    // Plot n at its column and row of the grid.
    // Where plot n stands unzoomed; a window of its own layout (fewer plots) places its plots itself.
    virtual void PlaceInGrid(int n, const EightPlot::TPlotLayout& layout);
    // Set by the first layout of the plot area (the window's show): later resizes lay it out again.
    bool ClientLaidOut = false;
    void OnPlotResize(int plot);
    virtual void SetPlotCursorsActive(bool active);
    void SetPlotOff(int plot);
    void RestorePlotWindow(int plot);
    virtual void OnPlotActionMenuClicked(int plot, int tag, int position);
    void UpdateThresholdCursors();
    void ShowResultsBoxes(bool show);
    // Nests: the property "redrawing" is true while any redraw or settings load runs.
    void MarkRedrawing(bool on);
    // A loaded data set's settings into the window: names, parameters, threshold, scales, flow, gates and
    // each plot's kind, gate, back gate, results box and zoom.
    void UpdateAnalysisControls() override;
    // "Gated by: " + the name, shortened to the 87 x 24 label.
    void ShowGateLabel(int plot, const QString& gate);
    EightPlot::TPlotLayout CurrentLayout() const;
    // The plot of a full draw while it is filled: its curve's points as tests and the plot dump read them.
    int PlotEventCount(int plot) const;
    // Each shown plot as JSON: kind, parameters, dot count, dot colours and, on histograms, the 256 bins.
    bool WritePlotDump(const QString& path) const;
    QString ParameterShortName(int parameter) const;

    // Markers (new: made from the plot menu and registered; else the next slot loaded from the engine).
    bool AddHistogramMarker(int plot, bool isNew);
    bool AddRectMarker(int plot, bool isNew);
    bool AddQuadStatMarker(int plot, bool isNew);
    bool AddEllipseMarker(int plot, bool isNew);
    bool AddOctagonalMarker(int plot, bool isNew);
    uint16_t SendHistogramMarkerPos(TKrelCustomCursor* cursor);
    uint16_t SendRectMarkerPos(TKrelCustomCursor* cursor);
    uint16_t SendQuadStatMarkerPos(TKrelCustomCursor* cursor);
    uint16_t SendEllipseMarkerPos(TKrelCustomCursor* cursor);
    uint16_t SendOctagonalMarkerPos(TKrelCustomCursor* cursor);
    uint16_t AlignHistogramMarkers(int plot, int k);
    // The plot's markers after one axis's upper end changed by factor; returns the plots to refresh.
    uint16_t ScaleMarkersOnAxis(int plot, int axis, double factor);
    int ChooseMarkerColor(int plot, int start);
    // The change of a dragged marker (its end of drag).
    virtual void OnMarkerCursorChange(TKrelCustomCursor* cursor);
    // A new marker's name; the apoptosis-enzyme window names it from the plot panel's caption.
    virtual QString NewPlotMarkerName(int plot, int slot) const;
    // The window's slots from the engine's markers of the plot's kind; Clear only empties them.
    void LoadPlotMarkers(int plot);
    void ClearPlotMarkers(int plot);
    int MarkerSlotOf(int plot, const QString& name) const;
    TKrelCustomCursor* MarkerCursor(int plot, int slot, bool secondCorner = false) const;
    // A marker's geometry in data units (histogram low high [height %]; rectangle x1 y1 x2 y2; quadrant x y
    // a1 a2; ellipse x y axis1 axis2 angle; octagon x1 y1 .. x8 y8), then its change as a drag's end raises it.
    bool SetMarkerGeometry(int plot, const QString& name, const std::vector<double>& values);
    // The engine's name refused: true while it names a marker or a global region.
    bool MarkerNameTaken(const QString& name) const;

    // Results boxes.
    void ShowPlotStats(int plot);
    void CloseResultsBox(int plot);
    TResultsBox* ResultsBoxOf(int plot) const;

    // The floating tool panels, made on first use.
    void ShowCSVTemplate(int plot);
    void ShowGateList(uint32_t modifiedGates = 0);
    void ShowMarkerList(int plot);
    void ShowOverlaySettings(int plot);
    // The plot's overlay samples over its own events (after every full draw, in analysis only).
    void DrawOverlays(int plot);
    // The framework's sample list: the sample index each line stands for, and the line's text.
    int SampleListCount() const;
    QString SampleListText(int index) const;
    TCSVTemplatePanel* CSVTemplatePanel = nullptr;
    // The results file's names and entries where this program's differ.
    EightPlot::TCSVTerms CSVTerms;
    TGateListPanel* GateListPanel = nullptr;
    TMarkerListPanel* MarkerListPanel = nullptr;
    TOverlayPanel* OverlayPanel = nullptr;
    // Gates: the engine's definition with the plot mask the window builds (bit p - 1 for every plot gated or
    // back-gated by the gate); the plot menu's gate lists, the count gate list and each plot's gating after
    // a change; a plot gated or back-gated from its menu (an empty name removes it).
    int32_t SetGateDefinition(const QString& name, const QString& definition, uint16_t& mask);
    void RebuildGateMenus();
    void UpdateGateDisplays();
    virtual void ApplyPlotGate(int plot, const QString& gate);
    void ApplyPlotBackGate(int plot, const QString& gate);
    QMenu* ApplyGatesMenu = nullptr;
    QMenu* BackGateMenu = nullptr;
    // The selected row of the plot menu's gate lists: its name ("" for Ungated / None).
    QString PlotGateName(int plot) const;
    QString PlotBackGateName(int plot) const;

    std::array<TPlotStructure, EightPlot::kPlotCount + 1> Plots; // 1..8
    int ChannelCount = 8;
    bool HasSSCChannel = true;
    std::array<QString, 11> ChannelNames;
    std::array<std::array<int, 2>, EightPlot::kCompensationSlots + 1> CompensationPairs{};
    std::vector<TChannelParamInfo> ParamInfo;
    QString CountGateName;
    int LinearScale = 10000;
    int ZoomedPlot = 0;
    int RefreshEventCount = 0;
    int TimeScale = 60;
    int FineGainMouseX = -1;
    int FineGainMouseY = -1;
    int NextPlotToRefresh = 0;
    int InstrumentType = 7;

    // Controls, by their names.
    QGroupBox* GBAdjust = nullptr;
    QTabBar* AdjustSettingsTabControl = nullptr;
    QGroupBox* grpGainsVoltages = nullptr;
    QGroupBox* grpCompensation3 = nullptr;
    std::array<TTrackBar*, 8> PMTrack{};   // 1..7
    std::array<QLabel*, 8> LbPMAd{};       // 1..7
    std::array<QLabel*, 8> LbPMHead{};     // 1..7: the column's channel name in the adjust group
    std::array<QLabel*, 8> lbGainPM{};     // 1..7
    std::array<QCheckBox*, 8> cbLowSensitivity{}; // 1..7
    std::array<QLabel*, 8> LHPM{};         // 1..7
    std::array<QSpinBox*, 8> PMDisplay{};  // 1..7: LbPM1, LbPM2, LbPM3, LbSSC, LbPM5, LbPM6, LbPM7
    std::array<QSpinBox*, 7> spnPMTGain{}; // 1..6
    TTrackBar* FSCFineCtrlTrack = nullptr;
    QLabel* LbFSCGain = nullptr;
    QLabel* lbGainFSC = nullptr;
    QLabel* LPDGainText = nullptr;
    QWidget* GainPanel = nullptr;
    std::array<TTrackBar*, 7> CompTrackBar{}; // 1..6
    std::array<QLabel*, 7> LbCompTrackVal{};
    std::array<QLabel*, 7> LbCompTrackHead{};
    std::array<QLabel*, 7> LbCompTrackPMT{};
    QGroupBox* rgCompensationChannel = nullptr;
    QButtonGroup* CompensationGroup = nullptr;
    QGroupBox* RGFlowrate = nullptr;
    QButtonGroup* FlowGroup = nullptr;
    QCheckBox* cbUpsamplingFilter = nullptr;
    QComboBox* CBUpsamplingCutOff = nullptr;
    QComboBox* CBAcqMode = nullptr;
    TTrackBar* MinADReadingCnt = nullptr;
    QComboBox* CbMasterCh = nullptr;
    QPushButton* BtnSetMasterCh = nullptr;
    QSpinBox* LbMasterThVal = nullptr;
    QComboBox* CbCountGate = nullptr;
    QComboBox* CbAreaWidthParam = nullptr;
    TTrackBar* AreaTrack = nullptr;
    TTrackBar* WidthTrack = nullptr;
    QLabel* LbArea = nullptr;
    QLabel* LbWidth = nullptr;
    QLineEdit* LbAreaScale = nullptr;
    QLineEdit* LbWidthScale = nullptr;
    QLineEdit* EDilution = nullptr;
    QLineEdit* ETotalVolume = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* BtnTimeScale = nullptr;
    QPushButton* BtnParamName = nullptr;
    std::array<QLabel*, 8> LbChannel{};       // "Baseline Values": channel names
    std::array<QLineEdit*, 8> txtBaselineCh{}; // and their values
    QCheckBox* CbEnablePlotUpdate = nullptr;
    QMenu* pmChannelSelector = nullptr;
    QMenu* pmPlotActionMenu = nullptr;
    std::vector<QAction*> ChannelMenuItems;
    std::vector<QAction*> PlotMenuActions; // in the order of EightPlot::PlotMenuItems()
    QWidget* PGraphs = nullptr;

    // The driver's setter statuses are checked: a refused value is read back and shown, with a WARNING.
    void WarnRefused(const QString& what, int32_t status);
    // The message loop's turn inside handlers that let events run (the runner's and tests' own).
    std::function<void()> ProcessMessages;
    int AxisPlot = 0;
    int ChannelMenuAxis = 0;

protected:
    void FormShow() override;
    void FormHide() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The started engine's instrument type taken in: channel count, SSC, highest parameter, channels and
    // compensation laid out, the caption kept, the raw-data box hidden and off.
    void TakeInstrumentConfig();
    // The engine's instrument type now: channel count, SSC and highest parameter taken; its row returned.
    EightPlot::TInstrumentConfig ReadInstrumentConfig();
    void BuildSettingsControls();
    void BuildPlots();
    void BuildMenus();
    void SetupAxis(TKrelAxes32& axis, int parameter);
    // The channel selector: an item for each parameter `used` takes, in order (`filled` sees each item
    // made), the rest "blank" and hidden.
    void FillChannelMenuWith(const std::function<bool(const TChannelParamInfo&)>& used,
                             const std::function<void(QAction*, const TChannelParamInfo&)>& filled = {});
    QString PlotParamTitle(int parameter) const;
    // UpdateAnalysisControls' work; false when the window went away while messages ran.
    bool LoadAnalysisControls();
    bool ValidParameter(int p) const { return p >= 0 && p < int(ParamInfo.size()); }
    // The marker slot k (0-based) made ready: the slot vectors grown, the count raised.
    void PrepareMarkerSlot(int plot, int slot);
    // A new marker's registration: retried with a letter while its name is taken; false (slot freed and
    // the message shown) on any other refusal.
    bool RegisterNewMarker(int plot, int slot, QString& name, const std::function<int32_t(const QByteArray&)>& add);
    void FinishNewMarker(int plot, int slot, bool histogram);
    int OpenMarkerSlot(int plot, bool isNew, bool histogram);
    bool InstallMarker(int plot, int slot, int kind, const QString& name, bool isNew);
    void ShowMarkerMessage(const QString& text);
    ZarvoHandle Driver() const;

    // The run steps of the protein-expression and apoptosis windows (the quantitation window has its own).
    // The stopped protocol: the plots reset, the cursors by access.
    void SampleProtocolStopped();
    // At the show: counting all events, up-sampling on at cut-off 1 and hidden, flow rate "Medium",
    // micro-stepping on, the engine's time scale the window's.
    void ShowSamplingDefaults();
    // The library asks which well Adjust Settings samples: the window takes the first.
    void AdjustOnFirstWell();
    // The sequence's start, once however often it is raised: cursors while adjusting, plots reset; `during`
    // runs last, still inside.
    void SampleSequenceStarted(QObject* sender, const std::function<void()>& during = {});
    // The sequence's end: an acquired sample counted, cursors by access, dot buffers and bins emptied.
    void SampleSequenceFinished(QObject* sender);
    // Start: the master channel and the acquisition settings applied first; the sample counts at its end.
    void SampleActionStart();
    // Adjust Settings: no termination count while adjusting; `before` (false: stop) runs ahead of the
    // framework's start, and the window enters adjust mode once the protocol runs.
    void SampleActionThreshold(QObject* sender, const std::function<bool()>& before = {});
    void EnterAdjustMode();
    // The current sample drawn in full: `prepare` reads its settings with the redraw marked and updates off.
    void ShowSampleInFull(const std::function<void()>& prepare);
    bool mInSequenceStart = false;
    bool mSampling = false;

    bool mInRedraw = false;
    bool mRedrawAgain = false;
    bool mAnalysisControlsAgain = false;
    bool mShowing = false;
    bool mInAnalysisControls = false;
    int mRedrawing = 0;
    bool mInMenu = false;
    int mRefreshIndex = 0;
    double mDilution = 1;
    double mVolume = 10;
};
