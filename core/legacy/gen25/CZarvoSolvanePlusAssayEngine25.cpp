/*
 * Writes the assay's results as spreadsheet text. The 2004 engine delegates to the shared ZOD
 * writer, while the 2003 engine builds its own two heading lines and one long line per sample.
 * SampleLine first resolves gates and regions, then requests the needed statistics together,
 * measures them in one walk and finally appends the cells from left to right. A block whose gates
 * are off is filled with the same number of dashes, so later columns keep their places. TitleLine,
 * ColumnLine and SampleLine therefore have to change together.
 */
#include "legacy/gen25/CZarvoSolvanePlusAssayEngine25.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace ZarvoLegacy
{
int CZarvoSolvanePlusAssayEngineTivan96_2004::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoSolvaneZODEngine::WriteCSV(*this, ZarvoSolvaneZODEngine::Tables(1), file, m_strAnalysisDate,
                                           m_strAnalysisTime, "Solvane ZOD");
}

namespace
{
using ZarvoLegacyAssayLayout::On;
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;

constexpr int kGates = 23;
const char* const kPM1 = "PM1Max";
const char* const kPM2 = "PM2Max";

// Joins the pieces without a separator, so each piece brings its own comma; zero times gives an
// empty text.
std::string Repeat(const char* piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// 10 to the power decades in single precision, as the line's other values, rounded with an exact half going
// down and kept within the int range (a line far out would overflow it).
int Position(float decades)
{
    const float value = std::pow(10.0f, decades);
    if (std::isnan(value))
        return 0;
    // The limit is 2 to the power 31, the first float beyond int; the next smaller float,
    // 2147483520, still fits. INT_MAX itself has no exact float.
    if (value >= 2147483648.0f)
        return INT_MAX;
    const float below = std::floor(value);
    // 2.5 has a remainder of exactly 0.5 and gives 2, while 2.75 gives 3.
    return static_cast<int>(below) + (value - below > 0.5f ? 1 : 0);
}

std::string Dashes(int cells)
{
    // Three cells give " -, -, -,".
    return Repeat(" -,", cells);
}

float Percent(float part, float whole)
{
    // 25 of 200 gives 12.5; an empty whole gives 0 instead of a division by zero.
    return whole != 0.0f ? part * 100.0f / whole : 0.0f;
}

std::string Cells(const char* format, const float (&values)[6])
{
    std::string text;
    for (float v : values)
        text += Format(format, double(v));
    return text;
}

// Six values and their two sums in the line's order: LL, LR, UR, UL, LR + UR, UL + UR.
void WithSums(const float (&four)[4], float (&six)[6])
{
    // 10, 20, 30, 40 become 10, 20, 30, 40, 50, 70; UR counts in both sums.
    for (int i = 0; i < 4; ++i)
        six[i] = four[i];
    six[4] = four[1] + four[2];
    six[5] = four[2] + four[3];
}

struct Statistics
{
    float mean = 0.0f, median = 0.0f, sd = 0.0f, cv = 0.0f;
};

// The statistics the line asks for, all from one walk over the events.
class CStatistics
{
public:
    // Used in three steps: Need for each pair of parameter and gate, Measure once, then Get.
    // Measuring fills the stored requests in place, so a Get before it does not see the measured
    // values.
    explicit CStatistics(const CZarvoAssayEngine& engine) : m_engine(engine) {}
    void Need(const char* parameter, CZarvoGate* gate) { m_requests.push_back({parameter, gate}); }
    void Measure() { m_engine.CalculateStatistics(m_requests); }
    Statistics Get(const char* parameter, CZarvoGate* gate) const
    {
        Statistics s;
        // Found by the same gate pointer and parameter that were requested; a pair nobody
        // requested gives zeros.
        for (const CZarvoAssayEngine::StatisticsRequest& r : m_requests)
            if (r.gate == gate && r.parameter == parameter)
            {
                s.mean = r.mean;
                s.median = r.median;
                s.sd = r.stdev;
            }
        // In percent of the mean: a deviation of 5 around a mean of 20 gives 25. A mean of 0 gives
        // 0.
        s.cv = s.mean != 0.0f ? s.sd / s.mean * 100.0f : 0.0f;
        return s;
    }

private:
    const CZarvoAssayEngine& m_engine;
    std::vector<CZarvoAssayEngine::StatisticsRequest> m_requests;
};

// Mean, median and %CV of PM1, then of PM2, over six populations: six groups of six cells.
std::string FluorescenceGroups(const CStatistics& statistics, CZarvoGate* const (&gates)[6])
{
    std::string text;
    for (const char* parameter : {kPM1, kPM2})
    {
        // Collected per statistic first because the columns run mean for six populations, then
        // median, then %CV. Two parameters make 36 cells, the count the caller fills with dashes
        // when there are no statistics.
        float mean[6], median[6], cv[6];
        for (int i = 0; i < 6; ++i)
        {
            const Statistics s = statistics.Get(parameter, gates[i]);
            mean[i] = s.mean;
            median[i] = s.median;
            cv[i] = s.cv;
        }
        text += Cells(" %.2f,", mean) + Cells(" %.2f,", median) + Cells(" %.2f,", cv);
    }
    return text;
}
} // namespace

std::string CZarvoSolvanePlusAssayEngineTivan96_2003::TitleLine()
{
    // The commas after a title reach across the columns it covers: four at the front pass Sample
    // No. to Gated, and six pass the count columns LL to UL + UR. Inserting a column in ColumnLine
    // means adding a comma here.
    return ZarvoLegacyText::Line(
        std::string(",,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,,") +
        " Gated Cell Concentration By Region (cells/mL),,,,,, Total Cell Concentration By Region (cells/mL),,,,,,," +
        " Gated Population (Percent of Gated),,,,,,, Gated Population (Percent of Total),,,,,," +
        " Total Population (Percent of Total),,,,,," +
        " Mean Fluorescence for PM1/Green Signal (Gated Population),,,,,," +
        " Median Fluorescence for PM1/Green Signal (Gated Population),,,,,," +
        " %CV Fluorescence for PM1/Green Signal (Gated Population),,,,,," +
        " Mean Fluorescence for PM2/Yellow-Orange Signal (Gated Population),,,,,," +
        " Median Fluorescence for PM2/Yellow-Orange Signal (Gated Population),,,,,," +
        " %CV Fluorescence for PM2/Yellow-Orange Signal (Gated Population),,,,,," +
        " Mean Fluorescence for PM1/Green Signal (Total Population),,,,,," +
        " Median Fluorescence for PM1/Green Signal (Total Population),,,,,," +
        " %CV Fluorescence for PM1/Green Signal (Total Population),,,,,," +
        " Mean Fluorescence for PM2/Yellow-Orange Signal (Total Population),,,,,," +
        " Median Fluorescence for PM2/Yellow-Orange Signal (Total Population),,,,,," +
        " %CV Fluorescence for PM2/Yellow-Orange Signal (Total Population),,,,,,,,,,,,,,,,,," +
        " Dot Plot Gate Position,,,, Apoptosis Discriminator,, Apoptosis Discriminator,,,,,,,,, Voltages,,,,");
}

std::string CZarvoSolvanePlusAssayEngineTivan96_2003::ColumnLine(bool worklist)
{
    const char* const quadrants = " LL, LR, UR, UL, LR + UR, UL + UR,";
    std::string line = " Sample No., Sample ID, No. of Events,";
    // Four sets of six: total counts, gated counts, gated concentrations, total concentrations.
    // The fourteen sets two lines further down are two percentage sets and twelve fluorescence
    // sets. That makes 120 columns up to %PositivePM1, as many cells as SampleLine writes before
    // its histogram block.
    line += std::string(" Gated,") + quadrants + Repeat(quadrants, 3);
    line += std::string(" Cell Count Gated,") + quadrants;
    line += std::string(" Cell Count Total,") + quadrants + Repeat(quadrants, 13);
    line += " %PositivePM1, PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %CV,";
    line += "  PM1 Gated Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 "
            "Gated Events %CV,";
    line += "  PM1 Lower Bound, PM1 Upper Bound,";
    line += " X1, Y1, X2, Y2,";
    line += " X, Y, Angle X, Angle Y,";
    // The escape is the micro sign as one Latin-1 byte. It ends at the L because L is no
    // hexadecimal digit; a letter from A to F there would be read as part of it.
    line += " Total Cells/\xB5L, Gated Cells/\xB5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition, Date "
            "of Analysis, Time of Analysis,";
    line += " PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += "WorkList";
    return ZarvoLegacyText::Line(line);
}

bool CZarvoSolvanePlusAssayEngineTivan96_2003::SampleLine(std::string& line) const
{
    // Cleared first, so a caller gets an empty line along with false.
    line.clear();
    CZarvoRegionGatingEngine* gating = m_pRegionGatingEngine;
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!gating || !repository || !m_pEventDetection)
        return false;
    CZarvoGate* G[kGates + 1] = {}; // G[1] to G[23], as the gates are numbered
    // Filling starts at the second slot so that the subscripts equal the gate numbers; G[0] stays
    // null.
    if (!ZarvoLegacyAssayLayout::GatesByIndex(gating, kGates, G + 1))
        return false;
    CZarvoRegion* r[3] = {};
    if (!ZarvoLegacyAssayLayout::RegionsByIndex(gating, 3, r))
        return false;
    auto* rect = dynamic_cast<CZarvoRectRegion*>(r[0]);
    auto* xLine = dynamic_cast<CZarvoDotPlotMarker*>(r[1]);
    auto* yLine = dynamic_cast<CZarvoDotPlotMarker*>(r[2]);
    // The regions are taken by position, so the casts confirm that the rectangle and the two lines
    // are where they are expected.
    if (!rect || !xLine || !yLine)
        return false;
    CZarvoRegion* region4 = nullptr;
    // This region may be absent: the cast of null is null, and its two bounds are then written as
    // 0.
    gating->GetRegion(4, region4);
    auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(region4);

