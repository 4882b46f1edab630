#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"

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

void CZarvoQuickCleanProtocolTivan96::BuildSteps()
{
    AllocateSteps(9);
    SetStep(1, "Prepare to QuickClean System", 0, true);
    SetStep(2, "Reset Pump", 10000, true);
    SetStep(3, "Pump Reset", 1000, true);
    SetStep(4, "Waste Cycle", 10000, true);
    SetStep(5, "End of Waste Cycle", 1000, true);
    SetStep(6, "Cleaning System...", 30000, true);
    SetStep(7, "End of Cleaning", 1000, true);
    SetStep(8, "Waste Cycle", 10000, true);
    SetStep(9, "Quick Clean Completed", 0, true);
}

void CZarvoQuickCleanProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoQuickCleanProtocol::ReinitializeProtocolState();
    m_loadState = 0;
    m_loadInProgress = false;
    m_cleanRow = 0;
    m_cleanColumn = kDefaultTube;
    m_useDefaultTube = false;
}

int CZarvoQuickCleanProtocolTivan96::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pProtocolEngine = engine->GetProtocolEngine();
    if (CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver())
        m_pLoadDriver = driver->GetLoadDriver();
    m_loadState = 0;
    m_useDefaultTube = false;
    return CZarvoQuickCleanProtocol::Create(engine);
}

void CZarvoQuickCleanProtocolTivan96::EnterLogged(int n)
{
    Enter(n);
    const ZarvoProtocolStep* step = Step(n);
    LogWorklistMessage(4, "*** STATUS: %s", step ? step->description.c_str() : "");
}

void CZarvoQuickCleanProtocolTivan96::Complete()
{
    if (m_pEngine)
        if (ZarvoEngineCallback callback = m_pEngine->CallQuickCleanComplete())
            reinterpret_cast<void (*)(intptr_t)>(callback)(Host());
}

void CZarvoQuickCleanProtocolTivan96::Abandon()
{
    Complete();
    if (!m_pProtocolEngine || m_pProtocolEngine->AbortProtocol(this) != 0)
        OnAbort();
}

// First call: the position; then the move; then the loader's busy bit until it clears.
int CZarvoQuickCleanProtocolTivan96::GetAndLoadWell()
{
    if (m_loadInProgress)
        return 0;
    m_loadInProgress = true;
    if (m_loadState == 0)
    {
        if (m_useDefaultTube)
        {
            m_cleanRow = 0;
            m_cleanColumn = kDefaultTube;
        }
        else
        {
            ZarvoEngineCallback callback = m_pEngine ? m_pEngine->CallQuickCleanWellSelection() : nullptr;
            int row = 0;
            int column = 0;
            if (!callback || !reinterpret_cast<bool (*)(intptr_t, int*, int*)>(callback)(Host(), &row, &column))
            {
                Abandon();
                return 0;
            }
            m_cleanRow = row;
            m_cleanColumn = column;
        }
        if (const int result = LoadPlatePosition(*m_pLoadDriver, m_pEngine, m_cleanRow, m_cleanColumn, "quick clean"))
        {
            Abandon();
            return result;
        }
        m_loadState = 1;
        m_loadInProgress = false;
        return 0;
    }
    int word = 0;
    if (const int result = m_pLoadDriver->GetStatus(word))
    {
        // A loader that cannot be asked would keep the protocol waiting for ever.
        Abandon();
        return result;
    }
    m_loadInProgress = false;
    if ((word & kLoadBit) == 0)
        m_nStepIndex = 1;
    return 0;
}

int CZarvoQuickCleanProtocolTivan96::OnService()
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
        Log("Quick Clean Protocol Started");
        m_nCurrentStep = 1;
        if (m_pEngine)
            if (ZarvoEngineCallback callback = m_pEngine->CallStartQuickClean())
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
        r = run.SetLaserLineState(0, true);
        if (r == 0)
            r = Move(kPlateFlowRate, &R::PrepareForReset, &R::StartReset);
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
        r = Move(kPlateFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    case 5:
        if (Waiting(R::kWaste))
            return 0;
        EnterLogged(5);
        r = run.Abort();
        break;
    case 6:
        if (Waiting(0))
            return 0;
        EnterLogged(6);
        r = Move(kPlateCleaningFlowRate, &R::PrepareForCapillaryRun, &R::StartCapillaryRun);
        break;
    case 7:
        if (Waiting(R::kCapillaryRun))
            return 0;
        EnterLogged(7);
        r = run.Abort();
        break;
    case 8:
        if (Waiting(0))
            return 0;
        EnterLogged(8);
        r = Move(kPlateFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    case 9:
    {
        if (Waiting(R::kWaste))
            return 0;
        ZarvoDriverCallbacks::ShowProtocolStatusMsg("Quick Clean Completed", 0, 0);
        m_nCurrentStep = 9;
        LogWorklistMessage(4, "*** STATUS: Quick Clean Complete.");
        Log(Step(9)->description);
        Log("Quick Clean Protocol Completed");
        const int result = run.Abort();
        m_nStepStartTick = TickCount();
        m_nStepIndex = 10;
        return result;
    }
    default:
        ZarvoDriverCallbacks::ShowProtocolStatusMsg("Quick Clean Completed", 0, 0);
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
