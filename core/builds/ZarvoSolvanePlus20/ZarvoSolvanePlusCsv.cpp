// The five-parameter result CSV file: a fixed grid of 252 columns, one row per data set, the three plots'
// regions, markers and gates, and the instrument settings; columns the instrument type lacks are left out.
#include "CZarvo5ParamSolvanePlusAssayEngine.h"
#include "ZarvoSolvanePlusCsv.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace ZarvoSolvanePlusCsv
{
namespace
{
// Each entry pairs a zero-based column index, held as decimal text, with the heading that starts
// there. The indexes follow from the order in BuildLabels: 7 sample cells put Plot 1 at 7, its 13
// cells put Plot 2 at 20, and 102 cells per analysis plot put Plot 3 at 122 and the trailer at
// 224. Inserting a label shifts the later indexes here and in DroppedColumns.
const char* const kTitles[][2] = {
    {"7", "Plot 1"},
    {"9", "RectRegion Position (Plot 1)"},
    {"13", "Elliptical Region Position (Plot 1)"},
    {"18", "Histogram Marker Position (Plot 1)"},
    {"20", "Plot 2"},
    {"23", "Total Population (Plot 2)"},
    {"32", "Quad Stat - LowerLeft Region (Plot 2)"},
    {"42", "Quad Stat - LowerRight Region (Plot 2)"},
    {"52", "Quad Stat - UpperLeft Region (Plot 2)"},
    {"62", "Quad Stat - UpperRight Region (Plot 2)"},
    {"72", "QuadStat Marker Position (Plot 2)"},
    {"76", "Histogram - Marker 1 Region (Plot 2)"},
    {"83", "Marker 1 Position (Plot 2)"},
    {"85", "Histogram - Marker 2 Region (Plot 2)"},
    {"92", "Marker 2 Position (Plot 2)"},
    {"94", "Histogram - Marker 3 Region (Plot 2)"},
    {"101", "Marker 3 Position (Plot 2)"},
    {"103", "Plot 2 Region Stats"},
    {"113", "RectRegion Position (Plot 2)"},
    {"117", "Elliptical Region Position (Plot 2)"},
    {"122", "Plot 3"},
    {"125", "Total Population (Plot 3)"},
    {"134", "Quad Stat - LowerLeft Region (Plot 3)"},
    {"144", "Quad Stat - LowerRight Region (Plot 3)"},
    {"154", "Quad Stat - UpperLeft Region (Plot 3)"},
    {"164", "Quad Stat - UpperRight Region (Plot 3)"},
    {"174", "QuadStat Marker Position (Plot 3)"},
    {"178", "Histogram - Marker 1 Region (Plot 3)"},
    {"185", "Marker 1 Position (Plot 3)"},
    {"187", "Histogram - Marker 2 Region (Plot 3)"},
    {"194", "Marker 2 Position (Plot 3)"},
    {"196", "Histogram - Marker 3 Region (Plot 3)"},
    {"203", "Marker 3 Position (Plot 3)"},
    {"205", "Plot 3 Region Stats"},
    {"215", "RectRegion Position (Plot 3)"},
    {"219", "Elliptical Region Position (Plot 3)"},
    {"235", "Voltages"},
    {"239", "Compensation"},
};

const char* const kSampleLabels[] = {"Sample Number",    "Sample ID",       "Number of Events", "Termination Count",
                                     "Count Gate",       "Dilution Factor", "Original Volume"};
const char* const kPlot1Labels[] = {"Type", "Axis", "X1", "X2", "Y1", "Y2", "X Center", "Y Center", "Major Axis",
                                    "Minor Axis", "Angle", "Lower Bound", "Upper Bound"};
// The percentage comes before the concentration here, while the quadrant and histogram labels have
// them the other way round. AnalysisPlot and Block print in these two different orders to match.
const char* const kTotalLabels[] = {"Count",    "% of All Events", "Cells/mL", "x - Mean", "x - Median",
                                    "x - %CV", "y - Mean",        "y - Median", "y - %CV"};
const char* const kQuadrantLabels[] = {"Count",    "Cells/mL",   "% of Total Cells", "% of Gated Cells", "x - Mean",
                                       "x - Median", "x - %CV", "y - Mean",         "y - Median",       "y - %CV"};
const char* const kMarkerPositionLabels[] = {"X", "Y", "Angle 1", "Angle 2"};
const char* const kHistogramLabels[] = {"Count",   "Cells/mL",   "% of Total Cells", "% of Gated Cells", "x - Mean",
                                        "x - Median", "x - %CV", "Lower Bound",      "Upper Bound"};
// Both X values come first, then both Y values. RectCells reorders what GetRect delivers to fit
// this.
const char* const kRectLabels[] = {"X1", "X2", "Y1", "Y2"};
const char* const kEllipseLabels[] = {"X Center", "Y Center", "Major Axis", "Minor Axis", "Angle"};
// These 28 labels fill columns 224 to 251. The byte \xB5 is the Latin-1 micro sign, the same
// encoding the data cells get from Latin1(); the escape ends at the L because L is not a
// hexadecimal digit.
const char* const kTrailerLabels[] = {
    "Cells/\xB5L", "Total Volume (\xB5L)", "Acquisition Time (s)", "Date of Acquisition", "Time of Acquisition",
    "Date of Analysis", "Time of Analysis", "FSC Gain", "FSC Fine Gain", "SSC Gain", "SSC Fine Gain", "SSC", "GRN",
    "YLW", "RED", "GRN - %YLW", "YLW - %GRN", "YLW - %RED", "RED - %YLW", "GRN - %RED", "RED - %GRN",
    "Threshold Parameter", "Threshold Value", "Flow Rate (\xB5L/s)", "High Concentration Warning Trigger",
    "# of Errors & Warnings", "User Login Name", "User Full Name"};

// N is deduced from the array, so adding a label to a table needs no separate count, though it
// does move the columns behind it.
template <size_t N> void Append(QList<QByteArray>& list, const char* const (&labels)[N])
{
    for (const char* label : labels)
        list.push_back(QByteArray(label));
}

// The order of the calls defines the grid, and RowWriter has to emit its cells in the same order.
// An analysis plot takes 3 + 9 + 4*10 + 4 + 3*9 + 10 + 4 + 5 = 102 cells, so the sum is 7 + 13 +
// 2*102 + 28 = 252.
QList<QByteArray> BuildLabels()
{
    QList<QByteArray> labels;
    Append(labels, kSampleLabels);
    Append(labels, kPlot1Labels);
    for (int plot = 0; plot < 2; ++plot)
    {
        labels << "Type" << "Axis" << "Gated On";
        Append(labels, kTotalLabels);
        for (int k = 0; k < 4; ++k)
            Append(labels, kQuadrantLabels);
        Append(labels, kMarkerPositionLabels);
        for (int m = 0; m < 3; ++m)
            Append(labels, kHistogramLabels);
        // The region statistics have the same ten cells as a quadrant, which is why Block can
        // print either of them.
        Append(labels, kQuadrantLabels);
        Append(labels, kRectLabels);
        Append(labels, kEllipseLabels);
    }
    Append(labels, kTrailerLabels);
    return labels;
}

// Columns without an entry in kTitles keep an empty title, so the title row has as many cells as
// the grid. The indexes in kTitles must stay below kColumns.
QList<QByteArray> BuildTitles()
{
    QList<QByteArray> titles(kColumns);
    for (const auto& row : kTitles)
        titles[QByteArray(row[0]).toInt()] = row[1];
    return titles;
}

// printf in the C locale, which the programs and the test main set.
template <typename... Args> QByteArray Format(const char* pattern, Args... args)
{
    // The first call only measures the text and the second one writes it. The extra byte in the
    // second size is the terminator, which lands on the one QByteArray keeps behind its data. A
    // negative result from the first call gives an empty array. A decimal comma from another
    // locale would split a number into two cells.
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    QByteArray out(std::max(size, 0), '\0');
    std::snprintf(out.data(), static_cast<size_t>(out.size()) + 1, pattern, args...);
    return out;
}

// Stands for cells that do not apply to the plot, so that the cells after them keep their columns.
// Dashes(2) gives " ---, ---,".
QByteArray Dashes(int cells)
{
    return QByteArray(" ---,").repeated(cells);
}

QByteArray Latin1(const QString& text)
{
    return text.toLatin1();
}
} // namespace

// Built on the first call and shared from then on; HeadingRows indexes this list and Titles() with
// the same column number.
const QList<QByteArray>& Labels()
{
    static const QList<QByteArray> labels = BuildLabels();
    return labels;
}

const QList<QByteArray>& Titles()
{
    static const QList<QByteArray> titles = BuildTitles();
    return titles;
}

// The indexes refer to the full grid: 233 and 234 are the SSC gain pair, 235 and 236 the SSC and
// GRN voltages, 239, 240, 243 and 244 the compensation pairs involving GRN. Trailer leaves out the
// same cells through its own tests on the type, so the two must change together. Type 4 is left
// with 250 columns, type 3 with 246, type 2 with 249 and type 1 with 244.
std::set<int> DroppedColumns(int type)
{
    switch (type)
    {
    case 4: return {233, 234};
    case 3: return {235, 236, 239, 240, 243, 244};
    case 2: return {233, 234, 235};
    case 1: return {233, 234, 235, 236, 239, 240, 243, 244};
    default: return {};
    }
}

// Cells are written without quoting, so a comma in the text would open a new cell and a line break
// a new row. "a,b" becomes "a;b", and a CR LF pair becomes two spaces.
QString OutsideText(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// NaN has no integer, so it is reported through valid and the returned 0 must then be ignored.
// Infinities are valid and end up at INT_MAX or INT_MIN.
int RoundedPosition(double value, bool& valid)
{
    valid = !std::isnan(value);
    if (!valid)
        return 0;
    // The nearest integer, an exact half down; beyond the 32-bit range the nearest end of it.
    const double rounded = std::ceil(value - 0.5);
    // The range is checked before the cast because converting a double outside the int range is
    // undefined. As examples of the rounding, 2.5 gives ceil(2.0) = 2, 2.6 gives ceil(2.1) = 3 and
    // -2.5 gives ceil(-3.0) = -3.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

// Yields one complete cell with its comma in either case, so a NaN position shows dashes without
// moving its neighbours.
QByteArray PositionCell(double value)
{
    bool valid = false;
    const int rounded = RoundedPosition(value, valid);
    return valid ? Format(" %d,", rounded) : QByteArray(" ---,");
}

// Returns the title row and the label row, both ended by CR LF. A dropped column loses its cell in
// both rows, which keeps titles above their labels.
QByteArray HeadingRows(int type, bool worklist)
{
    const std::set<int> dropped = DroppedColumns(type);
    QByteArray title;
    QByteArray label;
    for (int c = 0; c < kColumns; ++c)
        if (!dropped.count(c))
        {
            title += Titles()[c] + ',';
            label += Labels()[c] + ',';
        }
    // The work list is no part of the 252-column grid. Its label goes last, where WriteCSV appends
    // the file name to the data row.
    if (worklist)
        label += " WorkList,";
    return title + "\r\n" + label + "\r\n";
}
} // namespace ZarvoSolvanePlusCsv

// ---- the row ---------------------------------------------------------------------------------------------

namespace
{
using namespace ZarvoSolvanePlusCsv;

// Mean, median and %CV of one parameter over one gate, each selection gathered once a row.
struct Figures
{
    // The zeros are what gets printed when there is no parameter, no gate or no value in the
    // selection.
    float mean = 0.0f;
    float median = 0.0f;
    float cv = 0.0f;
};

// Builds the text of one data row, from the sample cells through the plots to the trailer.
// WriteCSV creates a new object for each row, so the counts, the volume and the cached statistics
// belong to that row alone. It keeps a reference to the engine and plain pointers it does not
// delete, and so must not outlive them.
class RowWriter
{
public:
    RowWriter(CZarvo5ParamSolvanePlusAssayEngine& engine) : m_engine(engine)
    {
        m_pGating = engine.GetRegionGatingEngine();
        m_pRepository = engine.GetActiveEventRepository();
        // Without a repository the event count is 0, and the percentages test for that before they
        // divide.
        m_nEvents = m_pRepository ? m_pRepository->GetNumEvents() : 0;
        m_dDilution = engine.GetDilutionFactor();
        m_dVolume = engine.CalculateFlowVolume();
    }

    QByteArray Row();

private:
    // Describe fills in the axes, GatedOn sets gated, and AnalysisPlot sets gatedCount. Block and
    // PercentOfGated read all of these, so they have to run after the three steps.
    struct Plot
    {
        int number = 0;
        bool histogram = false;
        bool xLog = false;
        bool yLog = false;
        QString x; // statistics parameters' short names, empty when none
        QString y;
        // Holds two cells, type and axis, with their commas.
        QByteArray axis;
        bool gated = false;
        int gatedCount = 0;
    };

    // Yields null when the name is unknown and also when the region of that name has another
    // shape, so callers need a single null test.
    template <class Region> Region* Find(const QString& name) const
    {
        CZarvoRegion* region = nullptr;
        if (!m_pGating || m_pGating->FindRegion(name, region) != 0)
            return nullptr;
        return dynamic_cast<Region*>(region);
    }
    static bool Active(const CZarvoRegion* region) { return region && region->IsActive(); }
    CZarvoGate* Gate(const QString& name) const
    {
        CZarvoGate* gate = nullptr;
        if (!m_pGating || m_pGating->FindGate(name, gate) != 0)
            return nullptr;
        return gate;
    }
    QString Definition(const QString& gateName) const
    {
        QString definition;
        if (CZarvoGate* gate = Gate(gateName))
            gate->GetDefinition(definition);
        return definition;
    }
    // A missing gate and a negative result both count as 0, so no negative count reaches the row.
    int Count(CZarvoGate* gate) const { return gate ? std::max(m_engine.GetEventCount(gate), 0) : 0; }
    Figures Stats(const QString& parameter, CZarvoGate* gate);

    bool IsLog(int parameter) const;
    QString LongName(int parameter) const;
    QString ShortName(int parameter) const;
    // The parameter itself, or for a logarithmic one the linear parameter of its channel.
    QString StatisticsParameter(int parameter) const;
    // Positions on a logarithmic axis are held as powers of ten, so 2.0 prints as 100; linear ones
    // pass through unchanged.
    double OnAxis(double value, bool log) const { return log ? std::pow(10.0, value) : value; }

    Plot Describe(int number);
    QByteArray RectCells(const Plot& plot, CZarvoRectRegion* rect) const;
    QByteArray EllipseCells(const Plot& plot, CZarvoEllipticalRegion* ellipse) const;
    QByteArray GatedOn(Plot& plot);
    QByteArray Block(const Plot& plot, CZarvoGate* gate, bool withY);
    QByteArray QuadrantPosition(const Plot& plot);
    QByteArray Plot1();
    QByteArray AnalysisPlot(int number);
    QByteArray Trailer();
    QByteArray PercentOfGated(const Plot& plot, int n) const;

    CZarvo5ParamSolvanePlusAssayEngine& m_engine;
    CZarvoRegionGatingEngine* m_pGating = nullptr;
    CZarvoEventRepository* m_pRepository = nullptr;
    int m_nEvents = 0;
    double m_dDilution = 0.0;
    double m_dVolume = 0.0;
    // Keyed by the gate's address, which requires the gates to stay alive and unchanged while the
    // row is being built.
    std::map<std::pair<CZarvoGate*, QString>, Figures> m_stats;
    // Working buffer shared by the Stats calls. Stats reorders it to find the median, so its order
    // means nothing afterwards.
    std::vector<float> m_values;
};

// Takes the %CV from the sample standard deviation with n - 1. For 2, 4, 6, 8 the mean is 5, the
// squares add up to 20, the deviation is sqrt(20 / 3) = 2.58 and the %CV 51.6.
Figures RowWriter::Stats(const QString& parameter, CZarvoGate* gate)
{
    if (parameter.isEmpty() || !gate)
        return {};
    const auto key = std::make_pair(gate, parameter);
    if (const auto found = m_stats.find(key); found != m_stats.end())
        return found->second;
    Figures f;
    if (m_engine.CollectValues(parameter, gate, m_values) && !m_values.empty())
    {
        double sum = 0.0;
        for (float v : m_values)
            sum += v;
        const size_t n = m_values.size();
        f.mean = static_cast<float>(sum / static_cast<double>(n));
        double squares = 0.0;
        for (float v : m_values)
        {
            const double d = static_cast<double>(v) - f.mean;
            squares += d * d;
        }
        // A single value has no spread, and n - 1 would divide by zero. The next line guards the
        // division by the mean in the same way.
        const float sd = n < 2 ? 0.0f : static_cast<float>(std::sqrt(squares / static_cast<double>(n - 1)));
        f.cv = f.mean != 0.0f ? sd / f.mean * 100.0f : 0.0f;
        // A partial sort is enough for the median: index n / 2 gets its final value and nothing
        // before it is larger. With an even count the lower middle value is therefore the maximum
        // of the front part. For 2, 4, 6, 8 the upper one is 6, the lower one 4 and the median 5.
        // An even n is at least 2 here, so the front part is not empty.
        std::nth_element(m_values.begin(), m_values.begin() + static_cast<long>(n / 2), m_values.end());
        const float upper = m_values[n / 2];
        f.median = n % 2 ? upper
                         : static_cast<float>((static_cast<double>(*std::max_element(
                                                   m_values.begin(), m_values.begin() + static_cast<long>(n / 2))) +
                                               upper) /
                                              2.0);
    }
    // A selection that gave no values is stored too, as zeros, and is not collected again for this
    // row.
    m_stats.emplace(key, f);
    return f;
}

// Answers false, meaning linear, when there is no 2011 repository or the type cannot be read.
// Positions are then printed without the power of ten.
bool RowWriter::IsLog(int parameter) const
{
    int linear = 1;
    int kind = 0;
    auto* r2011 = CZarvoEventRepository2011::Of(m_pRepository);
    return r2011 && r2011->GetParamType(parameter, linear, kind) == 0 && linear == 0;
}

QString RowWriter::LongName(int parameter) const
{
    QString longName, shortName;
    if (m_pRepository)
        m_pRepository->GetParameterName(parameter, longName, shortName);
    return longName;
}

QString RowWriter::ShortName(int parameter) const
{
    QString longName, shortName;
    if (m_pRepository)
        m_pRepository->GetParameterName(parameter, longName, shortName);
    return shortName;
}

// Statistics of a logarithmic parameter are computed from the linear values of the same channel:
// parameter to channel, then channel to its linear parameter. If any step fails, the parameter's
// own short name is used. A negative parameter gives an empty name, for which Stats returns zeros.
QString RowWriter::StatisticsParameter(int parameter) const
{
    if (parameter < 0)
        return QString();
    auto* r2011 = CZarvoEventRepository2011::Of(m_pRepository);
    int channel = -1, linear = -1, logarithmic = -1;
    if (IsLog(parameter) && r2011 && r2011->GetChannelForParam(parameter, channel) == 0 &&
        r2011->GetParamsForChannel(channel, linear, logarithmic) == 0 && linear >= 0)
        return ShortName(linear);
    return ShortName(parameter);
}

// Decides what the plot shows. An active histogram marker wins; otherwise the rectangular region
// supplies the two axes, and for that it need only exist, since the plot may use an ellipse or
// quadrants instead. With neither, x and y stay empty and the axis cell shows placeholders.
RowWriter::Plot RowWriter::Describe(int number)
{
    Plot plot;
    plot.number = number;
    const QString marker = number == 1 ? QStringLiteral("Plot 1: Histogram")
                                       : QStringLiteral("Plot %1: Histogram Marker 1").arg(number);
    auto* histogram = Find<CZarvoHistogramMarker>(marker);
    auto* rect = Find<CZarvoRectRegion>(QStringLiteral("Plot %1: Rectangular Region").arg(number));
    if (Active(histogram))
    {
        const int p = histogram->GetParameter();
        plot.histogram = true;
        plot.xLog = IsLog(p);
        plot.x = StatisticsParameter(p);
        plot.axis = " Histogram, " + Latin1(LongName(p)) + ",";
    }
    else if (rect)
    {
        const int x = rect->GetXParameter();
        const int y = rect->GetYParameter();
        plot.xLog = IsLog(x);
        plot.yLog = IsLog(y);
        plot.x = StatisticsParameter(x);
        plot.y = StatisticsParameter(y);
        plot.axis = " DotPlot, " + Latin1(LongName(x)) + " vs " + Latin1(LongName(y)) + ",";
    }
    else
        plot.axis = " DotPlot, -?~ vs -?~,";
    return plot;
}

// The rectangle must not be null; the callers test it with Active first. GetRect delivers x1, y1,
// x2, y2, while the columns run X1, X2, Y1, Y2.
QByteArray RowWriter::RectCells(const Plot& plot, CZarvoRectRegion* rect) const
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rect->GetRect(x1, y1, x2, y2);
    return PositionCell(OnAxis(x1, plot.xLog)) + PositionCell(OnAxis(x2, plot.xLog)) +
           PositionCell(OnAxis(y1, plot.yLog)) + PositionCell(OnAxis(y2, plot.yLog));
}

// A missing or inactive ellipse gives five dashed cells, so callers may pass null. Only the centre
// goes through OnAxis; the two axis lengths and the angle are rounded as they stand.
QByteArray RowWriter::EllipseCells(const Plot& plot, CZarvoEllipticalRegion* ellipse) const
{
    if (!Active(ellipse))
        return Dashes(5);
    float cx = 0, cy = 0, a = 0, b = 0, degrees = 0;
    ellipse->GetSettings(cx, cy, a, b, degrees);
    return PositionCell(OnAxis(cx, plot.xLog)) + PositionCell(OnAxis(cy, plot.yLog)) + PositionCell(a) +
           PositionCell(b) + PositionCell(degrees);
}

// Each path yields 13 cells: 2 for type and axis, then either 9 dashed and 2 bounds, or 4
// rectangle, 5 ellipse and 2 dashed.
QByteArray RowWriter::Plot1()
{
    Plot plot = Describe(1);
    QByteArray out = plot.axis;
    auto* rect = Find<CZarvoRectRegion>(QStringLiteral("Plot 1: Rectangular Region"));
    if (plot.histogram)
    {
        // Not null here, because Describe sets histogram for plot 1 only after finding an active
        // marker under this same name.
        auto* marker = Find<CZarvoHistogramMarker>(QStringLiteral("Plot 1: Histogram"));
        return out + Dashes(9) + PositionCell(OnAxis(marker->GetLowerBound(), plot.xLog)) +
               PositionCell(OnAxis(marker->GetUpperBound(), plot.xLog));
    }
    if (Active(rect))
        out += RectCells(plot, rect) + Dashes(5);
    else
        out += Dashes(4) + EllipseCells(plot, Find<CZarvoEllipticalRegion>(QStringLiteral("Plot 1: Elliptical Region")));
    return out + Dashes(2);
}

// Finds out which plot feeds this one by comparing the text of gate definitions, not gate names.
// Besides returning the cell it sets plot.gated, which decides whether the "% of Gated Cells"
// columns show a number or dashes.
QByteArray RowWriter::GatedOn(Plot& plot)
{
    const int other = plot.number == 2 ? 3 : 2;
    const QString definition = Definition(QStringLiteral("Plot %1: Gating Condition").arg(plot.number));
    const QString plot1[2] = {Definition(QStringLiteral("Plot 1: Histogram")),
                              Definition(QStringLiteral("Plot 1: Rectangular Region"))};
    const QString plotO[2] = {Definition(QStringLiteral("Plot %1: Histogram Marker 1").arg(other)),
                              Definition(QStringLiteral("Plot %1: Rectangular Region").arg(other))};
    const auto same = [&](const QString (&defs)[2]) {
        return std::any_of(std::begin(defs), std::end(defs),
                           [&](const QString& d) { return !d.isEmpty() && definition == d; });
    };
    QByteArray text = "-?~";
    plot.gated = true;
    if (definition.isEmpty() || definition == QLatin1String("TRUE"))
    {
        text = "All Events";
        plot.gated = false;
    }
    else if (same(plot1))
        text = "Plot 1";
    else if (same(plotO))
        text = Format("Plot %d", other);
    else
    {
        bool both = false;
        // Looks for a Plot 1 definition joined by " AND " to one of the other plot, in that order.
        // Empty definitions are skipped, because with an empty first part the search for " AND B"
        // would already succeed on any text that ends that way.
        for (const QString& a : plot1)
            for (const QString& b : plotO)
                both = both || (!a.isEmpty() && !b.isEmpty() && definition.contains(a + QStringLiteral(" AND ") + b));
        if (both)
            text = Format("Plots 1 and %d", other);
        else
            plot.gated = false;
    }
    return " " + text + ",";
}

// Returns the bare number without space or comma, as the caller's %s sits inside a cell. With 30
// of 120 gated events it gives 25.00. An ungated plot gives dashes, an empty gate 0.00.
QByteArray RowWriter::PercentOfGated(const Plot& plot, int n) const
{
    if (!plot.gated)
        return "---";
    return plot.gatedCount > 0 ? Format("%.2f", static_cast<double>(n) / plot.gatedCount * 100.0) : QByteArray("0.00");
}

// The ten cells of a quadrant or region block.
QByteArray RowWriter::Block(const Plot& plot, CZarvoGate* gate, bool withY)
{
    const int n = Count(gate);
    const Figures x = Stats(plot.x, gate);
    const Figures y = withY ? Stats(plot.y, gate) : Figures();
    return Format(" %d, %.2f, %.2f, %s, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f,", n,
                  m_dVolume != 0.0 ? m_dDilution * n / m_dVolume * 1000.0 : 0.0,
                  m_nEvents > 0 ? static_cast<double>(n) / m_nEvents * 100.0 : 0.0,
                  PercentOfGated(plot, n).constData(), double(x.mean), double(x.median), double(x.cv), double(y.mean),
                  double(y.median), double(y.cv));
}

// Computes where the two tilted quadrant lines cross. The X axis line must exist, which
// AnalysisPlot makes sure of by calling this only when that marker is active; a missing Y axis
// line counts as intercept 0 and angle 0.
QByteArray RowWriter::QuadrantPosition(const Plot& plot)
{
    auto* xLine = Find<CZarvoDotPlotMarker>(QStringLiteral("Plot %1: Quadrant Marker X Axis").arg(plot.number));
    auto* yLine = Find<CZarvoDotPlotMarker>(QStringLiteral("Plot %1: Quadrant Marker Y Axis").arg(plot.number));
    double a = xLine->GetIntercept();
    const float alpha = xLine->GetAngle();
    double b = yLine ? yLine->GetIntercept() : 0.0;
    const float beta = yLine ? yLine->GetAngle() : 0.0f;
    const float pi = 3.1415927f;
    const double t1 = std::tan(alpha * pi / 180.0f);
    const double t2 = std::tan(beta * pi / 180.0f);
    constexpr float kFactor = 4.0f / 4095.0f;
    double xScale = 1.0;
    double yScale = 1.0;
    // With one logarithmic and one linear axis, the linear intercept is scaled by 4 / 4095, so
    // that 4095 becomes 4 and both axes have comparable units for the tangents. The result is
    // divided by the same factor further down. When both axes are of one kind the scales stay 1.
    if (plot.xLog != plot.yLog)
    {
        if (!plot.xLog)
        {
            a *= kFactor;
            xScale = kFactor;
        }
        else
        {
            b *= kFactor;
            yScale = kFactor;
        }
    }
    // The lines are x = a + t1 * y and y = b + t2 * x; putting the first into the second gives y =
    // (b + t2 * a) / (1 - t1 * t2). With a = 100, b = 200, alpha = 0 and beta = 45 degrees the
    // crossing is x = 100, y = 300. Parallel lines make the denominator 0, and y is then taken as
    // 0.
    const double denominator = 1.0 - t1 * t2;
    double y = denominator != 0.0 ? (b + t2 * a) / denominator : 0.0;
    double x = a + t1 * y;
    x = OnAxis(x, plot.xLog) / xScale;
    y = OnAxis(y, plot.yLog) / yScale;
    return PositionCell(x) + PositionCell(y) + PositionCell(alpha) + PositionCell(beta);
}

// Emits the 102 cells of plot 2 or 3. Parts that do not fit the plot's kind are filled with dashes
// of the same cell count, so the columns hold for histograms and dot plots alike.
QByteArray RowWriter::AnalysisPlot(int number)
{
    Plot plot = Describe(number);
    QByteArray out = plot.axis + GatedOn(plot);
    CZarvoGate* gating = Gate(QStringLiteral("Plot %1: Gating Condition").arg(number));
    // Must be set before the first Block call, since PercentOfGated divides by it.
    plot.gatedCount = Count(gating);
    const Figures x = Stats(plot.x, gating);
    out += Format(" %d, %.2f, %.2f, %.2f, %.2f, %.2f,", plot.gatedCount,
                  m_nEvents > 0 ? static_cast<double>(plot.gatedCount) / m_nEvents * 100.0 : 0.0,
                  m_dVolume != 0.0 ? m_dDilution * plot.gatedCount / m_dVolume * 1000.0 : 0.0, double(x.mean),
                  double(x.median), double(x.cv));
    if (plot.histogram || plot.y.isEmpty())
        out += Dashes(3);
    else
    {
        const Figures y = Stats(plot.y, gating);
        out += Format(" %.2f, %.2f, %.2f,", double(y.mean), double(y.median), double(y.cv));
    }
    // These gate names have no space between "Plot" and the number, unlike the region names; a
    // changed spelling would make the lookup fail and the counts come out as 0. The same gates
    // serve the four quadrants, the three histogram markers or, as number 1, the region, depending
    // on what the plot shows.
    const auto statGate = [&](int k) { return Gate(QStringLiteral("Plot%1: Gated Stat Computation %2").arg(number).arg(k)); };
    auto* xLine = Find<CZarvoDotPlotMarker>(QStringLiteral("Plot %1: Quadrant Marker X Axis").arg(number));
    const bool quadrants = !plot.histogram && Active(xLine);
    // Gates 1 to 4 land under the headings LowerLeft, LowerRight, UpperLeft and UpperRight, in
    // that order.
    for (int k = 1; k <= 4; ++k)
        out += quadrants ? Block(plot, statGate(k), true) : Dashes(10);
    out += quadrants ? QuadrantPosition(plot) : Dashes(4);
    for (int m = 1; m <= 3; ++m)
    {
        if (!plot.histogram)
        {
            out += Dashes(9);
            continue;
        }
        CZarvoGate* gate = statGate(m);
        const int n = Count(gate);
        const Figures f = Stats(plot.x, gate);
        auto* marker = Find<CZarvoHistogramMarker>(QStringLiteral("Plot %1: Histogram Marker %2").arg(number).arg(m));
        out += Format(" %d, %.2f, %.2f, %s, %.2f, %.2f, %.2f,", n,
                      m_dVolume != 0.0 ? m_dDilution * n / m_dVolume * 1000.0 : 0.0,
                      m_nEvents > 0 ? static_cast<double>(n) / m_nEvents * 100.0 : 0.0,
                      PercentOfGated(plot, n).constData(), double(f.mean), double(f.median), double(f.cv));
        // A missing marker prints zeros for its bounds, so the block still has nine cells.
        out += marker ? PositionCell(OnAxis(marker->GetLowerBound(), plot.xLog)) +
                            PositionCell(OnAxis(marker->GetUpperBound(), plot.xLog))
                      : QByteArray(" 0, 0,");
    }
    auto* rect = Find<CZarvoRectRegion>(QStringLiteral("Plot %1: Rectangular Region").arg(number));
    auto* ellipse = Find<CZarvoEllipticalRegion>(QStringLiteral("Plot %1: Elliptical Region").arg(number));
    if (!plot.histogram && (Active(rect) || Active(ellipse)))
    {
        out += Block(plot, statGate(1), true);
        // When both regions are active the rectangle is printed and the ellipse cells are dashed.
        out += Active(rect) ? RectCells(plot, rect) + Dashes(5) : Dashes(4) + EllipseCells(plot, ellipse);
    }
    else
        out += Dashes(10 + 4 + 5);
    return out;
}

// Emits the run and instrument cells. The number of gain, voltage and compensation cells depends
// on the instrument type and has to agree with DroppedColumns. Where a driver or the event
// detection is missing, zeros or placeholders fill the cells instead of shortening the row.
QByteArray RowWriter::Trailer()
{
    CZarvo5ParamSolvanePlusAssayEngine& e = m_engine;
    const int type = e.GetInstrumentType();
    qint64 stamp = 0;
    if (m_pRepository)
        m_pRepository->GetTimeStamp(stamp);
    const QDateTime acquired = QDateTime::fromSecsSinceEpoch(stamp);
    // Data without an analysis time of its own shows the acquisition time in the analysis columns.
    const qint64 analysed = e.GetAnalysisTime() > 0 ? e.GetAnalysisTime() : stamp;
    QByteArray out = Format(" %.2f, %.2f, %.1f, %s, %s, %s, %s,", m_dVolume != 0.0 ? m_nEvents / m_dVolume : 0.0,
                            m_dVolume, e.CalculateFlowDuration() * 0.001,
                            Latin1(ZarvoFcsFormat::DateText(stamp).toUpper()).constData(),
                            Latin1(acquired.time().toString(QStringLiteral("hh:mm:ss"))).constData(),
                            Latin1(ZarvoFcsFormat::DateText(analysed).toUpper() + ' ').constData(),
                            Latin1(ZarvoFcsFormat::TimeText(analysed) + ' ').constData());

    CZarvoInstrumentDriver* driver = e.GetInstrumentDriver();
    CZarvoRunDriver* run = e.GetRunDriver();
    CZarvoEventDetection* detection = e.GetEventDetectionEngine();
    const bool instrument = driver && run && detection;
    const auto gainCells = [&](int photodiode, int channel) {
        int g = 0;
        int fine = 0;
        if (instrument)
        {
            run->GetPDGain(photodiode, g);
            fine = detection->GetSoftwareFineGain(channel);
        }
        // The gain setting is an exponent: 1 prints as 1, 4 as 8, and anything below 1 as 0. The
        // shift is capped at 30 to stay within a 32-bit int.
        return Format(" %d, %d%%,", g >= 1 ? 1 << std::min(g - 1, 30) : 0, fine);
    };
    out += gainCells(0, type == 4 ? 4 : 3);
    if (type == 3)
        out += gainCells(1, 0);

    const auto voltage = [&](int pmt) {
        int value = 0;
        if (driver && run)
            run->GetPMHighVoltage(pmt, value);
        return Format(" %d,", value);
    };
    if (type == 4)
        out += voltage(3);
    // Gives the column order GRN, YLW, RED, after the SSC voltage that type 4 has in front. Other
    // types have no GRN column and start with YLW.
    if (type == 4 || type == 2)
        out += voltage(2) + voltage(0) + voltage(1);
    else
        out += voltage(0) + voltage(1);

    // The matrix element is shown as a percentage with its sign reversed, so -0.05 prints as 5.0.
    // The indexes differ from those of the voltages: under the headings, matrix index 0 is GRN, 1
    // RED and 2 YLW, whereas voltage 0 is YLW and 2 is GRN.
    const auto compensation = [&](int row, int column) {
        const float element = detection ? detection->GetColorCorrectionMatrixElement(row, column) : 0.0f;
        return Format(" %2.1f,", -100.0 * element);
    };
    if (type == 4 || type == 2)
        out += compensation(0, 2) + compensation(2, 0) + compensation(2, 1) + compensation(1, 2) + compensation(0, 1) +
               compensation(1, 0);
    else
        out += compensation(2, 1) + compensation(1, 2);

    // Stays at the placeholder when the master channel has no linear parameter to name; a
    // parameter that is found but has an empty short name shows -ERR- instead.
    QByteArray threshold = "-?~";
    long thresholdValue = 0;
    if (detection)
    {
        auto* r2011 = CZarvoEventRepository2011::Of(m_pRepository);
        int linear = -1, logarithmic = -1;
        if (r2011 && r2011->GetParamsForChannel(detection->GetMasterChannel(), linear, logarithmic) == 0 && linear >= 0)
        {
            const QString name = ShortName(linear);
            threshold = name.isEmpty() ? QByteArray("-ERR-") : Latin1(name);
        }
        thresholdValue = static_cast<short>(detection->GetMasterThreshold());
    }
    // The casts to int match %d, since a long passed through the variable arguments may have
    // another size.
    out += Format(" %s, %d, %.2f,", threshold.constData(), static_cast<int>(thresholdValue), double(e.CalculateFlowRate()));
    out += Format(" %d,", static_cast<int>(e.GetStoredTrigger()));
    bool valid = false;
    long count = 0;
    e.GetNumErrorWarnings(valid, count);
    out += valid ? Format(" %d,", static_cast<int>(count)) : QByteArray(" ---,");
    QString login, fullName;
    e.GetCurrentUserInfo(login, fullName);
    out += " " + Latin1(OutsideText(login)) + ", " + Latin1(OutsideText(fullName)) + ",";
    return out;
}

// Joins the parts in the order BuildLabels lays out the columns. The row ends with a comma and no
// line break, because WriteCSV may still append the work list cell.
QByteArray RowWriter::Row()
{
    CZarvo5ParamSolvanePlusAssayEngine& e = m_engine;
    QString id;
    e.GetSampleID(id);
    long terminationCount = 0;
    CZarvoGate* terminationGate = nullptr;
    e.GetTerminationCount(terminationCount, terminationGate);
    // Stays "All Events" when no termination gate is set. Known gate names are reduced to the plot
    // they belong to, and another name is printed itself, cleaned for the file.
    QString countGate = QStringLiteral("All Events");
    if (terminationGate)
    {
        QString name;
        terminationGate->GetName(name);
        if (name == QLatin1String("Plot 1: Histogram") || name == QLatin1String("Plot 1: Rectangular Region"))
            countGate = QStringLiteral("Plot 1");
        else if (name == QLatin1String("Plot2: Gated Stat Computation 1") || name == QLatin1String("Plot 2: Gating Condition"))
            countGate = QStringLiteral("Plot 2");
        else if (name == QLatin1String("Plot3: Gated Stat Computation 1") || name == QLatin1String("Plot 3: Gating Condition"))
            countGate = QStringLiteral("Plot 3");
        else
            countGate = OutsideText(name);
    }
    QByteArray out = Format(" %d, %s, %d, %d, %s, %.2f, %.2f,", e.GetSampleCounter(), Latin1(OutsideText(id)).constData(),
                            m_nEvents, static_cast<int>(terminationCount), Latin1(countGate).constData(), m_dDilution,
                            double(e.GetOriginalVolume()));
    out += Plot1();
    out += AnalysisPlot(2);
    out += AnalysisPlot(3);
    out += Trailer();
    return out;
}
} // namespace

// Also updates the engine's stored name while a work list is active. With none active it returns
// the name already held.
QString CZarvo5ParamSolvanePlusAssayEngine::GetCSVWorklistName()
{
    if (CZarvoWorklist* worklist = GetActiveWorklist())
        worklist->GetWorklistFileName(m_strWorklistFileName);
    return m_strWorklistFileName;
}

// Appends one data row, preceded by the file header or new headings where needed. Returns 1
// without writing when there is no file.
int CZarvo5ParamSolvanePlusAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file)
        return 1;
    const int type = GetInstrumentType();
    const QString worklist = GetCSVWorklistName();
    // Not a number of columns but a key for the column set: type 4 gives 8 without a work list and
    // 9 with one, so no two combinations share a value.
    const int columns = type * 2 + (worklist.isEmpty() ? 0 : 1);
    QByteArray out;
    // An empty file gets the general header lines, a blank line and the headings before its first
    // row.
    if (file->GetLength() == 0)
    {
        QString serial;
        if (CZarvoInstrumentDriver* driver = GetInstrumentDriver())
            driver->GetSerialNumber(serial);
        QString name;
        QString version;
        GetName(name);
        GetVersion(version);
        if (GetAutomationMode())
            name += QStringLiteral(" for ZarvoLink Automation Server");
        out = "Current Date - " + ZarvoFcsFormat::DateText(ZarvoClock::WallSeconds()).toLatin1() +
              "\r\nInstrument Serial Number - " + ZarvoSolvanePlusCsv::OutsideText(serial).toLatin1() +
              "\r\nSoftware Name - " + ZarvoSolvanePlusCsv::OutsideText(name).toLatin1() + "\r\nVersion Number - " +
              ZarvoSolvanePlusCsv::OutsideText(version).toLatin1() + "\r\n";
        if (GetAutomationMode())
            out += "Plate Barcode - " + ZarvoSolvanePlusCsv::OutsideText(GetPlateBarcode()).toLatin1() + "\r\n";
        out += "\r\n" + ZarvoSolvanePlusCsv::HeadingRows(type, !worklist.isEmpty());
    }
    else if (m_nCSVColumns >= 0 && m_nCSVColumns != columns)
    {
        // Rows of another column set start a block of their own, so that no row sits under foreign headings.
        out = "\r\n" + ZarvoSolvanePlusCsv::HeadingRows(type, !worklist.isEmpty());
    }
    // Stored only after the comparison above, so that the next call can tell whether its rows
    // still fit the last headings.
    m_nCSVColumns = columns;
    out += RowWriter(*this).Row();
    if (!worklist.isEmpty())
        out += ZarvoSolvanePlusCsv::OutsideText(worklist).toLatin1() + ",";
    out += "\r\n";
    // Header, headings and row are collected in one buffer and go behind the existing content,
    // wherever the file position was before.
    file->SeekToEnd();
    file->WriteBlock(out.constData(), static_cast<quint32>(out.size()));
    return 0;
}
