/*
 * Brings a tube or well to the capillary, then runs the pump reset, backflush and waste moves.
 * While m_nStepIndex is 0, OnService passes its calls to GetAndLoadWell, which keeps its own stage
 * in m_loadState; once the loader is idle the index becomes 1 and the table's steps begin. Index 9
 * marks a completed run that only has FinishAfterDelay left.
 */
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"

#include "legacy/drivers/CZarvoRunDriver.h"

namespace ZarvoLegacy
{
namespace
{
const ZarvoLoaderCleaningForm kBackflush {CZarvoBackFlushProtocolKemwa::kDefaultTube,
                                          "backflush",
                                          "Backflush Protocol Started",
                                          "Backflush Completed",
                                          &CZarvoAssayEngine::CallBackFlushWellSelection,
                                          &CZarvoAssayEngine::CallStartBackflush,
                                          &CZarvoAssayEngine::CallBackflushComplete};
} // namespace

CZarvoBackFlushProtocolKemwa::CZarvoBackFlushProtocolKemwa() : CZarvoLoaderCleaningProtocol(kBackflush) {}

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

int CZarvoBackFlushProtocolKemwa::GetAndLoadWell()
{
    // A call that arrives while this flag is set returns 0 and leaves the stage as it is.
    if (m_loadInProgress)
        return 0;
    m_loadInProgress = true;
    switch (m_loadState)
    {
    case 0:
        break;
    case 1:
        if (!ChoosePosition())
            return 0;
        break;
    case 2:
        if (const int result = LoadPosition())
            return result;
        break;
    // The last stage is a poll: m_loadState stays at 3 while the loader is busy, and the first
    // idle answer sets m_nStepIndex to 1, which takes later service calls past the loading.
    case 3:
    {
        bool busy = false;
        if (const int result = LoaderBusy(busy))
            return result;
        m_loadInProgress = false;
        if (!busy)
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
    bool done = false;
    // The code r is returned only when done is set; otherwise the call goes on to the loading or
    // the steps.
    if (const int r = CheckService(done); done)
        return r;
    using R = CZarvoRunDriver;
    static const ZarvoFluidicsMove kMoves[] = {
        {kResetFlowRate, &R::PrepareForReset, &R::StartReset, R::kReset},
        {kPushFlowRate, &R::PrepareForBackFlush, &R::StartBackFlush, R::kBackFlush},
        {kResetFlowRate, &R::PrepareForWaste, &R::StartWaste, R::kWaste},
    };
    if (m_nStepIndex == 0)
        return GetAndLoadWell();
    if (m_nStepIndex == 1)
    {
        StartSteps();
        ++m_nStepIndex;
        return 0;
    }
    if (int r = 0; ServiceMoves(2, kMoves, 3, r))
        return r;
    // Tested before the pause below, because index 9 is outside the moves' range of 2 to 7 and
    // would otherwise reach the completion messages a second time.
    if (m_nStepIndex > 8)
        return FinishAfterDelay();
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
}
} // namespace ZarvoLegacy