    // The FSCvsPM2 gates stand for the FSC vs PM1 ones when only their events-of-interest gate is on.
    const bool swap = !On(G[1]) && On(G[14]);
    CZarvoGate* const g1 = swap ? G[14] : G[1];
    // Both arrays follow the column order LL, LR, UR, UL, LR + UR, UL + UR. The last two are gates
    // of their own, needed for mean and median, which cannot be had by adding those of two
    // quadrants; the counts of these unions are plain sums.
    CZarvoGate* const gated[6] = {swap ? G[17] : G[7], swap ? G[18] : G[9],  swap ? G[16] : G[5],
                                  swap ? G[15] : G[3], swap ? G[19] : G[11], swap ? G[20] : G[13]};
    CZarvoGate* const total[6] = {G[6], G[8], G[4], G[2], G[10], G[12]};
    // Counts need the four quadrant gates. The statistics need the two union gates as well, so a
    // line can show counts with dashes in place of fluorescence.
    const bool totalComplete = On(G[2]) && On(G[4]) && On(G[6]) && On(G[8]);
    const bool gatedComplete = On(gated[0]) && On(gated[1]) && On(gated[2]) && On(gated[3]);
    const bool totalSix = totalComplete && On(G[10]) && On(G[12]);
    const bool gatedSix = gatedComplete && On(gated[4]) && On(gated[5]);
    const bool gatedStatistics = On(gated[3]) && gatedSix;
    const bool totalStatistics = On(G[2]) && totalSix;
    const bool histogramOn = On(G[21]) || On(G[22]) || On(G[23]);
    // The PM1 histogram's two populations: all events and the positive ones.
    CZarvoGate* const histogramAll = On(G[21]) ? nullptr : On(G[22]) ? g1 : G[14];
    // G[21] goes before G[22], and G[22] before G[23]. A null gate stands for the whole set of
    // events. With none of the three on, the pair chosen here is not used.
    CZarvoGate* const histogramPositive = On(G[21]) ? G[21] : On(G[22]) ? G[22] : G[23];

