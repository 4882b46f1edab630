/*
 * Compose gathers counts, statistics, positions and settings from the engine and appends them cell
 * by cell to one CRow, whose text follows the optional header lines. Four decisions taken from the
 * gate flags steer it: which gating applies, which gate set is read, whether quadrants or
 * histogram markers are reported, and whether the gated quadrants are complete. A block that does
 * not apply is filled with as many dashes as it has columns, so Caption, ColumnNames and each
 * branch of Compose must change together. Failed counts travel as NaN through the sums and shares
 * until Cell turns them into dashes. Write adds the file handling around Compose.
 */
#include "generations/blue/ZarvoBrastelResultRow.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>
#include <climits>
#include <cmath>

using namespace ZarvoBlueResultText;

namespace ZarvoBrastelResultRow
{
namespace
{
constexpr const char* kDash = "---";
// Gate indices run from 0 to 28 and region indices from 0 to 6; the gate sets and the marker loop
// in Compose index straight into arrays of these sizes.
constexpr int kGates = 29;
constexpr int kRegions = 7;
// Five names in the order of the enum below. The cells are written by looping over that enum, so a
// change of order here must be made there and in the quadrant lists of the gate sets too.
constexpr const char* kQuadrants = " Proliferating Cells(LL), Resting Cells(LR), Dead Resting Cells(UR),"
                                   " Dead Stimulated Cells(UL), All Live Cells(LR+LL),";
constexpr const char* kMarkers = " Resting Cells(M1), Proliferating Cells 2(M2), Proliferating Cells 3(M3),";

// Loops from LL to UL cover the four real quadrants and loops to Live add the combined gate, so
// Live has to stay last and the values contiguous.
enum
{
    LL,
    LR,
    UR,
    UL,
    Live
};

// Gates of one gating: the five quadrant gates (LL, LR, UR, UL, LR+LL), the four gated quadrants that
// must all be active for the quadrant counts, the three marker gates, the gating gate and its rectangle.
struct GateSet
{
    std::array<int, 5> quadrants;
    std::array<int, 4> complete;
    std::array<int, 3> markers;
    int gatingGate;
    int rectangle;
};
// Without gating the quadrants come from the plain gates, yet the completeness list still names
// the PM3-gated ones. That list then decides only whether the gated population block shows zeros
// or dashes.
constexpr GateSet kUngated{{5, 7, 3, 1, 9}, {6, 8, 4, 2}, {20, 22, 24}, 0, 0};
constexpr GateSet kByPM3{{6, 8, 4, 2, 10}, {6, 8, 4, 2}, {21, 23, 25}, 0, 0};
constexpr GateSet kByPM2{{16, 17, 15, 14, 18}, {16, 17, 15, 14}, {26, 27, 28}, 13, 3};

// No gate set refers to these three numbers, so their pointers may stay null when the form does
// not require them.
bool Placeholder(int gate)
{
    return gate == 11 || gate == 12 || gate == 19;
}

// A failed count or statistic reads NaN and is written as dashes, never as data.
void Cell(CRow& row, double value, int decimals)
{
    // The NaN test comes first because converting NaN to an integer is undefined. Negative
    // decimals select a whole-number cell, which cuts off any fraction.
    if (std::isnan(value))
        row.Dashes(1, kDash);
    else if (decimals < 0)
        row.Int(static_cast<long long>(value));
    else
        row.Fixed(value, decimals);
}

double Count(CZarvoAssayEngine& engine, CZarvoGate* gate)
{
    // A negative count signals failure. As NaN it also spoils each sum or share built on it, so a
    // total with one failed part shows dashes instead of a number that is too small.
    const int n = engine.GetEventCount(gate);
    return n < 0 ? NAN : n;
}

// Rounded with an exact half going down and held to the int range (10^x of a far marker overflows it).
long long IntCell(double value)
{
    // Limits are tested before rounding, so a crossing at 10^12 is written as INT_MAX. A NaN
    // becomes 0 here, unlike in Cell, and 2.5 becomes 2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return RoundHalfDown(value);
}

// The NaN defaults make a gate whose calculation failed print as dashes without further checks.
struct Statistics
{
    double mean = NAN;
    double median = NAN;
    double cv = NAN;
};

// Mean, median and %CV of PM3, PM2 and forward scatter over one gate.
std::array<Statistics, 3> GateStatistics(CZarvoAssayEngine& engine, CZarvoGate* gate)
{
    // This order fixes the index used by the callers: 0 is PM3, 1 is PM2 and 2 is forward scatter.
    // On success the loop below expects one result for each name, in the same order.
    static const QStringList parameters{QStringLiteral("FL3-P"), QStringLiteral("FL2-P"), QStringLiteral("FS-P")};
    std::array<Statistics, 3> out{};
    std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
    if (engine.CalculateStatistics(parameters, gate, stats) != 0)
        return out;
    for (size_t p = 0; p < out.size(); ++p)
        out[p] = {stats[p].mean, stats[p].median, PercentCV(stats[p].mean, stats[p].stdev)};
    return out;
}
} // namespace

// Each caption is followed by as many commas as it has columns beneath it, five for a quadrant
// group and three for a marker group. A column added to the row needs its comma here and its name
// in ColumnNames.
QString Caption()
{
    return QStringLiteral(",,,,, Cell Count By Region,,,,, Cell Concentration (Cells/mL) By Region,,,,,"
                          " Percent of Population,,,,,"
                          " Mean Fluorescence for PM3 Signal,,,,, Median Fluorescence for PM3 Signal,,,,,"
                          "%CV Fluorescence for PM3 Signal,,,,,"
                          " Mean Fluorescence for PM2 Signal,,,,, Median Fluorescence for PM2 Signal,,,,,"
                          " %CV Fluorescence for PM2 Signal,,,,,"
                          " Mean Intensity for FSC Signal,,,,, Median Intensity for FSC Signal,,,,,"
                          "%CV for FSC Signal,,,,, Gated Population (Percent of Total),,,,,"
                          " Dot Plot Gate Position,,,, Quadrant Marker Position,, Quadrant Marker Position,,"
                          " Count from Histogram ,,, Cell Concentration (cells/mL) from Histogram ,,,"
                          " % of Population from Histogram ,,,"
                          " PM3 Mean from Histogram ,,, PM3 Median from Histogram ,,, PM3 %CV from Histogram ,,,"
                          " FSC Mean from Histogram ,,, FSC Median from Histogram ,,, FSC %CV from Histogram ,,,"
                          " Histogram Marker position,,,,,, ,,,,,,,,,,, Voltages,,,,,,,\r\n");
}

QString ColumnNames(const QString& worklist)
{
    QString text = QStringLiteral(" Sample No., Sample ID, No. of Events, Gated?, % of Live Cells Proliferating,");
    text += QLatin1String(kQuadrants);
    // With the set added just before, this makes thirteen quadrant groups: count, concentration,
    // percentage, nine groups of statistics and the gated population. The nine marker groups
    // further down follow the same pattern.
    for (int i = 0; i < 12; ++i)
        text += QLatin1String(kQuadrants);
    text += QStringLiteral(" X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,");
    for (int i = 0; i < 9; ++i)
        text += QLatin1String(kMarkers);
    text += QStringLiteral(" Lower Bound (M1), Upper Bound (M1),Lower Bound (M2), Upper Bound (M2),"
                           " Lower Bound (M3), Upper Bound (M3), Gated Events, % Inside Gate, % Outside Gate,");
    text += QString::fromUtf8(" Total Cells/µL, Gated Cells/µL, Total Volume (µL), Acquisition Time (s),"
                              " Date of Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,"
                              " PM3, PM2, FSC Gain, FSC Threshold, Flow Rate (µL/s),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    // The text already ends in a comma, so the worklist name forms one more column at the end of
    // the line and needs no separator of its own.
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}

int Compose(CZarvoAssayEngine& engine, const Form& form, bool withHeader, QString& text)
{
    // Clearing first ensures that each early return leaves the caller with an empty text.
    text.clear();
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    if (!gating || !repository || !engine.GetEventDetectionEngine())
        return 1;
    std::array<CZarvoGate*, kGates> gates{};
    // A gate that cannot be fetched ends the call, except a placeholder the form does not ask for.
    // Gates reached through a gate set are therefore non-null below, while the active lambda still
    // tests for null.
    for (int g = 0; g < kGates; ++g)
        if ((gating->GetGateAt(g, gates[g]) != 0 || !gates[g]) && (form.requirePlaceholders || !Placeholder(g)))
            return 1;
    std::array<CZarvoRegion*, kRegions> regions{};
    for (int r = 0; r < kRegions; ++r)
        if (gating->GetRegionAt(r, regions[r]) != 0 || !regions[r])
            return 1;
    auto active = [&gates](int g) { return gates[g] && gates[g]->IsActive(); };

    // PM3 gating wins when both gating gates are active, so at most one of the two flags is true
    // and a single gate set serves the rest of the row.
    const bool byPM3 = active(0);
    const bool byPM2 = !byPM3 && active(13);
    const bool gated = byPM3 || byPM2;
    const GateSet& set = byPM2 ? kByPM2 : byPM3 ? kByPM3 : kUngated;
    // Gates 1, 2 and 14 are the upper-left quadrants of the three sets, and one active gate among
    // them selects quadrant output. Otherwise the markers are reported, with gates 24, 25 and 28
    // telling whether the third one is in use.
    const bool quadrantMode = active(1) || active(2) || active(14);
    const bool thirdMarker = !quadrantMode && (active(24) || active(25) || active(28));
    bool complete = true;
    for (int g : set.complete)
        complete = complete && active(g);
    const QString gatedText = byPM3 ? QStringLiteral("FSC vs PM3 gated,")
                              : byPM2 ? QStringLiteral("FSC vs PM2 gated,")
                                      : QStringLiteral("No,");

    const double N = repository->GetNumEvents();
    const double T = Count(engine, nullptr);
    const double G = Count(engine, gates[set.gatingGate]);
    const double V = engine.CalculateFlowVolume();
    const double rate = engine.CalculateFlowRate();
    const double duration = static_cast<double>(engine.CalculateFlowDuration());
    // The percentages in the main block refer to the gated events when a gating is on and to T
    // otherwise.
    const double whole = gated ? G : T;
    // count x scale / denominator, dashes for a failed count, 0 for a zero denominator.
    auto share = [](double count, double denominator, double scale)
    { return std::isnan(count) || std::isnan(denominator) ? NAN : Ratio(count, denominator, scale); };

    const QString worklist = WorklistName(engine);
    if (withHeader)
        text += HeaderBlock(engine, {true, false}) + Caption() + ColumnNames(worklist);

    CRow row;
    QString sampleID;
    engine.GetSampleID(sampleID);
    row.Int(engine.GetSampleCounter()).Text(Clean(sampleID)).Int(static_cast<long long>(N)).Raw(gatedText);

    std::array<double, 5> counts{};
    for (int i = LL; i <= Live; ++i)
        counts[i] = Count(engine, gates[set.quadrants[i]]);
    // Live cells are the sum of the two lower quadrants. With 300 in LL and 100 in LR, live is 400
    // and the proliferating share is 75.00.
    const double live = counts[LL] + counts[LR];
    if (quadrantMode && (!gated || complete))
    {
        Cell(row, share(counts[LL], live, 100.0), 2);
        for (int i = LL; i <= UL; ++i)
            Cell(row, counts[i], -1);
        Cell(row, live, -1);
        // The first pass writes concentrations per volume, the second percentages of the whole.
        // For example, 500 cells in a volume of 250 give 500 x 1000 / 250 = 2000.00. The fifth
        // cell adds the unrounded values, so it can differ in the last digit from the sum of the
        // printed ones.
        for (double scale : {1000.0, 100.0})
        {
            const double denominator = scale == 1000.0 ? V : whole;
            std::array<double, 4> values{};
            for (int i = LL; i <= UL; ++i)
            {
                values[i] = share(counts[i], denominator, scale);
                Cell(row, values[i], 2);
            }
            Cell(row, values[LL] + values[LR], 2);
        }
    }
    else
        row.Dashes(6, kDash).Dashes(5, kDash).Dashes(5, kDash);

    if (quadrantMode)
    {
        // All gates are evaluated before anything is written, because the columns run by
        // parameter, then by statistic, then by gate. The 45 dashes of the other branch stand for
        // 3 x 3 x 5 cells.
        std::array<std::array<Statistics, 3>, 5> stats{};
        for (int i = LL; i <= Live; ++i)
            stats[i] = GateStatistics(engine, gates[set.quadrants[i]]);
        for (size_t p = 0; p < 3; ++p)
        {
            for (int i = LL; i <= Live; ++i)
                Cell(row, stats[i][p].mean, 2);
            for (int i = LL; i <= Live; ++i)
                Cell(row, stats[i][p].median, 2);
            for (int i = LL; i <= Live; ++i)
                Cell(row, stats[i][p].cv, 2);
        }
    }
    else
        row.Dashes(45, kDash);

    if (quadrantMode && complete)
    {
        std::array<double, 4> values{};
        for (int i = LL; i <= UL; ++i)
        {
            // The denominator here is T, not the gated count. With 200 cells in a quadrant, 800
            // inside the gate and 1000 in T, the earlier block shows 25.00 and this one 20.00.
            values[i] = gated ? share(Count(engine, gates[set.complete[i]]), T, 100.0) : 0.0;
            Cell(row, values[i], 2);
        }
        Cell(row, values[LL] + values[LR], 2);
    }
    else
        row.Dashes(5, kDash);

    auto* rect = dynamic_cast<CZarvoRectRegion*>(regions[set.rectangle]);
    // Both an active gating gate and a region that really is a rectangle are needed. A form
    // without an xLinear callback has its X corners converted like the Y corners.
    if (active(set.gatingGate) && rect)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        const bool xLinear = form.xLinear && form.xLinear(engine, rect->GetXParameter());
        row.Fixed(Decades(x1, xLinear), 2).Fixed(Decades(y1, false), 2);
        row.Fixed(Decades(x2, xLinear), 2).Fixed(Decades(y2, false), 2);
    }
    else
        row.Dashes(4, kDash);

    if (quadrantMode)
    {
        auto* green = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
        auto* red = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
        // A region that is not a dot plot marker counts as a line with intercept 0 and angle 0, so
        // the four cells are filled with numbers in any case.
        const double x1 = green ? green->GetIntercept() : 0.0, a1 = green ? green->GetAngle() : 0.0;
        const double x2 = red ? red->GetIntercept() : 0.0, a2 = red ? red->GetAngle() : 0.0;
        const Crossing cross = MarkerCrossing(x1, a1, x2, a2);
        row.Int(IntCell(Decades(cross.x, false))).Int(IntCell(Decades(cross.y, false)));
        row.Int(IntCell(a1)).Int(IntCell(a2));
        // These 33 dashes cover the nine marker groups of three and the six marker bounds.
        row.Dashes(12, kDash).Dashes(9, kDash).Dashes(12, kDash);
    }
    else
    {
        row.Dashes(4, kDash);
        const int markers = thirdMarker ? 3 : 2;
        std::array<double, 3> m{};
        for (int i = 0; i < 3; ++i)
            m[i] = Count(engine, gates[set.markers[i]]);
        // Each group takes three cells whichever markers are in use. With two markers the value
        // callback never sees index 2 and a dash fills the third cell.
        auto group = [&](auto value)
        {
            for (int i = 0; i < markers; ++i)
                value(i);
            if (!thirdMarker)
                row.Dashes(1, kDash);
        };
        group([&](int i) { Cell(row, m[i], -1); });
        group([&](int i) { Cell(row, share(m[i], V, 1000.0), 2); });
        group([&](int i) { Cell(row, share(m[i], whole, 100.0), 2); });
        std::array<std::array<Statistics, 3>, 3> stats{};
        for (int i = 0; i < markers; ++i)
            stats[i] = GateStatistics(engine, gates[set.markers[i]]);
        // Index 1, PM2, is left out because the histogram groups have columns for PM3 and forward
        // scatter only.
        for (size_t p : {size_t(0), size_t(2)})
        {
            group([&](int i) { Cell(row, stats[i][p].mean, 2); });
            group([&](int i) { Cell(row, stats[i][p].median, 2); });
            group([&](int i) { Cell(row, stats[i][p].cv, 2); });
        }
        // Regions 4 to 6 are the histogram markers M1 to M3. Their bounds are written as stored,
        // without conversion from decades, and a region of another type gives 0.00 twice.
        for (int r = 4; r < 4 + markers; ++r)
        {
            auto* marker = dynamic_cast<CZarvoHistogramMarker*>(regions[r]);
            row.Fixed(marker ? marker->GetLowerBound() : 0.0, 2).Fixed(marker ? marker->GetUpperBound() : 0.0, 2);
        }
        // One literal fills both bounds of M3 and carries its own commas, since Raw adds text as
        // it stands here.
        if (!thirdMarker)
            row.Raw(QStringLiteral(" ---, ---, "));
    }

    if (gated)
    {
        const double inside = Ratio(G, N, 100.0);
        Cell(row, G, -1);
        Cell(row, share(G, N, 100.0), 2);
        // An empty event list gives 0 rather than 100 for the outside share, and a failed gate
        // count gives dashes. With G at 800 and N at 1000 the two shares are 80.00 and 20.00.
        Cell(row, N == 0.0 || std::isnan(G) ? (std::isnan(G) ? NAN : 0.0) : 100.0 - inside, 2);
    }
    else
        row.Raw(QStringLiteral(" ---, ---,---,"));

    const qint64 stamp = AcquisitionStamp(engine);
    // A null suffix is treated as no suffix. It is added after the date and time are formatted, so
    // it stays inside the same cell.
    const QString suffix = QLatin1String(form.analysisSuffix ? form.analysisSuffix : "");
    row.Fixed(Ratio(N, V), 1);
    if (gated)
        Cell(row, share(G, V, 1.0), 1);
    else
        row.Dashes(1, kDash);
    row.Fixed(V, 2).Fixed(duration * 0.001, 1).Text(DateText(stamp)).Text(TimeText(stamp));
    row.Text(DateText(engine.GetAnalysisTime()) + suffix).Text(TimeText(engine.GetAnalysisTime()) + suffix);

    // Detector numbers count from zero, so 2 is PM3 and 1 is PM2, in the order of the column
    // names.
    row.Int(HighVoltage(engine, 2)).Int(HighVoltage(engine, 1)).Int(ForwardScatterGain(engine));
    row.Int(static_cast<short>(MasterThreshold(engine))).Fixed(rate, 2);
    ZarvoBlueResultText::UsersAndWorklist(row, engine, worklist);
    text += row.Line();
    return 0;
}

int Write(CZarvoAssayEngine& engine, CZarvoCSVFile* file, const Form& form)
{
    if (!file)
        return 1;
    QString text;
    // Composing the whole text first means that a failure returns its code with nothing written to
    // the file. A length of zero is what brings in the header.
    if (const int result = Compose(engine, form, file->GetLength() == 0, text))
        return result;
    file->WriteString(text);
    return 0;
}
} // namespace ZarvoBrastelResultRow
