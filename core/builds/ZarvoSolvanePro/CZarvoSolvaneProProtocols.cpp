// The step protocols of the protein-expression build, small-tube and plate.
#include "CZarvoSallowmarPlateProtocols.h"
#include "CZarvoSolvaneProTubeProtocols.h"

#include "CZarvoSallowmarAssayEngine.h"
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

// The step time of a speed from a row of (speed 1, speed 2, speeds 5 and 10, other speeds) times; a
// negative entry leaves the time as it is.
void SetTimeBySpeed(Steps::Steps& steps, int number, int speed, long one, long two, long fiveOrTen, long other)
{
    const long ms = speed == 1 ? one : speed == 2 ? two : (speed == 5 || speed == 10) ? fiveOrTen : other;
    if (ms >= 0)
        Steps::SetStepTime(steps, number, ms);
}

void LogSampleStart(CZarvoAssayEngine* engine, int sampleNumber)
{
    if (!engine)
        return;
    engine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1").arg(sampleNumber));
    if (auto* pro = dynamic_cast<CZarvoSallowmarAssayEngine*>(engine))
        pro->UpdateLastNumErrWarnings();
}
} // namespace

void WarnOfMaximumVelocity(CZarvoProtocol&, CZarvoAssayEngine* engine, CZarvoEventDetection* detection)
{
    CZarvoEventRepository* repository = detection ? detection->GetEventRepository() : nullptr;
    const int count = repository ? repository->GetBoundedVelocityEventCount() : 0;
    if (engine && count > 0)
        engine->AddLogEntry(ZarvoLogWarning, QStringLiteral("Maximum Velocity Exceeded For %1 Events").arg(count));
}

// ---- small tube ------------------------------------------------------------------------------------------

CZarvoSolvaneProAdjustSettingsProtocolBlue::CZarvoSolvaneProAdjustSettingsProtocolBlue()
    : CZarvoProtocol(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
    UseXML(true);
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::TubeAdjustSettings();
    return 0;
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    Steps::SetStepTime(m_vecSteps, 4, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    Steps::SetStepTime(m_vecSteps, 8, speed == 1 ? 600000 : speed == 2 ? 420000 : 210000);
    return result;
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

CZarvoSolvaneProSamplingProtocolBlue::CZarvoSolvaneProSamplingProtocolBlue()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvoSolvaneProSamplingProtocolBlue::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::TubeSampling();
    return 0;
}

int CZarvoSolvaneProSamplingProtocolBlue::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    SetTimeBySpeed(m_vecSteps, 4, speed, 10000, 8000, 4000, -1);
    SetTimeBySpeed(m_vecSteps, 7, speed, 600000, 420000, 210000, -1);
    LogSampleStart(m_pEngine, m_pEngine ? m_pEngine->GetSampleCounter() : 0);
    return result;
}

int CZarvoSolvaneProSamplingProtocolBlue::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

int CZarvoSolvaneProSamplingProtocolBlue::OnComplete()
{
    CZarvoProtocol::OnComplete();
    WarnOfMaximumVelocity(*this, m_pEngine, m_pEventDetection);
    return 0;
}

// ---- plate --------------------------------------------------------------------------------------------

// OnService runs the steps itself, after the tray's loading phase: the base tick must not start them first.
CZarvoSallowmarAdjustSettingsProtocol::CZarvoSallowmarAdjustSettingsProtocol()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

int CZarvoSallowmarAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::PlateAdjustSettings();
    return 0;
}

void CZarvoSallowmarAdjustSettingsProtocol::ApplyCapillarySpeed()
{
    const int speed = CapillarySpeed(m_pEngine);
    Steps::SetStepTime(m_vecSteps, 3, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    if (m_pRunDriver && m_nStatus == ProtocolRunning && (m_nCurrentStepNumber == 3 || m_nCurrentStepNumber == 4))
    {
        m_pRunDriver->SetFlowRate(speed);
        m_pRunDriver->PrepareForCapillaryRun();
        m_pRunDriver->StartCapillaryRun();
    }
}

int CZarvoSallowmarAdjustSettingsProtocol::OnStart()
{
    m_bAborted = false;
    const int result = CZarvoProtocol::OnStart();
    ApplyCapillarySpeed();
    return result;
}

int CZarvoSallowmarAdjustSettingsProtocol::OnService()
{
    // In automation mode the adjusting step only passes.
    return ServicePreparationThenSteps([this] {
        if (m_pEngine && m_pEngine->GetAutomationMode())
            Steps::SetStepTime(m_vecSteps, 4, 100);
    });
}

int CZarvoSallowmarAdjustSettingsProtocol::OnAbort()
{
    m_bAborted = true;
    return CZarvoAdjustSettingsProtocolTivan96::OnAbort();
}

int CZarvoSallowmarAdjustSettingsProtocol::OnComplete()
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

CZarvoSallowmarSamplingProtocol::CZarvoSallowmarSamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvoSallowmarSamplingProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::PlateSampling(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
    return 0;
}

int CZarvoSallowmarSamplingProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    SetTimeBySpeed(m_vecSteps, 4, CapillarySpeed(m_pEngine), 10000, 8000, 4000, -1);
    LogSampleStart(m_pEngine, m_pEngine ? m_pEngine->GetSampleCounter() + 1 : 1);
    return result;
}

int CZarvoSallowmarSamplingProtocol::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

int CZarvoSallowmarSamplingProtocol::OnComplete()
{
    CZarvoProtocol::OnComplete();
    WarnOfMaximumVelocity(*this, m_pEngine, m_pEventDetection);
    return 0;
}

void CZarvoSallowmarSamplingProtocol::ChangeMaxTimeToAcquire(long ms)
{
    Steps::SetStepTime(m_vecSteps, 7, ms);
}