    CStatistics statistics(*this);
    // Requests are made under the same conditions as the cells that read them further down; each
    // set that is on adds 12.
    for (CZarvoGate* const (*set)[6] : {&gated, &total})
        if (set == &gated ? gatedStatistics : totalStatistics)
            for (CZarvoGate* gate : *set)
            {
                statistics.Need(kPM1, gate);
                statistics.Need(kPM2, gate);
            }
    if (histogramOn)
    {
        statistics.Need(kPM1, histogramAll);
        statistics.Need(kPM1, histogramPositive);
    }
    statistics.Measure();

    const int events = repository->GetNumEvents();
    const int all = GetEventCount(nullptr);
    const int count1 = GetEventCount(g1);
    const float volume = CalculateFlowVolume();
    int totalCount[4] = {}, gatedCount[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        // The zeros of an incomplete set are not written, because the same flag turns its cells
        // into dashes.
        totalCount[i] = totalComplete ? GetEventCount(total[i]) : 0;
        gatedCount[i] = gatedComplete ? GetEventCount(gated[i]) : 0;
    }
    const auto counts = [](const int (&c)[4])
    {
        return Format(" %d, %d, %d, %d, %d, %d,", c[0], c[1], c[2], c[3], c[1] + c[2], c[2] + c[3]);
    };
    // Takes a plain function pointer, so the lambdas passed in must not capture anything; what
    // they divide by comes through the last argument.
    const auto per = [](const int (&c)[4], float (*value)(int, float), float by)
    {
        const float four[4] = {value(c[0], by), value(c[1], by), value(c[2], by), value(c[3], by)};
        float six[6];
        WithSums(four, six);
        return Cells(" %.2f,", six);
    };
    // A count of 50 in a volume of 200 gives 250 per mL. The per-microlitre cells further down
    // leave out the factor 1000 and would give 0.25.
    const auto concentration = [](int count, float v) { return v != 0.0f ? float(count) * 1000.0f / v : 0.0f; };
    const auto share = [](int count, float whole) { return Percent(float(count), whole); };

