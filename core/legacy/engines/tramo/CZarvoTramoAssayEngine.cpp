/*
 * Sets up an annexin and 7-AAD assay and turns its events into rows of a CSV file. The Prepare
 * methods load parameters, trigger, regions, gates and protocols from fixed tables and lists.
 * WriteCSV later fetches gates and regions by index, so table order and row code have to agree.
 * GroupLine and ColumnLine supply the titles for the cells that WriteCSV appends in the same
 * order, and CursorCrossing works out where the two dot plot markers meet. Failures come back as
 * non-zero results.
 */
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "generations/blue/ZarvoTramoAssay.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/tramo/CZarvoTramoProtocols.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <cmath>
#include <ctime>
#include <new>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyAssayLayout::On;
using ZarvoLegacyText::Format;

} // namespace

int CZarvoTramoAssayEngine::GetName(std::string& name) const
{
    name = "Tramo";
    return 0;
}

int CZarvoTramoAssayEngine::GetExtName(std::string& name) const
{
    name = "TRM";
    return 0;
}

// Looks for the same "TRAMO" that BeginWriteFCS writes as the assay type; changing one without the
// other would make the engine refuse its own data sets.
bool CZarvoTramoAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "TRAMO", checkVersion);
}

int CZarvoTramoAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base class writes, since its keywords move the position and AddAssayType
    // needs the place where the data set begins.
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "TRAMO");
}

int CZarvoTramoAssayEngine::PrepareEventDetection()
{
    // A failure here is returned as it is, and the trigger is then left alone.
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoTramoAssayEngine::PrepareRegions()
{
    // WriteCSV relies on the table order: a rectangle first, then the annexin marker and the 7-AAD
    // marker.
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoTramoAssay::kRegions);
}

int CZarvoTramoAssayEngine::PrepareGates()
{
    // WriteCSV expects the debris gate at index 0, followed by six pairs of a gate and its "Dot
    // Plot Gated" twin at 1 and 2, 3 and 4, up to 11 and 12.
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoTramoAssay::kGates);
}

