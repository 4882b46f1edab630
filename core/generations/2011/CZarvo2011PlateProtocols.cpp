/*
 * Runs the plate's adjust-settings and sampling protocols as timed step tables. Create builds the
 * steps, OnStart then adjusts their times to the capillary run speed, and OnComplete reports the
 * outcome to the log. The helpers in Zarvo2011Protocols tolerate a null engine, so the protocols
 * can pass m_pEngine on unchecked. Step times are changed by step number, so a change to a table
 * has to keep those numbers in line.
 */
#include "generations/2011/CZarvo2011PlateProtocols.h"

#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/CZarvo2011SampleRecord.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>

namespace Zarvo2011Protocols
{
int CapillarySpeed(CZarvoAssayEngine* engine)
{
    int speed = 0;
    if (!engine || engine->GetCapillaryRunSpeed(speed) != 0)
        return 0;
    return speed;
}

void LogSampleStart(CZarvoAssayEngine* engine, int sampleNumber)
{
    if (!engine)
        return;
    engine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1").arg(sampleNumber));
    // An engine that does not implement the interface gets just the log entry. The status entry
    // above does not disturb the new starting total, which counts warnings and errors only.
    if (auto* keeper = dynamic_cast<IZarvo2011SampleStart*>(engine))
        keeper->UpdateLastNumErrWarnings();
}

void WarnOfMaximumVelocity(CZarvoAssayEngine* engine, CZarvoEventDetection* detection)
{
    CZarvoEventRepository* repository = detection ? detection->GetEventRepository() : nullptr;
    const int count = repository ? repository->GetBoundedVelocityEventCount() : 0;
    if (engine && count > 0)
        engine->AddLogEntry(ZarvoLogWarning, QStringLiteral("Maximum Velocity Exceeded For %1 Events").arg(count));
}

void SetTimeBySpeed(ZarvoStepTable::Steps& steps, int number, int speed, long one, long two, long fiveOrTen,
                    long other)
{
    // In the sampling protocol's call, speed 2 picks 8000 and speed 5 picks 4000, while an
    // unreadable speed (0) picks -1 and keeps the table's own time.
    const long ms = speed == 1 ? one : speed == 2 ? two : (speed == 5 || speed == 10) ? fiveOrTen : other;
    if (ms >= 0)
        ZarvoStepTable::SetStepTime(steps, number, ms);
}
} // namespace Zarvo2011Protocols

// ---- adjust settings ---------------------------------------------------------------------------------

// OnService runs the steps itself, after the tray's loading phase: the base tick must not start them first.
CZarvo2011PlateAdjustSettingsProtocol::CZarvo2011PlateAdjustSettingsProtocol(Timing timing)
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3")),
      m_Timing(std::move(timing))
{
}

int CZarvo2011PlateAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // MakeSteps is pure virtual, so it cannot be called from the constructor; by Create the
    // derived class is complete.
    m_vecSteps = MakeSteps();
    return 0;
}

void CZarvo2011PlateAdjustSettingsProtocol::ApplyCapillarySpeed()
{
    const int speed = Zarvo2011Protocols::CapillarySpeed(m_pEngine);
    // Speed 1 gives 12000 and speed 2 gives 10000; all others, including the 0 of a failed read,
    // give 6000.
    ZarvoStepTable::SetStepTime(m_vecSteps, m_Timing.steadyFlowStep, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    const auto& restart = m_Timing.restartSteps;
    // The new step time is stored in any state, but the hardware is touched only while the
    // protocol is running in one of the listed steps.
    if (m_pRunDriver && m_nStatus == ProtocolRunning &&
        std::find(restart.begin(), restart.end(), m_nCurrentStepNumber) != restart.end())
    {
        // The flow rate is set before the run is prepared and started, so the restarted run uses
        // the new speed.
        m_pRunDriver->SetFlowRate(speed);
        m_pRunDriver->PrepareForCapillaryRun();
        m_pRunDriver->StartCapillaryRun();
    }
}

int CZarvo2011PlateAdjustSettingsProtocol::OnStart()
{
    // Cleared on each start, or one aborted run would suppress the completion entry of later ones.
    m_bAborted = false;
    const int result = CZarvoProtocol::OnStart();
    ApplyCapillarySpeed();
    return result;
}

int CZarvo2011PlateAdjustSettingsProtocol::OnService()
{
    // In automation mode the end of settings only passes.
    return ServicePreparationThenSteps([this] {
        if (m_pEngine && m_pEngine->GetAutomationMode())
            ZarvoStepTable::SetStepTime(m_vecSteps, m_Timing.automationStep, 100);
    });
}

int CZarvo2011PlateAdjustSettingsProtocol::OnAbort()
{
    // Set before the base abort, so OnComplete already sees it should the abort lead there.
    m_bAborted = true;
    return CZarvoAdjustSettingsProtocolTivan96::OnAbort();
}

int CZarvo2011PlateAdjustSettingsProtocol::OnComplete()
{
    // The call names CZarvoProtocol directly, so any completion work of the Tivan96 base is
    // bypassed.
    CZarvoProtocol::OnComplete();
    if (m_pEngine)
    {
        // The host is told of the end after an abort as well; only the log entry below is held
        // back.
        if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
            complete(CZarvoAssayEngine::GetHostContext());
        if (!m_bAborted)
            m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    }
    return 0;
}

// ---- sampling ---------------------------------------------------------------------------------------------

CZarvo2011PlateSamplingProtocol::CZarvo2011PlateSamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvo2011PlateSamplingProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // The raw-data rate is read from the instrument driver here, once, so a later change of rate
    // does not reach the steps until Create runs again.
    m_vecSteps = ZarvoStepTables::PlateSampling(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
    return 0;
}

int CZarvo2011PlateSamplingProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    Zarvo2011Protocols::SetTimeBySpeed(m_vecSteps, 4, Zarvo2011Protocols::CapillarySpeed(m_pEngine), 10000, 8000, 4000, -1);
    // The counter is still that of the previous sample: at 4 the log reads Sample # 5.
    Zarvo2011Protocols::LogSampleStart(m_pEngine, m_pEngine ? m_pEngine->GetSampleCounter() + 1 : 1);
    return result;
}

int CZarvo2011PlateSamplingProtocol::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

int CZarvo2011PlateSamplingProtocol::OnComplete()
{
    CZarvoProtocol::OnComplete();
    Zarvo2011Protocols::WarnOfMaximumVelocity(m_pEngine, m_pEventDetection);
    return 0;
}

void CZarvo2011PlateSamplingProtocol::ChangeMaxTimeToAcquire(long ms)
{
    ZarvoStepTable::SetStepTime(m_vecSteps, 7, ms);
}
