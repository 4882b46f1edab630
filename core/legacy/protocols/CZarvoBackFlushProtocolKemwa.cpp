#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/ZarvoPlatePositionLoad.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"

namespace ZarvoLegacy
{
namespace
{
constexpr int kLoadBit = 0x02;

intptr_t Host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}
} // namespace

void CZarvoBackFlushProtocolKemwa::BuildSteps()
{
    AllocateSteps(9);
    SetStep(1, "Prepare to Backflush System", 0, true);
    SetStep(2, "Resetting Pump", 40000, true);
    SetStep(3, "Pump Reset", 1000, true);
    SetStep(4, "Backflushing...", 5000, true);
    SetStep(5, "End of Backflush", 100, true);
    SetStep(6, "Waste Cycle", 10000, true);
    SetStep(7, "End of Waste Cycle", 1000, true);
    SetStep(8, "Backflush Completed", 0, true);
    m_Steps[8] = ZarvoProtocolStep{};
}

void CZarvoBackFlushProtocolKemwa::ReinitializeProtocolState()
{
    CZarvoBackFlushProtocol::ReinitializeProtocolState();
    m_loadState = 0;
    m_loadInProgress = false;
    m_backflushRow = 0;
    m_backflushColumn = kDefaultTube;
    m_useDefaultTube = false;
}

int CZarvoBackFlushProtocolKemwa::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pProtocolEngine = engine->GetProtocolEngine();
    if (CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver())
        m_pLoadDriver = driver->GetLoadDriver();
    m_loadState = 0;
    m_useDefaultTube = false;
    return CZarvoBackFlushProtocol::Create(engine);
}

void CZarvoBackFlushProtocolKemwa::EnterLogged(int n)
{
    Enter(n);
    const ZarvoProtocolStep* step = Step(n);
    LogWorklistMessage(4, "*** STATUS: %s", step ? step->description.c_str() : "");
}

void CZarvoBackFlushProtocolKemwa::Complete()
{
    if (m_pEngine)
        if (ZarvoEngineCallback callback = m_pEngine->CallBackflushComplete())
            reinterpret_cast<void (*)(intptr_t)>(callback)(Host());
}

// The host refused or the loader failed: the host hears the backflush is over, the protocol ends.
void CZarvoBackFlushProtocolKemwa::Abandon()
{
    Complete();
    if (!m_pProtocolEngine || m_pProtocolEngine->AbortProtocol(this) != 0)
        OnAbort();
}

int CZarvoBackFlushProtocolKemwa::GetAndLoadWell()
{
    if (m_loadInProgress)
        return 0;
    m_loadInProgress = true;
    int result = 0;
    switch (m_loadState)
    {
    case 0:
        break;
    case 1:
        if (m_useDefaultTube)
        {
            m_backflushRow = 0;
            m_backflushColumn = kDefaultTube;
        }
        else
        {
            ZarvoEngineCallback callback = m_pEngine ? m_pEngine->CallBackFlushWellSelection() : nullptr;
            int row = 0;
            int column = 0;
            if (!callback || !reinterpret_cast<bool (*)(intptr_t, int*, int*)>(callback)(Host(), &row, &column))
            {
                Abandon();
                return 0;
            }
            m_backflushRow = row;
            m_backflushColumn = column;
        }
        break;
    case 2:
        result = LoadPlatePosition(*m_pLoadDriver, m_pEngine, m_backflushRow, m_backflushColumn, "backflush");
        if (result != 0)
        {
            Abandon();
            return result;
        }
        break;
    case 3:
    {
        int word = 0;
        result = m_pLoadDriver->GetStatus(word);
        if (result != 0)
        {
            // A loader that cannot be asked would keep the protocol waiting for ever.
            Abandon();
            return result;
        }
        m_loadInProgress = false;
        if (word & kLoadBit)
            return 0;
        m_nStepIndex = 1;
        return 0;
    }
    default:
        m_loadInProgress = false;
        return 5;
    }
    ++m_loadState;
    m_loadInProgress = false;
    return 0;
}

int CZarvoBackFlushProtocolKemwa::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return r;
    }
    // Without the loader or the run driver nothing here can be commanded.
    if (!m_pRunDriver || !m_pLoadDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    if (m_nStepIndex == 0)
        return GetAndLoadWell();
    CZarvoRunDriver& run = *m_pRunDriver;
    using R = CZarvoRunDriver;
    int r = 0;
    switch (m_nStepIndex)
    {
    case 1:
    {
        Log("Backflush Protocol Started");
        m_nCurrentStep = 1;
        if (m_pEngine)
            if (ZarvoEngineCallback callback = m_pEngine->CallStartBackflush())
                reinterpret_cast<void (*)(intptr_t, void*)>(callback)(Host(), this);
        const ZarvoProtocolStep* step = Step(1);
        if (!step || step->description.empty())
            m_bForcedNextStep = true;
        break;
    }
    case 2:
        if (!m_bForcedNextStep)
            return 0;
        EnterLogged(2);
        r = Move(kResetFlowRate, &R::PrepareForReset, &R::StartReset);
        break;
    case 3:
        if (Waiting(R::kReset))
            return 0;
        EnterLogged(3);
        r = run.Abort();
        break;
    case 4:
        if (Waiting(0))
            return 0;
        EnterLogged(4);
        r = Move(kPushFlowRate, &R::PrepareForBackFlush, &R::StartBackFlush);
        break;
    case 5:
        if (Waiting(R::kBackFlush))
            return 0;
        EnterLogged(5);
        r = run.Abort();
        break;
    case 6:
        if (Waiting(0))
            return 0;
        EnterLogged(6);
        r = Move(kResetFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    case 7:
        if (Waiting(R::kWaste))
            return 0;
        EnterLogged(7);
        r = run.Abort();
        break;
    case 8:
        if (Waiting(0))
            return 0;
        ZarvoDriverCallbacks::ShowProtocolStatusMsg("Backflush Completed", 0, 0);
        m_nCurrentStep = 8;
        m_nStepStartTick = TickCount();
        LogWorklistMessage(4, "*** STATUS: Backflush complete.");
        Log("Backflush Completed");
        m_nStepIndex = 9;
        Log("Backflush Protocol Completed");
        return 0;
    default:
        ZarvoDriverCallbacks::ShowProtocolStatusMsg("Backflush Completed", 0, 0);
        if (TickCount() - m_nStepStartTick > kCompletionDelayMs)
        {
            Complete();
            ReinitializeProtocolState();
        }
        return 0;
    }
    if (Failed(r))
        return r;
    ++m_nStepIndex;
    return 0;
}
} // namespace ZarvoLegacy
