/*
 * Holds the region, gate and caption tables of an assay that splits PM3 against PM1 into quadrants
 * and PM2 into two sides, and writes its report rows. Write checks the engine, builds the row
 * through a short-lived CReport, puts the header and captions into a file that is still empty,
 * then appends the row. CReport measures each of six populations into a Figures, and Blocks lays
 * these out as the kBlocks table says. Gates and regions are looked up by name, so the tables and
 * the lookups must spell them alike; captions, kBlocks and CReport::Row must agree on the column
 * order.
 */
#include "generations/blue/ZarvoSybrathAssay.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

using namespace ZarvoBlueResultText;
using ZarvoBlueLayout::GateRow;
using ZarvoBlueLayout::RegionKind;
using ZarvoBlueLayout::RegionRow;

namespace ZarvoSybrathAssay
{
namespace
{
constexpr const char* kEventsOfInterest = "Events of Interest";
constexpr const char* kDash = "---";

// The populations in the order of the row: UL, UR, LR, LL, Right, Left; each its gate over all events
// and its twin inside R0.
struct Population
{
    const char* gate;
    const char* gated;
};
// kBlocks refers to these by index: 0 to 3 are the quadrants, 4 and 5 the two sides. The names
// must match kGates exactly, as a gate that is not found turns its cells into dashes.
constexpr std::array<Population, 6> kPopulations = {{
    {"UL", "UL Dot Plot Gated"},
    {"UR", "UR Dot Plot Gated"},
    {"LR", "LR Dot Plot Gated"},
    {"LL", "LL Dot Plot Gated"},
    {"Right", "Right Dot Plot Gated"},
    {"Left", "Left Dot Plot Gated"},
}};

enum class Measure
{
    Percent,
    Count,
    Concentration,
    Mean,
    Median,
    CV,
};

// The values index both m_names and Figures::stats, so they must keep the order in which
// CReport::Row fills m_names.
enum Channel
{
    FSC,
    PM1,
    PM2,
    PM3,
};

// Columns 6 to 59: one measure of one channel over a run of populations.
struct Block
{
    Measure measure;
    Channel channel;
    int first;
    int last;
};
// The runs add up to 54 cells: 18 for the first three blocks, 12 for PM3, 18 for PM1 and 6 for
// PM2. The first three name FSC but use the count alone. A block for a mean, median or %CV may
// name only a channel that CReport::Row measures for those populations; another would print
// default values instead of a dash.
constexpr std::array<Block, 12> kBlocks = {{
    {Measure::Percent, FSC, 0, 5},
    {Measure::Count, FSC, 0, 5},
    {Measure::Concentration, FSC, 0, 5},
    {Measure::Mean, PM3, 0, 3},
    {Measure::Median, PM3, 0, 3},
    {Measure::CV, PM3, 0, 3},
    {Measure::Mean, PM1, 0, 5},
    {Measure::Median, PM1, 0, 5},
    {Measure::CV, PM1, 0, 5},
    {Measure::Mean, PM2, 4, 5},
    {Measure::Median, PM2, 4, 5},
    {Measure::CV, PM2, 4, 5},
}};

// The populations' names as the column row spells them: the first group, the later groups (a blank
// lost in "Left- Plot 3"), and the three PM2 pairs with their own blanks.
#define SYB_UL "Polarized Cells (UpperLeft - Plot 2)"
#define SYB_UR "Depolarized Cells 1 (UpperRight - Plot 2)"
#define SYB_LR "Depolarized Cells 2 (LowerRight - Plot 2)"
#define SYB_LL "Depolarized Cells 3 (LowerLeft - Plot 2)"
#define SYB_RIGHT "Apoptotic/Dead Cells (Right - Plot 3)"
// Each of these two macros stands for several array entries, four here and six in the next, so one
// word in the caption table fills a whole group.
#define SYB_QUADRANTS SYB_UL, SYB_UR, SYB_LR, SYB_LL
#define SYB_LATER SYB_QUADRANTS, SYB_RIGHT, "Live Cells (Left- Plot 3)"

// An entry's index is its column: "PM3 MFI" stands at 24, after 6 leading cells and three groups
// of six. One entry too many does not compile, but a dropped one shifts the rest to the left and
// leaves a null pointer at the end.
const std::array<const char*, kColumns> kGroupCaptions = {
    "", "", "", "",
    "Gating DotPlot - Plot 1", "",
    "%of population", "", "", "", "", "",
    "Count", "", "", "", "", "",
    "Cells/mL", "", "", "", "", "",
    "PM3 MFI", "", "", "",
    "PM3 Median", "", "", "",
    "PM3 %CV", "", "", "",
    "PM1 MFI", "", "", "", "", "",
    "PM1 Median", "", "", "", "", "",
    "PM1 %CV", "", "", "", "", "",
    "PM2 Mean", "PM2 Mean",
    "PM2 Median", "PM2 Median",
    "PM2 %CV", "PM2 %CV",
    "Total Population (Gating DotPlot - Plot 1)", "",
    "Rectangular Region (Gating DotPlot - Plot 1)", "", "",
    "", "", "",
    "Dot Plot Gate Position", "", "", "",
    "QuadStat Marker Position", "", "", "",
    "P3 Marker Position", "",
    "", "", "", "", "", "", "",
    "Voltages", "", "",
    "Compensation", "", "", "",
    "", "", "",
    "", "",
};

// Runs parallel to kGroupCaptions. Empty entries still hold a place, here for cells per µL, flow
// volume and flow rate, which the row does fill.
const std::array<const char*, kColumns> kColumnCaptions = {
    "Sample Number", "Sample ID", "Number of Events", "Termination Count",
    "Axis", "Counting Gate Enabled",
    SYB_QUADRANTS, SYB_RIGHT, "Live Cells (Left - Plot 3)",
    SYB_LATER,
    SYB_LATER,
    SYB_QUADRANTS,
    SYB_QUADRANTS,
    SYB_QUADRANTS,
    SYB_LATER,
    SYB_LATER,
    SYB_LATER,
    SYB_RIGHT, "Live Cells (Left - Plot 3)",
    "Apoptotic/Dead Cells (Right  - Plot 3)", "Live Cells (Left - Plot 3)",
    "Apoptotic/Dead Cells (Right  - Plot 3)", "Live Cells (Left  - Plot 3)",
    "Count", "Cells/mL",
    "Count", "% of All Events", "Cells/mL",
    "FSC Mean", "FSC Median", "FSC %CV",
    "X1", "X2", "Y1", "Y2",
    "X", "Y", "Angle 1", "Angle 2",
    "X", "Angle",
    "", "", "Acquisition Time (s)", "Date of Acquisition", "Time of Acquisition", "Date of Analysis",
    "Time of Analysis",
    "PM1", "PM2", "PM3",
    "PM1 - %PM2", "PM1 - %PM3", "PM2 - %PM1", "PM3 - %PM1",
    "FSC Gain", "FSC Threshold", "",
    "User Login Name", "User Full Name",
};

#undef SYB_UL
#undef SYB_UR
#undef SYB_LR
#undef SYB_LL
#undef SYB_RIGHT
#undef SYB_QUADRANTS
#undef SYB_LATER

// The position gives the number used in the gate definitions, R0 to R3. CReport::Row finds the
// regions again by these same names.
const std::vector<RegionRow> kRegions = {
    {kEventsOfInterest, RegionKind::Rectangle, "FS-PL", "FL3-PL"},
    {"JC-1 Green{PM3}", RegionKind::DotPlotMarker, "FL3-PL", "FL1-PL"},
    {"JC-1 Orange{PM1}", RegionKind::DotPlotMarker, "FL1-PL", "FL3-PL"},
    {"7-AAD Red{PM2}", RegionKind::DotPlotMarker, "FL2-PL", "FL1-PL"},
};

// R1 and R2 with their negations divide the events into four quadrants without overlap, so the
// counts of UL, UR, LL and LR add up to the total, and so do Right and Left. The gated twins add
// up to R0 in the same way.
const std::vector<GateRow> kGates = {
    {"UL", "(NOT R1) AND R2"},
    {"UR", "R1 AND R2"},
    {"LL", "(NOT R1) AND (NOT R2)"},
    {"LR", "R1 AND (NOT R2)"},
    {kEventsOfInterest, "R0"},
    {"UL Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"UR Dot Plot Gated", "R0 AND R1 AND R2"},
    {"LL Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"LR Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"Right", "R3"},
    {"Left", "(NOT R3)"},
    {"Right Dot Plot Gated", "R0 AND R3"},
    {"Left Dot Plot Gated", "R0 AND (NOT R3)"},
};

// Standard deviation over mean times 100, 0 unless the mean is above 0.
double CV(const CZarvoAssayEngine::ParameterStatistics& s)
{
    return s.mean > 0.0f ? static_cast<double>(s.stdev) / static_cast<double>(s.mean) * 100.0 : 0.0;
}

// For cells whose blanks CRow::Fixed has no argument for. The format must take one double and
// bring its own comma, since the result goes to Raw; snprintf cuts the text at 63 characters.
QString Fixed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QLatin1String(buffer);
}

// The parameter a report name stands for: the one of that name, else the one of that long name; its
// name for the statistics, its long name and whether it is linear.
struct Parameter
{
    QString name;
    QString longName;
    bool linear = true;
};

// An index without a name gives empty names and linear. The scale is also taken as linear when the
// repository is not of the 2011 kind or cannot tell the type.
Parameter ParameterAt(CZarvoEventRepository& repository, int index)
{
    Parameter p;
    if (repository.GetParameterName(index, p.longName, p.name) != 0)
        return {};
    int linear = 1;
    int kind = 0;
    if (CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(&repository))
        p.linear = pairs->GetParamType(index, linear, kind) != 0 || linear != 0;
    return p;
}

// A direct name match wins over a long name, and among long names the first match is taken. A name
// found in neither way is passed on unchanged.
QString StatisticsName(CZarvoEventRepository& repository, const char* name)
{
    const QString text = QString::fromLatin1(name);
    if (repository.FindParameterNum(text) >= 0)
        return text;
    for (int i = 0; i < repository.GetNumParameters(); ++i)
    {
        const Parameter p = ParameterAt(repository, i);
        if (p.longName == text)
            return p.name;
    }
    return text;
}

// One population's figures; missing when its gate is not there or its figures cannot be had.
struct Figures
{
    bool present = false;
    long count = 0;
    // FSC, PM1, PM2, PM3.
    std::array<CZarvoAssayEngine::ParameterStatistics, 4> stats{};
};

// Serves one row: it keeps references to the engine and the form, which must outlive it, and Row
// appends to m_names without clearing it.
class CReport
{
public:
    CReport(CZarvoAssayEngine& engine, const ReportForm& form) : m_engine(engine), m_form(form) {}
    QString Row();

private:
    CZarvoGate* Gate(const char* name) const;
    // The count and the statistics of the channels asked for (each of them is a pass over the events).
    Figures Measure(CZarvoGate* gate, bool present, std::initializer_list<Channel> channels) const;
    void Blocks(CRow& row, const std::array<Figures, 6>& populations, double base, double volume) const;
    // Whether the axis word of R0's X parameter is "Log".
    bool LogX(CZarvoTwoParameterRegion& region) const;
    QString AxisText(CZarvoRegion* region) const;

