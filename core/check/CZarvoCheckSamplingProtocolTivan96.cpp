/*
 * Runs the sampling of a three-replicate instrument check as a state machine that the host drives
 * through OnService. While m_nPerform is 0, each tick works one state of the tray preparation;
 * after that it is the 1-based step number, and PerformStep acts on that step's kind in the step
 * table. A waiting step returns 0 and is tried again on the next tick, so no call blocks until the
 * hardware is done. A later replicate repeats the tray preparation inside its own step. Errors
 * leave through Fail, which clears the progress, and a finished run ends in OnComplete.
 */
#include "check/CZarvoCheckSamplingProtocolTivan96.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"
#include "check/ZarvoCheckStepTables.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverStatus.h"
#include "base/ZarvoLibrary.h"
#include "acq/CAcqBuffMgr.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoClock.h"
#include "protocols/ZarvoCheckWash.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>

namespace
{
// The tray's state bits.
using Tray = CZarvoLoadDriverTivan96;
constexpr int kRawRate = 40000;

// Does nothing when the library has no buffer pool.
void resetBufferPool()
{
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->ResetAllBuffers();
}
} // namespace

CZarvoCheckSamplingProtocolTivan96::CZarvoCheckSamplingProtocolTivan96()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("1.3"))
{
}

CZarvoCheckSamplingProtocolTivan96::~CZarvoCheckSamplingProtocolTivan96() = default;

int CZarvoCheckSamplingProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    // The plate forms drive the tray as well as the pump.
    if (CZarvoProtocol::Create(host) != 0 || !m_pRunDriver || !m_pLoadDriver)
        return 1;
    m_vecSteps = ZarvoCheckStepTables::SamplingSteps(true);
    // Allocated once and reused for each replicate; m_lnBaselineFill tells how many samples at its
    // front are current.
    m_vecBaseline.assign(static_cast<size_t>(kBaselineSamples), 0);
    return 0;
}

void CZarvoCheckSamplingProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    m_nPerform = 0;
    m_nPrepState = 0;
    m_bPrepBusy = false;
    m_lnBaselineFill = 0;
    m_bDetectionStoppedAtPumpEnd = false;
    m_bSSCDCLevelRecorded = false;
    m_bNextReplicateStarted = false;
}

// Hands the result back unchanged, so a caller can reset and leave the tick in one statement.
int CZarvoCheckSamplingProtocolTivan96::Fail(int result)
{
    ReinitializeProtocolState();
    return result;
}

// One state of the bead-tube preparation per tick, starting it when none is under way; 0 = go on,
// otherwise the tick's result.
int CZarvoCheckSamplingProtocolTivan96::Prepare()
{
    // Odd states give the tray a command (wash, mix, load) and the even state after each waits for
    // it. After state 6 the number becomes 7, where the switch does nothing.
    if (m_nPrepState == 0)
        m_nPrepState = 1;
    // A call that arrives while a state is still being worked returns at once, so no tray command
    // is given twice.
    if (m_bPrepBusy)
        return 0;
    m_bPrepBusy = true;
    // Clears the flag on every way out, early returns and exceptions included; a flag left set
    // would stall the preparation for good.
    struct Release
    {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_bPrepBusy};
    bool advance = true;
    long state = 0;
    switch (m_nPrepState)
    {
    case 1:
        m_bAccepted = ZarvoCheckWash(*m_pLoadDriver, m_pEngine) == 0;
        break;
    case 2:
    case 4:
    case 6:
    {
        const long bit = m_nPrepState == 2   ? Tray::kTrayWashing
                         : m_nPrepState == 4 ? Tray::kTrayMixing
                                             : Tray::kTrayLoading;
        // A wash or mix that was not accepted has nothing to wait for, so the state is passed at
        // once. Loading is always waited for, because a refused load has already ended the run in
        // state 5.
        if (m_nPrepState != 6 && !m_bAccepted)
            break;
        // An unreadable tray ends the run with the driver's code instead of escaping the tick.
        if (const int result = m_pLoadDriver->GetStatus(state))
            return Fail(result);
        advance = !(state & bit);
        break;
    }
    case 3:
    {
        auto* check = m_pEngine->GetInstrumentCheckEngine();
        // Kept in members so that state 5 loads from the position that was mixed here.
        m_shRow = static_cast<short>(check ? check->GetAdjustSettingsRow() : 0);
        m_shColumn = static_cast<short>(check ? check->GetAdjustSettingsColumn() : 0);
        // Row 0 means a tube chosen by column; rows from 1 on are plate wells counted from 0,
        // twelve to a row. Row 1 column 1 gives 0, and row 2 column 3 gives 24 + 3 − 13 = 14. For
        // row 0 the number is not used.
        const int well = m_shRow * 12 + m_shColumn - 13;
        int result = m_shRow == 0 ? m_pLoadDriver->SetMixTubePosition(m_shColumn)
                                  : m_pLoadDriver->SetMixWellPosition(0, well);
        if (result != 0)
            return Fail(1);
        result =
            m_shRow == 0 ? m_pLoadDriver->MixTube(m_shColumn, 1, 2) : m_pLoadDriver->MixWell(0, well, 1, 2);
        // A refused mix only skips the wait in state 4, whereas a failed positioning above ends
        // the run.
        m_bAccepted = result == 0;
        break;
    }
    case 5:
    {
        const int well = m_shRow * 12 + m_shColumn - 13;
        int result = m_shRow == 0 ? m_pLoadDriver->SetLoadTubePosition(m_shColumn)
                                  : m_pLoadDriver->SetLoadWellPosition(0, well);
        if (result == 0)
            result = m_shRow == 0 ? m_pLoadDriver->LoadTube(m_shColumn) : m_pLoadDriver->LoadWell(0, well);
        if (result != 0)
            return Fail(result);
        if (ZarvoShowSlectedWellCallback show = m_pEngine->CallShowSlectedWell())
            show(CZarvoAssayEngine::GetHostContext(), m_shRow, m_shColumn);
        break;
    }
    default:
        return 0;
    }
    if (advance)
        ++m_nPrepState;
    return 0;
}

