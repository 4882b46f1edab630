// The membrane-marker apoptosis result row: the four quadrants with annexin and 7-AAD positives, their
// counts, concentrations, shares and fluorescence statistics, both cursors, volume, time and settings.
#include "CZarvoTramoAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>
#include <cmath>

using namespace ZarvoBlueResultText;

namespace
{
// 4 sample columns, 9 groups of 6, two cursors of 4 and 13 closing columns: 4 + 54 + 8 + 13 = 79.
// CaptionTables fills exactly this many, so a new caption needs a larger number here or it is
// written past the arrays.
constexpr int kColumns = 79;
// Gate 0 excludes debris; the other twelve are six pairs, each a plain gate at an odd index
// followed by its twin, from 1 and 2 up to 11 and 12.
constexpr int kGates = 13;
// Region 0 is the debris rectangle, region 1 the annexin marker and region 2 the 7-AAD marker;
// WriteCSV relies on this order.
constexpr int kRegions = 3;
// The six populations of every group: Q1 to Q4, annexin positive, 7-AAD positive.
constexpr int kSix = 6;

// The order must match the gate list and the counts in WriteCSV, because captions and values are
// paired by position alone.
const std::array<const char*, kSix> kSixCaptions = {" Annexin(-) 7-AAD(+)", " Annexin(+) 7-AAD(+)",
                                                    " Annexin(-) 7-AAD(-)", "Annexin(+) 7-AAD(-)",
                                                    " Annexin Positive",    " 7-AAD Positive"};

// The two header lines, equally wide so that each group name stands over the first column of its
// group.
struct Tables
{
    std::array<QString, kColumns> groups;
    std::array<QString, kColumns> captions;
};

const Tables& CaptionTables()
{
    // Built on the first call and reused for later files.
    static const Tables tables = []
    {
        Tables t;
        const char* firstFour[4] = {" Sample No.", " Sample ID", " Total Cells", " Total Cell Concentration (cells/mL)"};
        int c = 0;
        for (const char* caption : firstFour)
            t.captions[c++] = QLatin1String(caption);
        const char* sixGroups[9] = {"Cell Count By Region",
                                    "Cell Concentration By Region (cells/mL)",
                                    "Percent of Gated",
                                    "Mean Fluorescence for Annexin Conjugate",
                                    "Median Fluorescence for Annexin Conjugate",
                                    "%CV Fluorescence for Annexin Conjugate",
                                    "Mean Fluorescence for 7-AAD",
                                    "Median Fluorescence for 7-AAD",
                                    "%CV Fluorescence for 7-AAD"};
        for (const char* group : sixGroups)
        {
            // The group name goes to the current column before the captions move c on, and the
            // other five group cells stay empty. Counted from 0, the first group starts at column
            // 4, the second at 10 and the third at 16.
            t.groups[c] = QLatin1String(group);
            for (const char* caption : kSixCaptions)
                t.captions[c++] = QLatin1String(caption);
        }
        t.groups[c] = QStringLiteral("Dotplot Cursor Position");
        for (const char* caption : {" X1", " Y1", " X2", " Y2"})
            t.captions[c++] = QLatin1String(caption);
        t.groups[c] = QStringLiteral("Apoptosis Cursor");
        for (const char* caption : {" X", " Y", " Angle X", " Angle Y"})
            t.captions[c++] = QLatin1String(caption);
        // Two of these captions contain a micro sign, which takes two bytes in UTF-8; reading them
        // as Latin-1 would show two wrong characters instead.
        for (const char* caption :
             {" Cells/µL", " Acquisition Time (s)", " Date of Acquisition", " Time of Acquisition",
              " Date of Analysis", " Time of Analysis", " PM1 Voltage", " PM2 Voltage", " FSC Gain",
              " FSC Threshold", " Flow Rate(µL/s)", " User Login Name", " User Full Name"})
            t.captions[c++] = QString::fromUtf8(caption);
        return t;
    }();
    return tables;
}

// Every text is followed by a comma, the last one too, before the line end.
QString TableRow(const std::array<QString, kColumns>& texts)
{
    QString line;
    for (const QString& text : texts)
        line += text + QLatin1Char(',');
    return line + QStringLiteral("\r\n");
}

// Plain gate of a pair while it is on, else its "Dot Plot Gated" twin.
CZarvoGate* Chosen(const std::array<CZarvoGate*, kGates>& gates, int plain)
{
    // The index must be that of a plain gate: 11 may fall back to 12, the last one, while an even
    // index would reach into the next pair.
    return gates[plain]->IsActive() ? gates[plain] : gates[plain + 1];
}
} // namespace

