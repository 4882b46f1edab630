/*
 * Runs a single-tube backflush, moving on by at most one step per service call. BuildSteps lays
 * down the texts and times, and OnService follows them with m_nStepIndex, the step to enter next:
 * step 1 shows the prompt, ServiceMoves takes steps 2 to 7, and step 8 ends the run. A failing
 * base check, a null run driver and the normal end all go through ReinitializeProtocolState.
 */
#include "legacy/protocols/CZarvoBackFlushProtocol.h"

#include "legacy/drivers/CZarvoRunDriver.h"

namespace ZarvoLegacy
{
int CZarvoBackFlushProtocol::GetProtocolName(std::string& name) const
{
    name = "Back Flush Protocol";
    return 0;
}

void CZarvoBackFlushProtocol::BuildSteps()
{
    AllocateSteps(9);
    SetStep(
        1, "MSG::Load Sample Tube with 20% bleach to Backflush System. ##TITLE::Prepare to Backflush System ",
        0, true);
    SetStep(2, "Resetting Pump", 40000, true);
    SetStep(3, "Pump Reset", 1000, true);
    SetStep(4, "Backflushing...", 5000, true);
    SetStep(5, "End of Backflush", 100, true);
    SetStep(6, "Waste Cycle", 10000, true);
    SetStep(7, "End of Waste Cycle", 1000, true);
    SetStep(8, "Ready for Sample", 0, true);
    // The ninth entry stays empty: number 0, nothing to show, never entered.
    m_Steps[8] = ZarvoProtocolStep{};
}

int CZarvoBackFlushProtocol::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return r;
    }
    if (!m_pRunDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    using R = CZarvoRunDriver;
    static const ZarvoFluidicsMove kMoves[] = {
        {kFlowRate, &R::PrepareForReset, &R::StartReset, R::kReset},
        {kPushFlowRate, &R::PrepareForBackFlush, &R::StartBackFlush, R::kBackFlush},
        {kFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
    };
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    if (m_nStepIndex == 1)
    {
        Log("Backflush Protocol Started");
        ShowPrompt();
        ++m_nStepIndex;
        return 0;
    }
    // Three moves take two indexes each, so 2 to 7 are handled here: index 4 starts the backflush,
    // 5 stops it. At index 8 ServiceMoves returns false and control goes on to the final pause.
    if (int r = 0; ServiceMoves(2, kMoves, 3, r))
        return r;
    if (Waiting(0))
        return 0;
    Enter(8);
    ReinitializeProtocolState();
    Log("Backflush Protocol completed");
    return 0;
}
} // namespace ZarvoLegacy
