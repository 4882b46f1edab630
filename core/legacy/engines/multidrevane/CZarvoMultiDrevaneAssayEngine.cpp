#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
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

#include <climits>
#include <cmath>
#include <ctime>
#include <new>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
using ZarvoBlueLayout::RegionKind;
using ZarvoLegacyAssayLayout::On;
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;

const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"Events of Interest", RegionKind::Rectangle, "FS-PL", "FL1-PL"},
    {"SR-VAD-FMK", RegionKind::DotPlotMarker, "FL1-PL", "FL2-PL"},
    {"7 - AAD", RegionKind::DotPlotMarker, "FL2-PL", "FL1-PL"},
};

const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Events of Interest", "R0"},
    {"Dead Cells", "(NOT R1) AND R2"},
    {"Dead Cells Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"Late Apoptotic and Dying Cells", "R1 AND R2"},
    {"Late Apoptotic and Dying Cells Dot Plot Gated", "R0 AND R1 AND R2"},
    {"Live Cells", "(NOT R1) AND (NOT R2)"},
    {"Live Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Mid Apoptotic Cells", "R1 AND (NOT R2)"},
    {"Mid Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"SR-VAD-FMK Positive", "R1"},
    {"SR-VAD-FMK Positive Dot Plot Gated", "R0 AND R1"},
    {"7-AAD Positive", "R2"},
    {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
};

// Live, Mid, Late, Dead, SR-VAD-FMK positive, 7-AAD positive: over all events, then inside R0. The two
// positive ones count as sums of quadrants; only their statistics use their own gates.
constexpr int kTotalGates[6] = {5, 7, 3, 1, 9, 11};
constexpr int kGatedGates[6] = {6, 8, 4, 2, 10, 12};

const char* const kPopulations = " SR-VAD-FMK(-) 7-AAD(-), SR-VAD-FMK(+) 7-AAD(-), SR-VAD-FMK(+) 7-AAD(+),"
                                 " SR-VAD-FMK(-) 7-AAD(+), SR-VAD-FMK Positive, 7-AAD Positive,";

// n cells of " -".
std::string Dashes(int n)
{
    std::string cells;
    for (int i = 0; i < n; ++i)
        cells += " -,";
    return cells;
}
} // namespace

int CZarvoMultiDrevaneAssayEngine::GetName(std::string& name) const
{
    name = "MultiDrevane";
    return 0;
}

int CZarvoMultiDrevaneAssayEngine::GetExtName(std::string& name) const
{
    name = "DRV";
    return 0;
}

bool CZarvoMultiDrevaneAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "MULTIDREVEANE", checkVersion);
}

int CZarvoMultiDrevaneAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "MULTIDREVEANE");
}

int CZarvoMultiDrevaneAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoMultiDrevaneAssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, kRegions);
}

int CZarvoMultiDrevaneAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, kGates);
}

int CZarvoMultiDrevaneAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoMultiDrevaneAdjustSettingsProtocol, new (std::nothrow) CZarvoMultiDrevaneSamplingProtocol,
         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoMultiDrevaneAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoMultiDrevaneAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoMultiDrevaneSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}

std::string CZarvoMultiDrevaneAssayEngine::GroupLine()
{
    std::string line = ",,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,,";
    line += " Gated Cell Concentration By Region (cells/mL),,,,,, Total Cell Concentration By Region (cells/mL),,,,,,,";
    line += " Gated Population (Percent of Gated),,,,,,, Gated Population (Percent of Total),,,,,,";
    line += " Total Population (Percent of Total),,,,,,";
    for (const char* population : {"Gated Population", "Total Population"})
        for (const char* signal : {"SR-VAD-FMK", "7-AAD"})
            for (const char* statistic : {"Mean", "Median", "%CV"})
                line += Format(" %s Fluorescence for %s Signal (%s),,,,,,", statistic, signal, population);
    line += " Dot Plot Gate Position,,,, Apoptosis Discriminator,, Apoptosis Discriminator,,,,,,,,, Voltages,,,,";
    return line;
}