    CZarvoAssayEngine& m_engine;
    const ReportForm& m_form;
    // Both pointers are set at the start of Row, which returns early if either is null. Blocks
    // does not use them, but LogX and AxisText rely on the repository being there.
    CZarvoRegionGatingEngine* m_gating = nullptr;
    CZarvoEventRepository* m_repository = nullptr;
    QStringList m_names;
};

CZarvoGate* CReport::Gate(const char* name) const
{
    CZarvoGate* gate = nullptr;
    if (!m_gating || m_gating->FindGate(QString::fromLatin1(name), gate) != 0)
        return nullptr;
    return gate;
}

// The flag present is separate from the gate because the forward scatter call in Row may pass a
// null gate and still want figures. With present false, or when the engine reports failure, the
// result stays missing and is written as dashes.
Figures CReport::Measure(CZarvoGate* gate, bool present, std::initializer_list<Channel> channels) const
{
    Figures f;
    if (!present)
        return f;
    QStringList names;
    for (Channel channel : channels)
        names << m_names[channel];
    std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
    if (names.isEmpty() || m_engine.CalculateStatistics(names, gate, stats) != 0)
        return f;
    f.present = true;
    // The statistics hold every event of the gate: their count is the gate's.
    f.count = stats[0].count;
    // The results are read in the order the names were passed, then stored by channel; channels
    // not asked for keep their default values.
    size_t k = 0;
    for (Channel channel : channels)
        f.stats[channel] = stats[k++];
    return f;
}

void CReport::Blocks(CRow& row, const std::array<Figures, 6>& populations, double base, double volume) const
{
    for (const Block& block : kBlocks)
        for (int p = block.first; p <= block.last; ++p)
        {
            const Figures& f = populations[static_cast<size_t>(p)];
            // One dash for each cell, so a missing population leaves the columns after it in
            // place.
            if (!f.present)
            {
                row.Dashes(1, kDash);
                continue;
            }
            const CZarvoAssayEngine::ParameterStatistics& s = f.stats[block.channel];
            // Measure names the enum here although the class has a method of that name, because a
            // name before :: is looked up among types and namespaces and not among functions.
            switch (block.measure)
            {
            case Measure::Percent:
                // A count of 250 with a base of 1000 gives 25.00 percent. In a volume of 50 µL the
                // same count gives 250 * 1000 / 50 = 5000.00 cells per mL. A base or volume of
                // zero gives 0 and not a division.
                row.Fixed(base < 1.0 ? 0.0 : static_cast<double>(f.count) / base * 100.0, 2);
                break;
            case Measure::Count:
                row.Int(f.count);
                break;
            case Measure::Concentration:
                row.Fixed(volume <= 0.0 ? 0.0 : static_cast<double>(f.count) * 1000.0 / volume, 2);
                break;
            case Measure::Mean:
                row.Fixed(s.mean, 2);
                break;
            case Measure::Median:
                row.Fixed(s.median, 2);
                break;
            case Measure::CV:
                row.Fixed(CV(s), 2);
                break;
            }
        }
}

bool CReport::LogX(CZarvoTwoParameterRegion& region) const
{
    const Parameter x = ParameterAt(*m_repository, region.GetXParameter());
    // The form chooses between the stored linear flag and the long name. The search starts at the
    // second character, so "FSCLogMax" counts as log by its match at 3, while a "Log" at the very
    // start does not.
    return m_form.axis == AxisWord::LinearFlag ? !x.linear : x.longName.indexOf(QLatin1String("Log"), 1) > 0;
}

QString CReport::AxisText(CZarvoRegion* region) const
{
    // The cast also gives null for a null region, so a missing R0 and one of another kind get the
    // same placeholder text. Otherwise the first three letters of the Y long name are used, as in
    // " FSC(Log) vs PM3(Log)".
    auto* rect = dynamic_cast<CZarvoTwoParameterRegion*>(region);
    if (!rect)
        return QStringLiteral(" -?~ vs -?~");
    const Parameter y = ParameterAt(*m_repository, rect->GetYParameter());
    return QStringLiteral(" FSC(%1) vs %2(Log)").arg(LogX(*rect) ? QStringLiteral("Log") : QStringLiteral("Linear"),
                                                     y.longName.left(3));
}

QString CReport::Row()
{
    m_gating = m_engine.GetRegionGatingEngine();
    m_repository = m_engine.GetActiveEventRepository();
    if (!m_gating || !m_repository)
        return QString();
    // Same order as Channel: FSC, PM1, PM2, PM3.
    for (const char* name : {m_form.fsc, m_form.pm1, m_form.pm2, m_form.pm3})
        m_names << StatisticsName(*m_repository, name);

    CZarvoGate* counting = Gate(kEventsOfInterest);
    const bool gated = counting && counting->IsActive();
    const double all = m_repository->GetNumEvents();
    // The percentages refer to the events of interest when that gate is active, else to all
    // events. A negative count from the engine is raised to 0.
    const double base = gated ? std::max(0, m_engine.GetEventCount(counting)) : all;
    const double volume = m_engine.CalculateFlowVolume();

    std::array<Figures, 6> populations;
    for (size_t p = 0; p < kPopulations.size(); ++p)
    {
        // One switch for the whole row: the populations all come from inside R0 or all from the
        // full set, matching the choice of base.
        CZarvoGate* gate = Gate(gated ? kPopulations[p].gated : kPopulations[p].gate);
        // The quadrants report PM3 and PM1, the 7-AAD sides PM1 and PM2.
        populations[p] = p < 4 ? Measure(gate, gate != nullptr, {PM3, PM1}) : Measure(gate, gate != nullptr, {PM1, PM2});
    }

    CRow row;
    QString sampleID;
    m_engine.GetSampleID(sampleID);
    long termination = 0;
    CZarvoGate* terminationGate = nullptr;
    m_engine.GetTerminationCount(termination, terminationGate);
    row.Int(m_engine.GetSampleCounter()).Text(Clean(sampleID)).Int(static_cast<long long>(all)).Int(termination);
    CZarvoRegion* r0 = nullptr;
    // A failed lookup resets r0, so that the axis text and the gate position below both see a
    // missing region.
    if (m_gating->FindRegion(QString::fromLatin1(kEventsOfInterest), r0) != 0)
        r0 = nullptr;
    row.Text(AxisText(r0)).Text(gated ? QStringLiteral("Yes") : QStringLiteral("No"));
    Blocks(row, populations, base, volume);

    row.Int(static_cast<long long>(all)).Fixed(volume <= 0.0 ? 0.0 : all * 1000.0 / volume, 2);
    if (gated)
        row.Int(static_cast<long long>(base))
            .Fixed(all <= 0.0 ? 0.0 : base / all * 100.0, 2)
            .Raw(Fixed("  %.2f,", volume <= 0.0 ? 0.0 : base * 1000.0 / volume));
    else
        row.Dashes(3, kDash);

    // Forward scatter over the events of interest, by the engine's rule.
    CZarvoGate* fscGate = nullptr;
    // One rule measures the counting gate only while it is active and passes null otherwise. The
    // other measures it even when inactive, and then evaluates it first so that its events are
    // worked out before the statistics are taken.
    if (m_form.fscGate == ForwardScatterGate::CountingGate)
        fscGate = gated ? counting : nullptr;
    else if (counting)
    {
        if (!counting->IsActive())
            m_gating->EvaluateGate(counting);
        fscGate = counting;
    }
    const Figures fsc = Measure(fscGate, true, {FSC});
    if (fsc.present)
        row.Fixed(fsc.stats[FSC].mean, 2).Fixed(fsc.stats[FSC].median, 2).Fixed(CV(fsc.stats[FSC]), 2);
    else
        row.Dashes(3, kDash);

    auto* rect = dynamic_cast<CZarvoRectRegion*>(r0);
    // No gating gives dashes, while active gating without a rectangle gives zeros.
    if (!gated)
        row.Dashes(4, kDash);
    else if (!rect)
        row.Int(0).Int(0).Int(0).Int(0);
    else
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        const bool xLinear = !LogX(*rect);
        // The order is X1, X2, Y1, Y2, as in the captions, not corner by corner. The X scale
        // follows the same rule as the axis text; Y is handled as log.
        row.Int(RoundHalfDown(Decades(x1, xLinear))).Int(RoundHalfDown(Decades(x2, xLinear)));
        row.Int(RoundHalfDown(Decades(y1, false))).Int(RoundHalfDown(Decades(y2, false)));
    }

