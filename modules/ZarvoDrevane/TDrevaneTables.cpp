/*
 * Holds the constant data and the stateless rules behind the apoptosis window: a table indexed by
 * mode, the gate and row names, and the arithmetic that turns engine statistics into table cells.
 * Statistics pass through RowOf, which picks the percentage, then Combine for the derived rows,
 * then FormatRow for the text. Nothing here touches the engine or a widget, and the tables are
 * constants built on first use.
 */
#include "TDrevaneTables.h"

#include "TEightPlotMarkers.h"
#include "ZarvoCoreExports.h"

#include <cmath>
#include <cstdio>

namespace Drevane
{
// The index goes through ModeOrDefault, so -1 or 7 gives row 0 instead of reading outside the
// table. The reference stays valid for the life of the program.
const TModeRow& ModeRow(int mode)
{
    static const std::array<TModeRow, kModeCount> rows = {{
        {"YLW-HLog",
         {"FSC-HLog", "YLW-HLog", nullptr},
         {"YLW-HLog", "RED-HLog", nullptr},
         "Gating Dot Plot",
         "Apoptosis Analysis Dot Plot             ",
         {120, 510, -1},
         false, true, true, false,
         true, false, false, false,
         0, 2000,
         {"Live (LL)", "Mid Apoptotic (LR)", "Necrotic (UL)", "Late Apoptotic/Dead (UR)", "Drevane +", "7-AAD +"},
         "SR-Peptide Fluor (YLW-HLog)"},
        {"GRN-HLog",
         {"FSC-HLog", "GRN-HLog", nullptr},
         {"GRN-HLog", "RED-HLog", nullptr},
         "Gating Dot Plot",
         "Apoptosis Analysis Dot Plot             ",
         {120, 510, -1},
         false, true, true, false,
         false, true, false, false,
         0, 2000,
         {"Live (LL)", "Mid Apoptotic (LR)", "Necrotic (UL)", "Late Apoptotic/Dead (UR)", "Drevane +", "7-AAD +"},
         "FAM-Peptide Fluor (GRN-HLog)"},
        {nullptr,
         {"FSC-HLin", "YLW-HLog", "RED-HLog"},
         {"SSC-HLin", "GRN-HLog", "YLW-HLog"},
         "1",
         "2",
         {1, 259, 517},
         true, false, false, true,
         true, true, true, false,
         kQuadrantCSVFlags, 3000,
         {"Plot 2 - LL", "Plot 2 - LR", "Plot 2 - UL", "Plot 2 - UR", "Plot 2 X+", "Plot 2 Y+"},
         "SR-Peptide Fluor (YLW-HLog)"},
    }};
    return rows[size_t(ModeOrDefault(mode))];
}

bool ValidMode(int mode) { return mode >= 0 && mode < kModeCount; }
int ModeOrDefault(int mode) { return ValidMode(mode) ? mode : 0; }

const std::array<const char*, 6>& Plot3Rows()
{
    static const std::array<const char*, 6> rows = {"Plot 3 - LL", "Plot 3 - LR", "Plot 3 - UL",
                                                    "Plot 3 - UR", "Plot 3 X+",   "Plot 3 Y+"};
    return rows;
}

const std::array<const char*, 5>& FixedGates()
{
    static const std::array<const char*, 5> gates = {"Plot 1", "Plot 2", "Plot 3", "Plot 1 And Plot 2",
                                                     "Plot 1 And Plot 3"};
    return gates;
}

QString RegionDefinition(int region) { return QStringLiteral("R%1").arg(region + 1); }

// The brackets keep a longer definition together as one operand: "R1" and "R2" give "(R1) AND
// (R2)".
QString CombinedDefinition(const QString& first, const QString& second)
{
    return QStringLiteral("(") + first + QStringLiteral(") AND (") + second + QStringLiteral(")");
}

QString CombinedGate(int plot) { return QStringLiteral("Plot 1 And Plot %1").arg(plot); }

QString MeanHeader(const QString& parameterName) { return parameterName.left(3) + QStringLiteral(" MFI"); }

QString PositionText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%8.0f", value);
    return QString::fromLatin1(text);
}

bool SixBarsShown(int channelCount, int mode) { return channelCount > 3 && mode == 2; }

// With six channels i, j, k are 1, 3, 2 and bar 1 gets {1, 3}; with four they are 0, 2, 1 and bar
// 1 gets {0, 2}. Each pair is followed by its mirror.
std::array<std::array<int, 2>, 6> SixBarPairs(int channelCount)
{
    // Channels i, j, k: GRN, RED and YLW of the configuration.
    const int i = channelCount == 6 ? 1 : 0, j = channelCount == 6 ? 3 : 2, k = channelCount == 6 ? 2 : 1;
    return {{{i, j}, {j, i}, {j, k}, {k, j}, {i, k}, {k, i}}};
}

TResultRow RowOf(const RegionStatistics& stats, bool gated)
{
    return {stats.count, gated ? stats.percentGated : stats.percentTotal, stats.xMean, stats.yMean};
}

// Weighted example: 30 cells with mean 10 and 10 cells with mean 50 give (300 + 500) / 40 = 20.
// Two empty quadrants skip the division and keep the means at 0.
TResultRow Combine(const TResultRow& a, const TResultRow& b)
{
    TResultRow r;
    r.count = a.count + b.count;
    r.percent = a.percent + b.percent;
    if (r.count != 0)
    {
        r.meanX = (double(a.count) * a.meanX + double(b.count) * b.meanX) / r.count;
        r.meanY = (double(a.count) * a.meanY + double(b.count) * b.meanY) / r.count;
    }
    return r;
}

QStringList FormatRow(const TResultRow& row, double flowVolume)
{
    char count[32], percent[48], x[48], y[48];
    std::snprintf(count, sizeof count, "%6d", row.count);
    std::snprintf(percent, sizeof percent, "%3.2f%%", row.percent);
    std::snprintf(x, sizeof x, "%6.2f", row.meanX);
    std::snprintf(y, sizeof y, "%6.2f", row.meanY);
    // No dilution factor enters this table.
    const QString cells = EightPlot::FormatConcentration(EightPlot::CellsPerMl(row.count, 1.0, flowVolume));
    return {QString::fromLatin1(count), cells, QString::fromLatin1(percent), QString::fromLatin1(x),
            QString::fromLatin1(y)};
}

QStringList FailedRow()
{
    const QString none = QStringLiteral("---");
    return {none, none, none, none, none};
}

// UR counts in both derived rows, so X+ and Y+ overlap and their percentages may add up to more
// than 100.
std::array<TResultRow, 6> QuadrantRows(const RegionStatistics (&q)[4], bool gated)
{
    std::array<TResultRow, 6> rows;
    for (int k = 0; k < 4; ++k)
        rows[size_t(k)] = RowOf(q[k], gated);
    rows[4] = Combine(rows[1], rows[3]); // X+: LR and UR
    rows[5] = Combine(rows[2], rows[3]); // Y+: UL and UR
    return rows;
}

TReportPictures ReportPictures(int mode)
{
    if (mode == 2)
        return {30, 227, 424, true};
    return {80, 327, 327, false};
}

// A value of 39 bytes is printed whole; one of 40 is left out, not cut short.
QString ReportKeyword(const QByteArray& value, bool found)
{
    if (!found || value.size() >= 40)
        return QString();
    return QString::fromLatin1(value);
}
} // namespace Drevane
