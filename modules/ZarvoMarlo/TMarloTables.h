// The DNA-fragmentation window's fixed names and pure rules, without widgets or core: markers and their
// constraints, the PM1 histogram's bins and colours, refresh rates, gate states, the events-of-interest
// rectangle and the results cells. The cytotoxicity window shares the rules both windows have in common.
#pragma once

#include "TReducedTables.h"
#include "vcl/TVclFormat.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Marlo
{
// ---- the build's names ----
inline const QString kEventsOfInterest = QStringLiteral("Events of Interest"); // region and gate R4
inline const QString kMarkerParameter = QStringLiteral("FL1-P");
inline const QString kEventsOfInterestY = QStringLiteral("FL1-PL");
// "FS-P", "FL1-P", "FS-PL", "FL1-PL": looked up once on show.
const std::array<QString, 4>& Parameters();
// "FS-PL" with the "log" box, else "FS-P".
QString EventsOfInterestX(bool logBox);
// "PM1 histogram M1" .. "M3"; marker 1..3.
QString MarkerRegion(int marker);
// The eleven gates in the engine's order.
const std::array<QString, 11>& Gates();
// The gate of marker 1..3: its gated form ("Gated ... Dot Plot Gated Histogram Plot Mk") or the ungated one.
QString MarkerGate(int marker, bool gated);
// "Non Apoptotic (M1)", "Apoptotic 1 (M2)", "Apoptotic 2 (M3)".
QString RowCaption(int marker);
// "% Total", "% Gated", "Cells/mL", "FSC Int", "PM1 MFI".
const QStringList& ColumnHeaders();

// ---- markers ----
struct TMarkerRange
{
    double minimum = 0;
    double maximum = 0;
};
using TMarkers = std::array<TMarkerRange, 3>;
// M1 1-5, M2 50-500, M3 500-5000.
TMarkers StartMarkers();
double MarkerBarHeight(int marker); // 40, 50.4, 60 of the start scale
// After marker 1..3 was dragged: its bounds rounded, and M1 kept below M2 (M1 ends one below M2's start)
// or M2 kept above M1 (M2 starts one above M1's end).
void ConstrainDraggedMarker(TMarkers& markers, int moved);
// "Set" with typed bounds: equal bounds give one channel, a larger lower is swapped, a lower below 1 is 1.
TMarkerRange TypedMarker(double lower, double upper);
// What a marker shows and sends when selected: both bounds at most 4096.
TMarkerRange SelectedMarker(const TMarkerRange& range);
// "Min=1.00, Max=5.00".
QString MarkerCaption(const TMarkerRange& range);
// The markers 1..n shown, the others hidden; n limited to 2..3.
int MarkerCount(int spinValue);

// ---- histogram ----
inline constexpr int kBins = 256;
// x and y of a dot as drawn: both at most log10(4096), y at least 0.
std::pair<double, double> LimitDot(double fscLog, double pm1Log);
// trunc(y / float(log10(4095) / 255)) in single precision, y first limited to 0..log10(4096): 0..255.
int HistogramBin(double pm1Log);
// x of bar i: log10(4095) x i / 255.
double BarX(int bar);
// The marker whose colour a bin takes: markers n down to 1 are tested and the last hit wins, so the
// lowest-numbered marker holding the event; 0 for none.
int BinMarker(int markerCount, const std::function<bool(int marker)>& inMarker);

struct THistogram
{
    std::array<int32_t, kBins> counts{};
    std::array<int8_t, kBins> marker{};
    void Reset();
    // Analysis: a gated event counts in its bin, which takes the event's marker colour.
    void CountAnalysisEvent(int bin, int markerNumber);
    // Adjusting: only bins 2..255 count; true when it counted (the event then enters the dot buffer).
    bool CountAdjustEvent(int bin);
    // A dot the buffer dropped leaves its bin again.
    void DropAdjustEvent(int bin);
};

// ---- colours ($00BBGGRR) ----
inline constexpr Vcl::TColor kGatedDot = 255;     // red
inline constexpr Vcl::TColor kUngatedDot = 32768; // green
inline constexpr Vcl::TColor kM1Color = 0xFF00FF; // fuchsia
inline constexpr Vcl::TColor kM2Color = 0x00FF00; // lime
inline constexpr Vcl::TColor kM3Color = 16744576; // RGB 128, 128, 255
// The bar colour of a bin's marker number, green for 0.
Vcl::TColor MarkerColor(int marker);

// ---- refresh rate and adjust settings ----
struct TRefreshRate
{
    uint16_t dotsKept = 0;   // 0 cumulative
    int32_t bufferCapacity = 0; // 0: the dot buffer is left as it is
    int32_t maxPoints = 0;   // dot plot's point limit, 0 all
};
// "Cumulative", "100 events", "1000 events".
TRefreshRate RefreshRate(int itemIndex);
// The gain choices and label and the flow rate's speeds, as every reduced window has them.
using ReducedTables::CapillarySpeed;
using ReducedTables::FlowRateIndex;
using ReducedTables::GainChoices;
using ReducedTables::GainLabel;
using ReducedTables::GainText;
using ReducedTables::ThresholdCaption;
// The master-threshold edit of a moved threshold line: the position with its fraction dropped.
int32_t ThresholdEditValue(double position);

// Leaving a position edit: an empty one (or, with dashIsEmpty, one holding "-") shows the current value as
// "%8.0f"; any other text stays.
QString ExitEditText(const QString& text, double current, bool dashIsEmpty);
// The cursor and marker edits' "%8.2f" and "%8.0f", the selected marker's "%.0f".
using ReducedTables::CursorEditText;
QString PositionEditText(double value);
QString MarkerEditText(double value);

// The count-scale edit: "-" gives "10", above 10000 "10000"; marker bars at 50, 63 and 75 % of the maximum.
struct TCountScale
{
    bool ok = false;    // not a number: nothing changes
    QString text;       // what the edit shows afterwards
    double maximum = 0;
    std::array<double, 3> bars{};
};
TCountScale CountScale(const QString& text);

// ---- termination ----
struct TTermination
{
    int32_t count = 0;    // the events-to-acquire edit, clamped into its range
    bool send = false;    // handed to the engine (never while adjusting)
    QString gate;         // empty: no gate
};
TTermination TerminationCount(int32_t value, int32_t minimum, int32_t maximum, bool adjusting);

// ---- gating ----
// The gates active after all were reset: "Events of Interest" with gating, markers 1..n in their form.
QStringList ActiveGates(bool gated, int markerCount);

using ReducedTables::TPoint;
using ReducedTables::ClampGatingCursor;
// A typed cursor edit: below 1 is 1.
double GatingCursorEdit(double value);
// Log10 of values above 0, else 0.
double SafeLog10(double value);
struct TRect
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
// The rectangle sent for two cross cursors, cursor 1 first: x as log10 on a logarithmic axis, y always.
TRect CursorRect(const TPoint& cursor1, const TPoint& cursor2, bool logX);
// The cursors of a stored rectangle: x as 10^x when logarithmic, y as 10^y.
std::pair<TPoint, TPoint> RectCursors(const TRect& rect, bool logX);

// ---- results ----
struct TMarkerCounts
{
    int32_t count = 0;
    double fscMean = 0;
    double pm1Mean = 0;
};
struct TResultsInput
{
    int markerCount = 2;
    bool gated = false;
    int32_t eventsOfInterest = 0;
    int32_t total = 0;
    double volume = 0;
    std::array<TMarkerCounts, 3> markers{};
};
// LbMkTotal, LbMkGated, LbMkConcen, LbMkFSCInt, LbMkPM1MFI for marker 1..3 and column 0..4.
QString ResultCellName(int marker, int column);
// The 15 cells, row by marker: " - " beyond the marker count and for "% Gated" without gating.
std::array<std::array<QString, 5>, 3> ResultCells(const TResultsInput& in);
inline const QString kNoValue = QStringLiteral(" - ");
// "0.00e-00": two decimals, a lower-case e, a two-digit exponent signed only when negative.
QString FormatConcentration(double value);
// Cells per mL: count / volume (µL) x 1000, 0 when the volume is not above 0.
double CellsPerMl(int32_t count, double volume);
// c x 100 / base, 0 when base < 1.
double Percent(int32_t count, int32_t base);
using ReducedTables::CellsPerMicrolitreText;
using ReducedTables::TotalCountText;
} // namespace Marlo
