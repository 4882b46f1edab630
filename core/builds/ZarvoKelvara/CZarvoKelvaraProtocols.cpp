#include "CZarvoKelvaraProtocols.h"

#include "CZarvoKelvaraAssayEngine.h"

// The step tables are the protein-expression build's (its plate sampling table is this engine's). The
// adjust-settings table of this engine is the apoptosis-enzyme build's, with its thresholds set before and
// after adjusting; until the 2011 generation shares that table the protein-expression plate table stands
// in for it here.
#include "ZarvoSolvaneProSteps.h"

#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "runner/ZarvoProtocolNames.h"

namespace Steps = ZarvoSolvaneProSteps;

namespace
{
int CapillarySpeed(CZarvoAssayEngine* engine)
{
    int speed = 0;
    if (!engine || engine->GetCapillaryRunSpeed(speed) != 0)
        return 0;
    return speed;
}
} // namespace

// OnService runs the steps itself, after the tray's loading phase: the base tick must not start them first.
CZarvoKelvaraAdjustSettingsProtocol::CZarvoKelvaraAdjustSettingsProtocol()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

int CZarvoKelvaraAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::PlateAdjustSettings();
    return 0;
}

void CZarvoKelvaraAdjustSettingsProtocol::ApplyCapillarySpeed()
{
    const int speed = CapillarySpeed(m_pEngine);
    Steps::SetStepTime(m_vecSteps, kSteadyFlowStep, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    const int step = m_nCurrentStepNumber;
    if (m_pRunDriver && m_nStatus == ProtocolRunning && (step == kSteadyFlowStep || step == 6 || step == 7))
    {
        m_pRunDriver->SetFlowRate(speed);
        m_pRunDriver->PrepareForCapillaryRun();
        m_pRunDriver->StartCapillaryRun();
    }
}

int CZarvoKelvaraAdjustSettingsProtocol::OnStart()
{
    m_bAborted = false;
    const int result = CZarvoProtocol::OnStart();
    ApplyCapillarySpeed();
    return result;
}

int CZarvoKelvaraAdjustSettingsProtocol::OnService()
{
    // In automation mode the end of settings only passes.
    return ServicePreparationThenSteps([this] {
        if (m_pEngine && m_pEngine->GetAutomationMode())
            Steps::SetStepTime(m_vecSteps, kEndOfSettingsStep, 100);
    });
}

int CZarvoKelvaraAdjustSettingsProtocol::OnAbort()
{
    m_bAborted = true;
    return CZarvoAdjustSettingsProtocolTivan96::OnAbort();
}

int CZarvoKelvaraAdjustSettingsProtocol::OnComplete()
{
    CZarvoProtocol::OnComplete();
    if (m_pEngine)
    {
        if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
            complete(CZarvoAssayEngine::GetHostContext());
        if (!m_bAborted)
            m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    }
    return 0;
}

CZarvoKelvaraSamplingProtocol::CZarvoKelvaraSamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvoKelvaraSamplingProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::PlateSampling(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
    return 0;
}

int CZarvoKelvaraSamplingProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    if (speed == 1 || speed == 2 || speed == 5 || speed == 10)
        Steps::SetStepTime(m_vecSteps, 4, speed == 1 ? 10000 : speed == 2 ? 8000 : 4000);
    if (m_pEngine)
    {
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1")
                                                   .arg(m_pEngine->GetSampleCounter() + 1));
        if (auto* kelvara = dynamic_cast<CZarvoKelvaraAssayEngine*>(m_pEngine))
            kelvara->UpdateLastNumErrWarnings();
    }
    return result;
}

int CZarvoKelvaraSamplingProtocol::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

int CZarvoKelvaraSamplingProtocol::OnAbort()
{
    m_bAborted = true;
    return CZarvoProtocol::OnAbort();
}

int CZarvoKelvaraSamplingProtocol::OnComplete()
{
    CZarvoProtocol::OnComplete();
    CZarvoEventRepository* repository = m_pEventDetection ? m_pEventDetection->GetEventRepository() : nullptr;
    const int fast = repository ? repository->GetBoundedVelocityEventCount() : 0;
    if (m_pEngine && fast > 0)
        m_pEngine->AddLogEntry(ZarvoLogWarning, QStringLiteral("Maximum Velocity Exceeded For %1 Events").arg(fast));
    if (m_bAborted)
    {
        m_bAborted = false;
        return 0;
    }
    if (auto* kelvara = dynamic_cast<CZarvoKelvaraAssayEngine*>(m_pEngine))
        kelvara->UpdateCurrentWellInfo();
    return 0;
}

void CZarvoKelvaraSamplingProtocol::ChangeMaxTimeToAcquire(long ms)
{
    Steps::SetStepTime(m_vecSteps, 7, ms);
}