bool CZarvoCheckSamplingProtocolTivan96::PreviousStepDone()
{
    // The remaining time counts from the tick that Enter stored, so each step must be entered
    // before the next one can wait on it.
    return m_bForcedNextStep || GetStepTimeRemaining() <= 0;
}

// The step's time is up, or the run driver's status no longer shows bit.
bool CZarvoCheckSamplingProtocolTivan96::RunBitClear(long bit)
{
    // Time-out and force come first and end the wait without asking the driver. A failed status
    // read counts as still busy, so polling goes on until the time is up.
    if (PreviousStepDone())
        return true;
    long status = 0;
    return m_pRunDriver->GetStatus(status) == 0 && !(status & bit);
}

void CZarvoCheckSamplingProtocolTivan96::Enter(int step, bool log)
{
    m_nCurrentStepNumber = step;
    m_ulStepStartTick = ZarvoClock::TickCount();
    // One force skips one wait; left set, it would rush through the following steps as well.
    m_bForcedNextStep = false;
    if (log)
        m_pEngine->AddLogEntry(ZarvoLogStatus, m_vecSteps[static_cast<size_t>(step - 1)].strDescription);
}

int CZarvoCheckSamplingProtocolTivan96::OnService()
{
    if (const int result = ServiceOrReset(m_pRunDriver && m_pLoadDriver && m_pEngine))
        return result;
    if (m_nPerform == 0)
    {
        if (const int result = Prepare())
            return result;
        if (m_nPrepState < kPreparationDone)
            return 0;
        // Back to 0, so that the step for the next tube starts its preparation from the wash. The
        // first step then runs in this same tick.
        m_nPrepState = 0;
        m_nPerform = 1;
    }
    return PerformStep();
}

// The last step: the third replicate's file once the waste cycle ends, then sampling is complete.
int CZarvoCheckSamplingProtocolTivan96::FinishSampling(int step)
{
    if (!RunBitClear(kStatusWaste))
        return 0;
    // Entered without a log line, because the description is logged only after the export.
    Enter(step, false);
    m_pEngine->ExportReplicateDataToFCS(ZarvoCheckStepTables::ReplicateOfStep(step));
    m_pEngine->AddLogEntry(ZarvoLogStatus, m_vecSteps[static_cast<size_t>(step - 1)].strDescription);
    if (const int result = m_pRunDriver->Abort())
        return Fail(result);
    m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol completed"));
    ReinitializeProtocolState();
    OnComplete();
    return 0;
}

// The next replicate's tube is prepared on the tray; the step is left only when the host forces it.
int CZarvoCheckSamplingProtocolTivan96::PrepareNextReplicate(int step)
{
    const int replicate = ZarvoCheckStepTables::ReplicateOfStep(step);
    // Once the tube is ready the state stays at its final value, so the ticks spent waiting for
    // the host do not prepare it again.
    if (m_nPrepState < kPreparationDone)
    {
        if (const int result = Prepare())
            return result;
        if (m_nPrepState < kPreparationDone)
            return 0;
    }
    if (!m_bNextReplicateStarted)
    {
        // The finished replicate's file waits until the next tube is ready on the tray.
        m_bNextReplicateStarted = true;
        // Cleared before the host is told, so an earlier force does not count, while one given
        // from within the callbacks below does.
        m_bForcedNextStep = false;
        // The step already belongs to the coming replicate: in the step for replicate 2, the file
        // written is that of replicate 1.
        m_pEngine->ExportReplicateDataToFCS(replicate - 1);
        if (ZarvoStartingNextReplicateCallback next = m_pEngine->CallStartingNextReplicate())
            next(CZarvoAssayEngine::GetHostContext());
        if (auto* check = m_pEngine->GetInstrumentCheckEngine())
            check->StartingNextReplicate(replicate);
    }
    if (!m_bForcedNextStep)
        return 0;
    m_nPrepState = 0;
    m_bNextReplicateStarted = false;
    Enter(step, false);
    ++m_nPerform;
    return 0;
}

