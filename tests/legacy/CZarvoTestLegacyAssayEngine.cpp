#include "CZarvoTestLegacyAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"

#include <algorithm>
#include <new>
#include <vector>

using ZarvoLegacy::CZarvoDotPlotMarker;
using ZarvoLegacy::CZarvoGate;
using ZarvoLegacy::CZarvoRectRegion;
using ZarvoLegacy::CZarvoRunDriver;

namespace ZarvoTestLegacy
{
namespace
{
struct GateRow
{
    const char* name;
    const char* definition;
};
constexpr GateRow kAnnexinGates[] = {
    {"Non Excess Debris", "R0"},
    {"Nuclear Debris", "(NOT R1) AND R2"},
    {"Nuclear Debris Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"Late Apoptotic Cells", "R1 AND R2"},
    {"Late Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND R2"},
    {"Live Healthy Cells", "(NOT R1) AND (NOT R2)"},
    {"Live Healthy Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Early Apoptotic Cells", "R1 AND (NOT R2)"},
    {"Early Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"Annexin V Positive", "R1"},
    {"Annexin V Positive Dot Plot Gated", "R0 AND R1"},
    {"7-AAD Positive", "R2"},
    {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
};
} // namespace

CZarvoTestLegacySamplingProtocol::CZarvoTestLegacySamplingProtocol()
{
    AllocateSteps(4);
    SetStep(1, "MSG::Load the sample tube, then click OK.##TITLE::Sampling", 0, true);
    SetStep(2, "Starting Capillary Run...", kStartMs, false);
    SetStep(3, "Acquiring...", kAcquireMs, true);
    SetStep(4, "Waste...", kWasteMs, false);
}

int CZarvoTestLegacySamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoTestLegacySamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.0";
    return 0;
}

int CZarvoTestLegacySamplingProtocol::Create(ZarvoLegacy::CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    m_pRunDriver = engine->GetRunDriver();
    m_pProtocolEngine = engine->GetProtocolEngine();
    return 0;
}

void CZarvoTestLegacySamplingProtocol::Enter(int step)
{
    m_nStepIndex = step;
    EnterStep();
    std::string description;
    GetStepDescription(description);
    m_pEngine->AddLogEntry(2, description);
    if (!m_pRunDriver)
        return;
    switch (step)
    {
    case 2:
    {
        int speed = 0;
        m_pEngine->GetCapillaryRunSpeed(speed);
        m_pRunDriver->SetFlowRate(speed);
        // An instrument that scans at the rate asked (the single tube) has none until one is asked.
        if (m_pRunDriver->GetRawDataRate() == 0)
            m_pRunDriver->SetRawDataRate(kRawDataRate);
        m_pRunDriver->PrepareForCapillaryRun();
        m_pRunDriver->StartCapillaryRun();
        // The raw data of the flow starting up gives the baselines.
        m_pRunDriver->EnableRawDataCollection();
        break;
    }
    case 3:
        MeasureBaselines();
        m_pRunDriver->EnableEventDetection(m_pEngine->GetEventDetectionEngine());
        break;
    case 4:
        m_pRunDriver->DisableEventDetection();
        m_pRunDriver->PrepareForWaste();
        m_pRunDriver->StartWaste();
        break;
    default:
        break;
    }
}

void CZarvoTestLegacySamplingProtocol::MeasureBaselines()
{
    std::vector<short> samples(static_cast<size_t>(kBaselineFrames) * 4 * 2);
    int bytes = 0;
    const int got = m_pRunDriver->GetRawData(samples.data(), static_cast<int>(samples.size() * 2), bytes);
    m_pRunDriver->DisableRawDataCollection();
    ZarvoLegacy::CZarvoEventDetection* detection = m_pEngine->GetEventDetectionEngine();
    const int frames = std::min(bytes / 2 / 4, kBaselineFrames);
    static_cast<CZarvoTestLegacyAssayEngine*>(m_pEngine)->baselineFrames = got == 0 ? frames : 0;
    if (got == 0 && detection && frames > 0)
        detection->FindBaseline(samples.data(), frames);
}

int CZarvoTestLegacySamplingProtocol::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
        return r;
    switch (m_nCurrentStep)
    {
    case 0:
        Enter(1);
        break;
    case 1:
        if (Forced())
            Enter(2);
        break;
    case 2:
        if (StepElapsed() >= static_cast<uint32_t>(kStartMs))
            Enter(3);
        break;
    case 3:
    {
        // The termination count switches detection off; the step's time ends a sample that never gets there.
        int status = 0;
        const bool detecting = !m_pRunDriver || (m_pRunDriver->GetStatus(status) == 0 &&
                                                 (status & CZarvoRunDriver::kDetection) != 0);
        if (!detecting || Forced() || StepElapsed() >= static_cast<uint32_t>(kAcquireMs))
            Enter(4);
        break;
    }
    default:
        if (StepElapsed() >= static_cast<uint32_t>(kWasteMs))
            ReinitializeProtocolState();
        break;
    }
    return 0;
}

int CZarvoTestLegacyAssayEngine::GetName(std::string& name) const
{
    name = "Legacy Test";
    return 0;
}

bool CZarvoTestLegacyAssayEngine::DetermineFCSAssayCompatibility(ZarvoLegacy::CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "$TR", "FS,50", checkVersion);
}

int CZarvoTestLegacyAssayEngine::GetExtName(std::string& name) const
{
    name = "LTS";
    return 0;
}

// The regions at positions that split the annexin recording's populations.
int CZarvoTestLegacyAssayEngine::PrepareRegions()
{
    auto* debris = new (std::nothrow) CZarvoRectRegion;
    auto* annexin = new (std::nothrow) CZarvoDotPlotMarker;
    auto* aad = new (std::nothrow) CZarvoDotPlotMarker;
    if (!debris || !annexin || !aad)
    {
        delete debris;
        delete annexin;
        delete aad;
        return 1;
    }
    debris->SetName("Non Excess Debris");
    debris->Create(m_pRegionGatingEngine, "FSCLogMax", "PM1LogMax");
    debris->SetRect(3.4f, 0.5f, 3.6f, 3.0f);
    annexin->SetName("Annexin V - PE");
    annexin->Create(m_pRegionGatingEngine, "PM1LogMax", "PM2LogMax");
    annexin->SetXIntercept(1.6f);
    annexin->SetRotation(10.0f);
    aad->SetName("7 - AAD");
    aad->Create(m_pRegionGatingEngine, "PM2LogMax", "PM1LogMax");
    aad->SetXIntercept(1.5f);
    aad->SetRotation(-12.0f);
    int result = 0;
    for (ZarvoLegacy::CZarvoRegion* region : {static_cast<ZarvoLegacy::CZarvoRegion*>(debris),
                                              static_cast<ZarvoLegacy::CZarvoRegion*>(annexin),
                                              static_cast<ZarvoLegacy::CZarvoRegion*>(aad)})
        if (m_pRegionGatingEngine->AddRegion(region) != 0)
        {
            delete region;
            result = 1;
        }
    return result;
}

int CZarvoTestLegacyAssayEngine::PrepareGates()
{
    int result = 0;
    for (const GateRow& row : kAnnexinGates)
    {
        auto* gate = new (std::nothrow) CZarvoGate;
        if (!gate)
            return 1;
        gate->Create(m_pRegionGatingEngine);
        gate->SetName(row.name);
        if (gate->SetDefinition(row.definition) != 0 || m_pRegionGatingEngine->AddGate(gate) != 0)
        {
            delete gate;
            result = 1;
        }
    }
    return result;
}

// FSC, the frame's last channel, is the master; the repository takes the ten legacy parameters.
int CZarvoTestLegacyAssayEngine::PrepareEventDetection()
{
    if (!m_pEventDetection || !m_pActiveEventRepository)
        return 1;
    if (m_pEventDetection->SetMasterChannel(kMasterChannel) != 0 ||
        m_pEventDetection->SetMasterThreshold(kMasterThreshold) != 0)
        return 1;
    for (int n = 0; n < ZarvoLegacy::kLegacyParameterCount; ++n)
        if (m_pActiveEventRepository->SetParameterName(n, ZarvoLegacy::kLegacyParameters[n].name,
                                                       ZarvoLegacy::kLegacyParameters[n].shortName) != 0)
            return 1;
    return 0;
}

int CZarvoTestLegacyAssayEngine::PrepareProtocols()
{
    auto* sampling = new (std::nothrow) CZarvoTestLegacySamplingProtocol;
    if (!sampling)
        return 1;
    if (sampling->Create(this) != 0)
    {
        delete sampling;
        return 1;
    }
    m_Protocols.push_back(sampling);
    // The built-in fluidics protocols.
    ZarvoLegacy::CZarvoProtocol* fluidics[] = {new (std::nothrow) ZarvoLegacy::CZarvoPumpResetProtocol,
                                               new (std::nothrow) ZarvoLegacy::CZarvoQuickCleanProtocol,
                                               new (std::nothrow) ZarvoLegacy::CZarvoBackFlushProtocol};
    int result = 0;
    for (ZarvoLegacy::CZarvoProtocol* protocol : fluidics)
    {
        if (protocol && protocol->Create(this) == 0)
        {
            m_Protocols.push_back(protocol);
            continue;
        }
        delete protocol;
        result = 1;
    }
    return result;
}

CZarvoTestLegacyPlateSamplingProtocol::CZarvoTestLegacyPlateSamplingProtocol()
{
    AllocateSteps(1);
    SetStep(1, "Sampling...", kSampleMs, true);
}

int CZarvoTestLegacyPlateSamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoTestLegacyPlateSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.0";
    return 0;
}

