/*
 * Sets up the assay's parameters, trigger, regions, gates and protocols, and turns the active
 * event repository into one CSV row. Regions and gates are added from the tables in
 * ZarvoOrbanelAssay and fetched again by index, so WriteCSV depends on the order of those tables.
 * ColumnLine and the row are separate lists of the same columns and must change together. WriteCSV
 * builds its text first and touches the file last; a block whose gate is off becomes dashes, so
 * later columns keep their place.
 */
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "generations/blue/ZarvoOrbanelAssay.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"
#include "legacy/engines/orbanel/ZarvoOrbanelStepFile.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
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

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <new>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::Format;

using ZarvoLegacyAssayLayout::On;

// Five cells, as many as one statistics block in WriteCSV, so a marker that is off does not shift
// the row.
constexpr const char* kDashes5 = " -, -, -, -, -,";
} // namespace

int CZarvoOrbanelAssayEngine::GetName(std::string& name) const
{
    name = "Orbanel";
    return 0;
}

int CZarvoOrbanelAssayEngine::GetExtName(std::string& name) const
{
    name = "ORB";
    return 0;
}

bool CZarvoOrbanelAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "ORBANEL", checkVersion);
}

int CZarvoOrbanelAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes, since the position may have moved afterwards and AddAssayType
    // needs to know where this data set begins.
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "ORBANEL");
}

int CZarvoOrbanelAssayEngine::GetTerminationCountGateName(std::string& name, bool skip) const
{
    if (!skip)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, skip);
    // Cleared first, so a missing gate or one that is off gives an empty name and still answers 0.
    name.clear();
    CZarvoGate* gate = nullptr;
    if (FindGate("Events of Interest", gate) == 0 && On(gate))
        name = "Events of Interest";
    return 0;
}

int CZarvoOrbanelAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

// The table's order is part of the contract: WriteCSV takes region 0 as the rectangle and regions
// 1 to 4 as markers M1 to M4.
int CZarvoOrbanelAssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(
        m_pRegionGatingEngine, {std::begin(ZarvoOrbanelAssay::kRegions), std::end(ZarvoOrbanelAssay::kRegions)});
}

// WriteCSV reads these by index too: gate 0 is the events of interest, 1, 2, 3 and 7 are the
// markers inside it, and 4, 5, 6 and 8 the same markers over all events.
int CZarvoOrbanelAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(
        m_pRegionGatingEngine, {std::begin(ZarvoOrbanelAssay::kGates), std::end(ZarvoOrbanelAssay::kGates)});
}