// False with the failing call's result.
bool CZarvoCheckSamplingProtocolTivan96::StartSampling(int step, int& result)
{
    CZarvoRunDriver* run = m_pRunDriver;
    Enter(step, true);
    m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started"));
    for (int pmt : {0, 1})
        if ((result = run->SetPMParameterState(pmt, true)) != 0)
            return false;
    if ((result = run->Abort()) != 0)
        return false;
    run->SetRawDataRate(kRawRate);
    // The rate is read back because the time step must fit what the driver really uses: at 40000
    // one step is 0.000025. The check below also keeps a zero rate out of the division.
    const int rate = run->GetRawDataRate();
    if (rate <= 0)
    {
        result = 1;
        return false;
    }
    if (CZarvoEventRepository* repository = m_pEngine->GetActiveEventRepository())
        repository->SetTimeStepFactor(1.0 / rate);
    // Only the first replicate is announced here; PrepareNextReplicate announces the later ones.
    if (auto* check = m_pEngine->GetInstrumentCheckEngine())
        check->StartingNextReplicate(1);
    return true;
}

// While the flow runs, the readings fill the baseline buffer; never beyond it, whatever the driver says.
int CZarvoCheckSamplingProtocolTivan96::FillBaseline()
{
    if (m_lnBaselineFill >= kBaselineSamples)
        return 0;
    long bytes = 0;
    // Samples are two bytes, so the room left is passed in bytes and the count returned is halved:
    // 200 bytes add 100 samples. A negative count adds none.
    const int result = m_pRunDriver->GetRawData(m_vecBaseline.data() + m_lnBaselineFill,
                                                2 * (kBaselineSamples - m_lnBaselineFill), bytes);
    if (result != 0)
        return Fail(result);
    m_lnBaselineFill += std::clamp(bytes / 2, 0L, kBaselineSamples - m_lnBaselineFill);
    return 0;
}

// False with the failing call's result (0 when no baseline could be found).
bool CZarvoCheckSamplingProtocolTivan96::FindBaseline(int& result)
{
    // Raw collection stops before the buffer is evaluated, and event detection is enabled only in
    // a later step.
    if ((result = m_pRunDriver->DisableRawDataCollection()) != 0)
        return false;
    const int channels = m_pEventDetection->GetNumChannels();
    // The fill counts samples, not bytes: one frame holds one sample of every channel.
    const long frames = channels > 0 ? m_lnBaselineFill / channels : 0;
    if (frames <= 0 || m_pEventDetection->FindBaseline(m_vecBaseline.data(), frames) != 0)
        return false;
    m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Baseline Calculated."));
    resetBufferPool();
    return true;
}

// The level read now is the replicate's: the engine keeps it for the history row.
void CZarvoCheckSamplingProtocolTivan96::RecordSSCDCLevel(int replicate)
{
    // Must come before StoreDCLevels, so that the engine stores the fresh reading.
    m_pRunDriver->ReadMonitorChannel();
    auto* check = m_pEngine->GetInstrumentCheckEngine();
    if (check)
        check->StoreDCLevels(replicate);
    // Indexed by replicate − 1, so the replicate must be 1 to 3.
    static const char* const kOrdinal[] = {"1st", "2nd", "3rd"};
    m_pEngine->AddLogEntry(ZarvoLogStatus,
                           QStringLiteral("Recorded SSCDC level for %1 replicate is %2")
                               .arg(QLatin1String(kOrdinal[replicate - 1]))
                               .arg(check ? check->GetDCLevel(ZarvoCheckTables::kSSCChannel, replicate) : 0));
    m_bSSCDCLevelRecorded = true;
}