int CZarvoTestLegacyPlateSamplingProtocol::Create(ZarvoLegacy::CZarvoAssayEngine* engine)
{
    m_pEngine = engine;
    m_pProtocolEngine = engine ? engine->GetProtocolEngine() : nullptr;
    return engine ? 0 : 1;
}

int CZarvoTestLegacyPlateSamplingProtocol::OnService()
{
    if (const int result = CZarvoProtocol::OnService())
        return result;
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        EnterStep();
        m_pEngine->AddLogEntry(2, Step(1)->description);
        LogWorklistMessage(4, "*** STATUS: %s", Step(1)->description.c_str());
        return 0;
    }
    if (StepElapsed() < static_cast<uint32_t>(kSampleMs) && !m_bForcedNextStep)
        return 0;
    m_pEngine->AddLogEntry(2, "Sampling Protocol Completed");
    ReinitializeProtocolState();
    return 0;
}

int CZarvoTestLegacyAssayEngineTivan96::PrepareProtocols()
{
    auto* quickClean = new (std::nothrow) ZarvoLegacy::CZarvoQuickCleanProtocolTivan96;
    auto* backflush = new (std::nothrow) ZarvoLegacy::CZarvoBackFlushProtocolKemwa;
    ZarvoLegacy::CZarvoProtocol* protocols[] = {new (std::nothrow) ZarvoLegacy::CZarvoSequencerProtocol,
                                                new (std::nothrow) CZarvoTestLegacyPlateSamplingProtocol,
                                                quickClean, new (std::nothrow) ZarvoLegacy::CZarvoPumpResetProtocol,
                                                backflush};
    int result = 0;
    for (ZarvoLegacy::CZarvoProtocol* protocol : protocols)
    {
        if (protocol && protocol->Create(this) == 0)
        {
            m_Protocols.push_back(protocol);
            continue;
        }
        if (protocol == quickClean)
            quickClean = nullptr;
        if (protocol == backflush)
            backflush = nullptr;
        delete protocol;
        result = 1;
    }
    // Inside a plate run the cleanings show no prompt.
    if (quickClean)
        quickClean->ChangeStepDescription(0, "");
    if (backflush)
        backflush->ChangeStepDescription(0, "");
    return result;
}
} // namespace ZarvoTestLegacy

namespace ZarvoTestLegacy
{
int CZarvoTestLegacyAssayEngine::WriteCSV(ZarvoLegacy::CZarvoCSVFile* file)
{
    if (!file || !m_pRegionGatingEngine)
        return 1;
    using ZarvoLegacyText::Format;
    std::string header = "Sample Number,Sample ID,Number of Events,Termination Count";
    std::string row = Format("%d,", GetSampleCounter()) + ZarvoLegacyText::CleanCell(m_strSampleID) +
                      Format(",%d,%d", GetEventCount(nullptr), m_nTerminationCount);
    for (int g = 0; g < m_pRegionGatingEngine->GetNumGates(); ++g)
    {
        ZarvoLegacy::CZarvoGate* gate = nullptr;
        m_pRegionGatingEngine->GetGate(g, gate);
        header += "," + ZarvoLegacyText::CleanCell(gate->Name());
        row += Format(",%d", GetEventCount(gate));
    }
    try
    {
        ZarvoLegacyText::WriteHeaderIfEmpty(*file, ZarvoLegacyText::Line(header));
        ZarvoLegacyText::Append(*file, ZarvoLegacyText::Line(row));
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    return 0;
}
} // namespace ZarvoTestLegacy
