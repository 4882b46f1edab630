/*
 * Cleans the single-tube instrument by running a table of four moves through ServiceMoves once the
 * operator has confirmed the prompt. Indices 2 to 8 belong to that table; index 1 shows the prompt
 * and index 9 ends the protocol here, so that the last Abort can be followed by the completion
 * lines and the reinitialisation.
 */
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"

#include "legacy/drivers/CZarvoRunDriver.h"

namespace ZarvoLegacy
{
int CZarvoQuickCleanProtocol::GetProtocolName(std::string& name) const
{
    name = "Quick Clean Protocol";
    return 0;
}

void CZarvoQuickCleanProtocol::BuildSteps()
{
    AllocateSteps(9);
    // A time of 0 means no limit: the prompt stays until the operator goes on.
    SetStep(1, "MSG::Load Sample Tube Containing Cleaning Solution. ", 0, true);
    SetStep(2, "Reset Pump", 10000, true);
    SetStep(3, "Pump Reset", 1000, true);
    SetStep(4, "Waste Cycle", 10000, true);
    SetStep(5, "End of Waste Cycle", 1000, true);
    SetStep(6, "Cleaning System...", 30000, true);
    SetStep(7, "End of Cleaning", 1000, true);
    SetStep(8, "Waste Cycle", 10000, true);
    SetStep(9, "Ready for Sample", 0, true);
}

int CZarvoQuickCleanProtocol::OnService()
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
    // Step 2 waits for the operator's confirmation, however long it takes.
    static const ZarvoFluidicsMove kMoves[] = {
        {kFlowRate, &R::PrepareForReset, &R::StartReset, R::kReset, true},
        {kFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
        {kCleaningFlowRate, &R::PrepareForCapillaryRun, &R::StartCapillaryRun, R::kCapillaryRun},
        {kFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
    };
    // The moves start at the even indices 2, 4, 6 and 8 and stop at the odd ones after them. Index
    // 9 would stop the fourth move, so the test below keeps it from ServiceMoves.
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    if (m_nStepIndex == 1)
    {
        Log("Quick Clean Protocol Started");
        ShowPrompt();
        ++m_nStepIndex;
        return 0;
    }
    // Step 9, the last move's end, is the protocol's end.
    if (int r = 0; m_nStepIndex < 9 && ServiceMoves(2, kMoves, 4, r))
        return r;
    // Step 8 is still current, so its 10000 bounds this wait for the waste bit.
    if (Waiting(R::kWaste))
        return 0;
    Log(Step(9)->description);
    m_nCurrentStep = 9;
    const int result = m_pRunDriver->Abort();
    ReinitializeProtocolState();
    Log("Quick Clean Protocol Completed");
    return result;
}
} // namespace ZarvoLegacy