int CZarvoOrbanelAssayEngine::PrepareProtocols()
{
    // With nothrow a failed allocation arrives as a null pointer, which AddProtocols counts as a
    // failure instead of an exception leaving the other objects unowned.
    return AddProtocols({new (std::nothrow) CZarvoOrbanelAdjustSettingsProtocol,
                         new (std::nothrow) CZarvoOrbanelSamplingProtocol, new (std::nothrow) CZarvoQuickCleanProtocol,
                         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoOrbanelAssayEngineKemwa::PrepareProtocols()
{
    auto* quickClean = new (std::nothrow) CZarvoQuickCleanProtocolTivan96;
    auto* backflush = new (std::nothrow) CZarvoBackFlushProtocolKemwa;
    // AddProtocols may already have freed the two cleanings when it returns, so their pointers are
    // only compared with the list below and used when found there.
    const int result = AddProtocols({CZarvoLegacyClasses::Current().CreateSequencerProtocol(),
                                     new (std::nothrow) CZarvoOrbanelAdjustSettingsProtocolKemwa,
                                     new (std::nothrow) CZarvoOrbanelSamplingProtocolKemwa, quickClean,
                                     new (std::nothrow) CZarvoPumpResetProtocol, backflush});
    // Inside a plate run the cleanings show no prompt.
    for (CZarvoProtocol* cleaning : {static_cast<CZarvoProtocol*>(quickClean), static_cast<CZarvoProtocol*>(backflush)})
        if (std::find(m_Protocols.begin(), m_Protocols.end(), cleaning) != m_Protocols.end())
            cleaning->ChangeStepDescription(0, "");
    return result;
}

// Each protocol made and listed in order; after the first failure the rest are freed and the result is 1.
int CZarvoOrbanelAssayEngine::AddProtocols(std::initializer_list<CZarvoProtocol*> protocols)
{
    int result = 0;
    for (CZarvoProtocol* protocol : protocols)
    {
        // The test of result comes before Create, so nothing more is created once one has failed.
        // If the third of five fails, the first two stay listed, the last three are deleted and
        // the answer is 1; deleting a null pointer does nothing.
        if (protocol && result == 0 && protocol->Create(this) == 0)
        {
            m_Protocols.push_back(protocol);
            continue;
        }
        delete protocol;
        result = 1;
    }
    return result;
}

std::string CZarvoOrbanelAssayEngine::ColumnLine(bool worklist)
{
    // The 70 columns are 3 for the sample, 40 statistics, 4 totals, 4 cursor positions, 8 marker
    // bounds, 9 for time and settings and 2 for the user. The line ends in a comma, after which
    // "WorkList" becomes column 71. \xB5 is the micro sign as a single Latin-1 byte, not UTF-8.
    std::string line;
    line += " Sample No, sample ID, No. of Events, PM2 M1 Gated Events Mean, PM2 M1 Gated Events Median ,";
    line += " PM2 M1 Gated Events Std Dev, PM2 M1 Gated Events %CV, PM2 M1 Gated % Positive,";
    line += " PM2 M2 Gated Events Mean, PM2 M2 Gated Events Median, PM2 M2 Gated Events Std Dev,";
    line += " PM2 M2 Gated Events %CV, PM2 M2 Gated % Positive, PM2 M3 Gated Events Mean,";
    line += " PM2 M3 Gated Events Median, PM2 M3 Gated Events Std Dev, PM2 M3 Gated Events %CV,";
    line += " PM2 M3 Gated % Positive, PM2 M4 Gated Events Mean, PM2 M4 Gated Events Median,";
    line += " PM2 M4 Gated Events Std Dev, PM2 M4 Gated Events %CV, PM2 M4 Gated % Positive,";
    line += " PM2 M1 Total Events Mean, PM2 M1 Total Events Median, PM2 M1 Total Events Std Dev,";
    line += " PM2 M1 Total Events %CV, PM2 M1 Total % Positive, PM2 M2 Total Events Mean,";
    line += " PM2 M2 Total Events Median, PM2 M2 Total Events Std Dev, PM2 M2 Total Events %CV,";
    line += " PM2 M2 Total % Positive, PM2 M3 Total Events Mean, PM2 M3 Total Events Median,";
    line += " PM2 M3 Total Events Std Dev, PM2 M3 Total Events %CV, PM2 M3 Total % Positive,";
    line += " PM2 M4 Total Events Mean, PM2 M4 Total Events Median, PM2 M4 Total Events Std Dev,";
    line += " PM2 M4 Total Events %CV, PM2 M4 Total % Positive,";
    line += " Total FSC Count,";
    line += " FSC p/ml, Total Volume (\xB5l), Acquired Time (sec), X1 Dotplot Cursor Position,";
    line += " Y1 Dotplot Cursor Position, X2 Dotplot Cursor Position, Y2 Dotplot Cursor Position,";
    line += " M1 Marker Position X1, M1 Marker Position X2, M2 Marker Position X1, M2 Marker Position X2, M3 Marker "
            "Position X1, M3 Marker Position X2, M4 Marker Position X1, M4 Marker Position X2,";
    line += " Cells/\xB5L, Acquisition Date, Acquisition Time, Analysis Date, Analysis Time, PM2 Voltage, FSC Gain, "
            "FSC Threshold, Flow Rate (\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += "WorkList";
    return line;
}

int CZarvoOrbanelAssayEngine::RoundCursor(float value)
{
    // An exact half goes down, also below zero: 2.5 gives 2, 2.75 gives 3, -1.5 gives -2 and -1.25
    // gives -1.
    const double below = std::floor(double(value));
    return static_cast<int>(double(value) - below > 0.5 ? below + 1.0 : below);
}

int CZarvoOrbanelAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine)
        return 1;
    CZarvoGate* g[kGateCount] = {};
    for (int i = 0; i < kGateCount; ++i)
        m_pRegionGatingEngine->GetGate(i, g[i]);
    // Both arrays run from M1 to M4, so index m means the same marker in each; the fourth pair
    // stands apart from the others in the gate table.
    CZarvoGate* const ungated[4] = {g[4], g[5], g[6], g[8]};
    CZarvoGate* const inside[4] = {g[1], g[2], g[3], g[7]};
    // A null gate stands for all events in the counting calls, so with gate 0 off the percentages
    // fall back to the full count.
    CZarvoGate* const denominator = On(g[0]) ? g[0] : nullptr;
    const int all = GetEventCount(nullptr);
    const int base = On(g[1]) ? GetEventCount(denominator) : all;
    CZarvoGate* chosen[4];
    // The first statistics block uses the marker inside the events of interest while that gate is
    // on, else the same marker over all events.
    for (int m = 0; m < 4; ++m)
        chosen[m] = On(inside[m]) ? inside[m] : ungated[m];

    // The PM2 statistics of a gate, its share of n events in percent.
    auto stats = [&](CZarvoGate* gate, int n)
    {
        const float mean = CalculateMean("PM2Max", gate);
        const float median = CalculateMedian("PM2Max", gate);
        const float stdev = CalculateStdev("PM2Max", gate);
        // The zero tests keep infinities out of the cells. A mean of 200 with a deviation of 30
        // gives a CV of 15.00, and 50 events out of n = 200 give 25.00 percent.
        const float cv = mean != 0.0f ? stdev / mean * 100.0f : 0.0f;
        const float positive = n != 0 ? float(GetEventCount(gate)) / float(n) * 100.0f : 0.0f;
        return Format(" %.2f, %.2f, %.2f, %.2f, %.2f,", double(mean), double(median), double(stdev), double(cv),
                      double(positive));
    };

    std::string header;
    std::string serial;
    if (m_pInstrumentDriver)
        m_pInstrumentDriver->GetSerialNumber(serial);
    std::string name, version;
    GetName(name);
    GetVersion(version);
    if (GetAutomationMode())
        name += " for ZarvoLink Automation Server";
    header += ZarvoLegacyText::Line("Instrument Serial Number - " + ZarvoLegacyText::CleanCell(serial));
    header += ZarvoLegacyText::Line("Software Name - " + ZarvoLegacyText::CleanCell(name));
    header += ZarvoLegacyText::Line("Version Number - " + ZarvoLegacyText::CleanCell(version));
    if (GetAutomationMode())
    {
        std::string barcode;
        GetPlateBarcode(barcode);
        header += ZarvoLegacyText::Line("Plate Barcode - " + ZarvoLegacyText::CleanCell(barcode));
    }
    header += ZarvoLegacyText::Line("");
    // The name decides both the extra header column and the extra cell at the row's end, so the
    // two agree within one call.
    std::string worklist;
    GetWorklistFileName(worklist);
    header += ZarvoLegacyText::Line(ColumnLine(!worklist.empty()));

    std::string id;
    GetSampleID(id);
    const int events = m_pActiveEventRepository->GetNumEvents();
    std::string row = Format(" %d, ", GetSampleCounter()) + ZarvoLegacyText::CleanCell(id) + Format(", %d,", events);
    for (int m = 0; m < 4; ++m)
        row += On(chosen[m]) ? stats(chosen[m], base) : kDashes5;
    for (int m = 0; m < 4; ++m)
    {
        // The gate over all events is evaluated just before its numbers are read. The test below
        // asks the chosen gate, so this block is also filled when only the inside gate is on.
        m_pRegionGatingEngine->EvaluateGate(ungated[m]);
        row += On(chosen[m]) ? stats(ungated[m], all) : kDashes5;
    }
    const float volume = CalculateFlowVolume();
    int acquired = 1;
    CZarvoRunDriver* run = GetRunDriver();
    if (m_pEventDetection && m_pInstrumentDriver)
    {
        const int rate = run ? run->GetRawDataRate() : 0;
        // Whole-number division drops the part of a second: 125000 readings at a rate of 10000
        // give 12, written as 12.00. A missing run driver leaves the rate at 0 and the time at 0;
        // without event detection or an instrument driver the cell stays 1.
        acquired = rate != 0 ? m_pActiveEventRepository->GetNumReadingsProcessed() / rate : 0;
    }
    // The volume is in microlitres, so the factor 1000 makes it events per millilitre: 500 events
    // in 25 give 20000.00 here and 20.0 in the per-microlitre cell further on. A zero volume gives
    // 0.
    row += Format(" %d, %.2f, %.2f, %.2f,", events,
                  double(volume != 0.0f ? float(events) * 1000.0f / volume : 0.0f), double(volume), double(acquired));
    CZarvoRegion* regions[kRegionCount] = {};
    for (int i = 0; i < kRegionCount; ++i)
        m_pRegionGatingEngine->GetRegion(i, regions[i]);
    // The cast gives null for a missing region or one of another kind, and the four cursor cells
    // then become dashes.
    auto* rect = dynamic_cast<CZarvoRectRegion*>(regions[0]);
    if (On(g[0]) && rect)
    {
        float left = 0, top = 0, right = 0, bottom = 0;
        rect->GetRect(left, top, right, bottom);
        std::string x, y;
        rect->GetParamNames(x, y);
        // Upper case lets the search below match "log" in any spelling; the unsigned char
        // parameter matters because toupper is undefined for negative values.
        std::transform(x.begin(), x.end(), x.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (x.find("LOG") != std::string::npos)
        {
            // On a log axis the bounds are exponents, so a left edge of 2 is written as 100. Only
            // the x bounds are converted; top and bottom go out as stored.
            left = std::pow(10.0f, left);
            right = std::pow(10.0f, right);
        }
        row += Format(" %d, %d, %d, %d,", RoundCursor(left), RoundCursor(top), RoundCursor(right), RoundCursor(bottom));
    }
    else
        row += " -, -, -, -,";
    for (int m = 0; m < 4; ++m)
    {
        // Region 0 is the rectangle, so marker m sits one place further on.
        auto* marker = dynamic_cast<CZarvoHistogramMarker*>(regions[m + 1]);
        if (On(chosen[m]) && marker)
            row += Format(" %.2f, %.2f,", double(marker->GetLowerBound()), double(marker->GetUpperBound()));
        else
            row += " -, -,";
    }
    std::tm stamp{};
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    // The time takes eight characters and its end mark, well within the buffer.
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    int volts = 0, gain = 0;
    if (run)
    {
        // Index 1 fills the "PM2 Voltage" column. Both values stay 0 without a run driver.
        run->GetPMHighVoltage(1, volts);
        run->GetPDGain(1, gain);
    }
    // The gain is a power of two: setting 1 gives 1 and setting 4 gives 8. A setting of 0 gives
    // 0.5, which the cast cuts to 0.
    const int fscGain = m_pInstrumentDriver ? static_cast<int>(std::pow(2.0, double(gain - 1))) : 0;
    row += Format(" %.1f, %s, %s, %s, %s, %d, %d, %d, %.2f,",
                  double(volume != 0.0f ? float(events) / volume : 0.0f), ZarvoLegacyText::UpperDate(stamp).c_str(),
                  clock, m_strAnalysisDate.c_str(), m_strAnalysisTime.c_str(), m_pInstrumentDriver ? volts : 0,
                  fscGain, m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0,
                  double(CalculateFlowRate()));
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    // The comma after the full name matches the one that ends ColumnLine, so the worklist cell
    // falls under its heading.
    row += " " + ZarvoLegacyText::CleanCell(login) + ", " + ZarvoLegacyText::CleanCell(full) + ",";
    if (!worklist.empty())
        row += ZarvoLegacyText::CleanCell(worklist);
    try
    {
        // The header goes in first and only into an empty file, so later samples add their row
        // alone. Only CZarvoFileException is turned into the answer 1; other exceptions pass to
        // the caller.
        ZarvoLegacyText::WriteHeaderIfEmpty(*file, header);
        ZarvoLegacyText::Append(*file, ZarvoLegacyText::Line(row));
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}

int CZarvoOrbanelAssayEngine::ReadProtocolFile(const std::string& folder, int values[4])
{
    return ReadOrbanelStepFile(folder + "/OrbanelProtocol.ZRV", values);
}

std::string CZarvoOrbanelAssayEngine::ProtocolFileFolder()
{
    Dl_info info{};
    // dladdr finds the loaded module that holds the given address, here this function's own, and
    // answers 0 on failure. The name is also tested for null and empty before its folder is taken;
    // otherwise the program's folder is used.
    if (dladdr(reinterpret_cast<void*>(&CZarvoOrbanelAssayEngine::ProtocolFileFolder), &info) != 0 && info.dli_fname &&
        *info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toStdString();
    return QCoreApplication::applicationDirPath().toStdString();
}
} // namespace ZarvoLegacy