    auto marker = [this](const char* name) -> CZarvoDotPlotMarker*
    {
        CZarvoRegion* region = nullptr;
        if (m_gating->FindRegion(QString::fromLatin1(name), region) != 0)
            return nullptr;
        return dynamic_cast<CZarvoDotPlotMarker*>(region);
    };
    MarkerCross(row, marker("JC-1 Green{PM3}"), marker("JC-1 Orange{PM1}"), AngleRule::RoundHalfDown);
    // The intercept is an exponent of ten, so 2 is written as 100. A missing marker gives 1 and 0,
    // the same as an intercept and an angle of 0.
    if (CZarvoDotPlotMarker* red = marker("7-AAD Red{PM2}"))
        row.Int(RoundHalfDown(std::pow(10.0, red->GetIntercept()))).Int(RoundHalfDown(red->GetAngle()));
    else
        row.Int(1).Int(0);

    // Read once, so that date and time come from the same moment.
    const qint64 stamp = AcquisitionStamp(m_engine);
    row.Fixed(Ratio(base, volume), 2).Fixed(volume, 2).Fixed(static_cast<double>(m_engine.CalculateFlowDuration()) * 0.001, 1);
    row.Text(DateText(stamp)).Text(TimeText(stamp));
    row.Text(DateText(m_engine.GetAnalysisTime())).Text(TimeText(m_engine.GetAnalysisTime()));
    row.Int(HighVoltage(m_engine, 0)).Int(HighVoltage(m_engine, 1)).Int(HighVoltage(m_engine, 2));
    CZarvoEventDetection* detection = m_engine.GetEventDetectionEngine();
    // Factors are negated and turned into percent, -0.05 becoming 5.0. Without a detection engine
    // the four cells are 0.0.
    auto compensation = [detection](int i, int j)
    { return detection ? -100.0 * static_cast<double>(detection->GetColorCorrectionMatrixElement(i, j)) : 0.0; };
    for (const auto& [i, j] : {std::pair{2, 1}, {2, 0}, {1, 2}, {0, 2}})
        row.Raw(Fixed(" %2.1f,", compensation(i, j)));
    row.Int(ForwardScatterGain(m_engine)).Int(MasterThreshold(m_engine)).Fixed(m_engine.CalculateFlowRate(), 2);
    UsersAndWorklist(row, m_engine, WorklistName(m_engine));
    return row.Line();
}
} // namespace

