/*
 * Turns a fixed table into the protocol's steps and keeps control of the acquiring one, which is
 * found by its description. The constructor fills the base's step list, and the time limit of the
 * acquiring step can then be read or changed. Once running, each service tick compares the
 * protocol's acquisition state with the run driver's event detection and moves on when the driver
 * has stopped detecting.
 */
#include "CPlenwickSamplingProtocol.h"

#include "CPlenwickAssayEngine.h"

#include "drivers/CZarvoRunDriver.h"
#include "runner/ZarvoProtocolNames.h"

namespace
{
struct StepRow
{
    const char* description;
    long ms;
    const char* xml;
};

// Raw data collection starts one step before ComputeBaseline and acquisition one step after it, so
// the row order matters.
const StepRow kSteps[] = {
    {"Ready for Sample", 500,
     "<Step><DataAcq state='Stop' /><RawDataColl state='Stop' /><RawDataRate freq='40000' /></Step>"},
    {"Establishing Steady Flow", 3000, "<Step><Motor speed='5' capSpeed='yes' action='Capillary' /></Step>"},
    {"Setting Thresholds...", 2000, "<Step><RawDataColl state='Start' /></Step>"},
    {"Thresholds Set", 100,
     "<Step><RawDataColl state='Stop' /><ComputeBaseline /><AssayLog str='Baseline Calculated.' /></Step>"},
    {"Acquiring...", 120000, "<Step><DataAcq state='Start' /></Step>"},
    {"Acquisition Complete", 500, "<Step><DataAcq state='Stop' /><Motor action='Stop' /></Step>"},
    {"Sampling Completed", 0, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
};
} // namespace

CPlenwickSamplingProtocol::CPlenwickSamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("1.0"))
{
    for (const StepRow& row : kSteps)
    {
        ProtocolStep step;
        // Numbers count from 1 while AcquiringStepIndex counts from 0: the acquiring step is
        // number 5 at index 4.
        step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
        step.strDescription = QString::fromLatin1(row.description);
        step.lnTimeAllocated = row.ms;
        // The table's text must equal kAcquiringStep exactly; otherwise no step may be forced on
        // and the time limit has nothing to act on.
        step.bAllowForcedNextStep = step.strDescription == kAcquiringStep;
        step.strXML = QString::fromLatin1(row.xml);
        m_vecSteps.push_back(step);
    }
    UseXML(true);
}

CPlenwickSamplingProtocol::~CPlenwickSamplingProtocol() = default;

int CPlenwickSamplingProtocol::AcquiringStepIndex() const
{
    for (size_t i = 0; i < m_vecSteps.size(); ++i)
        if (m_vecSteps[i].strDescription == kAcquiringStep)
            return static_cast<int>(i);
    return -1;
}

int CPlenwickSamplingProtocol::OnStart()
{
    // A start the base refuses returns here, so it leaves no log line and keeps the last
    // concentration.
    const int result = CZarvoProtocol::OnStart();
    if (result != 0 || !m_pEngine)
        return result;
    // The session's log scan finds each sample's well by this line.
    m_pEngine->AddLogEntry(
        ZarvoLogStatus,
        QStringLiteral("Sampling Protocol Started for Sample # %1").arg(m_pEngine->GetSampleCounter()));
    if (auto* engine = dynamic_cast<CPlenwickAssayEngine*>(m_pEngine))
        engine->ForgetConcForClogDetection();
    return 0;
}

// The host ends a sample by switching event detection off: the acquiring step ends on the same tick.
int CPlenwickSamplingProtocol::OnService()
{
    // Both flags are needed: detection being off ends the step only while this protocol itself has
    // acquisition on.
    if (m_nStatus == ProtocolRunning && m_bDataAcquisitionOn && m_pRunDriver &&
        !m_pRunDriver->IsEventDetectionOn())
    {
        QString step;
        GetStepDescription(step);
        // "Acquisition Complete" does not match this prefix, so that step is not cut short.
        if (step.startsWith(QLatin1String("Acquiring")))
            NextStep();
    }
    return CZarvoProtocol::OnService();
}

void CPlenwickSamplingProtocol::ChangeMaxTimeToAcquire(long ms)
{
    // Zero or negative times are ignored and the former limit stays, at first 120000 ms.
    const int index = AcquiringStepIndex();
    if (index >= 0 && ms > 0)
        m_vecSteps[static_cast<size_t>(index)].lnTimeAllocated = ms;
}

long CPlenwickSamplingProtocol::GetMaxTimeToAcquire() const
{
    const int index = AcquiringStepIndex();
    return index >= 0 ? m_vecSteps[static_cast<size_t>(index)].lnTimeAllocated : 0;
}
