// The four-parameter expression assay's result row: the sample, then for each plot its form and, for plots 2
// and 3, the total population, the four quadrants, the quadrant's crossing, three markers and the rectangle,
// then acquisition, voltages, compensation and the detection's trigger.
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <tuple>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;

// One cell without a value. Like the other cell helpers it brings its own trailing comma, so a
// branch that writes dashes must write as many as the branch with values has cells.
const char* const kDash = " ---,";

std::string Dashes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += kDash;
    return text;
}

std::string Int(int value)
{
    return Format(" %d,", value);
}

std::string Fixed(float value)
{
    return Format(" %.2f,", double(value));
}

// "Log" after the first character names a log axis.
bool IsLog(const std::string& name)
{
    // The search starts at the second character, so a name that begins with "Log" does not count
    // as a log axis. An empty name gives false, since find returns npos for a start beyond the
    // end.
    return name.find("Log", 1) != std::string::npos;
}

// One plot's axes as the row sees them.
struct Axes
{
    bool histogram = false;
    bool hasX = false, hasY = false;
    std::string x, y; // the three-letter channel names
    bool xLog = false, yLog = false;
    // The parameter that supplies the statistics: "PM1" becomes "PM1Max" whether the axis is log
    // or linear, so xLog and yLog affect positions and labels but not means or medians.
    std::string xMax() const { return x + "Max"; }
    std::string yMax() const { return y + "Max"; }
};

// Zeros stand for "nothing calculated" and are printed as 0.00, not as dashes.
struct Statistics
{
    float mean = 0.0f, median = 0.0f, cv = 0.0f;
};
} // namespace

int CZarvo4ParamSolvanePlusAssayEngine::Position(float value, bool logAxis)
{
    // On a log axis 2.3 becomes 199.53 and is written as 200. Using floor instead of a plain cast
    // keeps the rule the same below zero, where a cast would cut towards zero: -0.4 gives 0 and
    // -0.5 gives -1.
    const double v = logAxis ? std::pow(10.0, double(value)) : double(value);
    const double below = std::floor(v);
    return static_cast<int>(v - below > 0.5 ? below + 1.0 : below);
}

std::string CZarvo4ParamSolvanePlusAssayEngine::TitleRows(bool worklist)
{
    std::string groups, names;
    // Both rows get one cell for each column, in the order in which ResultRow appends its values.
    // A cell added there needs its heading and name here.
    for (int i = 0; i < CZarvoCSVFile::kColumns; ++i)
    {
        groups += std::string(CZarvoCSVFile::GroupHeading(i)) + ",";
        names += std::string(CZarvoCSVFile::ColumnName(i)) + ",";
    }
    // The last title already ends in a comma, so this opens one further column, which ResultRow
    // fills under the same condition.
    if (worklist)
        names += " WorkList";
    return ZarvoLegacyText::Line(groups) + ZarvoLegacyText::Line(names);
}

// Built for every row written, although it reaches the file only when that is empty; AppendWhole
// makes that choice.
std::string CZarvo4ParamSolvanePlusAssayEngine::Header(const std::string& worklist) const
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // The software name has no automation suffix: this engine never runs in automation mode.
    std::string header = ZarvoLegacyText::Line("Current Date - " + ZarvoLegacyText::UpperDate(today));
    header += ZarvoLegacyAssayLayout::IdentificationLines(*this, "", false);
    header += ZarvoLegacyText::Line("");
    return header + TitleRows(!worklist.empty());
}

