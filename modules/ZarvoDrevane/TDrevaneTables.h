// The apoptosis-enzyme window's fixed data and pure rules: the mode table (plots, axes, controls, captions,
// PMT rows, CSV flags, events), the fixed gates and their definitions, the six compensation bars, the results
// rows with their derived X+ and Y+ rows and formats, and the report's picture places.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct RegionStatistics;

namespace Drevane
{
inline constexpr int kModeCount = 3;
inline constexpr int16_t kQuadrantCSVFlags = 455; // Count, Cells/mL, mean, coordinates, %Total, %Gated

// What a mode makes of the window.
struct TModeRow
{
    const char* enzyme;                // the enzyme parameter of modes 0 and 1; null in mode 2
    std::array<const char*, 3> plotX;  // axes picked with the mode (plot 1's Y by the Y-axis option in 0 and 1)
    std::array<const char*, 3> plotY;
    const char* plot1Caption;
    const char* plot2Caption;
    std::array<int, 3> plotLefts;      // plot group lefts; -1: plot 3 hidden
    bool plot3;
    bool yAxisGroup;                   // GBPlot1YAxis with "Enable Gating"
    bool positionGroup;                // GBPlot2QuadStat
    bool plot2GateLabel;               // LbGatedByPlot2
    bool ylw, grn, ssc, nir;           // PMT controls shown
    int16_t plot3MarkerCSV;
    int events;                        // events to acquire
    std::array<const char*, 6> plot2Rows;
    const char* yAxisItem0;            // the Y-axis option's item 0 (modes 0 and 1)
};
const TModeRow& ModeRow(int mode);
// A stored mode outside 0..2 is taken as 0.
bool ValidMode(int mode);
int ModeOrDefault(int mode);

inline const QString kYAxisItem1 = QStringLiteral("7-AAD Fluor (RED-HLog)");
const std::array<const char*, 6>& Plot3Rows();
inline const QString kPlot2RegionRow = QStringLiteral("Plot 2 - M1");
inline const QString kPlot3RegionRow = QStringLiteral("Plot 3 - M1");

// The five fixed gates in the engine's order, "Plot 1" first.
const std::array<const char*, 5>& FixedGates();
inline const QString kPlaceholderDefinition = QStringLiteral("1");
// "R" + (region + 1).
QString RegionDefinition(int region);
// "(" + a + ") AND (" + b + ")".
QString CombinedDefinition(const QString& first, const QString& second);
// The combined gate of plot 1 with plot n (2 or 3).
QString CombinedGate(int plot);

// A parameter's mean header: its first three characters + " MFI".
QString MeanHeader(const QString& parameterName);
// The marker position edits' "%8.0f".
QString PositionText(double value);

// The six bars of the compensation tab: shown with more than three channels in mode 2 only; the matrix
// (row, column) pairs of bars 1..6 by channel count.
bool SixBarsShown(int channelCount, int mode);
std::array<std::array<int, 2>, 6> SixBarPairs(int channelCount);

// One row of the results table before formatting.
struct TResultRow
{
    int32_t count = 0;
    double percent = 0;
    double meanX = 0;
    double meanY = 0;
};
TResultRow RowOf(const RegionStatistics& stats, bool gated);
// Two quadrants together: counts and percentages summed, means weighted by count (0 when the sum is 0).
TResultRow Combine(const TResultRow& a, const TResultRow& b);
// Count "%6d", Cells/mL "0.00e-00" (count / flow volume x 1000, 0 without a flow volume), "%3.2f%%",
// means "%6.2f".
QStringList FormatRow(const TResultRow& row, double flowVolume);
// A row whose statistics the engine could not give.
QStringList FailedRow();
// The six rows of a quadrant marker from its four quadrants (LL, LR, UL, UR): the quadrants, X+ and Y+.
std::array<TResultRow, 6> QuadrantRows(const RegionStatistics (&quadrants)[4], bool gated);

// The report's picture lefts by mode (plot 3 disabled, 0 x 0 at 327, outside mode 2).
struct TReportPictures
{
    int plot1;
    int plot2;
    int plot3;
    bool plot3On;
};
TReportPictures ReportPictures(int mode);
// A keyword value as the report prints it: empty when missing or 40 characters or more.
QString ReportKeyword(const QByteArray& value, bool found);
} // namespace Drevane
