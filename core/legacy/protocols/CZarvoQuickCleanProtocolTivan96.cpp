/*
 * Runs the plate instrument's quick clean in three phases told apart by the step index. At 0 the
 * loader brings the cleaning position, from 1 to 9 the fluidic steps run, and at 10 the completion
 * text stays up until the host is told. The loader and host calls come from the shared base
 * template, which reads this cleaning's names and callbacks from kQuickClean.
 */
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"

#include "legacy/drivers/CZarvoRunDriver.h"

namespace ZarvoLegacy
{
namespace
{
// The base keeps a reference to this form, not a copy, so it has to outlive every protocol object;
// at namespace scope it does.
const ZarvoLoaderCleaningForm kQuickClean {CZarvoQuickCleanProtocolTivan96::kDefaultTube,
                                           "quick clean",
                                           "Quick Clean Protocol Started",
                                           "Quick Clean Completed",
                                           &CZarvoAssayEngine::CallQuickCleanWellSelection,
                                           &CZarvoAssayEngine::CallStartQuickClean,
                                           &CZarvoAssayEngine::CallQuickCleanComplete};
} // namespace

CZarvoQuickCleanProtocolTivan96::CZarvoQuickCleanProtocolTivan96() : CZarvoLoaderCleaningProtocol(kQuickClean) {}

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

// First call: the position and the move; then the loader's busy bit until it clears.
int CZarvoQuickCleanProtocolTivan96::GetAndLoadWell()
{
    // The flag is raised before the host is asked for a position and lowered on a normal return,
    // so a tick that arrives while that call is still open cannot ask or move the loader a second
    // time.
    if (m_loadInProgress)
        return 0;
    m_loadInProgress = true;
    if (m_loadState == 0)
    {
        if (!ChoosePosition())
            return 0;
        if (const int result = LoadPosition())
            return result;
        m_loadState = 1;
        m_loadInProgress = false;
        return 0;
    }
    bool busy = false;
    if (const int result = LoaderBusy(busy))
        return result;
    m_loadInProgress = false;
    // Index 1 lets the next tick start the fluidic steps; while the load bit is set the index
    // stays 0 and the loader is asked again.
    if (!busy)
        m_nStepIndex = 1;
    return 0;
}

int CZarvoQuickCleanProtocolTivan96::OnService()
{
    bool done = false;
    if (const int r = CheckService(done); done)
        return r;
    using R = CZarvoRunDriver;
    static const ZarvoFluidicsMove kMoves[] = {
        {kPlateFlowRate, &R::PrepareForReset, &R::StartReset, R::kReset, true},
        {kPlateFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
        {kPlateCleaningFlowRate, &R::PrepareForCapillaryRun, &R::StartCapillaryRun, R::kCapillaryRun},
        {kPlateFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
    };
    if (m_nStepIndex == 0)
        return GetAndLoadWell();
    if (m_nStepIndex == 1)
    {
        StartSteps();
        ++m_nStepIndex;
        return 0;
    }
    // Step 9, the last move's end, is the completion's.
    if (int r = 0; m_nStepIndex < 9 && ServiceMoves(2, kMoves, 4, r))
        return r;
    // Has to come before the wait below, which belongs to step 9; at index 10 only the completion
    // delay is left.
    if (m_nStepIndex > 9)
        return FinishAfterDelay();
    if (Waiting(R::kWaste))
        return 0;
    ZarvoDriverCallbacks::ShowProtocolStatusMsg("Quick Clean Completed", 0, 0);
    m_nCurrentStep = 9;
    LogWorklistMessage(4, "*** STATUS: Quick Clean Complete.");
    Log(Step(9)->description);
    Log("Quick Clean Protocol Completed");
    const int result = m_pRunDriver->Abort();
    // The clock restarts after the Abort, so the 700 ms count from the end of the cleaning:
    // restarted at 50000, the host is told on the first tick past 50700.
    m_nStepStartTick = TickCount();
    m_nStepIndex = 10;
    return result;
}
} // namespace ZarvoLegacy