int CZarvoTramoAssayEngine::PrepareProtocols()
{
    // With nothrow a failed allocation doesn't throw here but hands a null entry to AddProtocols.
    return ZarvoLegacyAssayLayout::AddProtocols(this, m_Protocols,
                        {new (std::nothrow) CZarvoTramoAdjustSettingsProtocol, new (std::nothrow) CZarvoSolvaneSamplingProtocol,
                         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
                         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoTramoAssayEngineTivan96::PrepareProtocols()
{
    // The sequencer comes first, so each of the other protocols stands one place later than its
    // counterpart in the base engine's list.
    return ZarvoLegacyAssayLayout::AddProtocols(this, m_Protocols,
                        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoTramoAdjustSettingsProtocolTivan96,
                         new (std::nothrow) CZarvoSolvaneSamplingProtocolKemwa, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
                         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
                        {3, 5});
}

// The commas place each title over the first column of its block: four skip the sample columns,
// and six follow each block of six populations. ColumnLine has to keep the same layout.
std::string CZarvoTramoAssayEngine::GroupLine()
{
    return ",,,, Cell Count By Region,,,,,, Cell Concentration By Region (cells/mL),,,,,, Percent of Gated,,,,,,"
           " Mean Fluorescence for Annexin Conjugate,,,,,, Median Fluorescence for Annexin Conjugate,,,,,,"
           " %CV Fluorescence for Annexin Conjugate,,,,,,"
           " Mean Fluorescence for 7-AAD,,,,,, Median Fluorescence for 7-AAD,,,,,, %CV Fluorescence for 7-AAD,,,,,,"
           " Dotplot Cursor Position,,,, Apoptosis Cursor,,,,,,,";
}

std::string CZarvoTramoAssayEngine::ColumnLine(bool worklist)
{
    std::string line = " Sample No., Sample ID, Total Cells, Total Cell Concentration (cells/mL),";
    // Nine blocks of six populations: counts, concentrations and percentages, then mean, median
    // and %CV for each of the two dyes. That makes 54 columns.
    for (int i = 0; i < 9; ++i)
        line += " Annexin(-) 7-AAD(+), Annexin(+) 7-AAD(+), Annexin(-) 7-AAD(-), Annexin(+) 7-AAD(-), Annexin Positive,"
                " 7-AAD Positive,";
    line += " X1, Y1, X2, Y2,";
    line += " X, Y, Angle X, Angle Y,";
    // The micro sign is a single byte, as in Latin-1. The escape ends before the "L" because that
    // is no hexadecimal digit.
    line += " Cells/\xB5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition, Date of Analysis, Time of "
            "Analysis, PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, Flow Rate(\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += "WorkList";
    return line;
}

// Solves x = t1 * y + p1 and y = t2 * x + p2, where p1 is the first line's x at y = 0, p2 the
// second line's y at x = 0, and the angles are in degrees. With p1 = 2, p2 = 3 and both angles 0
// the lines meet at (2, 3); turning the first by 45 degrees moves the crossing to about (5, 3).
// The plate expression engine calls this too.
void CZarvoTramoAssayEngine::CursorCrossing(float p1, float a1, float p2, float a2, float& x, float& y)
{
    const float pi = 3.1415927f;
    const float t1 = std::tan(a1 * pi / 180.0f);
    const float t2 = std::tan(a2 * pi / 180.0f);
    const float divisor = 1.0f - t1 * t2;
    // A divisor of 0 means parallel lines without a single crossing; y is then 0 and x becomes p1.
    y = divisor != 0.0f ? (t2 * p1 + p2) / divisor : 0.0f;
    x = t1 * y + p1;
}

// Checks that gates and regions are there and of the right kind before it touches the file, and
// returns 1 if not. The cells have to stay in the order of ColumnLine.
int CZarvoTramoAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine || !m_pEventDetection)
        return 1;
    CZarvoGate* g[kGateCount] = {};
    for (int i = 0; i < kGateCount; ++i)
        if (m_pRegionGatingEngine->GetGate(i, g[i]) != 0 || !g[i])
            return 1;
    CZarvoRegion* regions[kRegionCount] = {};
    for (int i = 0; i < kRegionCount; ++i)
        if (m_pRegionGatingEngine->GetRegion(i, regions[i]) != 0 || !regions[i])
            return 1;
    auto* debrisRect = dynamic_cast<CZarvoRectRegion*>(regions[0]);
    auto* annexin = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
    auto* aad = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
    if (!debrisRect || !annexin || !aad)
        return 1;

    // A, B, C, D (the quadrants), E (annexin positive), F (7-AAD positive): an inactive gate gives way to its
    // "Dot Plot Gated" twin.
    CZarvoGate* chosen[6];
    // For k = 0 the choice is between gates 1 and 2, for k = 5 between 11 and 12. The twin is
    // taken without asking whether it is active itself.
    for (int k = 0; k < 6; ++k)
        chosen[k] = On(g[1 + 2 * k]) ? g[1 + 2 * k] : g[2 + 2 * k];
    // Null means that no debris gate is active: the percentages then refer to all events and the
    // rectangle's cells become dashes.
    CZarvoGate* const debris = On(g[0]) ? g[0] : nullptr;

    std::string header;
    {
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        header = ZarvoLegacyText::Line("Date - " + ZarvoLegacyText::UpperDate(today));
    }
    header += ZarvoLegacyAssayLayout::HeaderBlock(*this, false);
    const std::string worklist = ZarvoLegacyAssayLayout::WorklistName(*this);
    header += ZarvoLegacyText::Line(GroupLine());
    header += ZarvoLegacyText::Line(ColumnLine(!worklist.empty()));

    std::string id;
    GetSampleID(id);
    const int total = m_pActiveEventRepository->GetNumEvents();
    const float volume = CalculateFlowVolume();
    int n[6];
    for (int k = 0; k < 4; ++k)
        n[k] = GetEventCount(chosen[k]);
    // The two positive populations are sums of quadrants and not counts of their own gates.
    // Quadrants of 5, 15, 70 and 10 give 25 annexin positive and 20 7-AAD positive.
    n[4] = n[1] + n[3];
    n[5] = n[1] + n[0];
    const int base = debris ? GetEventCount(debris) : total;

    std::string row = Format(" %d, ", GetSampleCounter()) + ZarvoLegacyText::CleanCell(id) + ",";
    row += Format(" %d, %.2f,", total, double(volume != 0.0f ? float(total) * 1000.0f / volume : 0.0f));
    for (int k = 0; k < 6; ++k)
        row += Format(" %d,", n[k]);
    for (int k = 0; k < 6; ++k)
        row += Format(" %.2f,", double(volume != 0.0f ? float(n[k]) * 1000.0f / volume : 0.0f));
    // The first percentage has no leading space, unlike the cells after it. Without base events
    // the cells show 0.0.
    for (int k = 0; k < 6; ++k)
        row += Format(k == 0 ? "%.1f," : " %.1f,", double(base != 0 ? float(n[k]) / float(base) * 100.0f : 0.0f));
    for (const char* parameter : {"PM1Max", "PM2Max"})
    {
        // The means are kept for the %CV cells, which follow only after the six medians. A mean of
        // 0 gives a %CV of 0.
        float mean[6];
        for (int k = 0; k < 6; ++k)
        {
            mean[k] = CalculateMean(parameter, chosen[k]);
            row += Format(" %.2f,", double(mean[k]));
        }
        for (int k = 0; k < 6; ++k)
            row += Format(" %.2f,", double(CalculateMedian(parameter, chosen[k])));
        for (int k = 0; k < 6; ++k)
            row += Format(" %.2f,",
                          double(mean[k] != 0.0f ? CalculateStdev(parameter, chosen[k]) / mean[k] * 100.0f : 0.0f));
    }
    if (debris)
    {
        float left = 0, top = 0, right = 0, bottom = 0;
        debrisRect->GetRect(left, top, right, bottom);
        // The rectangle's bounds are held in decades on both axes, so 3 is written as 1000.00.
        row += Format(" %.2f, %.2f, %.2f, %.2f,", double(std::pow(10.0f, left)), double(std::pow(10.0f, top)),
                      double(std::pow(10.0f, right)), double(std::pow(10.0f, bottom)));
    }
    else
        row += " -, -, -, -,";
    float x = 0, y = 0;
    const float a1 = annexin->GetRotation(), a2 = aad->GetRotation();
    CursorCrossing(annexin->GetXIntercept(), a1, aad->GetXIntercept(), a2, x, y);
    // The crossing is in decades and has to be raised to the linear scale before rounding, while
    // the angles are rounded as they are.
    row += Format(" %d, %d, %d, %d,", CZarvoOrbanelAssayEngine::RoundCursor(std::pow(10.0f, x)),
                  CZarvoOrbanelAssayEngine::RoundCursor(std::pow(10.0f, y)), CZarvoOrbanelAssayEngine::RoundCursor(a1),
                  CZarvoOrbanelAssayEngine::RoundCursor(a2));

    std::tm stamp{};
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    int pm1 = 0, pm2 = 0, gain = 0;
    CZarvoRunDriver* run = GetRunDriver();
    if (run)
    {
        run->GetPMHighVoltage(0, pm1);
        run->GetPMHighVoltage(1, pm2);
        run->GetPDGain(0, gain);
    }
    // Without an instrument driver the voltages and the gain factor are written as 0, whatever was
    // read above. With one, a gain of 3 gives the factor 4.
    const bool driver = m_pInstrumentDriver != nullptr;
    row += Format(" %.1f, %.1f, %s, %s, %s, %s, %d, %d, %d, %d, %.2f,",
                  double(volume != 0.0f ? float(total) / volume : 0.0f), double(CalculateFlowDuration()) / 1000.0,
                  ZarvoLegacyText::UpperDate(stamp).c_str(), clock, m_strAnalysisDate.c_str(),
                  m_strAnalysisTime.c_str(), driver ? pm1 : 0, driver ? pm2 : 0,
                  driver ? static_cast<int>(std::pow(2.0, double(gain - 1))) : 0, m_pEventDetection->GetMasterThreshold(),
                  double(CalculateFlowRate()));
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + ZarvoLegacyText::CleanCell(login) + ", " + ZarvoLegacyText::CleanCell(full) + ",";
    // The cell appears under the same condition as its title in ColumnLine, so row and header keep
    // the same width.
    if (!worklist.empty())
        row += ZarvoLegacyText::CleanCell(worklist);
    // File errors leave as the result 1; exceptions of other types pass through to the caller.
    try
    {
        ZarvoLegacyText::WriteHeaderIfEmpty(*file, header);
        ZarvoLegacyText::Append(*file, ZarvoLegacyText::Line(row));
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}
} // namespace ZarvoLegacy
