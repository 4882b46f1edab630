/*
 * Turns the window's choices, typed text and counts into gate names and states, cursor lines and
 * result strings. Nothing here changes shared state; the static arrays are constant. An axis
 * choice of 1 means the PM2 rectangle and any other value the PM1 one. Cursor input passes the
 * clamps first, then QuadrantLines gives the two lines in log units, and CursorOfLines goes back
 * from lines to a cursor. Results expects its rows in the order of RowGates.
 */
#include "TFynloreTables.h"

#include <algorithm>
#include <cmath>

namespace Fynlore
{
namespace
{
// An edit holding "-" or nothing numeric reads as 0, so that the lower limit takes it.
double EditValue(const QString& text)
{
    // A minus anywhere counts, so "10-20" and "1e-3" also read as 0.
    if (text.contains(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Works in single precision. Zero and negative positions give 0, the same as position 1.
float Log10f(double value)
{
    // The cursor never sends minus infinity for a position at 0.
    return value > 0 ? std::log10(float(value)) : 0.0f;
}
} // namespace

TLabelChannel LabelChannel(int channel)
{
    // The values fill TLabelChannel by position. Nearly all are strings, so a swapped pair or a
    // reordered field would still compile.
    if (channel == 1)
        return {0,
                QStringLiteral("Orange (PM1)"),
                QStringLiteral("FSC vs PM1"),
                QStringLiteral("PM1 MFI"),
                QStringLiteral("PM 1"),
                QStringLiteral("PM1"),
                QStringLiteral("FL1-P"),
                QStringLiteral("FL1-PL"),
                QStringLiteral("PM1 vs PM2")};
    return {2,
            QStringLiteral("Green (PM3)"),
            QStringLiteral("FSC vs PM3"),
            QStringLiteral("PM3 MFI"),
            QStringLiteral("PM 3"),
            QStringLiteral("PM3"),
            QStringLiteral("FL3-P"),
            QStringLiteral("FL3-PL"),
            QStringLiteral("PM3 vs PM2")};
}

const std::array<QString, 2>& HistogramGatedGates()
{
    static const std::array<QString, 2> gates = {QStringLiteral("FSC vs PM1 Dot Plot Gated PM1 Histogram Gated"),
                                                 QStringLiteral("FSC vs PM2 Dot Plot Gated PM1 Histogram Gated")};
    return gates;
}

const std::array<QString, 5>& QuadrantGates()
{
    static const std::array<QString, 5> gates = {QStringLiteral("UL"), QStringLiteral("UR"), QStringLiteral("LL"),
                                                 QStringLiteral("LR"), QStringLiteral("LR plus UR")};
    return gates;
}

QString GatedSuffix(int axis)
{
    return axis == 1 ? QStringLiteral(" FSCvsPM2 Dot Plot Gated") : QStringLiteral(" FSCvsPM1 Dot Plot Gated");
}

QString GatingGate(int axis)
{
    return axis == 1 ? kRectPM2 : kRectPM1;
}

QString ProgressGate(bool gated, int axis)
{
    return gated ? GatingGate(axis) : QString();
}

// Lists both rectangles and all ten gated quadrants, so that a change of axis also switches the
// other rectangle's gates off. Gated with axis 1, "FSCvsPM2 Red" and its five quadrants are on and
// the other six off; ungated, all twelve are off.
std::vector<std::pair<QString, bool>> GateStates(bool gated, int axis)
{
    const bool pm1 = axis != 1;
    std::vector<std::pair<QString, bool>> states = {{kRectPM1, gated && pm1}, {kRectPM2, gated && !pm1}};
    // In the order the window sets them: UL, UR, LL, LR, LR plus UR of each rectangle.
    static const std::array<const char*, 5> order = {"UL", "UR", "LL", "LR", "LR plus UR"};
    for (int a = 0; a < 2; ++a)
        for (const char* q : order)
            states.emplace_back(QLatin1String(q) + GatedSuffix(a), gated && (a == 0) == pm1);
    return states;
}

// Exactly one region is on, with or without gating, unlike the gate states.
std::array<std::pair<QString, bool>, 2> RegionStates(int axis)
{
    return {{{kRectPM1, axis != 1}, {kRectPM2, axis == 1}}};
}

// The tick changes only the x parameter, between FS-PL and FS-P. The y parameters are the
// logarithmic ones either way.
std::array<TRectParams, 2> RectParams(bool logTicked, const QString& mfiParameter)
{
    const QString x = logTicked ? QStringLiteral("FS-PL") : QStringLiteral("FS-P");
    const QString label = mfiParameter == QLatin1String("FL1-P") ? QStringLiteral("FL1-PL") : QStringLiteral("FL3-PL");
    return {{{kRectPM1, x, label}, {kRectPM2, x, QStringLiteral("FL2-PL")}}};
}

Marlo::TTermination TerminationCount(int32_t value, int32_t minimum, int32_t maximum, bool adjusting, bool gated,
                                     int axis)
{
    Marlo::TTermination t = Marlo::TerminationCount(value, minimum, maximum, adjusting);
    // When nothing is to be sent, the gate stays as the shared rule left it.
    if (t.send && gated)
        t.gate = GatingGate(axis);
    return t;
}

// Has no upper limit, unlike the quadrant edit. The floor of 1 keeps a later logarithm at 0 or
// above.
double GateEdit(const QString& text)
{
    return std::max(1.0, EditValue(text));
}

// The bound keeps the two lines from becoming parallel: tan(44) is about 0.966, so 1 - tan(a1)
// tan(a2) stays at 0.067 or more, while 45 and 45 would make it 0. Infinite and NaN angles become
// 0, as clamp alone would let NaN through.
double ClampArmAngle(double degrees)
{
    return std::isfinite(degrees) ? std::clamp(degrees, -kArmBound, kArmBound) : 0.0;
}

double QuadrantPositionEdit(const QString& text)
{
    return std::clamp(EditValue(text), 1.0, 4095.0);
}

// Only the top is held here; QuadrantLines takes positions of 0 and below as log 0.
double ClampQuadrantPosition(double value)
{
    return std::min(value, 4095.0);
}

// Chooses the intercepts so that both tilted lines pass through the cursor. For 45 and 65 with
// both angles 30, lx is 1.653 and ly 1.813, which gives 1.653 - 0.577 x 1.813 = 0.606 and 1.813 -
// 0.577 x 1.653 = 0.859.
TQuadrantLines QuadrantLines(double x, double y, double angle1, double angle2)
{
    const float lx = Log10f(x);
    const float ly = Log10f(y);
    const float a1 = float(angle1);
    const float a2 = float(angle2);
    const float radian = float(M_PI) / 180.0f;
    TQuadrantLines l;
    l.rotation1 = a1;
    l.intercept1 = a1 == 0 ? lx : lx - std::tan(a1 * radian) * ly;
    l.rotation2 = a2;
    l.intercept2 = a2 == 0 ? ly : ly - std::tan(a2 * radian) * lx;
    return l;
}

TQuadrantCursor CursorOfLines(double x0, double a1, double y0, double a2)
{
    // A data set may hold angles the cursor cannot (45 and 45 make the divisor 0): its bounds first.
    TQuadrantCursor c;
    // A stored 60 degrees comes back as 44, and the crossing is that of the held lines, not of the
    // stored ones.
    c.angle1 = ClampArmAngle(a1);
    c.angle2 = ClampArmAngle(a2);
    const double t1 = std::tan(c.angle1 * M_PI / 180.0);
    const double t2 = std::tan(c.angle2 * M_PI / 180.0);
    const double divisor = 1 - t2 * t1;
    // Puts x = x0 + t1 y into y = y0 + t2 x and solves for y. Intercepts 0.606 and 0.859 at 30
    // degrees give 1.209 / 0.667 = 1.813, then x = 1.653, which is the cursor at 45 and 65 again.
    // A coordinate that falls back to 0 here ends as position 1.
    const double y = std::fabs(divisor) > 1e-9 && std::isfinite(x0) && std::isfinite(y0) ? (t2 * x0 + y0) / divisor : 0;
    const double x = std::isfinite(x0) ? x0 + t1 * y : 0;
    c.x = std::pow(10.0, x);
    c.y = std::pow(10.0, y);
    return c;
}

Vcl::TColor QuadrantColor(bool inUL, bool inUR, bool inLL)
{
    return inUL ? kULColor : inUR ? kURColor : inLL ? kLLColor : kLRColor;
}

QString QuadrantCaption(const TQuadrantCursor& cursor)
{
    return Vcl::Format(QStringLiteral("X:%4.0f; Y:%4.0f; AngleX:%2.0f; AngleY:%2.0f"),
                       {cursor.x, cursor.y, cursor.angle1, cursor.angle2});
}

// This order differs from QuadrantGates, so an index into one must not be used on the other.
// RowCaptions follows this one, and Results reads rows 2 and 4 as UR and LR plus UR.
const std::array<QString, 5>& RowGates()
{
    static const std::array<QString, 5> gates = {QStringLiteral("LL"), QStringLiteral("LR"), QStringLiteral("UR"),
                                                 QStringLiteral("UL"), QStringLiteral("LR plus UR")};
    return gates;
}

const std::array<QString, 5>& RowCaptions()
{
    static const std::array<QString, 5> captions = {
        QStringLiteral("Live Effector Cells"), QStringLiteral("Live Target Cells"),
        QStringLiteral("Dead Target Cells"), QStringLiteral("Dead Effector Cells"), QStringLiteral("All Target Cells")};
    return captions;
}

QString CellName(int column, int row)
{
    return QStringLiteral("L%1%2").arg(column).arg(row);
}

QString ReportCellName(int column, int row)
{
    return QStringLiteral("Fynlore_%1_%2").arg(column).arg(row);
}

QString ReportCell(const QString& caption, bool visible)
{
    return visible ? caption : QString();
}

QString PercentHeader(bool gated)
{
    return gated ? QStringLiteral("% Gated") : QStringLiteral("% Total");
}

TResults Results(const TResultsInput& in)
{
    TResults r;
    // The base of the percentages: 500 cells with 2,000 in the gate and 2,500 in all are 25.00
    // gated but 20.00 ungated.
    const int32_t base = in.gated ? in.gatingCount : in.total;
    for (size_t k = 0; k < 5; ++k)
    {
        const TQuadrantCounts& q = in.rows[k];
        // Columns are count, concentration, percentage, label mean and PM2 mean; cells[2][0]
        // belongs to label L13.
        r.cells[k] = {Vcl::Format(QStringLiteral("%6d"), {q.count}),
                      Marlo::FormatConcentration(Marlo::CellsPerMl(q.count, in.volume)),
                      Vcl::Format(QStringLiteral("%6.2f"), {Marlo::Percent(q.count, base)}),
                      Vcl::Format(QStringLiteral("%6.2f"), {q.mfiMean}),
                      Vcl::Format(QStringLiteral("%6.2f"), {q.pm2Mean})};
    }
    r.killed = KilledText(in.rows[2].count, in.rows[4].count);
    r.totalCount = Vcl::Format(QStringLiteral("%6d"), {in.total});
    if (in.gated)
    {
        r.gatedCount = Vcl::Format(QStringLiteral("%6d"), {in.gatingCount});
        r.insideGate = Vcl::Format(QStringLiteral("%6.2f"), {Marlo::Percent(in.gatingCount, in.total)});
        // Taken as the difference from the total, so inside and outside add up to 100 apart from
        // rounding.
        r.outsideGate = Vcl::Format(QStringLiteral("%6.2f"), {Marlo::Percent(in.total - in.gatingCount, in.total)});
    }
    else
        r.gatedCount = r.insideGate = r.outsideGate = Marlo::kNoValue;
    return r;
}

// 260 dead of 780 target cells give 33.33 %.
QString KilledText(int32_t deadTargets, int32_t allTargets)
{
    return Vcl::Format(QStringLiteral("%6.2f"), {Marlo::Percent(deadTargets, allTargets)}) + QStringLiteral(" %");
}
} // namespace Fynlore
