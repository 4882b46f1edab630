/*
 * Turns the answers of a CSource into one comma-separated row and builds the two caption lines
 * that go above it. Row first settles which of two gates stands for each marker, collects counts
 * and statistics, then appends the cells from left to right, while ColumnLines spells the same
 * columns as fixed text. Nothing ties the two together but their order, so a column added or moved
 * in one must change at the same place in the other. No state is kept between calls.
 */
#include "generations/blue/ZarvoMarloResultRow.h"

#include "generations/blue/ZarvoBlueResultText.h"
#include "generations/blue/ZarvoMarloAssay.h"

#include <array>
#include <functional>

using namespace ZarvoBlueResultText;

namespace ZarvoMarloResultRow
{
namespace
{
constexpr const char* kDash = "-";
// Indexes into ZarvoMarloAssay::kGates, where the three ungated marker gates stand together and
// their gated twins follow in the same order. Marker 1 is entry 2 (R1) or entry 5 (R1 AND R4);
// reordering that table breaks these offsets without a compile error.
constexpr int kEventsOfInterest = 0;
constexpr int kFirstUngatedMarker = 1;
constexpr int kFirstGatedMarker = 4;

const char* Gate(int index)
{
    return ZarvoMarloAssay::kGates[static_cast<size_t>(index)].name;
}
} // namespace

QString ColumnLines(const QString& worklist)
{
    QString text = QStringLiteral(",,,, % of Total,,, Total Cells/mL,,, % of Gated,,, Gated Cells/mL,,, FSC Mean,,,"
                                  " PM1 MFI,,, FSC Median,,, PM1 Median,,, FSC %CV,,, PM1 %CV,,,,,,\r\n");
    text += QStringLiteral("Sample No, sample ID, No. of Events, Gated?,");
    // Ten groups of three columns, one group for each entry of values in Row: 30 cells after the
    // four leading ones.
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral(" Non-Apoptotic (M1), Apoptotic 1 (M2), Apoptotic 2 (M3),");
    text += QStringLiteral(" M1 Events, M2 Events, M3 Events,");
    text += QStringLiteral(" Total Events Acquired FSC, Total Events Acquired in PM1, FSC Gated Events,"
                           " PM1 Gated Events,");
    text += QStringLiteral(" Total Cell Concentration (cells/mL), Gated Cell Concentration (cells/mL),");
    text += QString::fromUtf8(" Total volume (µL), Acq. Time, Gating Dot Plot Cursor Position X1,"
                              " Gating Dot Plot Cursor Position Y1,");
    text += QStringLiteral(" Gating Dot Plot Cursor Position X2, Gating Dot Plot Cursor Position Y2,");
    text += QStringLiteral(" M1 Cursor Position X1, M1 Cursor Position X2, M2 Cursor Position X1,"
                           " M2 Cursor Position X2, M3 Cursor Position X1, M3 Cursor Position X2,");
    text += QString::fromUtf8(" Cells/µL, Acquisition Time (s), Date and time of Acquisition,"
                              " Date and time of Analysis, PM1 Voltage, FSC Gain, FSC Threshold,"
                              " Flow Rate (µL/sec),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}

QString Row(CSource& source)
{
    const double T = source.TotalEvents();
    const double V = source.FlowVolume();
    const bool gated = source.GateOn(Gate(kEventsOfInterest));
    const double G = gated ? source.GateCount(Gate(kEventsOfInterest)) : 0.0;

    // Marker k's gate: the ungated one when it is on, else the gated one.
    std::array<const char*, 3> marker{};
    std::array<bool, 3> on{};
    std::array<double, 3> c{};
    // If neither gate of a marker is on, the gated name stays in marker[k], the count stays 0 and
    // no statistics are asked for.
    for (int k = 0; k < 3; ++k)
    {
        const char* ungated = Gate(kFirstUngatedMarker + k);
        marker[k] = source.GateOn(ungated) ? ungated : Gate(kFirstGatedMarker + k);
        on[k] = source.GateOn(marker[k]);
        c[k] = on[k] ? source.GateCount(marker[k]) : 0.0;
    }
    // A marker's cells are written while it and every marker before it are on.
    const std::array<bool, 3> shown{on[0], on[0] && on[1], on[0] && on[1] && on[2]};

    // Forward scatter and PM1 in each marker that is on.
    std::array<std::array<Statistics, 2>, 3> stats{};
    for (int k = 0; k < 3; ++k)
        if (on[k])
            stats[k] = {source.GateStatistics(EChannel::ForwardScatter, marker[k]),
                        source.GateStatistics(EChannel::Pm1, marker[k])};
    using Value = std::function<double(int)>;
    // The order is that of the group captions. In stats[k], index 0 is forward scatter and 1 is
    // PM1. The factor 1000 makes cells per mL out of a volume in µL. The lambdas refer to locals
    // and must not outlive this call.
    const std::array<Value, 10> values = {
        [&](int k) { return Ratio(c[k], T, 100.0); },
        [&](int k) { return Ratio(c[k], V, 1000.0); },
        [&](int k) { return gated ? Ratio(c[k], G, 100.0) : 0.0; },
        [&](int k) { return gated ? Ratio(source.GateCount(Gate(kFirstGatedMarker + k)), V, 1000.0) : 0.0; },
        [&](int k) { return stats[k][0].mean; },
        [&](int k) { return stats[k][1].mean; },
        [&](int k) { return stats[k][0].median; },
        [&](int k) { return stats[k][1].median; },
        [&](int k) { return PercentCV(stats[k][0].mean, stats[k][0].stdev); },
        [&](int k) { return PercentCV(stats[k][1].mean, stats[k][1].stdev); },
    };

    CRow row;
    row.Int(source.SampleCounter()).Text(source.SampleID()).Int(static_cast<long long>(T));
    row.Text(gated ? QStringLiteral("Yes") : QStringLiteral("No"));
    // With markers 0 and 2 on and 1 off, shown is {true, false, false}: M3 gets a dash in all ten
    // groups although it has a count.
    for (const Value& value : values)
        for (int k = 0; k < 3; ++k)
        {
            if (shown[k])
                row.Fixed(on[k] ? value(k) : 0.0, 2);
            else
                row.Dashes(1, kDash);
        }
    for (int k = 0; k < 3; ++k)
    {
        if (shown[k])
            row.Int(static_cast<long long>(c[k]));
        else
            row.Dashes(1, kDash);
    }

    // The totals stand under the forward scatter captions and the PM1 captions get dashes. G is
    // written as 0, not as a dash, when the events of interest are off.
    row.Int(static_cast<long long>(T)).Dashes(1, kDash).Int(static_cast<long long>(G)).Dashes(1, kDash);
    row.Fixed(Ratio(T, V, 1000.0), 2).Fixed(Ratio(G, V, 1000.0), 2);
    row.Fixed(source.AcquiredVolume(), 2).Fixed(source.AcquisitionSeconds(), 1);

    Rectangle rect;
    if (gated && source.EventsOfInterest(rect))
    {
        row.Int(RoundHalfDown(Decades(rect.x1, rect.xLinear))).Int(RoundHalfDown(Decades(rect.y1, false)));
        row.Int(RoundHalfDown(Decades(rect.x2, rect.xLinear))).Int(RoundHalfDown(Decades(rect.y2, false)));
    }
    else
        row.Dashes(4, kDash);
    // The bounds depend on the marker's own gate, not on shown, so M3's cursor can be written
    // while its figures above are dashes.
    for (int k = 0; k < 3; ++k)
    {
        double lower = 0.0, upper = 0.0;
        if (on[k] && source.MarkerBounds(k, lower, upper))
            row.Fixed(lower, 2).Fixed(upper, 2);
        else
            row.Dashes(2, kDash);
    }
    row.Fixed(Ratio(T, V), 1).Fixed(source.FlowDurationMs() * 0.001, 1);
    row.Text(source.AcquisitionWhen()).Text(source.AnalysisWhen());
    row.Int(source.Pm1Voltage()).Int(source.FscGain());
    // The threshold is a whole number; "%.2f" needs it as a double.
    row.Fixed(static_cast<double>(source.MasterThreshold()), 2).Fixed(source.FlowRate(), 2);
    row.Text(source.UserLogin()).Text(source.UserFullName());
    // The worklist closes the line without a comma, as its caption does in ColumnLines.
    row.Raw(source.Worklist()).Raw(QStringLiteral("\r\n"));
    return row.Line();
}
} // namespace ZarvoMarloResultRow
