/*
 * Holds the polling machinery of protocols that run pump moves from a step table. Create must come
 * first, as it binds the engine and run driver and builds the table. After that m_nStepIndex names
 * the step to enter next, while m_nCurrentStep and m_nStepStartTick belong to the step whose time
 * is running. ServiceMoves uses Waiting to decide when to go on, Move to start a move and Failed
 * to reset the state on an error.
 */
#include "legacy/protocols/CZarvoFluidicsProtocol.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"

namespace ZarvoLegacy
{
namespace
{
constexpr int kStatusEntry = 2;
}

int CZarvoFluidicsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

int CZarvoFluidicsProtocol::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    if (engine->GetInstrumentDriver())
        m_pRunDriver = engine->GetRunDriver();
    BuildSteps();
    return 0;
}

void CZarvoFluidicsProtocol::Log(const std::string& text)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(kStatusEntry, text);
}

void CZarvoFluidicsProtocol::Enter(int n)
{
    m_nCurrentStep = n;
    m_nStepStartTick = TickCount();
    m_bForcedNextStep = false;
    const ZarvoProtocolStep* step = Step(n);
    Log(step ? step->description : std::string());
}

bool CZarvoFluidicsProtocol::Waiting(int bit) const
{
    if (m_bForcedNextStep)
        return false;
    const ZarvoProtocolStep* step = Step(m_nCurrentStep);
    if (!step)
        return false;
    // A step's time of 0 is no limit: a pause then has nothing to wait for, a move waits for its bit alone.
    const bool timed = step->timeAllocated > 0;
    // Whichever comes first ends the wait: with 5000 allocated, a move whose bit clears after 3000
    // ends then, and one still running is given up at 5000.
    if (timed && StepElapsed() >= static_cast<uint32_t>(step->timeAllocated))
        return false;
    if (bit == 0)
        return timed;
    int word = 0;
    m_pRunDriver->GetStatus(word);
    return (word & bit) != 0;
}

void CZarvoFluidicsProtocol::ShowPrompt()
{
    m_nCurrentStep = 1;
    const ZarvoProtocolStep* step = Step(1);
    // With no text there is nothing for the operator to confirm, so the step is forced on.
    if (!step || step->description.empty())
        m_bForcedNextStep = true;
}

bool CZarvoFluidicsProtocol::Failed(int result)
{
    if (result == 0)
        return false;
    ReinitializeProtocolState();
    return true;
}

int CZarvoFluidicsProtocol::Move(int rate, int (CZarvoRunDriver::*prepare)(), int (CZarvoRunDriver::*start)())
{
    if (const int r = m_pRunDriver->SetFlowRate(rate))
        return r;
    if (const int r = (m_pRunDriver->*prepare)())
        return r;
    return (m_pRunDriver->*start)();
}

bool CZarvoFluidicsProtocol::ServiceMoves(int first, const ZarvoFluidicsMove* moves, int count, int& result)
{
    // Even offsets start a move, odd ones stop it. With first = 2, index 5 gives at = 3, so
    // moves[1] is in its stop half.
    const int at = m_nStepIndex - first;
    if (at < 0 || at >= 2 * count)
        return false;
    result = 0;
    const ZarvoFluidicsMove& move = moves[at / 2];
    int r = 0;
    if (at % 2 == 0)
    {
        if (at == 0 ? !m_bForcedNextStep : Waiting(0))
            return true;
        EnterStep(m_nStepIndex);
        if (move.laserOn)
            r = m_pRunDriver->SetLaserLineState(0, true);
        if (r == 0)
            r = Move(move.rate, move.prepare, move.start);
    }
    else
    {
        if (Waiting(move.bit))
            return true;
        EnterStep(m_nStepIndex);
        r = m_pRunDriver->Abort();
    }
    // The index advances only on success, since Failed has already reset the state.
    if (Failed(r))
        result = r;
    else
        ++m_nStepIndex;
    return true;
}
} // namespace ZarvoLegacy