// Appends one result row, after the header if the file is still empty. All gates and regions are
// fetched before anything is written, so a missing one returns 1 and leaves the file as it was.
int CZarvoTramoAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!file || !gating || !repository || !GetEventDetectionEngine())
        return 1;
    std::array<CZarvoGate*, kGates> gates{};
    for (int g = 0; g < kGates; ++g)
        if (gating->GetGateAt(g, gates[g]) != 0 || !gates[g])
            return 1;
    std::array<CZarvoRegion*, kRegions> regions{};
    for (int r = 0; r < kRegions; ++r)
        if (gating->GetRegionAt(r, regions[r]) != 0 || !regions[r])
            return 1;

    // An empty file marks the first data set; later rows go under the existing header.
    if (file->GetLength() == 0)
    {
        const Tables& tables = CaptionTables();
        file->WriteString(HeaderBlock(*this, {true, false}) + TableRow(tables.groups) + TableRow(tables.captions));
    }

    // Q1 nuclear debris, Q2 late apoptotic, Q3 live, Q4 early apoptotic, annexin and 7-AAD positive.
    const std::array<CZarvoGate*, kSix> six = {Chosen(gates, 1), Chosen(gates, 3), Chosen(gates, 5),
                                               Chosen(gates, 7), Chosen(gates, 9), Chosen(gates, 11)};
    // With the debris gate off there is no gate for the total, and the shares refer to all N
    // events instead of the events inside the gate.
    CZarvoGate* nonDebris = gates[0]->IsActive() ? gates[0] : nullptr;
    const int N = repository->GetNumEvents();
    const float V = CalculateFlowVolume();
    const int D = nonDebris ? GetEventCount(nonDebris) : N;
    // One pass per gate gives its statistics and its count.
    std::array<std::vector<ParameterStatistics>, kSix> stats;
    // When statistics fail for a population, two zeroed entries take their place, so that the
    // reads of entry 0 (annexin) and entry 1 (7-AAD) below stay in range and the row shows zeros.
    for (int q = 0; q < kSix; ++q)
        if (CalculateStatistics({QStringLiteral("FL1-P"), QStringLiteral("FL2-P")}, six[q], stats[q]) != 0)
            stats[q].assign(2, ParameterStatistics{});
    std::array<int, kSix> counts{};
    for (int q = 0; q < 4; ++q)
        counts[q] = stats[q][0].count;
    // The positives are sums of quadrants rather than counts of their own gates, so they agree
    // with the quadrant columns. With Q1 to Q4 at 5, 20, 60 and 15, annexin positive is 20 + 15 =
    // 35 and 7-AAD positive 20 + 5 = 25; of 100 gated events these are 35.0 and 25.0 percent.
    counts[4] = counts[1] + counts[3];
    counts[5] = counts[1] + counts[0];
    // A volume of zero gives concentrations of 0 instead of a division by zero. The volume is in
    // microlitres, hence the factor 1000 for cells/mL: 5000 events in 10 µL are 500 cells/µL and
    // 500000 cells/mL.
    const float k = V == 0.0f ? 0.0f : 1.0f / V;
    const float perMicrolitre = V == 0.0f ? 0.0f : static_cast<float>(N) / V;
    // No gated events gives shares of 0.
    const float perD = D == 0 ? 0.0f : 1.0f / static_cast<float>(D);

    // From here on the values must be appended in exactly the order of the captions, since nothing
    // else ties a value to its column.
    CRow row;
    QString sampleID;
    GetSampleID(sampleID);
    row.Int(GetSampleCounter()).Text(Clean(sampleID));
    row.Int(N).Fixed(perMicrolitre * 1000.0f, 2);
    for (int count : counts)
        row.Int(count);
    for (int count : counts)
        row.Fixed(static_cast<float>(count) * k * 1000.0f, 2);
    // The share of the first population has no blank before it.
    row.Raw(QString::asprintf("%.1f,", static_cast<double>(static_cast<float>(counts[0]) * perD * 100.0f)));
    // Starts at 1 because the share of Q1 is already in the row.
    for (int q = 1; q < kSix; ++q)
        row.Fixed(static_cast<float>(counts[q]) * perD * 100.0f, 1);

    // The annexin parameter first, then 7-AAD; each adds six means, six medians and six %CV, 36
    // columns in all. Here the two positive populations use the statistics of their own gates.
    for (size_t p = 0; p < 2; ++p)
    {
        for (int q = 0; q < kSix; ++q)
            row.Fixed(stats[q][p].mean, 2);
        for (int q = 0; q < kSix; ++q)
            row.Fixed(stats[q][p].median, 2);
        for (int q = 0; q < kSix; ++q)
            row.Fixed(PercentCV(stats[q][p].mean, stats[q][p].stdev), 2);
    }

    auto* rect = dynamic_cast<CZarvoRectRegion*>(regions[0]);
    // The corners are shown only while the debris gate is in use and region 0 really is a
    // rectangle; otherwise four dashes keep the later columns in place.
    if (nonDebris && rect)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        for (float corner : {x1, y1, x2, y2})
            row.Fixed(Decades(corner, false), 2);
    }
    else
        row.Dashes(4, "-");

    auto* annexin = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
    auto* aad = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
    // A region that is not a marker counts as a line with intercept 0 and angle 0, so the cursor
    // columns are still filled.
    const double a1 = annexin ? annexin->GetIntercept() : 0.0, r1 = annexin ? annexin->GetAngle() : 0.0;
    const double a2 = aad ? aad->GetIntercept() : 0.0, r2 = aad ? aad->GetAngle() : 0.0;
    const Crossing cross = MarkerCrossing(a1, r1, a2, r2, kDegreeFactor);
    // The crossing lies on logarithmic axes, and the power of ten brings it back to the linear
    // scale: a coordinate of 2 is written as 100. The angles after it are written without the
    // radian factor.
    row.Int(RoundHalfDown(std::pow(10.0f, static_cast<float>(cross.x))));
    row.Int(RoundHalfDown(std::pow(10.0f, static_cast<float>(cross.y))));
    row.Int(RoundHalfDown(r1)).Int(RoundHalfDown(r2));

    // Read once, so that the acquisition date and time come from the same stamp.
    const qint64 stamp = AcquisitionStamp(*this);
    // The duration is scaled by 0.001 to give the seconds the caption promises: 60000 becomes
    // 60.0.
    row.Fixed(perMicrolitre, 1).Fixed(static_cast<double>(CalculateFlowDuration()) * 0.001, 1);
    row.Text(DateText(stamp)).Text(TimeText(stamp)).Text(DateText(GetAnalysisTime())).Text(TimeText(GetAnalysisTime()));
    row.Int(HighVoltage(*this, 0)).Int(HighVoltage(*this, 1)).Int(ForwardScatterGain(*this));
    row.Int(MasterThreshold(*this)).Fixed(CalculateFlowRate(), 2);
    // The names the data set carries, cleaned in a copy: later data sets keep them as they are.
    row.Text(Clean(m_strUserName)).Text(Clean(m_strFullUserName)).Raw(QStringLiteral("\r\n"));
    // The whole row goes out in one write, after all its values have been worked out.
    file->WriteString(row.Line());
    return 0;
}
