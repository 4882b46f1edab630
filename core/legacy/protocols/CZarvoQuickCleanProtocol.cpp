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
    CZarvoRunDriver& run = *m_pRunDriver;
    using R = CZarvoRunDriver;
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    int r = 0;
    switch (m_nStepIndex)
    {
    case 1:
        Log("Quick Clean Protocol Started");
        ShowPrompt();
        break;
    case 2:
        // The operator's confirmation, however long it takes.
        if (!m_bForcedNextStep)
            return 0;
        Enter(2);
        r = run.SetLaserLineState(0, true);
        if (r == 0)
            r = Move(kFlowRate, &R::PrepareForReset, &R::StartReset);
        break;
    case 3:
        if (Waiting(R::kReset))
            return 0;
        Enter(3);
        r = run.Abort();
        break;
    case 4:
        if (Waiting(0))
            return 0;
        Enter(4);
        r = Move(kFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    case 5:
        if (Waiting(R::kWaste))
            return 0;
        Enter(5);
        r = run.Abort();
        break;
    case 6:
        if (Waiting(0))
            return 0;
        Enter(6);
        r = Move(kCleaningFlowRate, &R::PrepareForCapillaryRun, &R::StartCapillaryRun);
        break;
    case 7:
        if (Waiting(R::kCapillaryRun))
            return 0;
        Enter(7);
        r = run.Abort();
        break;
    case 8:
        if (Waiting(0))
            return 0;
        Enter(8);
        r = Move(kFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    default:
    {
        if (Waiting(R::kWaste))
            return 0;
        Log(Step(9)->description);
        m_nCurrentStep = 9;
        const int result = run.Abort();
        ReinitializeProtocolState();
        Log("Quick Clean Protocol Completed");
        return result;
    }
    }
    if (Failed(r))
        return r;
    ++m_nStepIndex;
    return 0;
}
} // namespace ZarvoLegacy
