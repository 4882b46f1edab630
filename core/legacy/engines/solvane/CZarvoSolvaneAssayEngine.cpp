/*
 * Sets up the expression assay from shared layout helpers and constant tables, reads and writes
 * its data set keywords, and produces its CSV result. WriteCSV drives the export: it rebuilds the
 * table from gate states to populations, turns the gates that are on into a key that picks four
 * gates, and has header and row made before anything is written. The four gates stand in pairs,
 * parent then positive, and a null gate stands for all events. Column names and row values are
 * built in separate methods and have to stay in step.
 */
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/solvane/ZarvoSolvaneAssay.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "legacy/protocols/CZarvoSolvaneProtocols.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;
} // namespace

CZarvoSolvaneAssayEngine::~CZarvoSolvaneAssayEngine() = default;

int CZarvoSolvaneAssayEngine::GetName(std::string& name) const
{
    name = "Solvane";
    return 0;
}

int CZarvoSolvaneAssayEngine::GetExtName(std::string& name) const
{
    name = "SLV";
    return 0;
}

bool CZarvoSolvaneAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    // Keyword and value are the pair BeginWriteFCS writes; changing one side alone would make the
    // assay refuse its own files.
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "SOLVANE", checkVersion);
}

int CZarvoSolvaneAssayEngine::ParseDotPlotAxis(const std::string& value)
{
    char* end = nullptr;
    // strtol leaves errno alone on success, so an older error has to be cleared before the test
    // below.
    errno = 0;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    // "12abc" gives 12; "abc" leaves end at the start and gives 0; a number too large for a long
    // sets ERANGE and gives 0.
    return end != value.c_str() && errno == 0 ? static_cast<int>(parsed) : 0;
}

int CZarvoSolvaneAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    // Stays empty for a null file, which sets the axis to 0 instead of keeping the one of an
    // earlier data set.
    QString value;
    if (file)
        file->GetKeywordValue(QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), value);
    SetDotPlotAxis(ParseDotPlotAxis(value.toStdString()));
    return 0;
}

int CZarvoSolvaneAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes its keywords, since the position has moved on afterwards and
    // AddAssayKeywords is given the place where they began.
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayKeywords(
        file, start, {{"ZRV$ASSAYTYPE", "SOLVANE"}, {"ZRV$SOLVANEDOTPLOTAXIS", Format("%d", GetDotPlotAxis())}});
}

int CZarvoSolvaneAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoSolvaneAssayEngine::PrepareRegions()
{
    SetDotPlotAxis(0);
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoSolvaneAssay::kRegions);
}

int CZarvoSolvaneAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoSolvaneAssay::kGates);
}

int CZarvoSolvaneAssayEngine::PrepareProtocols()
{
    // A nothrow new gives a null entry instead of an exception, so a failed allocation reaches
    // AddProtocols and can be answered with 1.
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoSolvaneAdjustSettingsProtocol, new (std::nothrow) CZarvoSolvaneSamplingProtocol,
         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoSolvaneAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoSolvaneAdjustSettingsProtocolKemwa,
         new (std::nothrow) CZarvoSolvaneSamplingProtocolKemwa, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}

void CZarvoSolvaneAssayEngine::BuildGateStateTable()
{
    m_GateStateTable.clear();
    for (const ZarvoSolvaneAssay::GateStateRow& row : ZarvoSolvaneAssay::kGateStates)
    {
        // Starts as four nulls; an entry marked kAll, or a missing gating engine, keeps its null
        // and so means all events.
        Populations populations{};
        for (size_t p = 0; p < populations.size(); ++p)
            if (row.populations[p] != ZarvoSolvaneAssay::kAll && m_pRegionGatingEngine)
                m_pRegionGatingEngine->GetGate(row.populations[p], populations[p]);
        m_GateStateTable[row.key] = populations;
    }
}

CZarvoSolvaneAssayEngine::Populations CZarvoSolvaneAssayEngine::FindPopulationGates() const
{
    // Gate g sets bit 15 - g: gates 0 and 2 on give 0x8000 + 0x2000 = 0xA000. The key has 16 bits,
    // so kGateCount may not exceed 16. Without a gating engine the key stays 0.
    std::uint16_t key = 0;
    for (int g = 0; g < ZarvoSolvaneAssay::kGateCount && m_pRegionGatingEngine; ++g)
    {
        CZarvoGate* gate = nullptr;
        if (m_pRegionGatingEngine->GetGate(g, gate) == 0 && gate && gate->IsActive())
            key = std::uint16_t(key | (1u << (15 - g)));
    }
    // Needs BuildGateStateTable to have run: in an empty table the lookup finds nothing and
    // answers four nulls.
    const auto found = m_GateStateTable.find(key);
    return found != m_GateStateTable.end() ? found->second : Populations{};
}