    std::string id;
    GetSampleID(id);
    line = Format(" %d, ", GetSampleCounter()) + CleanCell(id) + Format(", %d,", events);
    line += On(gated[3]) || On(G[14]) || On(G[22]) || On(G[23]) ? " Yes," : " No,";
    line += totalComplete ? counts(totalCount) : Dashes(6);
    line += gatedComplete ? counts(gatedCount) : Dashes(6);
    line += gatedComplete ? per(gatedCount, concentration, volume) : Dashes(6);
    line += totalComplete ? per(totalCount, concentration, volume) : Dashes(6);
    // Seven dashes here, as the block opens with the gated count before its six percentages.
    line += gatedComplete ? Format(" %d,", count1) + per(gatedCount, share, float(count1)) : Dashes(7);
    line += Format(" %d,", all);
    line += gatedComplete ? per(gatedCount, share, float(all)) : Dashes(6);
    line += totalComplete ? per(totalCount, share, float(all)) : Dashes(6);
    line += gatedStatistics ? FluorescenceGroups(statistics, gated) : Dashes(36);
    line += totalStatistics ? FluorescenceGroups(statistics, total) : Dashes(36);

    if (histogramOn)
    {
        const Statistics a = statistics.Get(kPM1, histogramAll);
        const Statistics p = statistics.Get(kPM1, histogramPositive);
        const int positive = GetEventCount(histogramPositive);
        // Five cells for the positive share and the whole population, five for the positive one
        // and two for the bounds: the 12 dashes of the other branch.
        line += Format(" %.1f, %.2f, %.2f, %.2f, %.1f,", double(Percent(float(positive), float(all))), double(a.mean),
                       double(a.median), double(a.sd), double(a.cv));
        line += Format(" %d, %.2f, %.2f, %.2f, %.1f,", positive, double(p.mean), double(p.median), double(p.sd),
                       double(p.cv));
        line += Format(" %.2f, %.2f,", double(histogram ? histogram->GetLowerBound() : 0.0f),
                       double(histogram ? histogram->GetUpperBound() : 0.0f));
    }
    else
        line += Dashes(12);

