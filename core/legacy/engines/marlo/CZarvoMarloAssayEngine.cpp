#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "generations/blue/ZarvoMarloAssay.h"
#include "generations/blue/ZarvoMarloResultRow.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/marlo/CZarvoMarloProtocols.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <cmath>
#include <ctime>
#include <new>

namespace ZarvoLegacy
{
namespace
{
using ZarvoMarloResultRow::EChannel;

QString Cell(const std::string& text)
{
    return QString::fromLatin1(ZarvoLegacyText::CleanCell(text));
}

// "%d-%b-%Y  %H:%M:%S" in capitals.
QString When(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    return QString::fromLatin1(ZarvoLegacyText::UpperDate(local) + "  " + clock);
}

class CLegacySource : public ZarvoMarloResultRow::CSource
{
public:
    CLegacySource(CZarvoMarloAssayEngine& engine, CZarvoRegionGatingEngine& gating, CZarvoEventRepository& repository,
                  CZarvoEventDetection* detection, std::string worklist, std::string analysis)
        : m_engine(engine), m_gating(gating), m_repository(repository), m_pDetection(detection),
          m_worklist(std::move(worklist)), m_analysis(std::move(analysis))
    {
    }

    bool GateOn(const char* name) override { return ZarvoLegacyAssayLayout::On(Find(name)); }
    double GateCount(const char* name) override
    {
        CZarvoGate* gate = Find(name);
        return gate ? static_cast<double>(m_engine.GetEventCount(gate)) : 0.0;
    }
    ZarvoMarloResultRow::Statistics GateStatistics(EChannel channel, const char* name) override
    {
        // This build's statistics are on the linear peaks.
        const std::string parameter = channel == EChannel::ForwardScatter ? "FSCMax" : "PM1Max";
        CZarvoGate* gate = Find(name);
        return {m_engine.CalculateMean(parameter, gate), m_engine.CalculateMedian(parameter, gate),
                m_engine.CalculateStdev(parameter, gate)};
    }
    bool EventsOfInterest(ZarvoMarloResultRow::Rectangle& out) override
    {
        auto* rect = dynamic_cast<CZarvoRectRegion*>(Region(4));
        if (!rect)
            return false;
        rect->GetRect(out.x1, out.y1, out.x2, out.y2);
        std::string x, y;
        rect->GetParamNames(x, y);
        out.xLinear = x.find("Log") == std::string::npos;
        return true;
    }
    bool MarkerBounds(int marker, double& lower, double& upper) override
    {
        auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(Region(marker));
        if (!histogram)
            return false;
        lower = histogram->GetLowerBound();
        upper = histogram->GetUpperBound();
        return true;
    }
    double TotalEvents() override { return m_repository.GetNumEvents(); }
    double FlowVolume() override { return m_engine.CalculateFlowVolume(); }
    double AcquiredVolume() override { return m_engine.AcquiredVolume(); }
    double AcquisitionSeconds() override { return m_engine.AcquisitionSeconds(); }
    double FlowDurationMs() override { return static_cast<double>(m_engine.CalculateFlowDuration()); }
    double FlowRate() override { return m_engine.CalculateFlowRate(); }
    long long SampleCounter() override { return m_engine.GetSampleCounter(); }
    QString AcquisitionWhen() override { return When(m_repository.GetTimeStamp()); }
    QString AnalysisWhen() override { return QString::fromLatin1(m_analysis).toUpper(); }
    long long Pm1Voltage() override
    {
        int volts = 0;
        CZarvoRunDriver* run = m_engine.GetRunDriver();
        if (!m_engine.GetInstrumentDriver() || !run || run->GetPMHighVoltage(0, volts) != 0)
            return 0;
        return volts;
    }
    long long FscGain() override
    {
        int setting = 0;
        CZarvoRunDriver* run = m_engine.GetRunDriver();
        if (!m_engine.GetInstrumentDriver() || !run || run->GetPDGain(0, setting) != 0)
            return 0;
        return static_cast<long long>(std::pow(2.0, double(setting - 1)));
    }
    long long MasterThreshold() override { return m_pDetection ? m_pDetection->GetMasterThreshold() : 0; }
    QString SampleID() override
    {
        std::string id;
        m_engine.GetSampleID(id);
        return Cell(id);
    }
    QString UserLogin() override
    {
        std::string login;
        m_engine.GetUserLoginName(login);
        return Cell(login);
    }
    QString UserFullName() override
    {
        std::string name;
        m_engine.GetUserFullName(name);
        return Cell(name);
    }
    QString Worklist() override { return Cell(m_worklist); }

private:
    CZarvoGate* Find(const char* name) const
    {
        CZarvoGate* gate = nullptr;
        return m_gating.FindGate(name, gate) == 0 ? gate : nullptr;
    }
    CZarvoRegion* Region(int index) const
    {
        CZarvoRegion* region = nullptr;
        return m_gating.GetRegion(index, region) == 0 ? region : nullptr;
    }

    CZarvoMarloAssayEngine& m_engine;
    CZarvoRegionGatingEngine& m_gating;
    CZarvoEventRepository& m_repository;
    CZarvoEventDetection* m_pDetection;
    std::string m_worklist;
    std::string m_analysis;
};
} // namespace

int CZarvoMarloAssayEngine::GetName(std::string& name) const
{
    name = "MARLO";
    return 0;
}

int CZarvoMarloAssayEngine::GetExtName(std::string& name) const
{
    name = "MRL";
    return 0;
}

bool CZarvoMarloAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "MARLO", checkVersion);
}

int CZarvoMarloAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "MARLO");
}

int CZarvoMarloAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoMarloAssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoMarloAssay::kRegions);
}

int CZarvoMarloAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoMarloAssay::kGates);
}

int CZarvoMarloAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoMarloAdjustSettingsProtocol, new (std::nothrow) CZarvoMarloSamplingProtocol,
         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoMarloAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoMarloAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoMarloSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy

namespace ZarvoLegacy
{
double CZarvoMarloAssayEngine::AcquisitionSeconds() const
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!m_pEventDetection || !m_pInstrumentDriver || !run || !m_pActiveEventRepository)
        return 0.0;
    const int rate = run->GetRawDataRate();
    // A driver that knows no rate gives no time rather than a division by zero.
    if (rate <= 0)
        return 0.0;
    return double(m_pActiveEventRepository->GetNumReadingsProcessed()) / double(rate);
}

double CZarvoMarloAssayEngine::AcquiredVolume() const
{
    return double(CalculateFlowRate()) * AcquisitionSeconds();
}

int CZarvoMarloAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pRegionGatingEngine || !m_pActiveEventRepository)
        return 1;
    const std::string worklist = ZarvoLegacyAssayLayout::WorklistName(*this);
    std::string header = ZarvoLegacyAssayLayout::HeaderBlock(*this, true);
    header += ZarvoLegacyText::CodePage(ZarvoMarloResultRow::ColumnLines(QString::fromLatin1(worklist))).toStdString();

    CLegacySource source(*this, *m_pRegionGatingEngine, *m_pActiveEventRepository, m_pEventDetection, worklist,
                         m_strAnalysisDate + "  " + m_strAnalysisTime);
    const std::string row = ZarvoLegacyText::CodePage(ZarvoMarloResultRow::Row(source)).toStdString();
    try
    {
        ZarvoLegacyText::WriteHeaderIfEmpty(*file, header);
        ZarvoLegacyText::Append(*file, row);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}
} // namespace ZarvoLegacy