std::string CZarvoSolvaneAssayEngine::ColumnLine(bool worklist)
{
    // 45 names, each closed by a comma, so the line ends in a comma unless "WorkList" follows.
    // ResultRow writes its values in this order.
    std::string line;
    line += " Sample No, sample ID,  No. of Events, %PositivePM1, %PositivePM2,";
    line += " PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %CV, PM1 Gated "
            "Events Count,";
    line += " PM1 Gated Events Mean,PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 Gated Events %CV, PM2 "
            "All Events Mean,";
    line += " PM2 All Events Median, PM2 All Events Std Dev, PM2 All Events %CV, PM2 Gated Events Count, PM2 Gated "
            "Events Mean,";
    line += " PM2 Gated Events Median, PM2 Gated Events Std Dev, PM2 Gated Events %CV,";
    // \xB5 is one byte, the Latin-1 micro sign. The escape ends at L because L is no hex digit; a
    // letter from A to F there would be read as part of it.
    line += " FSC particles/mL, Total Volume (\xB5L), Acquired Time,";
    line += " X1 Dotplot Cursor Position, Y1 Dotplot Cursor Position, X2 Dotplot Cursor Position, Y2 Dotplot "
            "Cursor Position, PM1 Lower Bound, PM1 Upper Bound, PM2 Lower Bound, PM2 Upper Bound, Acquisition "
            "Date, Acquisition Time, Analysis Date, Analysis Time, PM1 Voltage, PM2 Voltage, FSC Gain, FSC "
            "Threshold, Flow Rate (\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += "WorkList";
    return line;
}

int CZarvoSolvaneAssayEngine::CursorPosition(float decades)
{
    // A negative coordinate is written as 0; 0.0 decades give 1 and 2.0 give 100.
    if (decades < 0.0f)
        return 0;
    return CZarvoOrbanelAssayEngine::RoundCursor(std::pow(10.0f, decades));
}

std::string CZarvoSolvaneAssayEngine::Header(const std::string& worklist) const
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    std::string serial, name, version;
    if (m_pInstrumentDriver)
        m_pInstrumentDriver->GetSerialNumber(serial);
    GetName(name);
    GetVersion(version);
    std::string header = "Date - " + ZarvoLegacyText::UpperDate(today) + "\r\n";
    header += " Instrument Serial Number - " + CleanCell(serial) + "\r\n";
    header += " Software Name - " + CleanCell(name) + "\r\n";
    header += " Version Number - " + CleanCell(version) + "\r\n";
    header += "\r\n";
    // The same test on the worklist name as at the end of ResultRow, so the extra column and its
    // value come or go together.
    return header + ZarvoLegacyText::Line(ColumnLine(!worklist.empty()));
}