    if (On(g1))
    {
        float c[4] = {};
        rect->GetRect(c[0], c[1], c[2], c[3]);
        std::string xName, yName;
        rect->GetParamNames(xName, yName);
        const bool logX = xName.find("Log") != std::string::npos;
        double out[4];
        // Odd positions are Y values and are taken out of the logarithm whatever the names; X
        // values are converted when the parameter name contains "Log". Corners 1, 2, 3, 4 give 1,
        // 100, 3, 10000 on a linear X and 10, 100, 1000, 10000 on a logarithmic one.
        for (int i = 0; i < 4; ++i)
            out[i] = logX || i % 2 == 1 ? double(std::pow(10.0f, c[i])) : double(c[i]);
        line += Format(" %.2f, %.2f, %.2f, %.2f,", out[0], out[1], out[2], out[3]);
    }
    else
        line += Dashes(4);

    // The line position is shown when no histogram gate is on. A crossing at 2 decades is written
    // as 100, and the angles lose their fraction.
    if (!histogramOn)
    {
        // Parallel lines do not cross: y is 0 there, as the other legacy writers take it.
        float x = 0.0f, y = 0.0f;
        CZarvoTramoAssayEngine::CursorCrossing(xLine->GetXIntercept(), xLine->GetRotation(), yLine->GetXIntercept(),
                                               yLine->GetRotation(), x, y);
        line += Format(" %d, %d, %d, %d,", Position(x), Position(y), int(xLine->GetRotation()),
                       int(yLine->GetRotation()));
    }
    else
        line += Dashes(4);

    std::tm stamp{};
    const std::time_t when = repository->GetTimeStamp();
    // Local time, broken down into a buffer of this call's own, so other threads using the C time
    // functions do not disturb it.
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    const double perTotal = volume != 0.0f ? double(float(events) / volume) : 0.0;
    const double perGated = volume != 0.0f ? double(float(count1) / volume) : 0.0;
    // The duration is divided by 1000 for the column in seconds: 12345 is written as 12.3.
    line += Format(" %.1f, %.1f, %.1f,", perTotal, perGated, double(float(CalculateFlowDuration()) / 1000.0f)) + " " +
            ZarvoLegacyText::UpperDate(stamp) + ", " + clock + ", " + m_strAnalysisDate + ", " + m_strAnalysisTime +
            ",";

    // These zeros are what the line shows without an instrument driver; a reading that fails is
    // put back to 0 as well, in case the call changed it.
    int pm[2] = {0, 0}, gain = 0;
    if (CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr)
    {
        for (int channel : {0, 1})
            if (run->GetPMHighVoltage(channel, pm[channel]) != 0)
                pm[channel] = 0;
        if (run->GetPDGain(0, gain) != 0)
            gain = 0;
    }
    // The gain setting counts in powers of two: 1 gives 1 and 4 gives 8. An unread setting of 0
    // gives 0.5, which the cast turns into 0.
    const int fscGain = static_cast<int>(std::pow(2.0f, float(gain - 1)));
    const int threshold = static_cast<std::int16_t>(m_pEventDetection->GetMasterThreshold());
    line += Format(" %d, %d, %d, %d, %.2f,", pm[0], pm[1], fscGain, threshold, double(CalculateFlowRate()));

    // The cells get cleaned copies; the engine's own names stay as they are for its data sets.
    line += " " + CleanCell(m_strUserLoginName) + ", " + CleanCell(m_strUserFullName) + ",";
    // The last cell has no comma after it and is empty without a worklist.
    line += CleanCell(ZarvoLegacyAssayLayout::WorklistName(*this));
    line = ZarvoLegacyText::Line(line);
    return true;
}

int CZarvoSolvanePlusAssayEngineTivan96_2003::WriteCSV(CZarvoCSVFile* file)
{
    std::string line;
    // The line is built before anything goes to the file, so an engine with missing gates or
    // regions adds nothing to it.
    if (!file || !SampleLine(line))
        return 1;
    // The same name fills the last cell of the line, so the "WorkList" heading appears when that
    // cell has text to show.
    const bool worklist = !ZarvoLegacyAssayLayout::WorklistName(*this).empty();
    const std::string header = ZarvoLegacyAssayLayout::IdentificationLines(*this, "", false, "Solvane Plus") +
                               ZarvoLegacyText::Line("") + TitleLine() + ColumnLine(worklist);
    // Header and line are whole texts, written at once: a full disk leaves no part of a line behind.
    return ZarvoLegacyText::AppendWhole(*file, header, line) ? 0 : 1;
}
} // namespace ZarvoLegacy
