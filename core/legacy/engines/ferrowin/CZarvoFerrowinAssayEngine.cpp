#include "legacy/engines/ferrowin/CZarvoFerrowinAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "generations/blue/ZarvoFerrowinAssay.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinProtocols.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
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
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;

// c per mL of the sample as diluted into the acquired µL; 0 without a volume.
float PerMilliliter(float count, float dilution, float volume)
{
    return volume != 0.0f ? count * dilution * 1000.0f / volume : 0.0f;
}

float Ratio(float part, float whole)
{
    return whole != 0.0f ? part * 100.0f / whole : 0.0f;
}

std::string Clock(std::time_t when)
{
    std::tm stamp{};
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    return clock;
}

std::string Day(std::time_t when)
{
    std::tm stamp{};
    localtime_r(&when, &stamp);
    return ZarvoLegacyText::UpperDate(stamp);
}
} // namespace

CZarvoFerrowinAssayEngine::CZarvoFerrowinAssayEngine()
{
    SetDilutionFactor(20.0f);
}

int CZarvoFerrowinAssayEngine::GetName(std::string& name) const
{
    name = "Ferrowin";
    return 0;
}

int CZarvoFerrowinAssayEngine::GetExtName(std::string& name) const
{
    name = "FRW";
    return 0;
}

bool CZarvoFerrowinAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "FERROWIN, FERROWINRCS", checkVersion);
}

int CZarvoFerrowinAssayEngine::GetTerminationCountGateName(std::string& name, bool skip) const
{
    if (!skip)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, skip);
    name = "Nucleated Cells";
    return 0;
}

int CZarvoFerrowinAssayEngine::GetReagentLotNumber(std::string& lot) const
{
    lot = m_strReagentLotNumber;
    return 0;
}

int CZarvoFerrowinAssayEngine::SetReagentLotNumber(const std::string& lot)
{
    m_strReagentLotNumber = lot;
    return 0;
}

int CZarvoFerrowinAssayEngine::GetReagentExpirationDate(std::string& date) const
{
    date = m_strReagentExpirationDate;
    return 0;
}

int CZarvoFerrowinAssayEngine::SetReagentExpirationDate(const std::string& date)
{
    m_strReagentExpirationDate = date;
    return 0;
}

int CZarvoFerrowinAssayEngine::WriteAssayKeywords(CZarvoFCSFile* file, const char* assayType,
                                                  const std::vector<std::pair<std::string, std::string>>& extra)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    std::vector<std::pair<std::string, std::string>> keywords = {{"ZRV$LOTNUMBER", m_strReagentLotNumber},
                                                                 {"ZRV$EXPIRATIONDATE", m_strReagentExpirationDate}};
    keywords.insert(keywords.end(), extra.begin(), extra.end());
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, assayType, keywords);
}

int CZarvoFerrowinAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    return WriteAssayKeywords(file, "FERROWIN");
}

int CZarvoFerrowinAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    CZarvoAssayEngine::BeginReadFCS(file);
    QString value;
    file->GetKeywordValue(QStringLiteral("ZRV$LOTNUMBER"), value);
    m_strReagentLotNumber = value.toStdString();
    value.clear();
    file->GetKeywordValue(QStringLiteral("ZRV$EXPIRATIONDATE"), value);
    m_strReagentExpirationDate = value.toStdString();
    return 0;
}

int CZarvoFerrowinAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    // The data sets name forward scatter as the trigger ("$TR"): detect on it.
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoFerrowinAssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoFerrowinAssay::kRegions);
}

int CZarvoFerrowinAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoFerrowinAssay::kGates);
}

