#include "legacy/runner/CZarvoProtocol.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "platform/ZarvoClock.h"

namespace ZarvoLegacy
{
CZarvoProtocol::~CZarvoProtocol()
{
    // An engine that has gone took its timers with it; one that lives must not tick a freed protocol.
    CZarvoProtocolEngine* engine =
        m_pProtocolEngine && CZarvoProtocolTimerRegistry::Instance().IsLive(m_pProtocolEngine) ? m_pProtocolEngine
                                                                                                : nullptr;
    if (m_pChildProtocol)
    {
        if (engine)
        {
            engine->AbortProtocol(m_pChildProtocol);
            engine->Forget(m_pChildProtocol);
        }
        delete m_pChildProtocol;
        m_pChildProtocol = nullptr;
    }
    if (engine)
        engine->Forget(this);
}

uint32_t CZarvoProtocol::TickCount()
{
    return static_cast<uint32_t>(CZarvoTimerService::InstrumentMs());
}

void CZarvoProtocol::ReinitializeProtocolState()
{
    m_nStatus = kIdle;
    m_nStepIndex = 0;
    m_nCurrentStep = 0;
    m_nServiceCount = 0;
    m_nStepStartTick = 0;
    m_bForcedNextStep = false;
    // Kept as the system has it (GetServiceInterval reads 0); the engine times a 0 at the default.
    m_nServiceInterval = 0;
}

int CZarvoProtocol::SetServiceInterval(int ms)
{
    if (ms < -1)
        return 6;
    m_nServiceInterval = ms == -1 ? m_nDefaultServiceInterval : ms;
    return 0;
}

const ZarvoProtocolStep* CZarvoProtocol::Step(int number) const
{
    if (number < 1 || number > static_cast<int>(m_Steps.size()))
        return nullptr;
    return &m_Steps[static_cast<size_t>(number - 1)];
}

void CZarvoProtocol::AllocateSteps(int count)
{
    m_Steps.assign(static_cast<size_t>(count > 0 ? count : 0), ZarvoProtocolStep{});
    m_nStepCount = static_cast<int>(m_Steps.size());
    for (int i = 0; i < m_nStepCount; ++i)
        m_Steps[static_cast<size_t>(i)].number = i + 1;
}

void CZarvoProtocol::SetStep(int number, const std::string& description, int timeAllocated, bool allowForced)
{
    if (number < 1 || number > m_nStepCount)
        return;
    ZarvoProtocolStep& step = m_Steps[static_cast<size_t>(number - 1)];
    step.description = description;
    step.timeAllocated = timeAllocated;
    step.allowForcedNextStep = allowForced;
}

void CZarvoProtocol::EnterStep()
{
    m_nCurrentStep = m_nStepIndex;
    m_nStepStartTick = TickCount();
    m_bForcedNextStep = false;
}

int CZarvoProtocol::GetStepNumber() const
{
    if (m_nCurrentStep == kChildStep)
        return m_pChildProtocol ? m_pChildProtocol->GetStepNumber() : 0;
    return m_nCurrentStep;
}

int CZarvoProtocol::GetStepDescription(std::string& description) const
{
    description.clear();
    if (m_nCurrentStep == 0)
        return 0;
    if (m_nCurrentStep == kChildStep)
        return m_pChildProtocol ? m_pChildProtocol->GetStepDescription(description) : 1;
    if (const ZarvoProtocolStep* step = Step(m_nCurrentStep))
        description = step->description;
    return 0;
}

int32_t CZarvoProtocol::GetStepTimeRemaining() const
{
    if (m_nCurrentStep == 0)
        return 0;
    if (m_nCurrentStep == kChildStep)
        return m_pChildProtocol ? m_pChildProtocol->GetStepTimeRemaining() : 0;
    const ZarvoProtocolStep* step = Step(m_nCurrentStep);
    if (!step || step->timeAllocated == 0)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(step->timeAllocated) - StepElapsed());
}

int CZarvoProtocol::GetStepTimeAllocated() const
{
    if (m_Steps.empty() || m_nCurrentStep == 0)
        return 0;
    if (m_nCurrentStep == kChildStep)
        return m_pChildProtocol ? m_pChildProtocol->GetStepTimeAllocated() : 0;
    const ZarvoProtocolStep* step = Step(m_nCurrentStep);
    return step ? step->timeAllocated : 0;
}

bool CZarvoProtocol::AllowForcedNextStep() const
{
    if (m_Steps.empty() || m_nCurrentStep == 0)
        return false;
    if (m_nCurrentStep == kChildStep)
        return m_pChildProtocol ? m_pChildProtocol->AllowForcedNextStep() : false;
    const ZarvoProtocolStep* step = Step(m_nCurrentStep);
    return step && step->allowForcedNextStep;
}

int CZarvoProtocol::NextStep()
{
    m_bForcedNextStep = true;
    return 0;
}

int CZarvoProtocol::OnStart()
{
    m_nStatus = kRunning;
    m_nStartTime = ZarvoClock::WallSeconds();
    m_nStartTick = TickCount();
    return 0;
}

int CZarvoProtocol::OnService()
{
    if (m_nStatus != kRunning)
        return 1;
    ++m_nServiceCount;
    return 0;
}

int CZarvoProtocol::OnSuspend()
{
    m_nStatus = kSuspended;
    return 0;
}

int CZarvoProtocol::OnResume()
{
    m_nStatus = kRunning;
    return 0;
}

int CZarvoProtocol::OnAbort()
{
    if (m_pChildProtocol)
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        delete m_pChildProtocol;
        m_pChildProtocol = nullptr;
    }
    m_nStatus = kAborted;
    m_nServiceCount = 0;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    // Through the virtual call, so that a subclass's own state is reset too.
    ReinitializeProtocolState();
    return 0;
}

int CZarvoProtocol::GetStartTime(int64_t& time) const
{
    if (m_nStatus == kIdle || m_nStatus == kAborted)
        return 5;
    time = m_nStartTime;
    return 0;
}

int CZarvoProtocol::GetRunTime() const
{
    if (m_nStatus == kIdle || m_nStatus == kAborted)
        return 0;
    return static_cast<int>(TickCount() - m_nStartTick);
}

int CZarvoProtocol::GetServiceCount() const
{
    if (m_nStatus == kIdle || m_nStatus == kAborted)
        return 0;
    return m_nServiceCount;
}

void CZarvoProtocol::ChangeStepDescription(int index, const std::string& text)
{
    if (index >= 0 && index < m_nStepCount && index < static_cast<int>(m_Steps.size()))
        m_Steps[static_cast<size_t>(index)].description = text;
}
} // namespace ZarvoLegacy