int CZarvoCheckSamplingProtocolTivan96::PerformStep()
{
    using Kind = ZarvoCheckStepTables::SamplingStepKind;
    using Setting = ZarvoCheckStepTables::DetectorSetting;
    CZarvoRunDriver* run = m_pRunDriver;
    // Copied because the handlers and Fail change m_nPerform while the step is worked.
    const int step = m_nPerform;
    // Guards the table access below, which uses step − 1.
    if (step < 1 || step > static_cast<int>(m_vecSteps.size()))
        return Fail(1);
    const ZarvoCheckStepTables::SamplingStep& row = ZarvoCheckStepTables::kSamplingSteps[step - 1];
    const int replicate = ZarvoCheckStepTables::ReplicateOfStep(step);
    int result = 0;
    switch (row.kind)
    {
    case Kind::End:
        return FinishSampling(step);
    case Kind::NextTube:
        return PrepareNextReplicate(step);
    case Kind::Start:
        if (!StartSampling(step, result))
            return Fail(result);
        break;
    case Kind::Flow:
        if (!PreviousStepDone())
            return 0;
        Enter(step, true);
        if (row.setting == Setting::LowCalibrationVoltage)
            m_pEngine->SetLowCaliberationVoltageForAllChannels();
        // Order matters: rate, then preparation, then start. The chain stops at the first failure,
        // and result holds that call's code.
        if ((result = run->SetFlowRate(5)) != 0 || (result = run->PrepareForCapillaryRun()) != 0 ||
            (result = run->StartCapillaryRun()) != 0)
            return Fail(result);
        // A new flow belongs to a new replicate, so its DC level may be recorded once more.
        m_bSSCDCLevelRecorded = false;
        break;
    case Kind::Threshold:
    {
        if (!RunBitClear(kStatusCapillaryRun))
            return 0;
        Enter(step, true);
        if (row.setting == Setting::TenTimesGain)
            m_pEngine->Apply10xGain();
        if ((result = run->EnableRawDataCollection()) != 0)
            return Fail(result);
        // Starts the baseline afresh, so samples of the previous replicate are overwritten and not
        // counted.
        m_lnBaselineFill = 0;
        long bytes = 0;
        if ((result = run->GetRawData(m_vecBaseline.data(), 2 * kBaselineSamples, bytes)) != 0)
            return Fail(result);
        // Never trust the driver's count beyond the buffer.
        m_lnBaselineFill = std::clamp(bytes / 2, 0L, kBaselineSamples);
        break;
    }
    case Kind::Baseline:
        // Until the threshold step's time is up, each tick adds readings to the baseline instead
        // of moving on.
        if (!PreviousStepDone())
            return FillBaseline();
        Enter(step, true);
        if (!FindBaseline(result))
            return Fail(result);
        break;
    case Kind::Acquire:
        if (!RunBitClear(kStatusCapillaryRun))
            return 0;
        Enter(step, true);
        if ((result = run->EnableEventDetection(m_pEventDetection)) != 0)
            return Fail(result);
        m_bDetectionStoppedAtPumpEnd = false;
        if (m_bRecordSSCDCLevel && !m_bSSCDCLevelRecorded && run->HasMonitorChannel())
            RecordSSCDCLevel(replicate);
        break;
    case Kind::Acquired:
    {
        if (!RunBitClear(kStatusEventDetection))
        {
            float position = 0;
            // With the pump at position 0 no more sample flows, so detection is stopped early, and
            // just once. The step still waits for the status bit to clear or the time to run out,
            // on a later tick.
            if (!m_bDetectionStoppedAtPumpEnd && run->GetMotorPosition(position) == 0 && position == 0)
            {
                m_bDetectionStoppedAtPumpEnd = true;
                if ((result = run->DisableEventDetection()) != 0)
                    return Fail(result);
            }
            return 0;
        }
        Enter(step, true);
        // Needed even after a stop at the pump's end, because a time-out or a force can lead here
        // with detection still running.
        if ((result = run->DisableEventDetection()) != 0)
            return Fail(result);
        resetBufferPool();
        break;
    }
    case Kind::Calculate:
        if (!PreviousStepDone())
            return 0;
        Enter(step, true);
        if ((result = run->Abort()) != 0)
            return Fail(result);
        break;
    case Kind::Waste:
        if (!PreviousStepDone())
            return 0;
        Enter(step, true);
        if ((result = run->SetFlowRate(500)) != 0 || (result = run->PrepareForWaste()) != 0 ||
            (result = run->StartWaste()) != 0)
            return Fail(result);
        break;
    case Kind::WasteDone:
        if (!RunBitClear(kStatusWaste))
            return 0;
        Enter(step, true);
        if ((result = run->Abort()) != 0)
            return Fail(result);
        break;
    }
    // Reached only by steps that did their work; waiting steps have returned above, and the
    // next-tube step advances the number itself.
    ++m_nPerform;
    return 0;
}

// Undoes the low calibration voltage and the tenfold gain that single steps switch on, so the
// instrument does not keep them after the run.
int CZarvoCheckSamplingProtocolTivan96::OnComplete()
{
    if (m_pEngine)
    {
        m_pEngine->SetHighCaliberationVoltageForAllChannels();
        m_pEngine->RestoreNormalGain();
    }
    return 0;
}
