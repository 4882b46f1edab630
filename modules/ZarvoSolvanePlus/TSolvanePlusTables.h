// The five-parameter window's rules without widgets or core: instrument types and their channels, the
// engine's region and gate names, the plot defaults and colours, the coordinate conversions between the
// marker components (display units) and the engine (decades on logarithmic axes), the histogram bins, the
// gate definitions the gating choices make, and the results' formats. Tests and benchmarks link it.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TDotBuffer;

namespace SolvanePlus
{
// Colours, $00BBGGRR.
namespace Colours
{
constexpr uint32_t Green = 0x008000;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Teal = 0x808000;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Purple = 0x800080;
constexpr uint32_t Fuchsia = 0xFF00FF;
constexpr uint32_t Lime = 0x00FF00;
} // namespace Colours

// ---- Instrument types ----------------------------------------------------------------------------------
struct TChannelName
{
    int Number;
    const char* Name;
};
struct TInstrumentChannels
{
    int Count;                         // 3, 4 or 5
    std::vector<TChannelName> Channels; // in order
    QStringList MasterItems;            // what CbMasterCh holds
    bool ShowsPM3;                      // the GRN voltage controls
    bool ShowsPM4;                      // the SSC voltage controls
};
// Type 1: 3 channels; 2 and 3: 4 (green, or side scatter in its place); any other: 5.
const TInstrumentChannels& InstrumentChannels(int type);
// The channels the channel table takes by count (3: 1..3, 4: 0..3, 5: 0..4); empty for any other count.
std::vector<int> TableChannels(int count);
// The master channel of a CbMasterCh item: the box lists channel - 1 when it has three items.
int MasterChannelOfItem(int item, int itemCount);
int MasterItemOfChannel(int channel, int itemCount);
// The threshold label by master channel when the instrument settings are read.
QString ThresholdLabel(int channel, int channelCount);

// What CbMasterCh holds for an instrument type and which item it selects, from the text it showed: on
// three channels a "GRN" or "SSC" becomes "FSC", likewise the channel the type lacks on four.
struct TMasterBox
{
    QStringList Items;
    int Selected; // the item of the kept text; "FSC" when the box had none of the type's
};
TMasterBox MasterBox(int type, const QString& current);
// The channel of a CbMasterCh text: "FSC" 4 on five channels and 3 otherwise, "SSC" 3 on five and 0 otherwise,
// "YLW" 2, "RED" 1, anything else 0.
int MasterChannelFromBox(const QString& text, int channelCount);
// The threshold a newly chosen master channel starts with: 100 on forward scatter, 10 on the others.
int MasterThresholdOf(const QString& text);

// The run driver's high voltages 0 to 3 are PMT 1 to PMT 4; the fourth feeds the side-scatter detector.
constexpr int kPMVoltageMin = 250;
constexpr int kPMVoltageMax = 999;
constexpr int kPMVoltageDefault = 300;
constexpr int kSSCHighVoltage = 3;
QString SSCVoltageCaption(int volts); // "SSC : 300 V"

// The compensation bars: PMT a's channel less the given percentage of PMT b's channel, one element (row,
// column) of the engine's colour matrix each. Positions 0..10000 stand for tenths of a per cent.
struct TCompensationBar
{
    const char* Track;   // PM1PM2CompTrack ..
    const char* Label;   // lblPM1PM2CompValue ..
    const char* Channel; // "YLW": the caption's first line
    const char* Less;    // "- %RED": its second
    int Row, Column;
    bool GreenOnly; // shown with four and five channels only
};
constexpr int kCompensationBars = 6;
const std::array<TCompensationBar, kCompensationBars>& CompensationBars();
constexpr int kCompensationMax = 10000;
// a = round(position / 10), halves to even; the label shows a / 10 as "%2.1f" and the element is -a / 1000.
int CompensationTenths(int position);
QString CompensationText(int tenths);
float CompensationElement(int tenths);
// Reading: a = round(element x -1000) in single precision, halves to even, so that -0.0125 gives 12.
int CompensationTenthsOf(float element);

// The five baseline labels: FSC, SSC, YLW, RED, GRN and the channel each shows (-1: "-", no side-scatter
// channel below five channels).
struct TBaselineLabel
{
    const char* Name; // txtFSCBaseline ..
    int Channel;
};
std::array<TBaselineLabel, 5> BaselineLabels(int channelCount);

// During these steps of the adjust protocol micro-stepping and the ESF step time stay as they are.
bool LocksStepControls(const QString& stepDescription);

// ---- The plot set --------------------------------------------------------------------------------------
enum class TRegionOption
{
    Quadrant,
    Rectangle,
    Ellipse,
    None
};
// Plot 1's box: "Rectangular Region", "Elliptical Region", "None"; plots 2 and 3 put "Quadrant Stats" first.
QStringList RegionOptionItems(int plot);
TRegionOption RegionOptionOf(int plot, int item);
int RegionOptionItem(int plot, TRegionOption option);
bool IsGatingRegion(TRegionOption option);

// The engine's names of a plot's regions and gates (plot 1 to 3).
struct TPlotNames
{
    QString Rectangle;              // region and gate "Plot n: Rectangular Region"
    QString Ellipse;                // region "Plot n: Elliptical Region"
    QString RectangleRegion;        // "R0", "R2", "R8"
    QString EllipseRegion;          // "R14", "R15", "R16"
    QStringList HistogramMarkers;   // plot 1: "Plot 1: Histogram"; else three markers
    QStringList HistogramRegions;   // their regions' short names
    QString QuadrantX, QuadrantY;   // plots 2 and 3
    QStringList Quadrants;          // "Plot n: Quad Lower Left" .. "Upper Right"
    QString GatingCondition;        // "Plot n: Gating Condition"
    QStringList StatGates;          // "Plotn: Gated Stat Computation 1" .. 4 (no blank)
};
const TPlotNames& PlotNames(int plot);
// The engine's default regions R0 to R16, in their order.
const QStringList& EngineRegions();

// Marker defaults (UseDefaults).
struct TPlotDefaults
{
    double CornerX1, CornerY1, CornerX2, CornerY2;
    double EllipseX, EllipseY; // plot 1: 100 on a logarithmic axis, else 2000
    double SemiAxis1 = 1000, SemiAxis2 = 600, EllipseAngle = 0;
    bool HasQuadrant;
    double QuadX = 100, QuadY = 100;
    bool AllowOverlap;
    std::vector<std::pair<double, double>> HistogramMarkers; // lower, upper
};
TPlotDefaults PlotDefaults(int plot, bool xLog, bool yLog);

// ---- Coordinates ---------------------------------------------------------------------------------------
constexpr float kLogScale = 4.0f / 4095.0f; // 0.000976801 as a single
double SafeLog10(double value);
double ToEngine(double display, bool log);
double FromEngine(double engine, bool log);

struct TQuadrantLines
{
    double XIntercept, XAngle; // "Quadrant Marker X Axis": intercept, rotation
    double YIntercept, YAngle; // "Quadrant Marker Y Axis"
};
TQuadrantLines QuadrantToEngine(double centreX, double centreY, double angle1, double angle2, bool xLog, bool yLog);
// The crossing point in display units; none when the lines are parallel (1 - t1 t2 = 0).
std::optional<std::pair<double, double>> QuadrantFromEngine(const TQuadrantLines& lines, bool xLog, bool yLog);

// A histogram marker's bounds are set in this order: the upper first when the current upper lies below the
// new lower + 1, then the lower, then the upper.
enum class TBound
{
    Lower,
    Upper
};
std::vector<std::pair<TBound, double>> HistogramMarkerSteps(double currentUpper, double lower, double upper);
// Loaded plots 2 and 3 markers are chained when M3's lower meets M2's upper and M2's lower meets M1's upper.
bool MarkersChained(const std::array<std::pair<double, double>, 3>& markers);

// ---- Display -------------------------------------------------------------------------------------------
// "Cumulative", "100 events" .. "5000 events" and the events each keeps (0: all).
const QStringList& DisplayModeItems();
int KeptEventsOf(int item);

// A count-scale spin edit's text: "-" anywhere gives "10", above 10000 "10000"; a text that is no number
// changes nothing.
struct TCountScale
{
    QString Text;  // what the edit shows afterwards
    double Value;  // the count axis's maximum
};
std::optional<TCountScale> ParseCountScale(const QString& text);
// Plot 1: one bar at half; plots 2 and 3: M1, M2, M3 at 15/40, 23/40, 3/4.
std::vector<double> MarkerBarHeights(int plot, double scale);

// Histogram bins: 256 of log10(4095)/256 or 4095/256; values at 256 w or beyond are not binned.
constexpr int kBins = 256;
double BinWidth(bool log);
int BinOf(double value, double width);

struct THistogramBins
{
    std::array<int32_t, kBins> Count{};
    std::array<uint32_t, kBins> Colour{};
    int32_t Next = 0; // the first event not yet binned
    void Clear();     // counts, colours green and Next 0
};
// Bins events Next .. total - 1 (each once): value and colour by event, those not passing skipped; with a
// buffer the newest kept and the evicted ones subtracted.
void BinEvents(THistogramBins& bins, int32_t total, double width, const std::function<bool(int32_t)>& passes,
               const std::function<double(int32_t)>& value, const std::function<uint32_t(int32_t)>& colour,
               TDotBuffer* kept);

// ---- Gates ---------------------------------------------------------------------------------------------
struct TPlotState
{
    bool Histogram = false;
    TRegionOption Option = TRegionOption::None;
};
// " Gated On: " items: plot 2: 0 all, 1 plot 1, 2 plot 3, 3 plots 1 and 3; plot 3: 0, 1 plot 1, 2 plot 2, 3.
struct TGatingChoices
{
    int Plot2 = 0;
    int Plot3 = 0;
};
struct TGateDefinitionPort
{
    std::function<std::optional<QString>(const QString& gate)> Read;
    std::function<bool(const QString& gate, const QString& definition)> Write;
};
// The gates' definitions from the plots and the gating choices; false at the first failed read or write
// whose result counts. StatGates gets, per plot 2 and 3, the statistics gates in use.
bool UpdateGateDefinitions(const std::array<TPlotState, 3>& plots, const TGatingChoices& gating,
                           const TGateDefinitionPort& port, std::array<QStringList, 2>& statGates);
// The library's exported gate functions count regions from 1 ("R1" is the engine's first region, R0): the
// definitions here are in the engine's own numbering and pass the interface shifted by +1 out, -1 in.
QString ShiftRegionNumbers(const QString& definition, int by);
// The wanted definitions of markers 1 and 2's gates of plot 2 or 3.
std::pair<QString, QString> OverlapDefinitions(int plot, bool allowOverlap);

// ---- Gating choices, counting gate and marker handlers ---------------------------------------------------
// A plot gates the others with its histogram, or with a dot-plot region: any but "None" on plot 1, a
// rectangle or an ellipse on plots 2 and 3.
bool CanGate(int plot, const TPlotState& state);
// A click on item of the " Gated On: " group of plot 2 or 3: both groups' items afterwards (the other group's
// may be forced), none when refused (the group goes back to its remembered item, without a message).
std::optional<TGatingChoices> GatingClick(int plot, int item, const std::array<TPlotState, 3>& plots,
                                          const TGatingChoices& current);
// A plot that lost its gating region gates no more: the items naming it fall back.
TGatingChoices GatingWithout(int plot, const TGatingChoices& current);
// The groups' items from a data set's gate definitions (read in the engine's numbering; none or empty: not
// there). Plot 2 gated on plot 3 and plot 3 on plot 2 together cannot be shown: plot 3 goes to all events
// and Mutual says so.
struct TGatingReadBack
{
    TGatingChoices Choices;
    bool Mutual = false;
};
TGatingReadBack GatingFromDefinitions(const std::array<TPlotState, 3>& plots,
                                      const std::function<std::optional<QString>(const QString& gate)>& read);
// What enabling a plot's controls for the counting gate touches, in order: the plot, the plots it is gated on
// (and theirs), then its " Gated On: " group; each plot and group once.
struct TEnableStep
{
    int Plot;
    bool Group; // the plot's " Gated On: " group rather than its panel
    bool operator==(const TEnableStep&) const = default;
};
std::vector<TEnableStep> EnablePlotSteps(int plot, const TGatingChoices& gating);
// CbCountGate: "All Events", "Plot 1" .. "Plot 3". The item a stored counting gate name selects.
int CountGateItemOfName(const QString& name);
// The counting gate name for an item; previous stays where the plot offers no gate.
QString CountGateNameOf(int item, const std::array<TPlotState, 3>& plots, const TGatingChoices& gating,
                        const QString& previous);
// RGFlowrate ("Medium", "Low", "Very Low") by the capillary run speed read back: 1 and 2 are the slow ones.
int FlowRateItemOfSpeed(int speed);

// The marker components' limits on what reaches the window's change handlers.
constexpr double kCornerLimit = 4096;
constexpr double kMarkerTop = 4096;
constexpr double kMarkerEnd = 4095; // where re-spaced markers end
constexpr double kQuadrantCentreLimit = 4095;
constexpr double kQuadrantAngleLimit = 80;
// A corner cursor's x and y, each at most 4096.
std::pair<double, double> CapCorner(double x, double y);
// A histogram marker, lower and upper bound.
struct TMarkerRange
{
    double Lower;
    double Upper;
    bool operator==(const TMarkerRange&) const = default;
};
// The moved marker: upper then lower rounded (halves to even); an upper above 4096 brought back to 4096, the
// lower first to 2500 when it lies above 4095.
TMarkerRange NormaliseMarker(TMarkerRange marker);
// Without overlap the three markers of plot 2 or 3 stay chained, each upper the next lower: moved (0 to 2)
// pushes its neighbours.
std::array<TMarkerRange, 3> ChainMarkers(std::array<TMarkerRange, 3> markers, int moved);
// Overlap unticked: three touching ranges from M1's lower bound up to 4095, a third of the rest each.
std::array<TMarkerRange, 3> RespaceMarkers(std::array<TMarkerRange, 3> markers);
// The quadrant marker as its change handler keeps it: centre at most 4095 (Nudged: the arms are turned and
// back so that they follow), arms within -80..80 degrees.
struct TQuadrantMarker
{
    double X, Y, Angle1, Angle2;
    bool Nudged = false;
};
TQuadrantMarker LimitQuadrant(TQuadrantMarker marker);

// ---- Results -------------------------------------------------------------------------------------------
QString FormatCount(int32_t count);               // "%6d"; "---" for -1
QString FormatMean(float mean);                   // "%6.2f"; "---" for -1.0
QString FormatPercent(double part, double whole); // "%6.2f%%"; 0 when the whole is below 1
QString FormatCV(float stdev, float mean);        // "%6.2f%%"; 0 when the mean is not above 0, "---" for -1.0
// Cells/mL = count x dilution / volume x 1000 (0 when the volume is not above 0), as "0.00e-00".
QString FormatCellsPerML(int32_t count, float dilution, float volume);
QString FormatExponent(double value); // "0.00e-00"

// ---- Program start and worklist ------------------------------------------------------------------------
// The number after the first "-channels" (any case) when it is 3, 4 or 5; 0 otherwise.
int ChannelsSwitch(const QStringList& arguments);
// The engine's worklist name buffer holds 1024 characters with the NUL; a longer name copies nothing.
constexpr int kWorklistNameSize = 1024;
bool CopyWorklistName(const QByteArray& name, char* buffer, int size = kWorklistNameSize);
} // namespace SolvanePlus
