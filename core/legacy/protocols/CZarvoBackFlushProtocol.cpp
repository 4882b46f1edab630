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
    CZarvoRunDriver& run = *m_pRunDriver;
    using R = CZarvoRunDriver;
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    int r = 0;
    switch (m_nStepIndex)
    {
    case 1:
        Log("Backflush Protocol Started");
        ShowPrompt();
        break;
    case 2:
        if (!m_bForcedNextStep)
            return 0;
        Enter(2);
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
        r = Move(kPushFlowRate, &R::PrepareForBackFlush, &R::StartBackFlush);
        break;
    case 5:
        if (Waiting(R::kBackFlush))
            return 0;
        Enter(5);
        r = run.Abort();
        break;
    case 6:
        if (Waiting(0))
            return 0;
        Enter(6);
        r = Move(kFlowRate, &R::PrepareForWaste, &R::StartWaste);
        break;
    case 7:
        if (Waiting(R::kWaste))
            return 0;
        Enter(7);
        r = run.Abort();
        break;
    default:
        if (Waiting(0))
            return 0;
        Enter(8);
        ReinitializeProtocolState();
        Log("Backflush Protocol completed");
        return 0;
    }
    if (Failed(r))
        return r;
    ++m_nStepIndex;
    return 0;
}
} // namespace ZarvoLegacy
