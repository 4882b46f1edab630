/*
 * Drives the syringe to its reset end and then to waste, one stage a tick. The step index names
 * the stage due next, while the current step is the one whose clock Waiting reads, so a stage
 * waits out the step before it and then enters its own. A failed command ends the tick with its
 * result, after the state has been reinitialised.
 */
#include "legacy/protocols/CZarvoPumpResetProtocol.h"

#include "legacy/drivers/CZarvoRunDriver.h"

namespace ZarvoLegacy
{
int CZarvoPumpResetProtocol::GetProtocolName(std::string& name) const
{
    name = "Pump Reset Protocol";
    return 0;
}

void CZarvoPumpResetProtocol::BuildSteps()
{
    AllocateSteps(4);
    SetStep(1, "Pump Reset Cycle (Reset)", 10000, false);
    // A plain pause between the two moves: OnService waits on it with no status bit, so the time
    // or the operator ends it.
    SetStep(2, "Pump Reset Cycle", 100, false);
    SetStep(3, "Pump Reset Cycle (Waste)", 10000, false);
    SetStep(4, "End of Pump Reset Cycle", 100, false);
}

int CZarvoPumpResetProtocol::OnService()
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
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    switch (m_nStepIndex)
    {
    case 1:
    {
        // Set by hand, not through Enter, which would log the description ahead of the started
        // line and before the commands had succeeded.
        m_nCurrentStep = 1;
        m_nStepStartTick = TickCount();
        m_bForcedNextStep = false;
        int r = run.DisableEventDetection();
        if (r == 0)
            r = run.DisableRawDataCollection();
        if (r == 0)
            r = Move(kFlowRate, &CZarvoRunDriver::PrepareForReset, &CZarvoRunDriver::StartReset);
        if (Failed(r))
            return r;
        Log("Pump Reset Protocol Started");
        Log(Step(1)->description);
        break;
    }
    case 2:
        // Step 1 is still current, so its 10000 bounds the wait if the reset bit does not clear.
        if (Waiting(CZarvoRunDriver::kReset))
            return 0;
        Enter(2);
        if (const int r = run.Abort(); Failed(r))
            return r;
        break;
    case 3:
        if (Waiting(0))
            return 0;
        Enter(3);
        if (const int r = Move(kFlowRate, &CZarvoRunDriver::PrepareForWaste, &CZarvoRunDriver::StartWaste);
            Failed(r))
            return r;
        break;
    default:
    {
        if (Waiting(CZarvoRunDriver::kWaste))
            return 0;
        m_nCurrentStep = 4;
        Log(Step(4)->description);
        const int result = run.Abort();
        ReinitializeProtocolState();
        Log("Pump Reset Protocol Completed");
        return result;
    }
    }
    ++m_nStepIndex;
    return 0;
}
} // namespace ZarvoLegacy
