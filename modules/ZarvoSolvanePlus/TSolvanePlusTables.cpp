/*
 * Holds the window's rules as tables and functions: channel numbering, compensation units, region
 * names, gating, marker moves and number texts. The names from PlotNames are the keys that tie the
 * gating code together: UpdateGateDefinitions writes gate texts under them through a port, and
 * GatingFromDefinitions recovers the choices by comparing those texts. Gating choices share one
 * code: 0 is ungated, 1 plot 1, 2 the other plot, 3 both. Plot state stays with the caller, and
 * BinEvents continues from the position stored in the bins it is given.
 */
#include "TSolvanePlusTables.h"

#include "plot/UDotBuffer.h"
#include "vcl/TVclFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace SolvanePlus
{
// The three-channel table starts at channel 1, while the others start at 0, so a channel number is
// not a list position. Any type other than 1 to 3 gets the five-channel table.
const TInstrumentChannels& InstrumentChannels(int type)
{
    static const TInstrumentChannels three{
        3, {{1, "RED"}, {2, "YLW"}, {3, "FSC"}}, {"RED", "YLW", "FSC"}, false, false};
    static const TInstrumentChannels fourGreen{
        4, {{0, "GRN"}, {1, "RED"}, {2, "YLW"}, {3, "FSC"}}, {"GRN", "RED", "YLW", "FSC"}, true, false};
    static const TInstrumentChannels fourSide{
        4, {{0, "SSC"}, {1, "RED"}, {2, "YLW"}, {3, "FSC"}}, {"SSC", "RED", "YLW", "FSC"}, true, false};
    static const TInstrumentChannels five{5,
                                          {{0, "GRN"}, {1, "RED"}, {2, "YLW"}, {3, "SSC"}, {4, "FSC"}},
                                          {"GRN", "RED", "YLW", "SSC", "FSC"},
                                          true,
                                          true};
    switch (type)
    {
    case 1:
        return three;
    case 2:
        return fourGreen;
    case 3:
        return fourSide;
    default:
        return five;
    }
}

// Three channels are 1, 2 and 3 rather than 0 to 2, matching InstrumentChannels; an unsupported
// count gives an empty list.
std::vector<int> TableChannels(int count)
{
    switch (count)
    {
    case 3:
        return {1, 2, 3};
    case 4:
        return {0, 1, 2, 3};
    case 5:
        return {0, 1, 2, 3, 4};
    default:
        return {};
    }
}

// A list of three items begins with RED, channel 1, so item 0 is channel 1 there and channel 0 in
// the longer lists.
int MasterChannelOfItem(int item, int itemCount)
{
    return itemCount == 3 ? item + 1 : item;
}

// Inverse of MasterChannelOfItem. In a three-item list channel 0 has no entry and comes out as -1.
int MasterItemOfChannel(int channel, int itemCount)
{
    return itemCount == 3 ? channel - 1 : channel;
}

QString ThresholdLabel(int channel, int channelCount)
{
    switch (channel)
    {
    case 0:
        return QStringLiteral("GRN");
    case 1:
        return QStringLiteral("RED");
    case 2:
        return QStringLiteral("YLW");
    case 3:
        // Channel 3 changes meaning with the instrument: side scatter with five channels, forward
        // scatter with fewer.
        return channelCount > 4 ? QStringLiteral("SSC") : QStringLiteral("FSC");
    default:
        return QStringLiteral("FSC");
    }
}

TMasterBox MasterBox(int type, const QString& current)
{
    const TInstrumentChannels& channels = InstrumentChannels(type);
    QString kept = current;
    // A choice the new type does not offer falls back to FSC, which every table holds, so the
    // index below is valid. "GRN" on type 1 becomes "FSC" at index 2.
    if (!channels.MasterItems.contains(kept))
        kept = QStringLiteral("FSC");
    return {channels.MasterItems, int(channels.MasterItems.indexOf(kept))};
}

int MasterChannelFromBox(const QString& text, int channelCount)
{
    // Forward scatter follows side scatter on five channels; four have one or the other at 0.
    if (text == QLatin1String("FSC"))
        return channelCount == 5 ? 4 : 3;
    if (text == QLatin1String("SSC"))
        return channelCount == 5 ? 3 : 0;
    if (text == QLatin1String("YLW"))
        return 2;
    if (text == QLatin1String("RED"))
        return 1;
    // GRN ends here, and so does any text not recognised above.
    return 0;
}

int MasterThresholdOf(const QString& text)
{
    return text == QLatin1String("FSC") ? 100 : 10;
}

QString SSCVoltageCaption(int volts)
{
    return QStringLiteral("SSC : %1 V").arg(volts);
}

// The two numbers are the corrected channel and the one subtracted from it, in the numbering of
// InstrumentChannels. The last flag is true for exactly the four bars that involve channel 0,
// green. Keep the row order, since callers address the bars by index.
const std::array<TCompensationBar, kCompensationBars>& CompensationBars()
{
    static const std::array<TCompensationBar, kCompensationBars> bars{{
        {"PM1PM2CompTrack", "lblPM1PM2CompValue", "YLW", "- %RED", 2, 1, false},
        {"PM1PM3CompTrack", "lblPM1PM3CompValue", "YLW", "- %GRN", 2, 0, true},
        {"PM2PM3CompTrack", "lblPM2PM3CompValue", "RED", "- %GRN", 1, 0, true},
        {"PM2PM1CompTrack", "lblPM2PM1CompValue", "RED", "- %YLW", 1, 2, false},
        {"PM3PM1CompTrack", "lblPM3PM1CompValue", "GRN", "- %YLW", 0, 2, true},
        {"PM3PM2CompTrack", "lblPM3PM2CompValue", "GRN", "- %RED", 0, 1, true},
    }};
    return bars;
}

// A track position counts hundredths of a percent: 155 is 15.5 tenths, rounded to 16 and shown as
// "1.6".
int CompensationTenths(int position)
{
    return int(Vcl::Round(double(position) / 10.0));
}

QString CompensationText(int tenths)
{
    return Vcl::Format(QStringLiteral("%2.1f"), {double(tenths) / 10.0});
}

// The element is the negated fraction: 16 tenths, or 1.6 %, becomes -0.016. CompensationTenthsOf
// reverses this, so both must keep the same factor and sign.
float CompensationElement(int tenths)
{
    return -float(tenths) / 1000.0f;
}

int CompensationTenthsOf(float element)
{
    // The product in single precision: -0.0125 as a single times -1000 is 12.5, not 12.5000002.
    const float product = element * -1000.0f;
    return int(Vcl::Round(double(product)));
}

// Below five channels forward scatter moves down to 3 and the side-scatter label gets -1, as no
// channel is assigned to it.
std::array<TBaselineLabel, 5> BaselineLabels(int channelCount)
{
    const bool five = channelCount == 5;
    return {{{"txtFSCBaseline", five ? 4 : 3},
             {"txtSSCBaseline", five ? 3 : -1},
             {"txtYLWBaseline", 2},
             {"txtREDBaseline", 1},
             {"txtGRNBaseline", 0}}};
}

// The texts are matched exactly, including the three dots of the first one; a reworded step
// description would leave the controls unlocked.
bool LocksStepControls(const QString& stepDescription)
{
    return stepDescription == QLatin1String("Setting Thresholds...") ||
           stepDescription == QLatin1String("Establishing Steady Flow");
}

QStringList RegionOptionItems(int plot)
{
    QStringList items{QStringLiteral("Rectangular Region"), QStringLiteral("Elliptical Region"), QStringLiteral("None")};
    if (plot != 1)
        items.prepend(QStringLiteral("Quadrant Stats"));
    return items;
}

// Relies on the enum following the list order from Quadrant at 0 to None at 3. Plot 1's list lacks
// the quadrant entry, so its item 0 is index 1, the rectangle. An item past the end of the list
// gives None.
TRegionOption RegionOptionOf(int plot, int item)
{
    const int index = plot == 1 ? item + 1 : item;
    return index >= 0 && index <= 3 ? TRegionOption(index) : TRegionOption::None;
}

int RegionOptionItem(int plot, TRegionOption option)
{
    const int index = int(option);
    // Plot 1 cannot show a quadrant, so that option selects its item 2, "None".
    if (plot == 1)
        return option == TRegionOption::Quadrant ? 2 : index - 1;
    return index;
}

bool IsGatingRegion(TRegionOption option)
{
    return option == TRegionOption::Rectangle || option == TRegionOption::Ellipse;
}

namespace
{
TPlotNames MakeNames(int plot)
{
    const QString p = QStringLiteral("Plot %1: ").arg(plot);
    TPlotNames n;
    n.Rectangle = p + QStringLiteral("Rectangular Region");
    n.Ellipse = p + QStringLiteral("Elliptical Region");
    n.GatingCondition = p + QStringLiteral("Gating Condition");
    // These numbers are positions in EngineRegions: plot 2's rectangle is R2, its markers R3 to
    // R5, and its two quadrant lines take 6 and 7 before plot 3 starts at R8. The ellipses follow
    // at R14 to R16. Changing the order there means changing the numbers here.
    static const int rect[] = {0, 2, 8};
    static const int markers[] = {1, 3, 9};
    n.RectangleRegion = QStringLiteral("R%1").arg(rect[plot - 1]);
    n.EllipseRegion = QStringLiteral("R%1").arg(13 + plot);
    // Plot 1 has a single marker; its quadrant names and statistics gates stay empty, so code that
    // uses those must keep to plots 2 and 3.
    if (plot == 1)
    {
        n.HistogramMarkers = {p + QStringLiteral("Histogram")};
        n.HistogramRegions = {QStringLiteral("R1")};
        return n;
    }
    for (int k = 0; k < 3; ++k)
    {
        n.HistogramMarkers << p + QStringLiteral("Histogram Marker %1").arg(k + 1);
        n.HistogramRegions << QStringLiteral("R%1").arg(markers[plot - 1] + k);
    }
    n.QuadrantX = p + QStringLiteral("Quadrant Marker X Axis");
    n.QuadrantY = p + QStringLiteral("Quadrant Marker Y Axis");
    for (const char* q : {"Lower Left", "Lower Right", "Upper Left", "Upper Right"})
        n.Quadrants << p + QStringLiteral("Quad ") + QLatin1String(q);
    // Four gates match the four quadrants, the longest region list a plot can have;
    // UpdateGateDefinitions pairs them by index.
    for (int k = 1; k <= 4; ++k)
        n.StatGates << QStringLiteral("Plot%1: Gated Stat Computation %2").arg(plot).arg(k);
    return n;
}
} // namespace

const TPlotNames& PlotNames(int plot)
{
    static const std::array<TPlotNames, 3> names = {MakeNames(1), MakeNames(2), MakeNames(3)};
    // A plot number out of range is clamped: 0 gives plot 1 and 4 gives plot 3.
    return names[std::size_t(std::clamp(plot, 1, 3) - 1)];
}

// The position in this list is the region's R number used by MakeNames, so p1.Rectangle is R0 and
// p3.Ellipse is R16. An insertion in the middle would shift the later regions away from their
// numbers.
const QStringList& EngineRegions()
{
    static const QStringList regions = [] {
        QStringList r;
        const TPlotNames &p1 = PlotNames(1), &p2 = PlotNames(2), &p3 = PlotNames(3);
        r << p1.Rectangle << p1.HistogramMarkers << p2.Rectangle << p2.HistogramMarkers << p2.QuadrantX
          << p2.QuadrantY << p3.Rectangle << p3.HistogramMarkers << p3.QuadrantX << p3.QuadrantY << p1.Ellipse
          << p2.Ellipse << p3.Ellipse;
        return r;
    }();
    return regions;
}

// Plot 1 starts with one marker over nearly the whole range. Plots 2 and 3 start with three that
// overlap, such as 2 to 100 and 25 to 1000, which is why AllowOverlap is true for them.
TPlotDefaults PlotDefaults(int plot, bool xLog, bool yLog)
{
    TPlotDefaults d{};
    d.SemiAxis1 = 1000;
    d.SemiAxis2 = 600;
    d.QuadX = d.QuadY = 100;
    if (plot == 1)
    {
        d.CornerX1 = d.CornerY1 = 100;
        d.CornerX2 = d.CornerY2 = 2000;
        d.EllipseX = xLog ? 100 : 2000;
        d.EllipseY = yLog ? 100 : 2000;
        d.HasQuadrant = false;
        d.AllowOverlap = false;
        d.HistogramMarkers = {{10, 4096}};
        return d;
    }
    d.CornerX1 = d.CornerY1 = 10;
    d.CornerX2 = d.CornerY2 = 1000;
    d.EllipseX = d.EllipseY = 100;
    d.HasQuadrant = true;
    d.AllowOverlap = true;
    d.HistogramMarkers = {{2, 100}, {25, 1000}, {300, 4096}};
    return d;
}

// Zero and negative values map to 0, the logarithm of 1, so such a value comes back from
// FromEngine as 1 on a log axis.
double SafeLog10(double value)
{
    return value > 0 ? std::log10(value) : 0.0;
}

double ToEngine(double display, bool log)
{
    return log ? SafeLog10(display) : display;
}

double FromEngine(double engine, bool log)
{
    return log ? std::pow(10.0, engine) : engine;
}

namespace
{
constexpr double kDegree = 3.14159265358979323846 / 180.0;
}

// Turns a centre and two tilts into where the two lines cross the axes. With one linear and one
// log axis, the linear coordinate is first multiplied by kLogScale, so that the tangent works on
// comparable units, and the result is divided back.
TQuadrantLines QuadrantToEngine(double centreX, double centreY, double angle1, double angle2, bool xLog, bool yLog)
{
    double sx = 1, sy = 1;
    double px = xLog ? SafeLog10(centreX) : centreX;
    double py = yLog ? SafeLog10(centreY) : centreY;
    if (!xLog && yLog)
    {
        sx = kLogScale;
        px = centreX * sx;
    }
    else if (xLog && !yLog)
    {
        sy = kLogScale;
        py = centreY * sy;
    }
    // The line is along = intercept + tan(angle) * across, solved for the intercept. On linear
    // axes a centre of (100, 200) with angle1 at 45 degrees gives 100 - 200 = -100.
    auto intercept = [](double angle, double along, double across) {
        if (angle == 0)
            return along;
        const double t = std::tan(std::fabs(angle) * kDegree) * across;
        return angle > 0 ? along - t : along + t;
    };
    return {intercept(angle1, px, py) / sx, angle1, intercept(angle2, py, px) / sy, angle2};
}

// Inverse of QuadrantToEngine: solves x = x0 + t1 * y together with y = y0 + t2 * x. The
// intercepts -100 and 200 with angles 45 and 0 give back the centre (100, 200).
std::optional<std::pair<double, double>> QuadrantFromEngine(const TQuadrantLines& lines, bool xLog, bool yLog)
{
    double sx = 1, sy = 1;
    double x0 = lines.XIntercept, y0 = lines.YIntercept;
    if (xLog && !yLog)
    {
        sy = kLogScale;
        y0 *= sy;
    }
    else if (!xLog && yLog)
    {
        sx = kLogScale;
        x0 *= sx;
    }
    const double t1 = std::tan(lines.XAngle * kDegree);
    const double t2 = std::tan(lines.YAngle * kDegree);
    const double denominator = 1 - t2 * t1;
    // When t1 * t2 reaches 1 the lines are parallel and have no single crossing, so the division
    // must not be made.
    if (std::fabs(denominator) < 1e-12)
        return std::nullopt;
    double y = (t2 * x0 + y0) / denominator;
    double x = x0 + t1 * y;
    if (xLog)
        x = std::pow(10.0, x);
    if (yLog)
        y = std::pow(10.0, y);
    // A scale other than 1 belongs to the linear axis, so dividing after the powers of ten leaves
    // a log coordinate unchanged.
    return std::make_pair(x / sx, y / sy);
}

std::vector<std::pair<TBound, double>> HistogramMarkerSteps(double currentUpper, double lower, double upper)
{
    std::vector<std::pair<TBound, double>> steps;
    // If the new lower bound would reach the upper one still in place, the upper is moved first.
    // Going from an upper of 100 to the range 300 to 4096 gives upper 4096, lower 300, upper 4096.
    if (currentUpper < lower + 1)
        steps.emplace_back(TBound::Upper, upper);
    steps.emplace_back(TBound::Lower, lower);
    steps.emplace_back(TBound::Upper, upper);
    return steps;
}

bool MarkersChained(const std::array<std::pair<double, double>, 3>& m)
{
    // Bounds are compared as whole channels, so 99.6 and 100.2 count as joined. The markers are
    // expected in ascending order, as ChainMarkers leaves them.
    auto whole = [](double v) { return std::nearbyint(v); };
    return whole(m[2].first) == whole(m[1].second) && whole(m[1].first) == whole(m[0].second);
}

const QStringList& DisplayModeItems()
{
    static const QStringList items{QStringLiteral("Cumulative"),  QStringLiteral("100 events"),
                                   QStringLiteral("200 events"),  QStringLiteral("500 events"),
                                   QStringLiteral("1000 events"), QStringLiteral("2000 events"),
                                   QStringLiteral("5000 events")};
    return items;
}

int KeptEventsOf(int item)
{
    // Runs parallel to DisplayModeItems, so the two lists must change together. 0 stands for the
    // cumulative mode and is also the answer for an item out of range.
    static const int kept[] = {0, 100, 200, 500, 1000, 2000, 5000};
    return item >= 0 && item < 7 ? kept[item] : 0;
}

std::optional<TCountScale> ParseCountScale(const QString& text)
{
    // A minus sign anywhere gives 10, even in a text that is no number.
    if (text.contains(QLatin1Char('-')))
        return TCountScale{QStringLiteral("10"), 10};
    bool ok = false;
    // A number too large for an int fails here and gives none, whereas 20000 parses and is capped
    // to 10000 below.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (value > 10000)
        return TCountScale{QStringLiteral("10000"), 10000};
    return TCountScale{text, double(value)};
}

std::vector<double> MarkerBarHeights(int plot, double scale)
{
    if (plot == 1)
        return {scale / 2};
    // Three different heights keep the bars of overlapping markers apart: a scale of 40 puts them
    // at 15, 23 and 30.
    return {scale * 15 / 40, scale * 23 / 40, scale * 3 / 4};
}

double BinWidth(bool log)
{
    // On a log axis the width is in decades, so the values binned with it must be logarithms too.
    return log ? std::log10(4095.0) / kBins : 4095.0 / kBins;
}

int BinOf(double value, double width)
{
    // With 256 linear bins of about 16 channels, a value of 100 falls into bin 6. A NaN fails the
    // test below and gives -1.
    const double bin = std::trunc(value / width);
    // Nothing at 256 w or above, and nothing below 0 (a bin before the first would be out of the array).
    return bin >= 0 && bin < kBins ? int(bin) : -1;
}

void THistogramBins::Clear()
{
    Count.fill(0);
    Colour.fill(Colours::Green);
    // Restarts the count from the first event; BinEvents would otherwise skip those already
    // binned.
    Next = 0;
}

// Counts just the events that arrived since the last call. Earlier events are not looked at again,
// so a changed gate, width or value source needs Clear first. An empty passes function lets every
// event through.
void BinEvents(THistogramBins& bins, int32_t total, double width, const std::function<bool(int32_t)>& passes,
               const std::function<double(int32_t)>& value, const std::function<uint32_t(int32_t)>& colour,
               TDotBuffer* kept)
{
    for (int32_t event = std::max<int32_t>(bins.Next, 0); event < total; ++event)
    {
        if (passes && !passes(event))
            continue;
        const int bin = BinOf(value(event), width);
        if (bin < 0)
            continue;
        const uint32_t c = colour(event);
        ++bins.Count[std::size_t(bin)];
        bins.Colour[std::size_t(bin)] = c;
        // The dot's X carries the bin number, so an event pushed out of the buffer can be taken
        // off the right bin. If a new event in bin 7 displaces one from bin 3, bin 7 gains one,
        // bin 3 loses one and the sum stays the same.
        if (kept)
            if (TDotBuffer::TDotNode* dropped = kept->AddDot(bin, 0, int32_t(c)))
                --bins.Count[std::size_t(dropped->X)];
    }
    // A total of 0 leaves the position unchanged.
    if (total > 0)
        bins.Next = total;
}

// Rebuilds the gates in dependency order: regions first, then the gating conditions made from
// their texts, then the statistics gates made from both. On false the writes already made remain,
// and statGates lists the gates written up to then.
bool UpdateGateDefinitions(const std::array<TPlotState, 3>& plots, const TGatingChoices& gating,
                           const TGateDefinitionPort& port, std::array<QStringList, 2>& statGates)
{
    // 1-3: the region gates, the gating conditions and the statistics gates reset; their results do not count.
    for (int plot = 1; plot <= 3; ++plot)
    {
        const TPlotNames& names = PlotNames(plot);
        const TRegionOption option = plots[std::size_t(plot - 1)].Option;
        // The gate named Rectangle carries whichever shape is chosen, so the later steps read one
        // name for both rectangle and ellipse.
        if (option == TRegionOption::Rectangle)
            port.Write(names.Rectangle, names.RectangleRegion);
        else if (option == TRegionOption::Ellipse)
            port.Write(names.Rectangle, names.EllipseRegion);
    }
    port.Write(PlotNames(2).GatingCondition, QStringLiteral("TRUE"));
    port.Write(PlotNames(3).GatingCondition, QStringLiteral("TRUE"));
    statGates = {};
    // Gates beyond the regions in use stay FALSE; a plot with one rectangle fills one of its four.
    for (int plot = 2; plot <= 3; ++plot)
        for (const QString& gate : PlotNames(plot).StatGates)
            port.Write(gate, QStringLiteral("FALSE"));

    bool failed = false;
    // A failed read is remembered in failed and yields an empty text, so conditions can be
    // composed first and checked once afterwards.
    auto def = [&](const QString& gate) {
        const std::optional<QString> text = port.Read(gate);
        if (!text)
            failed = true;
        return text.value_or(QString());
    };
    // The gating region of a plot, or none.
    auto region = [&](int plot) -> QString {
        const TPlotState& state = plots[std::size_t(plot - 1)];
        const TPlotNames& names = PlotNames(plot);
        if (state.Histogram)
            return names.HistogramMarkers.first();
        // A quadrant cannot gate another plot, so plots 2 and 3 need a rectangle or an ellipse.
        // CanGate applies the same rule, and the two must stay in step.
        if (plot == 1 ? state.Option != TRegionOption::None : IsGatingRegion(state.Option))
            return names.Rectangle;
        return QString();
    };
    // 4
    std::array<QString, 2> conditions;
    if (gating.Plot2 != 0 || gating.Plot3 != 0)
    {
        const QString p1 = region(1);
        auto condition = [&](int choice, int other) -> QString {
            const QString second = region(other);
            switch (choice)
            {
            case 1:
                return p1.isEmpty() ? QString() : def(p1);
            case 2:
                return second.isEmpty() ? QString() : def(second);
            case 3:
                // Gating on both needs both regions; with one missing the condition stays at TRUE
                // instead of using half of it.
                if (p1.isEmpty() || second.isEmpty())
                    return QString();
                return def(p1) + QStringLiteral(" AND ") + def(second);
            default:
                return QString();
            }
        };
        conditions[0] = condition(gating.Plot2, 3);
        conditions[1] = condition(gating.Plot3, 2);
        if (failed)
            return false;
        for (int i = 0; i < 2; ++i)
            if (!conditions[std::size_t(i)].isEmpty() &&
                !port.Write(PlotNames(i + 2).GatingCondition, conditions[std::size_t(i)]))
                return false;
    }
    // 5-7
    for (int i = 0; i < 2; ++i)
    {
        const int plot = i + 2;
        const TPlotState& state = plots[std::size_t(plot - 1)];
        const TPlotNames& names = PlotNames(plot);
        const QString& c = conditions[std::size_t(i)];
        // The brackets keep the condition together as one term. If the region reads "R2" and the
        // condition "R0", the statistics gate becomes "R2 AND (R0)".
        const QString suffix = c.isEmpty() ? QString() : QStringLiteral(" AND (") + c + QLatin1Char(')');
        QStringList regions;
        if (state.Histogram)
            regions = names.HistogramMarkers;
        else if (IsGatingRegion(state.Option))
            regions = {names.Rectangle};
        else if (state.Option == TRegionOption::Quadrant)
            regions = names.Quadrants;
        for (int k = 0; k < regions.size(); ++k)
        {
            const QString text = def(regions[k]);
            if (failed || !port.Write(names.StatGates[k], text + suffix))
                return false;
            statGates[std::size_t(i)] << names.StatGates[k];
        }
    }
    return true;
}

QString ShiftRegionNumbers(const QString& definition, int by)
{
    // The word boundaries leave a name such as "FR1" untouched, while a small "r3" also matches
    // and is rewritten with a capital R.
    static const QRegularExpression region(QStringLiteral("\\bR(\\d+)\\b"), QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    // The result is built in one pass over the original text, so a shifted number is not shifted
    // again: "R3 AND (NOT R4)" by 1 gives "R4 AND (NOT R5)".
    for (QRegularExpressionMatchIterator it = region.globalMatch(definition); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const long long n = m.captured(1).toLongLong(&ok);
        result += QStringView(definition).mid(last, m.capturedStart() - last);
        // A number that would leave the range stays as written: the engine then refuses it.
        result += ok && n + by >= 0 && n + by < INT_MAX ? QStringLiteral("R%1").arg(n + by) : m.captured(0);
        last = m.capturedEnd();
    }
    result += QStringView(definition).mid(last);
    return result;
}

std::pair<QString, QString> OverlapDefinitions(int plot, bool allowOverlap)
{
    // Needs plot 2 or 3, since plot 1's list holds one region and the code reads up to three.
    const QStringList& r = PlotNames(plot).HistogramRegions;
    if (allowOverlap)
        return {r[0], r[1]};
    // The higher marker wins an overlap, so the third needs no definition of its own here. On plot
    // 2 an event inside both R3 and R4 counts for R4.
    return {QStringLiteral("%1 AND (NOT %2) AND (NOT %3)").arg(r[0], r[1], r[2]),
            QStringLiteral("%1 AND (NOT %2)").arg(r[1], r[2])};
}

// ---- Gating choices, counting gate and marker handlers ---------------------------------------------------

bool CanGate(int plot, const TPlotState& state)
{
    // A histogram gates through its first marker, whatever region option is set.
    if (state.Histogram)
        return true;
    return plot == 1 ? state.Option != TRegionOption::None : IsGatingRegion(state.Option);
}

namespace
{
// One row per item of a " Gated On: " group, the same for both groups with the plots' roles exchanged
// ("other" is plot 3 for plot 2's group and plot 2 for plot 3's).
struct TGatingRule
{
    int Item;
    bool NeedsPlot1;       // refused while plot 1 cannot gate
    bool NeedsOther;       // refused while the other plot cannot gate
    bool RefusedIfGatedOn; // refused while the other plot is gated on this one: they would gate each other
    int OtherWhen;         // the other group's item that forces an item ...
    int OtherBecomes;      // ... on the other group
    int OwnBecomes;        // ... on this group (-1: none)
};
// GatingClick indexes this by item, so the rows must stay in item order. Row 1: choosing plot 1
// while the other plot is gated on this one turns the other's choice into 3. Row 2: choosing the
// other plot while that is gated on plot 1 turns this plot's own choice into 3.
constexpr TGatingRule kGatingRules[] = {
    {0, false, false, false, -1, -1, -1},
    {1, true, false, false, 2, 3, -1},
    {2, false, true, true, 1, -1, 3},
    {3, true, true, true, -1, -1, -1},
};

bool GatedOnOther(int item)
{
    return item == 2 || item == 3;
}
} // namespace

// Returns both groups' choices after a click, or none when the click is refused and the current
// choices should stand.
std::optional<TGatingChoices> GatingClick(int plot, int item, const std::array<TPlotState, 3>& plots,
                                          const TGatingChoices& current)
{
    if ((plot != 2 && plot != 3) || item < 0 || item > 3)
        return std::nullopt;
    const int other = plot == 2 ? 3 : 2;
    const TGatingRule& rule = kGatingRules[item];
    int own = item;
    int otherItem = plot == 2 ? current.Plot3 : current.Plot2;
    // These refusals look at the choices before any forced change, and the last one stops plots 2
    // and 3 from gating each other.
    if ((rule.NeedsPlot1 && !CanGate(1, plots[0])) || (rule.NeedsOther && !CanGate(other, plots[std::size_t(other - 1)])) ||
        (rule.RefusedIfGatedOn && GatedOnOther(otherItem)))
        return std::nullopt;
    // Clicking item 1 for plot 2 while plot 3 is at 2 gives {1, 3}; clicking item 2 while plot 3
    // is at 1 gives {3, 1}.
    if (rule.OtherWhen >= 0 && otherItem == rule.OtherWhen)
    {
        if (rule.OtherBecomes >= 0)
            otherItem = rule.OtherBecomes;
        if (rule.OwnBecomes >= 0)
            own = rule.OwnBecomes;
    }
    return plot == 2 ? TGatingChoices{own, otherItem} : TGatingChoices{otherItem, own};
}

// Removes a plot from the choices that name it, and a choice of both falls back to the plot that
// remains. {3, 1} without plot 1 becomes {2, 0}.
TGatingChoices GatingWithout(int plot, const TGatingChoices& current)
{
    TGatingChoices g = current;
    // Items naming plot 1: 1 and 3; naming the other plot: 2 and 3.
    auto drop1 = [](int item) { return item == 1 ? 0 : item == 3 ? 2 : item; };
    auto dropOther = [](int item) { return item == 2 ? 0 : item == 3 ? 1 : item; };
    if (plot == 1)
    {
        g.Plot2 = drop1(g.Plot2);
        g.Plot3 = drop1(g.Plot3);
    }
    else if (plot == 2)
        g.Plot3 = dropOther(g.Plot3);
    else if (plot == 3)
        g.Plot2 = dropOther(g.Plot2);
    return g;
}

// Recovers the choices by exact text comparison, so the " AND " and the order of the parts must
// match what UpdateGateDefinitions writes. A failed read counts as an empty text.
TGatingReadBack GatingFromDefinitions(const std::array<TPlotState, 3>& plots,
                                      const std::function<std::optional<QString>(const QString& gate)>& read)
{
    auto text = [&](const QString& gate) { return read(gate).value_or(QString()); };
    // The gating region's definition of each plot, empty when it has none.
    auto regionDefinition = [&](int plot) -> QString {
        const TPlotState& state = plots[std::size_t(plot - 1)];
        const TPlotNames& names = PlotNames(plot);
        if (state.Histogram)
            return text(names.HistogramMarkers.first());
        // An ellipse on plot 2 or 3 is left out here and recognised below by its region name.
        if (plot == 1 ? state.Option != TRegionOption::None : state.Option == TRegionOption::Rectangle)
            return text(names.Rectangle);
        return QString();
    };
    const QString d1 = regionDefinition(1), d2 = regionDefinition(2), d3 = regionDefinition(3);
    // "other" is the definition of the other plot's region; without it, the other plot's ellipse region.
    auto item = [&](int plot, const QString& other, const QString& ellipse) {
        const QString g = text(PlotNames(plot).GatingCondition);
        if (g.isEmpty() || g == QLatin1String("TRUE"))
            return 0;
        if (!d1.isEmpty() && g == d1)
            return 1;
        if (!other.isEmpty() && g == other)
            return 2;
        // With both definitions known, a condition that matches none of the forms is reported as
        // ungated.
        if (!d1.isEmpty() && !other.isEmpty())
            return g == d1 + QStringLiteral(" AND ") + other ? 3 : 0;
        if (!other.isEmpty())
            return 0;
        // Without a definition for the other plot its ellipse is tried: "R0 AND R16" on plot 2
        // gives 3 when plot 1's definition is "R0".
        if (g == ellipse)
            return 2;
        return !d1.isEmpty() && g == d1 + QStringLiteral(" AND ") + ellipse ? 3 : 0;
    };
    TGatingReadBack back;
    back.Choices.Plot2 = item(2, d3, PlotNames(3).EllipseRegion);
    back.Choices.Plot3 = item(3, d2, PlotNames(2).EllipseRegion);
    // Plots gated on each other cannot both be kept: plot 2 keeps its choice, plot 3 is reset and
    // Mutual tells the caller.
    if (GatedOnOther(back.Choices.Plot2) && GatedOnOther(back.Choices.Plot3))
    {
        back.Choices.Plot3 = 0;
        back.Mutual = true;
    }
    return back;
}

// Lists a plot, then the plots it is gated on, then the plot again with true once those are done.
// Plot 2 gated on both, with plot 3 ungated, gives 2, 1, 3, 3 true, 2 true; plot 1 has one step
// because it depends on no other.
std::vector<TEnableStep> EnablePlotSteps(int plot, const TGatingChoices& gating)
{
    std::vector<TEnableStep> steps;
    std::array<bool, 3> done{};
    // Each plot once: a data set that gates plots 2 and 3 on each other must not send this round in circles.
    std::function<void(int)> enable = [&](int n) {
        if (n < 1 || n > 3 || done[std::size_t(n - 1)])
            return;
        done[std::size_t(n - 1)] = true;
        steps.push_back({n, false});
        if (n == 1)
            return;
        const int item = n == 2 ? gating.Plot2 : gating.Plot3;
        const int other = n == 2 ? 3 : 2;
        if (item == 1 || item == 3)
            enable(1);
        if (item == 2 || item == 3)
            enable(other);
        steps.push_back({n, true});
    };
    enable(plot);
    return steps;
}

int CountGateItemOfName(const QString& name)
{
    // Plot 1's ellipse is found too, because it is stored under the rectangle's gate name.
    if (name == QLatin1String("Plot 1: Histogram") || name == QLatin1String("Plot 1: Rectangular Region"))
        return 1;
    for (int plot = 2; plot <= 3; ++plot)
        if (name == PlotNames(plot).StatGates.first() || name == PlotNames(plot).GatingCondition)
            return plot;
    return 0;
}

QString CountGateNameOf(int item, const std::array<TPlotState, 3>& plots, const TGatingChoices& gating,
                        const QString& previous)
{
    if (item < 1 || item > 3)
        return QString();
    const TPlotState& state = plots[std::size_t(item - 1)];
    const TPlotNames& names = PlotNames(item);
    if (item == 1)
    {
        if (state.Histogram)
            return names.HistogramMarkers.first();
        // Without a region to count in, the previous name is kept instead of an empty one.
        return IsGatingRegion(state.Option) ? names.Rectangle : previous;
    }
    if (state.Histogram || state.Option == TRegionOption::Rectangle)
        return names.StatGates.first();
    const int choice = item == 2 ? gating.Plot2 : gating.Plot3;
    // Reached for plots 2 and 3 with neither a histogram nor a rectangle: they count through their
    // gating condition, and an ungated plot keeps the previous name.
    return choice > 0 ? names.GatingCondition : previous;
}

int FlowRateItemOfSpeed(int speed)
{
    // Speeds 1 and 2 stand in reverse order in the list, and any other speed selects item 0.
    return speed == 1 ? 2 : speed == 2 ? 1 : 0;
}

std::pair<double, double> CapCorner(double x, double y)
{
    return {std::min(x, kCornerLimit), std::min(y, kCornerLimit)};
}

TMarkerRange NormaliseMarker(TMarkerRange m)
{
    // Rounding comes first, so the limits are tested on the whole numbers that will be kept.
    m.Upper = double(Vcl::Round(m.Upper));
    m.Lower = double(Vcl::Round(m.Lower));
    if (m.Upper > kMarkerTop)
    {
        // When the lower bound is also at the top, it is pulled back to 2500 so that the marker
        // keeps some width.
        if (m.Lower > kMarkerTop - 1)
            m.Lower = 2500;
        m.Upper = kMarkerTop;
    }
    return m;
}

// Joins the three markers end to end after the one with index moved (0 to 2) has changed; its own
// bounds stay as given and the neighbours give way.
std::array<TMarkerRange, 3> ChainMarkers(std::array<TMarkerRange, 3> m, int moved)
{
    // Raise the next marker's upper bound to meet its lower one, or lower the previous one's lower bound.
    auto forward = [&](int k) {
        m[std::size_t(k + 1)].Upper = std::max(m[std::size_t(k + 1)].Upper, m[std::size_t(k)].Upper);
        m[std::size_t(k + 1)].Lower = m[std::size_t(k)].Upper;
    };
    auto backward = [&](int k) {
        m[std::size_t(k - 1)].Lower = std::min(m[std::size_t(k - 1)].Lower, m[std::size_t(k)].Lower);
        m[std::size_t(k - 1)].Upper = m[std::size_t(k)].Lower;
    };
    switch (moved)
    {
    case 0:
        // The order matters, as the second step uses the upper bound the first may have raised.
        // From 10-100, 100-500, 500-4096, moving the first upper bound to 700 leaves 700-700 and
        // 700-4096.
        forward(0);
        forward(1);
        break;
    case 1:
        backward(1);
        forward(1);
        break;
    case 2:
        backward(2);
        backward(1);
        break;
    default:
        break;
    }
    return m;
}

std::array<TMarkerRange, 3> RespaceMarkers(std::array<TMarkerRange, 3> m)
{
    // Divides the span from the first lower bound to kMarkerEnd into three equal parts. That bound
    // must lie below kMarkerEnd, or the ranges would run backwards.
    const double a = (kMarkerEnd - m[0].Lower) / 3;
    m[0].Upper = m[0].Lower + a;
    m[1].Lower = m[0].Upper;
    m[1].Upper = m[1].Lower + a;
    // Set from the constant and not by adding a, so rounding cannot leave the last marker short of
    // the end.
    m[2].Upper = kMarkerEnd;
    m[2].Lower = m[1].Upper;
    return m;
}

TQuadrantMarker LimitQuadrant(TQuadrantMarker q)
{
    if (q.X > kQuadrantCentreLimit)
    {
        q.X = kQuadrantCentreLimit;
        q.Nudged = true;
    }
    if (q.Y > kQuadrantCentreLimit)
    {
        q.Y = kQuadrantCentreLimit;
        q.Nudged = true;
    }
    // Angles are limited without setting Nudged, which reports a moved centre and is not cleared
    // here.
    q.Angle1 = std::clamp(q.Angle1, -kQuadrantAngleLimit, kQuadrantAngleLimit);
    q.Angle2 = std::clamp(q.Angle2, -kQuadrantAngleLimit, kQuadrantAngleLimit);
    return q;
}

QString FormatCount(int32_t count)
{
    // A count of -1 means there is no result, unlike 0, which is printed as a number.
    if (count == -1)
        return QStringLiteral("---");
    return QString::asprintf("%6d", count);
}

QString FormatMean(float mean)
{
    if (mean == -1.0f)
        return QStringLiteral("---");
    return QString::asprintf("%6.2f", double(mean));
}

QString FormatPercent(double part, double whole)
{
    // A whole below 1 gives 0 % instead of a division by zero; 25 of 200 prints as " 12.50%".
    const float value = whole < 1 ? 0.0f : float(part * 100.0 / whole);
    return QString::asprintf("%6.2f%%", double(value));
}

QString FormatCV(float stdev, float mean)
{
    // The engine's mean of a gate it does not know.
    if (mean == -1.0f)
        return QStringLiteral("---");
    // A zero or negative mean has no useful ratio and prints as 0 %; a deviation of 20 on a mean
    // of 80 prints as " 25.00%".
    const float value = mean > 0 ? stdev / mean * 100.0f : 0.0f;
    return QString::asprintf("%6.2f%%", double(value));
}

QString FormatExponent(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0.00e00");
    char text[64];
    std::snprintf(text, sizeof text, "%.2e", value);
    // "1.23e+05" -> "1.23e05", "1.23e-05" stays, the exponent at least two digits.
    QString s = QString::fromLatin1(text);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    exponent.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    // Strips the padding of libraries that write three exponent digits, so "005" becomes "05",
    // while a real three-digit exponent stays whole.
    while (exponent.size() > 2 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QString FormatCellsPerML(int32_t count, float dilution, float volume)
{
    if (count == -1)
        return QStringLiteral("---");
    // The factor 1000 turns a count per microlitre into one per mL: 5000 events, dilution 2 and
    // volume 100 give 100000, printed as "1.00e05". A volume of 0 gives "0.00e00".
    const float cells = volume > 0 ? float(count) * dilution / volume * 1000.0f : 0.0f;
    return FormatExponent(double(cells));
}

int ChannelsSwitch(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].toLower() == QLatin1String("-channels"))
        {
            // A switch at the end of the line has no value, which reads as 0. The first occurrence
            // settles the answer even when its number is refused.
            const int channels = arguments.value(i + 1).trimmed().toInt();
            return channels >= 3 && channels <= 5 ? channels : 0;
        }
    return 0;
}

bool CopyWorklistName(const QByteArray& name, char* buffer, int size)
{
    // The size includes the closing zero, so a name of 9 bytes needs a buffer of 10. A name that
    // does not fit is refused whole, not cut, and the buffer stays untouched.
    if (!buffer || size <= 0 || name.size() > size - 1)
        return false;
    std::memcpy(buffer, name.constData(), std::size_t(name.size()));
    buffer[name.size()] = '\0';
    return true;
}
} // namespace SolvanePlus