const std::vector<RegionRow>& Regions()
{
    return kRegions;
}

const std::vector<GateRow>& Gates()
{
    return kGates;
}

const std::array<const char*, kColumns>& GroupCaptions()
{
    return kGroupCaptions;
}

const std::array<const char*, kColumns>& ColumnCaptions()
{
    return kColumnCaptions;
}

// Each caption, the last one too, is followed by a comma, so the optional worklist caption needs
// none of its own.
QString CaptionRows(bool worklist)
{
    QString text;
    for (const char* caption : kGroupCaptions)
        text += QLatin1String(caption) + QLatin1Char(',');
    text += QStringLiteral("\r\n");
    for (const char* caption : kColumnCaptions)
        text += QLatin1String(caption) + QLatin1Char(',');
    if (worklist)
        text += QStringLiteral(" WorkList");
    return text + QStringLiteral("\r\n");
}

QString Row(CZarvoAssayEngine& engine, const ReportForm& form)
{
    return CReport(engine, form).Row();
}

int Write(CZarvoAssayEngine& engine, CZarvoCSVFile* file, const ReportForm& form)
{
    // Returns 1 with nothing written if the file, the repository or the gating engine is missing.
    // The last two are what CReport::Row needs, so the row below does not come back empty for lack
    // of them.
    if (!file || !engine.GetActiveEventRepository() || !engine.GetRegionGatingEngine())
        return 1;
    const QString row = Row(engine, form);
    // Only an empty file gets the header, so later samples append plain rows. Whether there is a
    // worklist caption is therefore settled by the sample that starts the file.
    if (file->GetLength() == 0)
    {
        HeaderForm header{true, false};
        header.dateLabel = "Current Date - ";
        file->WriteString(HeaderBlock(engine, header) + CaptionRows(!WorklistName(engine).isEmpty()));
    }
    file->WriteString(row);
    return 0;
}
} // namespace ZarvoSybrathAssay
