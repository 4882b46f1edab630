/*
 * Row writes one result line from the answers of a CSource, while Caption and ColumnNames write
 * the two lines that label it. The total population comes first and is always filled in; the gated
 * population follows, with dashes where its gates are off. Small lambdas inside Row each append a
 * fixed number of cells to the shared CRow, so the order in which they are called is the column
 * order. The common dye helpers then finish the line with positions, times and users.
 */
#include "generations/blue/ZarvoFynloreResultRow.h"

#include "generations/blue/ZarvoBlueResultText.h"

#include <array>
#include <vector>

using namespace ZarvoBlueResultText;
using ZarvoDyeResultRow::CSource;
using ZarvoDyeResultRow::Statistics;

namespace ZarvoFynloreResultRow
{
namespace
{
constexpr const char* kDash = "---";
// The names follow the order of the enum and of the gate lists below. The fifth one covers the
// targets, live and dead, not all cells.
constexpr const char* kFive = " Live Effector Cells, Live Target Cells, Dead Target Cells, Dead Effector Cells,"
                              " All Target Cells,";

// Quadrant gates in column order: live effector (LL), live target (LR), dead target (UR), dead effector (UL),
// all targets (LR plus UR).
struct Quadrants
{
    std::array<int, 5> gates;
};
// Each list holds the same five populations, first over all events and then inside the PM1 or the
// PM2 rectangle, so one index means the same quadrant in all three.
constexpr Quadrants kTotal{{5, 7, 3, 1, 9}};
constexpr Quadrants kGatedPM1{{6, 8, 4, 2, 10}};
constexpr Quadrants kGatedPM2{{16, 17, 15, 14, 18}};
// Gate numbers and region numbers are separate series: the PM2 rectangle is region 3 but its gate
// is number 13.
constexpr int kPM1Gating = 0, kPM2Gating = 13;
constexpr int kPM1Rect = 0, kOrangeMarker = 1, kRedMarker = 2, kPM2Rect = 3;
enum
{
    LL,
    LR,
    UR,
    UL,
    All
};
} // namespace

QString Caption(const Label& label)
{
    // The lone blank cells in front of three of the gated groups leave room for the killed
    // percentage, the gated count and the total count, which ColumnNames puts at those places.
    const QString groups = QStringLiteral(
        ",,,,, Total Cell Count By Region,,,,,Total Cell Concentration By Region,,,,,"
        " Total Population (Percent of Total),,,,,"
        " Mean Fluorescence for %1 Signal (Total Population),,,,,"
        " Median Fluorescence for %1 Signal (Total Population),,,,,"
        "%CV Fluorescence for %1 Signal (Total Population),,,,,"
        " Mean Fluorescence for %2 Signal (Total Population),,,,,"
        " Median Fluorescence for %2 Signal (Total Population),,,,,"
        " %CV Fluorescence for %2 Signal (Total Population),,,,,"
        " FSC Mean (Total Population),,,,, FSC  Median (Total Population),,,,, FSC %CV (Total Population),,,,,"
        " , Gated Cell Count By Region,,,,, Gated Cell Concentration By Region,,,,,"
        " , Gated Population (Percent of Gated),,,,, , Gated Population (Percent of Total),,,,,"
        " Mean Fluorescence for %1 Signal (Gated Population),,,,,"
        " Median Fluorescence for %1 Signal (Gated Population),,,,,"
        " %CV Fluorescence for %1 Signal (Gated Population),,,,,"
        " Mean Fluorescence for %2 Signal (Gated Population),,,,,"
        " Median Fluorescence for %2 Signal (Gated Population),,,,,"
        " %CV Fluorescence for %2 Signal (Gated Population),,,,,"
        " FSC Mean (Gated Population),,,,, FSC  Median (Gated Population),,,,, FSC %CV (Gated Population),,,,,,,"
        " Dot Plot Gate Position,,,, Quadrant Marker Position,, Quadrant Marker Position,,,,,,,,,, Voltages,,,,\r\n");
    // Replacing works in place, so it runs on a copy of the constant text. Each occurrence of a
    // marker is exchanged, and the literal %CV is left alone because no digit follows its percent
    // sign.
    return QString(groups)
        .replace(QLatin1String("%1"), QLatin1String(label.text))
        .replace(QLatin1String("%2"), QLatin1String("PM2"));
}

QString ColumnNames(const Label& label, const QString& worklist)
{
    QString text = QStringLiteral(" Sample No., Sample ID, No. of Events, Gated, % of Targets Killed (Total),");
    text += QLatin1String(kFive);
    // Together with the set before the loop these are the twelve total groups: count,
    // concentration, percentage and nine groups of statistics.
    for (int i = 0; i < 11; ++i)
        text += QLatin1String(kFive);
    text += QStringLiteral(" % of Targets Killed (Gated),") + QLatin1String(kFive);
    text += QLatin1String(kFive);
    text += QStringLiteral(" Cell Count(Gated),") + QLatin1String(kFive);
    text += QStringLiteral(" Cell Count(Total),") + QLatin1String(kFive);
    for (int i = 0; i < 9; ++i)
        text += QLatin1String(kFive);
    text += QStringLiteral("  % Inside Gate, % Outside Gate, X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,");
    text += QString::fromUtf8(" Total Cells/µL, Gated Cells/µL, Total Volume (µL), Acquisition Time (s),"
                              " Date of Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,");
    text += QStringLiteral(" %1, PM2, FSC Gain, FSC Threshold,").arg(QLatin1String(label.text)) +
            QString::fromUtf8(" Flow Rate (µL/s),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}

QString Row(CSource& source, const Label& label)
{
    const QString labelText = QLatin1String(label.text);
    const bool pm1Gating = source.GateOn(kPM1Gating);
    const bool pm2Gating = source.GateOn(kPM2Gating);
    const bool anyGating = pm1Gating || pm2Gating;
    // The PM1 rectangle takes precedence when both gates are on. With neither on, the PM1 numbers
    // are still selected, and the flags below decide which of their cells become dashes.
    const bool byPM2 = !pm1Gating && pm2Gating;
    const Quadrants& gated = byPM2 ? kGatedPM2 : kGatedPM1;
    const int gatingGate = byPM2 ? kPM2Gating : kPM1Gating;
    // Four gated quadrants must be on before any gated count or share is shown. The gated
    // statistics do not depend on this flag but on anyGating.
    const bool quadrantsOn = source.GateOn(gated.gates[LL]) && source.GateOn(gated.gates[LR]) &&
                             source.GateOn(gated.gates[UR]) && source.GateOn(gated.gates[UL]);

    auto counts = [&](const Quadrants& q)
    {
        std::array<double, 4> c{};
        for (int i = LL; i <= UL; ++i)
            c[i] = source.GateCount(q.gates[i]);
        return c;
    };
    // N is the source's count over all events and serves as denominator for the total percentages;
    // E is the size of the event list and is used for the event cell and the share inside the
    // gate.
    const double N = source.GateCount(-1);
    const double E = source.TotalEvents();
    const double G = source.GateCount(gatingGate);
    const double V = source.FlowVolume();

    CRow row;
    row.Int(source.SampleCounter()).Text(source.SampleID()).Int(static_cast<long long>(E));
    if (pm1Gating)
        row.Raw(QStringLiteral("FSC vs %1 gated,").arg(labelText));
    else if (pm2Gating)
        row.Raw(QStringLiteral("FSC vs PM2 gated,"));
    else
        row.Raw(QStringLiteral("No,"));

    // Six cells: the killed share, four counts and the sum of the targets. With 30 dead and 90
    // live targets the share is 30 / 120 = 25.00 and the last cell is 120.
    auto killedAndCounts = [&](const std::array<double, 4>& c)
    {
        row.Fixed(Ratio(c[UR], c[UR] + c[LR], 100.0), 2);
        for (int i = LL; i <= UL; ++i)
            row.Int(static_cast<long long>(c[i]));
        row.Int(static_cast<long long>(c[UR] + c[LR]));
    };
    // count x scale / whole for the four quadrants, then the dead and live targets' values added.
    auto shares = [&](const std::array<double, 4>& c, double whole, double scale)
    {
        // The fifth cell adds the unrounded target values, so two shares of 10.004 print as 10.00
        // each but sum to 20.01.
        std::array<double, 4> v{};
        for (int i = LL; i <= UL; ++i)
        {
            v[i] = Ratio(c[i], whole, scale);
            row.Fixed(v[i], 2);
        }
        row.Fixed(v[UR] + v[LR], 2);
    };
    // Mean, median and %CV of the label, PM2 and forward scatter, each over the five gates.
    const char* const parameters[3] = {label.parameter, "FL2-P", "FS-P"};
    // Results are collected first because the source answers by gate and parameter, while the
    // columns run by parameter, then statistic, then gate. Each call writes 45 cells.
    auto statistics = [&](const Quadrants& q)
    {
        std::array<std::array<Statistics, 3>, 5> stats;
        for (int i = LL; i <= All; ++i)
            for (size_t p = 0; p < 3; ++p)
                stats[i][p] = source.GateStatistics(parameters[p], q.gates[i]);
        for (size_t p = 0; p < 3; ++p)
        {
            for (int i = LL; i <= All; ++i)
                row.Fixed(stats[i][p].mean, 2);
            for (int i = LL; i <= All; ++i)
                row.Fixed(stats[i][p].median, 2);
            for (int i = LL; i <= All; ++i)
                row.Fixed(PercentCV(stats[i][p].mean, stats[i][p].stdev), 2);
        }
    };

    const std::array<double, 4> total = counts(kTotal);
    killedAndCounts(total);
    shares(total, V, 1000.0);
    shares(total, N, 100.0);
    statistics(kTotal);

    const std::array<double, 4> inGate = counts(gated);
    // The dashes match what the two lambdas would have written, six and five cells, which keeps
    // the later columns in place.
    if (quadrantsOn)
    {
        killedAndCounts(inGate);
        shares(inGate, V, 1000.0);
    }
    else
        row.Dashes(6, kDash).Dashes(5, kDash);
    // The gated count stands between the concentrations and the percentages and needs only a
    // gating gate, so it can hold a number while its neighbours are dashes.
    if (anyGating)
        row.Int(static_cast<long long>(G));
    else
        row.Dashes(1, kDash);
    if (quadrantsOn)
        shares(inGate, G, 100.0);
    else
        row.Dashes(5, kDash);
    // The total count is written whether or not a gating is on. The shares after it use the same
    // gated counts as before, now divided by N instead of G.
    row.Int(static_cast<long long>(N));
    if (quadrantsOn)
        shares(inGate, N, 100.0);
    else
        row.Dashes(5, kDash);
    if (anyGating)
    {
        statistics(gated);
        const double inside = Ratio(G, E, 100.0);
        // An empty event list gives 0 for both shares; without the test the outside share would
        // read 100. The 45 and 2 dashes below stand for the statistics and these two cells.
        row.Fixed(inside, 2).Fixed(E == 0.0 ? 0.0 : 100.0 - inside, 2);
    }
    else
        row.Dashes(45, kDash).Dashes(2, kDash);

    // Without any gating the gate asked about is the PM1 one, which is then off, so the helper
    // writes four dashes. The marker crossing after it does not depend on gating.
    ZarvoDyeResultRow::GatingCorners(row, source, byPM2 ? kPM2Rect : kPM1Rect, source.GateOn(gatingGate));
    ZarvoDyeResultRow::MarkerCross(row, source, kOrangeMarker, kRedMarker);
    // A null pointer tells the helper that there is no gating; a gated count of 0 is passed as a
    // real value.
    ZarvoDyeResultRow::TimesAndVolume(row, source, anyGating ? &G : nullptr);

    // The label's detector varies with the assay form, while PM2 is fixed at index 1.
    row.Int(source.HighVoltage(label.pmt)).Int(source.HighVoltage(1));
    row.Int(source.FscGain()).Int(source.MasterThreshold()).Fixed(source.FlowRate(), 2);
    ZarvoDyeResultRow::UsersAndWorklist(row, source);
    return row.Line();
}
} // namespace ZarvoFynloreResultRow