std::string CZarvoSolvaneAssayEngine::ResultRow(const Populations& populations, const std::string& worklist)
{
    const int events = m_pActiveEventRepository->GetNumEvents();
    int count[4];
    for (int p = 0; p < 4; ++p)
        count[p] = GetEventCount(populations[p]);
    // 50 of 200 gives 25.0; an empty parent gives 0.0 rather than a division by zero.
    const auto percent = [](int part, int whole)
    { return double(whole > 0 ? float(part) / float(whole) * 100.0f : 0.0f); };

    std::string id;
    GetSampleID(id);
    std::string row = Format(" %d, ", GetSampleCounter()) + CleanCell(id) +
                      Format(", %d, %.1f, %.1f,", events, percent(count[1], count[0]), percent(count[3], count[2]));
    // Mean, median, deviation and %CV of a parameter over a population, the positive ones after their count.
    const auto statistics = [&](const char* parameter, int p)
    {
        // The zeros stand if the calculation fills nothing in, because its result is not looked
        // at. A mean of 80 with a deviation of 20 gives a %CV of 25.0; a mean of 0 gives 0.
        float mean = 0.0f, median = 0.0f, stdev = 0.0f;
        CalculateStatistics(parameter, populations[p], mean, median, stdev);
        const float cv = mean != 0.0f ? stdev / mean * 100.0f : 0.0f;
        const std::string counted = p % 2 == 1 ? Format(" %d,", count[p]) : std::string();
        return counted + Format(" %.2f, %.2f, %.2f, %.1f,", double(mean), double(median), double(stdev), double(cv));
    };
    row += statistics("PM1Max", 0) + statistics("PM1Max", 1) + statistics("PM2Max", 2) + statistics("PM2Max", 3);

    const float volume = CalculateFlowVolume();
    // Events per microlitre times 1000 is events per millilitre: 5000 events in 50 microlitres
    // give 100000.00, and a volume of 0 gives 0.
    row += Format(" %.2f, %.2f, %.2f,", double(volume != 0.0f ? float(events) * 1000.0f / volume : 0.0f),
                  double(volume), double(float(CalculateFlowDuration()) / 1000.0f));

    // The last rectangle on gives the cursor; none on leaves 10^0.
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int r : ZarvoSolvaneAssay::kCursorRegions)
    {
        CZarvoRegion* region = nullptr;
        m_pRegionGatingEngine->GetRegion(r, region);
        if (auto* rectangle = dynamic_cast<CZarvoRectRegion*>(region); rectangle && rectangle->IsActive())
            rectangle->GetRect(rect[0], rect[1], rect[2], rect[3]);
    }
    // Unlike the rectangles, the markers are read whether active or not; one that is not found
    // leaves its pair at 0. PM1 fills bounds[0] and bounds[1], PM2 fills bounds[2] and bounds[3].
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int m = 0; m < 2; ++m)
    {
        CZarvoRegion* region = nullptr;
        m_pRegionGatingEngine->GetRegion(m == 0 ? ZarvoSolvaneAssay::kPm1Marker : ZarvoSolvaneAssay::kPm2Marker,
                                         region);
        if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region))
        {
            bounds[2 * m] = marker->GetLowerBound();
            bounds[2 * m + 1] = marker->GetUpperBound();
        }
    }
    row += Format(" %d, %d, %d, %d, %.2f, %.2f, %.2f, %.2f,", CursorPosition(rect[0]), CursorPosition(rect[1]),
                  CursorPosition(rect[2]), CursorPosition(rect[3]), double(bounds[0]), double(bounds[1]),
                  double(bounds[2]), double(bounds[3]));

    std::tm stamp{};
    // The acquisition columns come from the repository's own time stamp, not from the clock that
    // dates the header.
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    int pm1 = 0, pm2 = 0, gain = 0;
    if (CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr)
    {
        // A failed read is put back to 0, in case the call changed the variable before it failed.
        if (run->GetPMHighVoltage(0, pm1) != 0)
            pm1 = 0;
        if (run->GetPMHighVoltage(1, pm2) != 0)
            pm2 = 0;
        if (run->GetPDGain(0, gain) != 0)
            gain = 0;
    }
    // The gain column is 2^(gain - 1): a gain of 1 gives 1, 4 gives 8, and the 0 left without a
    // run driver gives 0.5, cut to 0.
    row += Format(" %s, %s, %s, %s, %d, %d, %d, %d, %.2f,", ZarvoLegacyText::UpperDate(stamp).c_str(), clock,
                  m_strAnalysisDate.c_str(), m_strAnalysisTime.c_str(), pm1, pm2,
                  static_cast<int>(std::pow(2.0f, float(gain - 1))),
                  m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0, double(CalculateFlowRate()));
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    if (!worklist.empty())
        row += CleanCell(worklist);
    return ZarvoLegacyText::Line(row);
}

int CZarvoSolvaneAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine)
        return 1;
    // Has to come before the lookup, and is repeated for each row because the table holds gate
    // pointers taken from the gating engine.
    BuildGateStateTable();
    const Populations populations = FindPopulationGates();
    // A worklist object wins over GetWorklistFileName; if the name stays empty, the worklist
    // column is left out of header and row.
    std::string worklist;
    if (CZarvoWorklist* list = GetWorklist())
        worklist = list->GetWorklistFileName();
    else
        GetWorklistFileName(worklist);
    // Header and row are whole texts, written at once: a full disk leaves no part of a row behind.
    return ZarvoLegacyText::AppendWhole(*file, Header(worklist), ResultRow(populations, worklist)) ? 0 : 1;
}
} // namespace ZarvoLegacy
