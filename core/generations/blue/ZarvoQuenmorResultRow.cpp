/*
 * Writes the quadrant figures of two dyes as one comma-separated row, with the two caption lines
 * to match. Row picks one of two gating rectangles, reads the quadrant counts through index tables
 * into the gate list, and appends ungated figures, gated figures, positions and settings in a
 * fixed order. Caption, ColumnNames and Row agree by position alone, and all three depend on the
 * same Dyes value, since the instrument type changes the last columns. Groups that do not apply
 * are filled with as many dashes as they have columns, so the later cells stay in place.
 */
#include "generations/blue/ZarvoQuenmorResultRow.h"

#include "generations/blue/ZarvoBlueResultText.h"

#include <array>

using namespace ZarvoBlueResultText;
using ZarvoDyeResultRow::CSource;
using ZarvoDyeResultRow::Statistics;

namespace ZarvoQuenmorResultRow
{
namespace
{
constexpr const char* kDash = "---";

// Quadrant gates in column order: double negative (LL), first dye positive (LR), double positive (UR),
// second dye positive (UL).
using Quadrants = std::array<int, 4>;
// The numbers are positions in ZarvoQuenmorAssay::kGates. The first entry of each table is its LL
// gate: 5 over all events, 6 inside R0, 16 inside R3. Inserting a gate there shifts these numbers,
// and the four blank gates 9 to 12 keep the second set at 13.
constexpr Quadrants kTotal{5, 7, 3, 1};
constexpr Quadrants kGatedFirst{6, 8, 4, 2};
constexpr Quadrants kGatedSecond{16, 17, 15, 14};
constexpr int kFirstGating = 0, kSecondGating = 13;
constexpr int kFirstRect = 0, kFirstMarker = 1, kSecondMarker = 2, kSecondRect = 3;
} // namespace

QString Caption(const Dyes& dyes)
{
    QString text = QStringLiteral(
        ",,,, Total Cell Count By Region,,,,Total Cell Concentration By Region,,,,"
        " Total Population (Percent of Total),,,,"
        " Mean Fluorescence for %1 Signal (Total Population),,,,"
        " Median Fluorescence for %1 Signal (Total Population),,,,"
        "%CV Fluorescence for %1 Signal (Total Population),,,,"
        " Mean Fluorescence for %2 Signal (Total Population),,,,"
        " Median Fluorescence for %2 Signal (Total Population),,,,"
        " %CV Fluorescence for %2 Signal (Total Population),,,,"
        " Gated Cell Count By Region,,,, Gated Cell Concentration By Region,,,,"
        " Gated Population (Percent of Gated),,,,, Gated Population (Percent of Total),,,,,"
        " Mean Fluorescence for %1 Signal (Gated Population),,,,"
        " Median Fluorescence for %1 Signal (Gated Population),,,,"
        " %CV Fluorescence for %1 Signal (Gated Population),,,,"
        " Mean Fluorescence for %2 Signal (Gated Population),,,,"
        " Median Fluorescence for %2 Signal (Gated Population),,,,"
        " %CV Fluorescence for %2 Signal (Gated Population),,,,,,"
        " Dot Plot Gate Position,,,, Quadrant Marker Position,, Quadrant Marker Position,,,,,,,,,, Voltages,,");
    // The two marks recur through the caption, and replace fills each occurrence.
    text.replace(QLatin1String("%1"), QLatin1String(dyes.first.colourLabel));
    text.replace(QLatin1String("%2"), QLatin1String(dyes.second.colourLabel));
    // Every instrument but the three-channel one has the compensation columns under this caption.
    return text + (dyes.threeChannels ? QStringLiteral(",,\r\n") : QStringLiteral(" Compensation,,\r\n"));
}

QString ColumnNames(const Dyes& dyes, const QString& worklist)
{
    // Four columns in the order of the Quadrants tables; a change to one order must be made in
    // both.
    const QString quadrants = QStringLiteral(" Double Negative, %1 Positive, Double Positive, %2 Positive,")
                                  .arg(QLatin1String(dyes.first.colour), QLatin1String(dyes.second.colour));
    QString text = QStringLiteral(" Sample No., Sample ID, No. of Events, Gated,") + quadrants;
    // With the group above this makes eleven: count, concentration and percentage, six statistics
    // over all events, then gated count and gated concentration.
    for (int i = 0; i < 10; ++i)
        text += quadrants;
    text += QStringLiteral(" Cell Count(Gated),") + quadrants + QStringLiteral(" Cell Count(Total),") + quadrants;
    for (int i = 0; i < 6; ++i)
        text += quadrants;
    text += QStringLiteral("  % Inside Gate, % Outside Gate, X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,");
    text += QString::fromUtf8(" Total Cells/µL, Gated Cells/µL, Total Volume (µL), Acquisition Time (s),"
                              " Date of Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,");
    text += dyes.threeChannels ? QStringLiteral(" PM1, PM2,") : QStringLiteral(" PM3, PM1, PM1 - %PM3, PM3 - %PM1,");
    text += QStringLiteral(" FSC Gain, FSC Threshold,") + QString::fromUtf8(" Flow Rate (µL/s),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}

QString Row(CSource& source, const Dyes& dyes)
{
    const bool firstGating = source.GateOn(kFirstGating);
    const bool secondGating = source.GateOn(kSecondGating);
    const bool anyGating = firstGating || secondGating;
    // The first rectangle wins when both are on. With neither on, the first set's tables are still
    // chosen, but the gating flags below turn its figures into dashes.
    const bool bySecond = !firstGating && secondGating;
    const Quadrants& gated = bySecond ? kGatedSecond : kGatedFirst;
    const int gatingGate = bySecond ? kSecondGating : kFirstGating;
    const bool quadrantsOn =
        source.GateOn(gated[0]) && source.GateOn(gated[1]) && source.GateOn(gated[2]) && source.GateOn(gated[3]);

    // Two totals are kept apart: N fills the event column and is the base of the inside and
    // outside shares, while all, the count for index -1, is the base of the population
    // percentages.
    const double N = source.TotalEvents();
    const double all = source.GateCount(-1);
    const double G = source.GateCount(gatingGate);
    const double V = source.FlowVolume();
    auto counts = [&](const Quadrants& q)
    {
        std::array<double, 4> c{};
        for (int i = 0; i < 4; ++i)
            c[i] = source.GateCount(q[i]);
        return c;
    };

    CRow row;
    row.Int(source.SampleCounter()).Text(source.SampleID()).Int(static_cast<long long>(N));
    if (firstGating)
        row.Raw(QStringLiteral("FSC vs %1 gated,").arg(QLatin1String(dyes.first.pm)));
    else if (secondGating)
        row.Raw(QStringLiteral("FSC vs %1 gated,").arg(QLatin1String(dyes.second.pm)));
    else
        row.Raw(QStringLiteral("No,"));

    auto whole = [&](const std::array<double, 4>& c)
    {
        for (double n : c)
            row.Int(static_cast<long long>(n));
    };
    auto shares = [&](const std::array<double, 4>& c, double of, double scale)
    {
        for (double n : c)
            row.Fixed(Ratio(n, of, scale), 2);
    };
    // Mean, median and %CV of the first dye, then of the second, each over the four quadrants.
    const QByteArray firstParameter = QByteArray(dyes.first.channel) + "-P";
    const QByteArray secondParameter = QByteArray(dyes.second.channel) + "-P";
    const char* const parameters[2] = {firstParameter.constData(), secondParameter.constData()};
    auto statistics = [&](const Quadrants& q)
    {
        // All eight results are fetched before anything is written, because the row groups by
        // measure and not by quadrant: four means of the first dye, its four medians, its four
        // %CVs, then the same for the second dye.
        std::array<std::array<Statistics, 2>, 4> stats;
        for (int i = 0; i < 4; ++i)
            for (size_t p = 0; p < 2; ++p)
                stats[i][p] = source.GateStatistics(parameters[p], q[i]);
        for (size_t p = 0; p < 2; ++p)
        {
            for (int i = 0; i < 4; ++i)
                row.Fixed(stats[i][p].mean, 2);
            for (int i = 0; i < 4; ++i)
                row.Fixed(stats[i][p].median, 2);
            for (int i = 0; i < 4; ++i)
                row.Fixed(PercentCV(stats[i][p].mean, stats[i][p].stdev), 2);
        }
    };

    const std::array<double, 4> total = counts(kTotal);
    whole(total);
    shares(total, V, 1000.0);
    shares(total, all, 100.0);
    statistics(kTotal);

    const std::array<double, 4> inGate = counts(gated);
    // The gated quadrant cells need all four gates on; one that is off dashes the whole group. The
    // eight dashes stand for four counts and four concentrations.
    if (quadrantsOn)
    {
        whole(inGate);
        shares(inGate, V, 1000.0);
    }
    else
        row.Dashes(8, kDash);
    if (anyGating)
        row.Int(static_cast<long long>(G));
    else
        row.Dashes(1, kDash);
    if (quadrantsOn)
        shares(inGate, G, 100.0);
    else
        row.Dashes(4, kDash);
    row.Int(static_cast<long long>(all));
    if (quadrantsOn)
        shares(inGate, all, 100.0);
    else
        row.Dashes(4, kDash);
    // Both dyes' gated groups follow the gating alone.
    if (anyGating)
    {
        // Writes 24 cells, two dyes by three measures by four quadrants, which the dashes in the
        // other branch must equal. With G 250 and N 1000 the shares are 25.00 and 75.00; with N at
        // 0 the outside share is 0, not 100.
        statistics(gated);
        const double inside = Ratio(G, N, 100.0);
        row.Fixed(inside, 2).Fixed(N == 0.0 ? 0.0 : 100.0 - inside, 2);
    }
    else
        row.Dashes(24, kDash).Dashes(2, kDash);

    ZarvoDyeResultRow::GatingCorners(row, source, bySecond ? kSecondRect : kFirstRect, source.GateOn(gatingGate));
    ZarvoDyeResultRow::MarkerCross(row, source, kFirstMarker, kSecondMarker);
    ZarvoDyeResultRow::TimesAndVolume(row, source, anyGating ? &G : nullptr);

    // Two cells or four, as in ColumnNames. HighVoltage counts the detectors from 0, so 2 is PM3.
    // The correction factors change sign and become percent: -0.05 is written as 5.0.
    if (dyes.threeChannels)
        row.Int(source.HighVoltage(0)).Int(source.HighVoltage(1));
    else
        row.Int(source.HighVoltage(2))
            .Int(source.HighVoltage(0))
            .Fixed(-100.0 * source.ColorCorrection(2, 0), 1)
            .Fixed(-100.0 * source.ColorCorrection(0, 2), 1);
    row.Int(source.FscGain()).Int(source.MasterThreshold()).Fixed(source.FlowRate(), 2);
    ZarvoDyeResultRow::UsersAndWorklist(row, source);
    return row.Line();
}
} // namespace ZarvoQuenmorResultRow
