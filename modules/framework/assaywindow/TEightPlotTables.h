// The eight-plot windows' fixed tables and the small conversions between controls and engine values. One
// place for them, so the three windows and their tests read the same rows.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace EightPlot
{
inline constexpr int kPlotCount = 8;
inline constexpr int kBinCount = 256;
inline constexpr int kPmtCount = 7;
inline constexpr int kCompensationSlots = 6;
inline constexpr int kPlainColour = 255;     // clRed: an event outside any marker logic
inline constexpr int kOutsideColour = 32768; // clGreen: outside every marker of a plot that has some

// What an instrument type makes of the window. ssc: -1 leaves HasSSCChannel as it was.
struct TInstrumentConfig
{
    int channelCount;
    int ssc;
    bool grn;
    bool sscControls;
    bool nir;
    bool red2Nir2;
    bool gainPanel;
};
TInstrumentConfig InstrumentConfig(int type);

// One PMT's controls by name; PM7 has no spin edit and shares PM5's calibration channel.
struct TPmtControl
{
    int channel;
    const char* name;
    const char* track;
    const char* gainLabel;
    const char* panelLabel;
    const char* calibrationBox;
    const char* calibrationMark;
    const char* display;
    const char* spin; // nullptr: none
    int calibrationChannel;
};
const std::array<TPmtControl, kPmtCount>& PmtControls();
// The order the gains are read from the driver.
const std::array<int, kPmtCount>& GainReadOrder();

// A gain track position p is the factor 2^(p/16), shown "x 0.0".
double GainFactor(int position);
QString GainFactorText(int position);
// The factor of a forward-scatter gain step 1..8 of the configurations other than the eight-channel one.
QString StepGainFactorText(int step);

// The fine-gain bar's snap of a click at pixel y from its top: (largest y, position) rows.
struct TFineGainStep
{
    int maxY;
    int position;
};
const std::array<TFineGainStep, 8>& FineGainSteps();
int FineGainPositionForClick(int y);

// Compensation: the six slots' heads and PMT labels, the channel choice's items, and the matrix indices.
struct TCompensationSlot
{
    const char* head;
    const char* pmt;
};
const std::array<TCompensationSlot, kCompensationSlots>& CompensationSlots();
const QStringList& CompensationItems();
// Slots shown, items enabled and the item selected by channel count; none shown for other counts.
struct TCompensationLayout
{
    std::array<bool, kCompensationSlots> slotShown;
    std::array<bool, kCompensationSlots> itemEnabled;
    int selected; // -1: none
};
TCompensationLayout CompensationLayout(int channelCount);
// The matrix row slot k (0-based) writes and the column item i chooses; -1 where the count has none.
int CompensationRow(int channelCount, int slot);
int CompensationColumn(int channelCount, int item);
// A slot position q: the percentage trunc(q / 10) / 10 and the element -(trunc(q / 10) / 1000).
QString CompensationText(int position);
float CompensationElement(int position);
// The slot position that shows an element: trunc(round(element x -1000) x 10).
int CompensationPosition(float element);

// The twelve-bar compensation panel of the quantitation and apoptosis-enzyme windows: by channel count the
// bars shown, each bar's (row, column) of the colour-correction matrix, the adjust tabs and their width.
inline constexpr int kTwelveBars = 12;
// The adjust group's width; wider only for a tab row that needs it.
inline constexpr int kAdjustGroupWidth = 250;
struct TTwelveBarLayout
{
    int bars;
    std::array<std::array<int, 2>, kTwelveBars> pairs; // {-1, -1} for a bar not shown
    QStringList tabs;
    int tabWidth;
};
TTwelveBarLayout TwelveBarLayout(int channelCount);

// Lists of the adjust group.
const QStringList& CutOffItems();
const QStringList& RefreshItems();
const std::array<int, 7>& RefreshCounts();
const QStringList& FlowItems();
const std::array<int, 4>& FlowSpeeds();
const std::array<int, 4>& FlowCutOffs();
// The flow item a stored capillary speed selects.
int FlowItemForSpeed(int speed);

// The plot area's two layouts.
struct TPlotLayout
{
    std::array<int, 4> lefts;
    int width;
    int zoomWidth;
};
const TPlotLayout& NarrowLayout();
const TPlotLayout& WideLayout();
// The layout, its four columns narrowed to fit `room` pixels when they would not.
TPlotLayout FittedLayout(const TPlotLayout& standard, int room);
inline constexpr int kPlotHeight = 290;
inline constexpr int kZoomHeight = 575;
inline constexpr int kZoomTop = 10;
// The least row height the grid gives its plots to keep them clear of the loader frame.
inline constexpr int kLeastPlotHeight = 150;
// The zoomed left of plot n (1..8).
int ZoomLeft(const TPlotLayout& layout, int plot, bool wideScreen);

// The protein-expression window's default plots (engine type, histogram parameter, dot-plot X and Y).
struct TDefaultPlot
{
    int type;
    int histoParam;
    int x;
    int y;
    bool histogram;
};
const std::array<TDefaultPlot, kPlotCount>& DefaultPlots();

// The plot action menu's items and tags ("Parent/Item"; "-" a separator, tag 0).
struct TPlotMenuItem
{
    const char* path;
    int tag;
};
const std::vector<TPlotMenuItem>& PlotMenuItems();
// "% Dots to Display" values of items 0..6.
const std::array<int, 7>& DotsPercentValues();

// The results box's stored size: 0 or less reads as 167 high, 418 wide.
inline int StatBoxHeight(int stored) { return stored > 0 ? stored : 167; }
inline int StatBoxWidth(int stored) { return stored > 0 ? stored : 418; }

// Histogram bins: w = 4/256 decades on a log axis, else scale / 256; a value's bin trunc(value / w), which
// may lie outside 0..255 (not counted).
double BinWidth(bool logarithmic, double linearScale);
int BinOf(double value, double width);

// A decimal text as the operator typed it (a leading separator allowed); none when it is no number.
std::optional<double> ParseDecimal(const QString& text);
// "###0.##": up to two decimals, no trailing zeros.
QString FormatAmount(double value);
// The dilution and volume edits' rule on leaving: empty gives the minimum; text that is no number keeps
// the previous value; others are limited to the range.
double LimitedAmount(const QString& text, double minimum, double maximum, double previous);
inline constexpr double kDilutionMin = 0.01, kDilutionMax = 100000;
inline constexpr double kVolumeMin = 0.1, kVolumeMax = 10000000;

// A typed voltage: applied from 250, limited to 999; none below 250.
std::optional<int> TypedVoltage(int value);
} // namespace EightPlot