int CZarvoFerrowinAssayEngine::AddProtocols(bool plate)
{
    if (plate)
        return ZarvoLegacyAssayLayout::AddProtocols(
            this, m_Protocols,
            {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoFerrowinAdjustSettingsProtocolKemwa,
             new (std::nothrow) CZarvoFerrowinSamplingProtocolKemwa, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
             new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
            {3, 5});
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoFerrowinAdjustSettingsProtocol, new (std::nothrow) CZarvoFerrowinSamplingProtocol,
         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoFerrowinAssayEngine::PrepareProtocols()
{
    return AddProtocols(false);
}

int CZarvoFerrowinAssayEngineKemwa::PrepareProtocols()
{
    return AddProtocols(true);
}

int CZarvoFerrowinAssayEngine::RoundThreshold(float value)
{
    return CZarvoOrbanelAssayEngine::RoundCursor(value);
}

int CZarvoFerrowinAssayEngine::Threshold(float x)
{
    return RoundThreshold(std::pow(10.0f, x));
}

int CZarvoFerrowinAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    return WriteResult(file, RowForm{});
}

int CZarvoFerrowinAssayEngine::WriteResult(CZarvoCSVFile* file, const RowForm& form)
{
    if (!file || !m_pActiveEventRepository)
        return 1;
    const bool rcs = form.clustering;

    std::string worklist;
    if (CZarvoWorklist* list = GetWorklist())
        worklist = list->GetWorklistFileName();
    else
        GetWorklistFileName(worklist);

    std::string header;
    {
        header += ZarvoLegacyText::Line("Date - " + Day(std::time(nullptr)));
        header += ZarvoLegacyAssayLayout::IdentificationLines(*this, " ", GetAutomationMode() && !rcs);
        header += ZarvoLegacyText::Line("");

        std::string groups = ",,,,,Cell Count Information,,,Cell Concentration Information(cells/mL),,,% of Total "
                             "Information,,,";
        for (const char* p : {"PM1", "PM2", "FSC"})
            groups += Format("Mean Fluorescence (%s) Information,,,Median Fluorescence (%s) Information,,,%%CV "
                             "Fluorescence (%s) Information,,,",
                             p, p, p);
        if (rcs)
            groups += ",,,,,,,,,,Viability Marker,,Apoptosis Marker"
                      ",,,,,,,,,,,,,,,,,,,,Quellmar Cell Count,,,Quellmar % of Total,,,,,Quellmar Concentration "
                      "(Cells / mL),,Quellmar Cells in Original Sample,,";
        else
            groups += ",,,,,,,,,,Viability Discriminator,,Apoptosis Discriminator";
        header += ZarvoLegacyText::Line(groups);

        std::string columns = " Sample No., Sample ID, Number of Events, Dilution Factor, Original Volume,";
        for (int i = 0; i < 12; ++i)
            columns += rcs ? " Viable, MidApoptotic, Dead," : " Live, MidApoptotic, Dead,";
        columns += " Total Cell Concentration (cells/mL), Total Viable Cells in Original Sample, Total Apoptotic "
                   "Cells in Original Sample, Total Dead Cells in Original Sample, Total Cells in Original Sample,";
        columns += " FSC Count, PM2 Count, Viable Cell Count, Nucleated Cell Count, Dead Cell Count,";
        columns += " X1, Angle 1, X2, Angle 2,";
        if (rcs)
            columns += " Cells/\xB5L, Total Volume Acquired (\xB5L), Acquisition Time (s), Date of Acquisition, Time "
                       "of Acquisition, Date of Analysis, Time of Analysis, Reagent Lot #, Reagent Expiration Date,"
                       " PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, PM1 Threshold, PM2 Threshold, Flow Rate "
                       "(\xB5L/sec),";
        else
            columns += " Cells/\xB5L, Total Volume Acquired (\xB5L), Acquisition Time (s), Date of Acquisition, Time "
                       "of Acquisition, Date of Analysis, Time of analysis, Reagent Lot #,Reagent Expiration Date,"
                       " PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, PM1 Threshold, PM2 Threshold, Flow Rate "
                       "(uL/sec),";
        columns += " User Login Name, User Full Name,";
        if (rcs)
            columns += " Viable, Dead, Debris, Viable, Dead, Debris Index, Manual Debris Count, Manual Analysis "
                       "Debris Index (%), Viable, Total, Viable, Total,";
        if (!worklist.empty())
            columns += "WorkList";
        header += ZarvoLegacyText::Line(columns);
    }
    try
    {
        ZarvoLegacyText::WriteHeaderIfEmpty(*file, header);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }

    CZarvoGate* g[kGateCount] = {};
    CZarvoRegion* regions[kRegionCount] = {};
    if (!ZarvoLegacyAssayLayout::GatesByIndex(m_pRegionGatingEngine, kGateCount, g) ||
        !ZarvoLegacyAssayLayout::RegionsByIndex(m_pRegionGatingEngine, kRegionCount, regions))
        return 1;
    auto* nucleated = dynamic_cast<CZarvoDotPlotMarker*>(regions[0]);
    auto* viability = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
    auto* apoptotic = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
    if (!nucleated || !viability || !apoptotic)
        return 1;

    const bool on = apoptotic->IsActive();
    const char* const dash = rcs ? " --," : " -,";
    // Live, Mid, Dead: with discrimination gates 3, 4, 5; without it 0 and 1, and no Mid.
    CZarvoGate* const chosen[3] = {on ? g[3] : g[0], on ? g[4] : nullptr, on ? g[5] : g[1]};
    const float DF = GetDilutionFactor(), OV = GetOriginalVolume(), V = CalculateFlowVolume();
    const int A = m_pActiveEventRepository->GetNumEvents();
    const int N = GetEventCount(g[2]);
    int n[3] = {};
    for (int k = 0; k < 3; ++k)
        n[k] = chosen[k] ? GetEventCount(chosen[k]) : 0;
    const int T = n[0] + n[1] + n[2];

    std::string id;
    GetSampleID(id);
    std::string row = Format(" %d, ", GetSampleCounter()) + CleanCell(id) + ",";
    row += Format(" %d, %.2f, %.2f,", N, double(DF), double(OV));
    auto three = [&](auto cell)
    {
        for (int k = 0; k < 3; ++k)
            row += chosen[k] ? cell(k) : std::string(dash);
    };
    three([&](int k) { return Format(" %d,", n[k]); });
    three([&](int k) { return Format(" %.2f,", double(PerMilliliter(float(n[k]), DF, V))); });
    three([&](int k) { return Format(" %.2f,", double(Ratio(float(n[k]), float(N)))); });
    for (const char* parameter : {"PM1Max", "PM2Max", "FSCMax"})
    {
        float mean[3] = {};
        for (int k = 0; k < 3; ++k)
            mean[k] = chosen[k] ? CalculateMean(parameter, chosen[k]) : 0.0f;
        three([&](int k) { return Format(" %.2f,", double(mean[k])); });
        three([&](int k) { return Format(" %.2f,", double(CalculateMedian(parameter, chosen[k]))); });
        three(
            [&](int k)
            {
                return Format(" %.2f,", double(mean[k] != 0.0f ? CalculateStdev(parameter, chosen[k]) / mean[k] * 100.0f
                                                               : 0.0f));
            });
    }
    // In the original sample: per mL times the original volume.
    const float OVDF = DF * OV;
    row += Format(" %.2f,", double(PerMilliliter(float(T), DF, V)));
    row += Format(" %.2f,", double(PerMilliliter(float(GetEventCount(g[0])), OVDF, V)));
    row += on ? Format(" %.2f,", double(PerMilliliter(float(GetEventCount(g[4])), OVDF, V))) : std::string(dash);
    row += Format(" %.2f, %.2f,", double(PerMilliliter(float(n[2]), OVDF, V)), double(PerMilliliter(float(T), OVDF, V)));
    row += Format(" %d, %d, %d, %d, %d,", N, A, n[0], N, n[2] + n[1]);
    row += Format(" %.2f, %.2f,", double(std::pow(10.0f, viability->GetXIntercept())), double(viability->GetRotation()));
    row += on ? Format(" %.2f, %.2f,", double(std::pow(10.0f, apoptotic->GetXIntercept())),
                       double(apoptotic->GetRotation()))
              : std::string(" -, -,");

    const std::time_t stamp = m_pActiveEventRepository->GetTimeStamp();
    int pm1 = 0, pm2 = 0, gain = 0;
    CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr;
    if (run)
    {
        run->GetPMHighVoltage(0, pm1);
        run->GetPMHighVoltage(1, pm2);
        run->GetPDGain(0, gain);
    }
    std::string lot, expiry;
    GetReagentLotNumber(lot);
    GetReagentExpirationDate(expiry);
    row += Format(" %.1f, %.2f, %.1f,", double(V != 0.0f ? float(A) / V : 0.0f), double(V),
                  double(CalculateFlowDuration()) / 1000.0);
    row += " " + Day(stamp) + ", " + Clock(stamp) + ", " + CleanCell(m_strAnalysisDate) + ", " +
           CleanCell(m_strAnalysisTime) + ", " + CleanCell(lot) + ", " + CleanCell(expiry) + ",";
    row += Format(" %d, %d, %d, %d, %d, %d, %.2f,", pm1, pm2, static_cast<int>(std::pow(2.0, double(gain - 1))),
                  Threshold(nucleated->GetXIntercept()), Threshold(viability->GetXIntercept()),
                  m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0, double(CalculateFlowRate()));
    // The stored names stay as they are: only the cells are made safe.
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    if (!AppendAnalysis(row))
        return 1;
    if (!worklist.empty())
        row += CleanCell(worklist);
    try
    {
        ZarvoLegacyText::Append(*file, ZarvoLegacyText::Line(row));
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}
} // namespace ZarvoLegacy