std::string CZarvoMultiDrevaneAssayEngine::ColumnLine(bool worklist)
{
    std::string line = " Sample No., Sample ID, No. of Events,";
    for (int run = 1; run <= 19; ++run)
    {
        if (run == 1)
            line += " Gated,";
        else if (run == 5)
            line += " Cell Count Gated,";
        else if (run == 6)
            line += " Cell Count Total,";
        line += kPopulations;
    }
    line += " X1, Y1, X2, Y2,";
    line += " SR-VAD-FMK, 7-AAD, SR-VAD-FMK Angle 1, 7-AAD Angle 2,";
    line += " Total Cells/\xB5L, Gated Cells/\xB5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition,"
            " Date of Analysis, Time of Analysis,";
    line += " PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += "WorkList";
    return line;
}

int CZarvoMultiDrevaneAssayEngine::RoundPower(float decades)
{
    const double value = double(std::pow(10.0f, decades));
    if (std::isnan(value))
        return 0;
    // A crossing far outside the plot (a marker line nearly parallel to the other) is no int: the cell says
    // "beyond" with the largest one rather than a garbage number.
    if (value >= double(INT_MAX))
        return INT_MAX;
    const double below = std::floor(value);
    return static_cast<int>(value - below > 0.5 ? below + 1.0 : below);
}