// Appends cells strictly in column order: 7 for the sample, 8 for plot 1, 97 each for plots 2 and
// 3, and 22 from acquisition to the user's names, 231 in all. Every branch has to keep its share
// of that count, with dashes or zeros where there is no value, or all later cells stand under the
// wrong titles.
std::string CZarvo4ParamSolvanePlusAssayEngine::ResultRow(const std::string& worklist)
{
    const int events = m_pActiveEventRepository ? m_pActiveEventRepository->GetNumEvents() : 0;
    const float dilution = GetDilutionFactor();
    const float volume = CalculateFlowVolume();

    // A name that is not found gives null, here and in the gate lookup below. Some names, such as
    // "Plot 1: Histogram", are used for a region and for a gate alike.
    const auto region = [this](const std::string& name) -> CZarvoRegion*
    {
        CZarvoRegion* found = nullptr;
        return FindRegion(name, found) == 0 ? found : nullptr;
    };
    const auto gate = [this](const std::string& name) -> CZarvoGate*
    {
        CZarvoGate* found = nullptr;
        return FindGate(name, found) == 0 ? found : nullptr;
    };
    const auto definition = [&](const std::string& name)
    {
        std::string text;
        if (CZarvoGate* g = gate(name))
            g->GetDefinition(text);
        return text;
    };
    const auto on = [](CZarvoRegion* r) { return r && r->IsActive(); };
    // A gate's count and its X and Y statistics come from one walk over the events, once a row (the
    // rectangle's gate is also the first quadrant's; a million events take some ten milliseconds a walk).
    struct Gated
    {
        int count = 0;
        Statistics x, y;
    };
    // Lives for one row only, since gates and events can change between rows. The axis names are
    // part of the key because the same gate is asked for with and without Y. A std::map keeps
    // references to its elements valid when more are added, which lets population be held below
    // while counted adds entries.
    std::map<std::tuple<CZarvoGate*, std::string, std::string>, Gated> known;
    const auto gated = [&](CZarvoGate* g, const std::string& x, const std::string& y) -> const Gated&
    {
        // Static, so the reference returned for a missing gate outlives the call; its count and
        // statistics are all zero.
        static const Gated kNone;
        if (!g)
            return kNone;
        const auto key = std::make_tuple(g, x, y);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
        float xs[3], ys[3];
        // Hides the row's total of the same name: in this lambda, events is the count within the
        // gate.
        int events = 0;
        CalculateStatistics(x, y, g, xs, ys, events);
        const auto take = [](const float (&stats)[3])
        {
            // mean, median, deviation; -1 for a parameter or gate the repository lacks.
            Statistics s;
            // Only three times -1 together means "not available"; a single -1 is kept as a real
            // value.
            if (stats[0] == -1.0f && stats[1] == -1.0f && stats[2] == -1.0f)
                return s;
            s.mean = stats[0];
            s.median = stats[1];
            // The deviation as a percentage of the mean: a mean of 200 and a deviation of 50 give
            // 25.00. A mean of zero or below gives 0 in place of a division.
            s.cv = s.mean > 0.0f ? stats[2] / s.mean * 100.0f : 0.0f;
            return s;
        };
        Gated result;
        // A negative count is taken as 0, so percentages and concentrations cannot turn negative
        // through it.
        result.count = std::max(0, events);
        result.x = take(xs);
        result.y = take(ys);
        // The assignment yields the map's own element, so the reference returned does not point at
        // the local result.
        return known[key] = result;
    };
    // Cells per mL in the undiluted sample: 500 cells at a dilution factor of 2 in a volume of 100
    // give 500 * 2 * 1000 / 100 = 10000. Without a volume the cell is 0.
    const auto cells = [&](int n) { return volume > 0.0f ? float(n) * dilution * 1000.0f / volume : 0.0f; };
    const auto percent = [](int part, int whole) { return whole > 0 ? float(part) / float(whole) * 100.0f : 0.0f; };
    const auto three = [](const Statistics& s) { return Fixed(s.mean) + Fixed(s.median) + Fixed(s.cv); };

    std::string id;
    GetSampleID(id);
    int terminationCount = 0;
    CZarvoGate* terminationGate = nullptr;
    GetTerminationCount(terminationCount, terminationGate);
    std::string countGate = "All Events";
    if (terminationGate)
    {
        terminationGate->GetName(countGate);
        // The gates of one plot are folded into the plot's name; other names are written as they
        // are. The comparison is exact, and the computation gates are spelled "Plot2:" without a
        // space while the gating conditions have "Plot 2:" with one.
        if (countGate == "Plot 1: Histogram" || countGate == "Plot 1: Rectangular Region")
            countGate = "Plot 1";
        else if (countGate == "Plot2: Gated Stat Computation 1" || countGate == "Plot 2: Gating Condition")
            countGate = "Plot 2";
        else if (countGate == "Plot3: Gated Stat Computation 1" || countGate == "Plot 3: Gating Condition")
            countGate = "Plot 3";
    }
    std::string row = Int(GetSampleCounter()) + " " + CleanCell(id) + "," + Int(events) + Int(terminationCount) +
                      " " + CleanCell(countGate) + "," + Fixed(dilution) + Fixed(GetOriginalVolume());

    for (int n = 1; n <= 3; ++n)
    {
        const std::string plot = std::to_string(n);
        // a. The form: the first histogram region on makes a histogram.
        Axes axes;
        // Plot 1 has a single histogram region with a name of its own; plots 2 and 3 are judged by
        // their first marker, such as "Plot 2: Histogram Marker 1".
        CZarvoRegion* firstMarker = region(n == 1 ? "Plot 1: Histogram" : "Plot " + plot + ": Histogram Marker 1");
        auto* rect = dynamic_cast<CZarvoRectRegion*>(region("Plot " + plot + ": Rectangular Region"));
        if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(firstMarker); marker && marker->IsActive())
        {
            std::string name;
            marker->GetParamName(name);
            axes.histogram = axes.hasX = true;
            axes.x = name.substr(0, 3);
            axes.xLog = IsLog(name);
            row += " Histogram, " + axes.x + (axes.xLog ? "(Log)," : "(Linear),");
        }
        else if (rect)
        {
            // The rectangle names the axes even when it is switched off. Whether it is on matters
            // only for rectOn, which decides about its positions and counts.
            std::string x, y;
            rect->GetParamNames(x, y);
            axes.hasX = axes.hasY = true;
            axes.x = x.substr(0, 3);
            axes.y = y.substr(0, 3);
            axes.xLog = IsLog(x);
            axes.yLog = IsLog(y);
            row += " DotPlot, " + axes.x + (axes.xLog ? "(Log)" : "(Linear)") + " vs " + axes.y +
                   (axes.yLog ? "(Log)," : "(Linear),");
        }
        else
            row += " DotPlot, -?~ vs -?~,";

        // Being on implies not null, so rectPosition may use rect without a check as long as it is
        // called only when rectOn is true.
        const bool rectOn = !axes.histogram && on(rect);
        // X1, X2, Y1, Y2 of the rectangle.
        const auto rectPosition = [&]
        {
            float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
            rect->GetRect(left, top, right, bottom);
            return Int(Position(left, axes.xLog)) + Int(Position(right, axes.xLog)) + Int(Position(top, axes.yLog)) +
                   Int(Position(bottom, axes.yLog));
        };
        const auto bounds = [&](CZarvoRegion* r)
        {
            auto* marker = dynamic_cast<CZarvoHistogramMarker*>(r);
            // A missing marker still fills its two cells, with zeros. A marker that is present is
            // written with its bounds whether it is on or off.
            if (!marker)
                return Int(0) + Int(0);
            return Int(Position(marker->GetLowerBound(), axes.xLog)) + Int(Position(marker->GetUpperBound(), axes.xLog));
        };

        if (n == 1)
        {
            // b. Plot 1 has positions only.
            row += rectOn ? rectPosition() : Dashes(4);
            // At most one of the two groups has values, as the rectangle needs a dot plot and the
            // bounds need a histogram. Plot 1 ends here, with no population or gate counts.
            row += axes.histogram ? bounds(firstMarker) : Dashes(2);
            continue;
        }

        // c. What the plot's population is gated on.
        const std::string other = n == 2 ? "3" : "2";
        // The source of the gating is found by comparing definition texts. For plot 2, a text
        // equal to that of plot 1's rectangle gives "P1", and one that holds it followed by " AND
        // " together with a region of plot 3 gives "P1 and P3". The empty text has to be tested
        // first: a missing gate has an empty definition, and two empty texts would compare equal
        // and read as "P1".
        const std::string d = definition("Plot " + plot + ": Gating Condition");
        const std::string h1 = definition("Plot 1: Histogram"), r1 = definition("Plot 1: Rectangular Region");
        const std::string ho = definition("Plot " + other + ": Histogram Marker 1");
        const std::string ro = definition("Plot " + other + ": Rectangular Region");
        const auto has = [&d](const std::string& part) { return d.find(part) != std::string::npos; };
        std::string gatedOn;
        if (d.empty() || d == "TRUE")
            gatedOn = "All Events";
        else if (d == h1 || d == r1)
            gatedOn = "P1";
        else if (d == ho || d == ro)
            gatedOn = "P" + other;
        else if ((has(h1 + " AND ") || has(r1 + " AND ")) && (has(ho) || has(ro)))
            gatedOn = "P1 and P" + other;
        else
            gatedOn = "-?~";
        // False for an unrecognised gating as well, so the share of gated cells is then dashes
        // instead of a figure with an unclear base.
        const bool isGated = gatedOn != "All Events" && gatedOn != "-?~";
        row += " " + gatedOn + ",";

        // d. The total population.
        const std::string xName = axes.hasX ? axes.xMax() : std::string();
        // A histogram has no Y axis and passes an empty name; its Y cells are written as dashes
        // below, so the statistics for that name are not shown.
        const std::string yName = axes.hasY ? axes.yMax() : std::string();
        const Gated& population = gated(gate("Plot " + plot + ": Gating Condition"), xName, yName);
        const int total = population.count;
        row += Int(total) + Fixed(percent(total, events)) + Fixed(cells(total));
        row += three(population.x);
        row += axes.hasY ? three(population.y) : Dashes(3);

        // Count, cells/mL, % of total and % of gated cells, then X's statistics (and Y's) within gate k.
        const auto counted = [&](int k, bool withY)
        {
            // The same computation gates serve the quadrants (1 to 4), the markers (1 to 3) and
            // the rectangle (1). Leaving out Y gives a cache entry of its own, apart from the one
            // with both axes.
            const Gated& g = gated(gate("Plot" + plot + ": Gated Stat Computation " + std::to_string(k)), xName,
                                   withY ? yName : std::string());
            const int c = g.count;
            // With 50 cells in the gate, 200 in the plot's population and 1000 events, the shares
            // are 5.00 of the total and 25.00 of the gated cells.
            std::string text = Int(c) + Fixed(cells(c)) + Fixed(percent(c, events));
            text += isGated ? Fixed(percent(c, total)) : std::string(kDash);
            text += three(g.x);
            if (withY)
                text += three(g.y);
            return text;
        };

        // e. The quadrants.
        CZarvoRegion* quadX = region("Plot " + plot + ": Quadrant Marker X Axis");
        CZarvoRegion* quadY = region("Plot " + plot + ": Quadrant Marker Y Axis");
        // The X-axis marker alone decides whether the quadrant counts as on. A missing Y-axis
        // marker is taken as a line with rotation 0 and intercept 0.
        const bool quadOn = !axes.histogram && on(quadX);
        // The ten dashes stand for what counted writes with Y: four cells of counts and shares,
        // then three statistics for each axis.
        for (int k = 1; k <= 4; ++k)
            row += quadOn ? counted(k, true) : Dashes(10);

        // f. Where the quadrant's lines cross, in single precision as the plots draw it.
        if (quadOn)
        {
            auto* mx = dynamic_cast<CZarvoDotPlotMarker*>(quadX);
            auto* my = dynamic_cast<CZarvoDotPlotMarker*>(quadY);
            const float a1 = mx ? mx->GetRotation() : 0.0f, a2 = my ? my->GetRotation() : 0.0f;
            // Each marker gives its offset through GetXIntercept; for the Y-axis marker that value
            // is used as the offset along Y.
            float xi = mx ? mx->GetXIntercept() : 0.0f, yi = my ? my->GetXIntercept() : 0.0f;
            const float pi = 3.1415927f;
            const float t1 = std::tan(pi * a1 / 180.0f), t2 = std::tan(pi * a2 / 180.0f);
            const float s = 1.0f / 1023.75f;
            // With one log and one linear axis, the linear intercept is scaled down before the
            // slopes are applied and the result scaled up again afterwards. Without rotation, a
            // linear intercept of 1023.75 becomes 1, returns to 1023.75 and is written as 1024.
            const bool mixed = axes.xLog != axes.yLog;
            if (mixed)
                (axes.xLog ? yi : xi) *= s;
            // The lines are x = t1 * y + xi and y = t2 * x + yi; putting the first into the second
            // gives y = (t2 * xi + yi) / (1 - t1 * t2). A divisor of 0 means parallel lines: y is
            // then set to 0 and x becomes xi. Without rotation the crossing is simply (xi, yi).
            const float divisor = 1.0f - t1 * t2;
            float y = divisor != 0.0f ? (t2 * xi + yi) / divisor : 0.0f;
            float x = t1 * y + xi;
            // The powers come only after both coordinates are solved, because the lines are
            // straight in decades and x is calculated from y in that form. A crossing at 2 on a
            // log axis becomes 100.
            if (axes.xLog)
                x = std::pow(10.0f, x);
            if (axes.yLog)
                y = std::pow(10.0f, y);
            if (mixed)
                (axes.xLog ? y : x) /= s;
            // The coordinates have already left the log scale, so Position is told "linear";
            // passing the axis flag would raise them to a power of ten twice. The rotations are
            // rounded to whole degrees by the same rule.
            row += Int(Position(x, false)) + Int(Position(y, false)) + Int(Position(a1, false)) +
                   Int(Position(a2, false));
        }
        else
            row += Dashes(4);

        // g. The three markers.
        for (int k = 1; k <= 3; ++k)
            row += axes.histogram ? counted(k, false) +
                                        bounds(region("Plot " + plot + ": Histogram Marker " + std::to_string(k)))
                                  : Dashes(9);

        // h. The rectangle.
        row += rectOn ? counted(1, true) + rectPosition() : Dashes(14);
    }

    // Acquisition.
    std::tm stamp{};
    // The row carries the time stored with the events; the current time stands in only when there
    // is no repository.
    const std::time_t when = m_pActiveEventRepository ? m_pActiveEventRepository->GetTimeStamp() : std::time(nullptr);
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    // Events per unit of volume as measured, without the dilution factor that cells applies. The
    // duration is divided by 1000 and keeps one decimal: 12340 is written as 12.3.
    row += Fixed(volume != 0.0f ? float(events) / volume : 0.0f) + Fixed(volume) +
           Format(" %.1f,", double(float(CalculateFlowDuration()) / 1000.0f));
    row += " " + ZarvoLegacyText::UpperDate(stamp) + ", " + clock + ", " + m_strAnalysisDate + ", " +
           m_strAnalysisTime + ",";

    // Voltages, compensation, gain and trigger.
    CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr;
    // Without an instrument run is null and the three voltages are 0, as they are when a reading
    // fails.
    for (int pmt = 0; pmt < 3; ++pmt)
    {
        int volts = 0;
        if (!run || run->GetPMHighVoltage(pmt, volts) != 0)
            volts = 0;
        row += Int(volts);
    }
    // Rows and columns 0, 1, 2 of the matrix are PM3, PM2, PM1.
    static constexpr int kCompensation[6][2] = {{2, 1}, {2, 0}, {1, 0}, {1, 2}, {0, 2}, {0, 1}};
    // The pairs are row and column, so the cells run PM1/PM2, PM1/PM3, PM2/PM3, PM2/PM1, PM3/PM1,
    // PM3/PM2; the diagonal is left out. An element of -0.125 is written as 12.5. Inside this
    // loop, percent is a number and hides the lambda of that name.
    for (const auto& [r, c] : kCompensation)
    {
        const double percent =
            m_pEventDetection ? -100.0 * double(m_pEventDetection->GetColorCorrectionMatrixElement(r, c)) : 0.0;
        // An element of 0 (no export sets the matrix) negated is -0: it, and anything printing as zero, is "0.0".
        row += Format(" %2.1f,", std::fabs(percent) < 0.05 ? 0.0 : percent);
    }
    int gain = 0;
    if (run && run->GetPDGain(0, gain) != 0)
        gain = 0;
    // The setting is an exponent: 1 gives 1 and 4 gives 8. A failed reading leaves gain at 0, and
    // 2^-1 = 0.5 is cut to 0 by the cast, so it looks the same as having no run driver.
    row += Int(run ? static_cast<int>(std::pow(2.0f, float(gain - 1))) : 0);
    static const char* const kThreshold[] = {"PM3", "PM2", "PM1", "FSC"};
    // The channel is the index into kThreshold, whose order must follow the detection's channels.
    // Without a detection it is -1, which the range check keeps away from the table.
    const int master = m_pEventDetection ? m_pEventDetection->GetMasterChannel() : -1;
    row += std::string(" ") + (master >= 0 && master <= 3 ? kThreshold[master] : "-?~") + ",";
    row += Int(m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0) + Fixed(CalculateFlowRate());

    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    // Goes with the title that TitleRows adds for a named worklist. It is the last cell and so has
    // no comma behind it.
    if (!worklist.empty())
        row += CleanCell(worklist);
    return ZarvoLegacyText::Line(row);
}

int CZarvo4ParamSolvanePlusAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file)
        return 1;
    // Looked up once and given to both texts, so the title and the cell for the worklist are
    // decided by the same value.
    const std::string worklist = ZarvoLegacyAssayLayout::WorklistName(*this);
    // Header and row are whole texts, written at once: a full disk leaves no part of a row behind.
    return ZarvoLegacyText::AppendWhole(*file, Header(worklist), ResultRow(worklist)) ? 0 : 1;
}
} // namespace ZarvoLegacy
