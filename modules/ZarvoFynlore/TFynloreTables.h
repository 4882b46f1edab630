// The cytotoxicity window's fixed names and pure rules, without widgets or core: the labelling channel,
// the regions and quadrant gates, the quadrant cursor's bounds and lines and their inverse, the results
// cells and the report's copy by name. Rules both windows share are the DNA-fragmentation window's.
#pragma once

#include "TMarloTables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Fynlore
{
// ---- the labelling channel ----
struct TLabelChannel
{
    int pmt = 2;         // the PMT the first fluorescence edit controls
    QString axisTitle;   // "Orange (PM1)" / "Green (PM3)"
    QString axisItem;    // item 0 of " Dot Plot Axis "
    QString mfiHeader;   // column 4's header
    QString pmLabel;     // "PM 1" / "PM 3"
    QString pmShort;     // "PM1" / "PM3"
    QString mfiParameter;
    QString logParameter;
    QString adjustCaption; // the analysis plot's caption while adjusting
};
// 1: PM1; any other channel: PM3.
TLabelChannel LabelChannel(int channel);
inline const QString kRedAxisTitle = QStringLiteral("Red (PM2)");

// ---- the build's names ----
inline const QString kRectPM1 = QStringLiteral("FSCvsPM1 Orange"); // R0
inline const QString kRectPM2 = QStringLiteral("FSCvsPM2 Red");    // R3
inline const QString kLinePM1 = QStringLiteral("Orange PM1");      // R1, the vertical arm
inline const QString kLinePM2 = QStringLiteral("Red PM2");         // R2, the horizontal arm
// The build has none of these two: found -1, never active.
const std::array<QString, 2>& HistogramGatedGates();
// "UL", "UR", "LL", "LR", "LR plus UR".
const std::array<QString, 5>& QuadrantGates();
// " FSCvsPM1 Dot Plot Gated" (axis 0) or " FSCvsPM2 Dot Plot Gated" (axis 1).
QString GatedSuffix(int axis);
// "FSCvsPM2 Red" with axis choice 1, else "FSCvsPM1 Orange".
QString GatingGate(int axis);
// The gate the progress bar counts: the gating gate with gating, else none (all events).
QString ProgressGate(bool gated, int axis);
// Every gate SetGateStates sets, with its state.
std::vector<std::pair<QString, bool>> GateStates(bool gated, int axis);
// The regions on and off for an axis choice: (region, on).
std::array<std::pair<QString, bool>, 2> RegionStates(int axis);

// "Log": the two rectangles' parameters (region, x, y).
struct TRectParams
{
    QString region;
    QString x;
    QString y;
};
std::array<TRectParams, 2> RectParams(bool logTicked, const QString& mfiParameter);

// The events to acquire clamped; sent when not adjusting, with the gating gate only when gated.
Marlo::TTermination TerminationCount(int32_t value, int32_t minimum, int32_t maximum, bool adjusting, bool gated,
                                     int axis);

// ---- gating cursors ----
// "Set" of the gating group: "-" or a value below 1 is 1 (the edit's text as typed).
double GateEdit(const QString& text);

// ---- quadrant cursor ----
inline constexpr double kArmBound = 44;
// Each arm within -44..44 degrees.
double ClampArmAngle(double degrees);
// "Set" of the quadrant group: "-" or below 1 is 1, above 4095 is 4095.
double QuadrantPositionEdit(const QString& text);
// A moved cursor's coordinate above 4095 is 4095.
double ClampQuadrantPosition(double value);
// The two lines sent: rotations in degrees and intercepts, in single precision.
struct TQuadrantLines
{
    float rotation1 = 0;  // "Orange PM1"
    float intercept1 = 0; // lx - tan(a1) ly
    float rotation2 = 0;  // "Red PM2"
    float intercept2 = 0; // ly - tan(a2) lx
};
TQuadrantLines QuadrantLines(double x, double y, double angle1, double angle2);
// The cursor of two stored lines ("Orange PM1" (x0, a1), "Red PM2" (y0, a2)): angles first held within the
// cursor's bounds, the crossing in log units, a vanishing divisor giving y = 0; position as 10^x, 10^y.
struct TQuadrantCursor
{
    double x = 0;
    double y = 0;
    double angle1 = 0;
    double angle2 = 0;
};
TQuadrantCursor CursorOfLines(double x0, double a1, double y0, double a2);
// The quadrant colour of an event: UL purple, UR fuchsia, LL teal, else (LR) blue.
inline constexpr Vcl::TColor kULColor = 8388736;
inline constexpr Vcl::TColor kURColor = 16711935;
inline constexpr Vcl::TColor kLLColor = 8421376;
inline constexpr Vcl::TColor kLRColor = 16711680;
Vcl::TColor QuadrantColor(bool inUL, bool inUR, bool inLL);
// "X:%4.0f; Y:%4.0f; AngleX:%2.0f; AngleY:%2.0f".
QString QuadrantCaption(const TQuadrantCursor& cursor);

// ---- results ----
// Rows LL, LR, UR, UL, LR plus UR.
const std::array<QString, 5>& RowGates();
const std::array<QString, 5>& RowCaptions();
// "L" + column + row.
QString CellName(int column, int row);
// "Fynlore_" + column + "_" + row.
QString ReportCellName(int column, int row);
// A report cell: the window label's caption, empty when the label is hidden.
QString ReportCell(const QString& caption, bool visible);
// "% Gated" or "% Total".
QString PercentHeader(bool gated);

struct TQuadrantCounts
{
    int32_t count = 0;
    double mfiMean = 0;
    double pm2Mean = 0;
};
struct TResultsInput
{
    bool gated = false;
    int32_t gatingCount = 0; // the gating gate's count
    int32_t total = 0;       // all events
    double volume = 0;
    std::array<TQuadrantCounts, 5> rows{}; // by RowGates()
};
struct TResults
{
    std::array<std::array<QString, 5>, 5> cells; // [row][column], L(column+1)(row+1)
    QString killed;                              // L50
    QString gatedCount, totalCount, insideGate, outsideGate;
};
TResults Results(const TResultsInput& in);
// "%6.2f" + " %": UR x 100 / (LR plus UR), 0 when the latter is below 1.
QString KilledText(int32_t deadTargets, int32_t allTargets);
} // namespace Fynlore