std::string CZarvoMultiDrevaneAssayEngine::Row(CZarvoGate* const* g, CZarvoRegion* const* regions,
                                               const std::string& worklist) const
{
    const bool quadrants = On(g[2]) && On(g[4]) && On(g[6]) && On(g[8]);
    const bool allGated = quadrants && On(g[10]) && On(g[12]);

    const int events = m_pActiveEventRepository->GetNumEvents();
    const int all = GetEventCount(nullptr);
    const int interest = GetEventCount(g[0]);
    const float volume = CalculateFlowVolume();
    int total[6], gated[6];
    for (int k = 0; k < 4; ++k)
    {
        total[k] = GetEventCount(g[kTotalGates[k]]);
        gated[k] = GetEventCount(g[kGatedGates[k]]);
    }
    for (int* counts : {total, gated})
    {
        counts[4] = counts[1] + counts[2];
        counts[5] = counts[2] + counts[3];
    }
    // Per quadrant, then the positive populations as sums of their quadrants' values.
    const auto quadrantsOf = [](auto value)
    {
        float v[6];
        for (int k = 0; k < 4; ++k)
            v[k] = value(k);
        v[4] = v[1] + v[2];
        v[5] = v[2] + v[3];
        std::string cells;
        for (float x : v)
            cells += Format(" %.2f,", double(x));
        return cells;
    };
    const auto concentration = [volume](int count) { return volume != 0.0f ? float(count) * 1000.0f / volume : 0.0f; };
    const auto percent = [](int part, int whole) { return whole != 0 ? float(part) / float(whole) * 100.0f : 0.0f; };

    std::string id;
    GetSampleID(id);
    std::string row = Format(" %d, ", GetSampleCounter()) + CleanCell(id) + Format(", %d,", events);
    row += On(g[2]) ? " Yes," : " No,";
    for (int k = 0; k < 6; ++k)
        row += Format(" %d,", total[k]);
    if (quadrants)
    {
        for (int k = 0; k < 6; ++k)
            row += Format(" %d,", gated[k]);
        row += quadrantsOf([&](int k) { return concentration(gated[k]); });
    }
    else
        row += Dashes(12);
    row += quadrantsOf([&](int k) { return concentration(total[k]); });
    if (quadrants)
        row += Format(" %d,", interest) + quadrantsOf([&](int k) { return percent(gated[k], interest); });
    else
        row += Dashes(7);
    row += Format(" %d,", all);
    row += quadrants ? quadrantsOf([&](int k) { return percent(gated[k], all); }) : Dashes(6);
    row += quadrantsOf([&](int k) { return percent(total[k], all); });

    // Mean, median and %CV of PM1, then of PM2, over the six populations' own gates.
    const auto statistics = [this](const int* gates, CZarvoGate* const* table)
    {
        std::string cells;
        for (const char* parameter : {"PM1Max", "PM2Max"})
        {
            float mean[6], median[6], stdev[6];
            for (int k = 0; k < 6; ++k)
                CalculateStatistics(parameter, table[gates[k]], mean[k], median[k], stdev[k]);
            for (int k = 0; k < 6; ++k)
                cells += Format(" %.2f,", double(mean[k]));
            for (int k = 0; k < 6; ++k)
                cells += Format(" %.2f,", double(median[k]));
            for (int k = 0; k < 6; ++k)
                cells += Format(" %.2f,", double(mean[k] != 0.0f ? stdev[k] / mean[k] * 100.0f : 0.0f));
        }
        return cells;
    };
    row += allGated ? statistics(kGatedGates, g) : Dashes(36);
    row += statistics(kTotalGates, g);

    auto* rect = dynamic_cast<CZarvoRectRegion*>(regions[0]);
    if (On(g[0]) && rect)
    {
        float left = 0, top = 0, right = 0, bottom = 0;
        rect->GetRect(left, top, right, bottom);
        std::string x, y;
        rect->GetParamNames(x, y);
        const bool logX = x.find("Log") != std::string::npos;
        const auto onX = [logX](float v) { return double(logX ? std::pow(10.0f, v) : v); };
        row += Format(" %.2f, %.2f, %.2f, %.2f,", onX(left), double(std::pow(10.0f, top)), onX(right),
                      double(std::pow(10.0f, bottom)));
    }
    else
        row += Dashes(4);
    auto* enzyme = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
    auto* aad = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
    float x = 0, y = 0;
    const float a1 = enzyme ? enzyme->GetRotation() : 0.0f, a2 = aad ? aad->GetRotation() : 0.0f;
    CZarvoTramoAssayEngine::CursorCrossing(enzyme ? enzyme->GetXIntercept() : 0.0f, a1,
                                           aad ? aad->GetXIntercept() : 0.0f, a2, x, y);
    row += Format(" %d, %d, %d, %d,", RoundPower(x), RoundPower(y), static_cast<int>(a1), static_cast<int>(a2));

    std::tm stamp{};
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    row += Format(" %.1f, %.1f, %.1f, %s, %s, %s, %s,", double(volume != 0.0f ? float(events) / volume : 0.0f),
                  double(volume != 0.0f ? float(interest) / volume : 0.0f), double(CalculateFlowDuration()) / 1000.0,
                  ZarvoLegacyText::UpperDate(stamp).c_str(), clock, CleanCell(m_strAnalysisDate).c_str(),
                  CleanCell(m_strAnalysisTime).c_str());
    int pm1 = 0, pm2 = 0, gain = 0;
    if (CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr)
    {
        if (run->GetPMHighVoltage(0, pm1) != 0)
            pm1 = 0;
        if (run->GetPMHighVoltage(1, pm2) != 0)
            pm2 = 0;
        if (run->GetPDGain(0, gain) != 0)
            gain = 0;
    }
    row += Format(" %d, %d, %d, %d, %.2f,", pm1, pm2, static_cast<int>(std::pow(2.0, double(gain - 1))),
                  m_pEventDetection->GetMasterThreshold(), double(CalculateFlowRate()));
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    if (!worklist.empty())
        row += CleanCell(worklist);
    return ZarvoLegacyText::Line(row);
}

int CZarvoMultiDrevaneAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine || !m_pEventDetection)
        return 1;
    CZarvoGate* gates[kGateCount] = {};
    CZarvoRegion* regions[kRegionCount] = {};
    if (!ZarvoLegacyAssayLayout::GatesByIndex(m_pRegionGatingEngine, kGateCount, gates) ||
        !ZarvoLegacyAssayLayout::RegionsByIndex(m_pRegionGatingEngine, kRegionCount, regions))
        return 1;
    const std::string worklist = ZarvoLegacyAssayLayout::WorklistName(*this);
    const std::string header = ZarvoLegacyAssayLayout::HeaderBlock(*this, false) + ZarvoLegacyText::Line(GroupLine()) +
                               ZarvoLegacyText::Line(ColumnLine(!worklist.empty()));
    // Header and row are whole texts, written at once: a full disk leaves no part of a row behind.
    return ZarvoLegacyText::AppendWhole(*file, header, Row(gates, regions, worklist)) ? 0 : 1;
}
} // namespace ZarvoLegacy
