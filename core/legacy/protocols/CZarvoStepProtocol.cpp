/*
 * Runs a table-driven protocol one service tick at a time. OnService hands the pending step to
 * ServiceStep, which asks WaitDone whether the step may start, makes the row's calls on the run
 * driver through Run and then picks the next pending step. Two numbers are in play: m_nStepIndex
 * is the step waiting to be entered, m_nCurrentStep the one already shown, so waits are timed
 * against the step before. A pump reset is a detour through kChildStep, which starts a child
 * protocol and resumes at step 2. Create must have succeeded before a run starts, because the
 * rows, the baseline buffer and the driver pointers come from it.
 */
#include "legacy/protocols/CZarvoStepProtocol.h"

#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"

#include <algorithm>
#include <new>

namespace ZarvoLegacy
{
namespace
{
constexpr const char* kTimedOut = "The run timed out before enough events were acquired.";

// Gives Fail the driver or engine method name for its log entry. On and off variants share one
// name, so the step number in the entry tells them apart. The switch has no default, which lets a
// compiler warn when an enumerator is added without a name; the empty string covers a value
// outside the enum.
const char* CallName(EZarvoStepCall call)
{
    switch (call)
    {
    case EZarvoStepCall::LaserOn: return "SetLaserLineState";
    case EZarvoStepCall::PMOn: return "SetPMParameterState";
    case EZarvoStepCall::DisableDetection: return "DisableEventDetection";
    case EZarvoStepCall::DisableCollection: return "DisableRawDataCollection";
    case EZarvoStepCall::Abort: return "Abort";
    case EZarvoStepCall::RawDataRate: return "SetRawDataRate";
    case EZarvoStepCall::MotorPosition: return "GetMotorPosition";
    case EZarvoStepCall::FlowRate: return "SetFlowRate";
    case EZarvoStepCall::PrepareWaste: return "PrepareForWaste";
    case EZarvoStepCall::StartWaste: return "StartWaste";
    case EZarvoStepCall::PrepareCapillary: return "PrepareForCapillaryRun";
    case EZarvoStepCall::StartCapillary: return "StartCapillaryRun";
    case EZarvoStepCall::EnableDetection: return "EnableEventDetection";
    case EZarvoStepCall::BaselineStart: return "EnableRawDataCollection";
    case EZarvoStepCall::BaselineFind: return "FindBaseline";
    case EZarvoStepCall::DropChild: return "AbortProtocol";
    case EZarvoStepCall::ClearLatch: return "ClearLatch";
    case EZarvoStepCall::TerminationOff: return "SetTerminationCount";
    case EZarvoStepCall::LogText:
    case EZarvoStepCall::LogDescription: return "AddLogEntry";
    case EZarvoStepCall::Reinitialize: return "ReinitializeProtocolState";
    case EZarvoStepCall::AdjustCompleteCallback: return "AdjustSettingsComplete";
    case EZarvoStepCall::LaserOff: return "SetLaserLineState";
    case EZarvoStepCall::PMOff: return "SetPMParameterState";
    case EZarvoStepCall::PrepareReset: return "PrepareForReset";
    case EZarvoStepCall::StartReset: return "StartReset";
    case EZarvoStepCall::PrepareBackFlush: return "PrepareForBackFlush";
    case EZarvoStepCall::StartBackFlush: return "StartBackFlush";
    case EZarvoStepCall::LogStepDescription: return "AddLogEntry";
    case EZarvoStepCall::QuickCleanCompleteCallback: return "QuickCleanComplete";
    case EZarvoStepCall::TerminationZero: return "SetTerminationCount";
    case EZarvoStepCall::MaskPMsOn: return "SetPMParameterState";
    }
    return "";
}
} // namespace

// The pump-reset child is this protocol's own: the base aborts and deletes it.
CZarvoStepProtocol::~CZarvoStepProtocol() = default;

// The counter must be above 0 before the modulo, since 0 % 20 is also 0. Runs 1, 20 and 40 are due
// whatever the position; run 21 is due at position 99.9 but not at 100.0, and not at all on
// position grounds with the playback driver.
bool CZarvoStepProtocol::PumpResetDue(int runCounter, float position, bool playbackDriver)
{
    if (runCounter == 1 || (runCounter > 0 && runCounter % 20 == 0))
        return true;
    return !playbackDriver && position < 100.0f;
}

// Traits are read first because they decide which engine parts are required. A return of 1 can
// leave earlier members already bound. The run driver is not tested here; OnService reports a null
// one on the first tick.
int CZarvoStepProtocol::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_Traits = Traits();
    m_pEngine = engine;
    if (m_Traits.needsProtocolEngine)
    {
        m_pProtocolEngine = engine->GetProtocolEngine();
        if (!m_pProtocolEngine)
            return 1;
    }
    m_pInstrumentDriver = engine->GetInstrumentDriver();
    if (!m_pInstrumentDriver)
        return 1;
    // The base's member, so that an abort stops the fluidics.
    m_pRunDriver = m_pInstrumentDriver->GetRunDriver();
    if (m_Traits.needsEventDetection)
    {
        m_pEventDetection = engine->GetEventDetectionEngine();
        if (!m_pEventDetection)
            return 1;
    }
    // A negative size from the traits becomes 0, as a cast to size_t would turn it into a huge
    // allocation.
    m_Baseline.assign(static_cast<size_t>(std::max(0, m_Traits.baselineBytes)), 0);
    m_nFill = 0;
    m_Rows.clear();
    BuildTable(m_Rows);
    // ServiceStep indexes m_Rows by step number up to m_nStepCount, so both must have the same
    // length. A step without a row gets a default one (a time wait, logged, no calls), and surplus
    // rows are dropped.
    m_Rows.resize(static_cast<size_t>(m_nStepCount));
    return 0;
}

// Without an engine the entry is dropped silently, so callers need no test of their own.
void CZarvoStepProtocol::Log(int type, const std::string& text) const
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(type, text);
}

// Callers return this result directly, which makes the tick end with the driver's own code. The
// protocol has been reinitialised by then, so nothing may be written to the step index after a
// failure.
int CZarvoStepProtocol::Fail(int step, const char* call, int code)
{
    std::string name;
    GetProtocolName(name);
    Log(kLogError, name + ": step " + std::to_string(step) + ": " + call + " returned " + std::to_string(code));
    ReinitializeProtocolState();
    return code;
}

// Searches both call lists of the rows, because a table may place BaselineFind before or after the
// step becomes current.
bool CZarvoStepProtocol::MeasuresBaselines() const
{
    for (const ZarvoStepRow& row : m_Rows)
        for (const auto* calls : {&row.before, &row.calls})
            for (const ZarvoStepCall& call : *calls)
                if (call.call == EZarvoStepCall::BaselineFind)
                    return true;
    return false;
}

int CZarvoStepProtocol::OnStart()
{
    // A sample on baselines never measured detects nothing and would be recorded as an empty success.
    if ((m_Traits.sampling || m_Traits.takesSample) && m_pEventDetection && !m_pEventDetection->BaselinesKnown() && !MeasuresBaselines())
    {
        Log(kLogError, kNotAdjusted);
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(kNotAdjusted, 0, 0);
        return 1;
    }
    if (const int r = CZarvoProtocol::OnStart())
        return r;
    // Every run watches the syringe again: one empty reading must not switch the protection off for good.
    if (m_Traits.clearLatchOnStart)
        m_bSyringeEmpty = false;
    m_bPositionRead = false;
    // 101.0 lies above the 100.0 limit of PumpResetDue, so a run that has not read the syringe
    // position is sent to the pump reset by its run counter alone.
    m_fPosition = 101.0f;
    if (m_Traits.sampling)
    {
        // Counted after the base has accepted the start, and before any row applies the pump-reset
        // rule, so the first run is seen as 1.
        ++m_nRunCounter;
        const int sample = (m_pEngine ? m_pEngine->GetSampleCounter() : 0) + m_Traits.sampleNumberOffset;
        Log(kLogStatus, "Sampling Protocol Started for Sample # " + std::to_string(sample));
    }
    return 0;
}

// With tubeAdjust the operator's step both forces the wait and releases the latch; a latch-hold
// row would otherwise keep returning false despite the forced flag. Other tables keep the latch
// until a ClearLatch call or, with clearLatchOnStart, the next OnStart.
int CZarvoStepProtocol::NextStep()
{
    CZarvoProtocol::NextStep();
    if (m_Traits.tubeAdjust)
        m_bSyringeEmpty = false;
    return 0;
}

int CZarvoStepProtocol::OnAbort()
{
    const int r = CZarvoProtocol::OnAbort();
    if (m_Traits.tubeAdjust)
        m_bSyringeEmpty = false;
    return r;
}

// The base runs first and its non-zero code ends the tick. A pending step beyond the table, other
// than kChildStep, does nothing and returns 0, so the last row has to end the run through a
// Reinitialize call.
int CZarvoStepProtocol::OnService()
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
    if (m_nStepIndex == 0)
    {
        // While Prepare returns false the pending step stays 0, and Prepare is called again on the
        // next tick.
        if (!Prepare())
            return 0;
        m_nStepIndex = 1;
        if (m_Traits.tubeAdjust)
            m_bForcedNextStep = false;
    }
    if (m_nStepIndex == kChildStep)
        return ServiceChild();
    if (m_nStepIndex >= 1 && m_nStepIndex <= m_nStepCount)
        return ServiceStep(m_nStepIndex);
    return 0;
}

// Either the operator or the clock ends the wait. Use TimeRanOut instead where a time-out must be
// told apart from an operator's step.
bool CZarvoStepProtocol::TimeUp(int step) const
{
    return m_bForcedNextStep || TimeRanOut(step);
}

// A step without a record counts as elapsed, so a wait on it cannot block. A negative allocation
// is raised to 0 before the cast: -1 would otherwise become 4294967295 and the step would
// practically not end.
bool CZarvoStepProtocol::TimeRanOut(int step) const
{
    const ZarvoProtocolStep* record = Step(step);
    return !record || StepElapsed() >= static_cast<uint32_t>(std::max(0, record->timeAllocated));
}

// The driver pointer is used without a test; OnService has already rejected a null one for this
// tick. Callers that must not mistake a failed read for cleared bits have to check the result.
bool CZarvoStepProtocol::ReadStatus(int& word) const
{
    word = 0;
    return m_pRunDriver->GetStatus(word) == 0;
}

void CZarvoStepProtocol::SyringeCheck()
{
    if (m_bSyringeEmpty)
        return;
    // Starting at -1 keeps a failed or unwritten read from looking like an empty syringe, which is
    // exactly 0.0. Once the latch is set the position is no longer polled, so detection is
    // switched off once per latch.
    float position = -1.0f;
    if (m_pRunDriver->GetMotorPosition(position) == 0 && position == 0.0f)
    {
        m_bSyringeEmpty = true;
        m_pRunDriver->DisableEventDetection();
    }
}

int CZarvoStepProtocol::TopUp()
{
    const int capacity = BaselineCapacity();
    if (m_nFill >= capacity)
        return 0;
    // FindBaseline reads the buffer as 16-bit samples, so the write offset is rounded down to an
    // even byte. The offset is at most m_nFill, so offset plus the room passed stays within the
    // capacity.
    const int at = m_nFill & ~1;
    int bytes = 0;
    if (const int r = m_pRunDriver->GetRawData(m_Baseline.data() + at, capacity - m_nFill, bytes))
        return r;
    // A driver that reports more than the room given cannot push the count past the buffer.
    m_nFill = std::min(capacity, m_nFill + std::max(0, bytes));
    return 0;
}

// False with code 0 means try again next tick; false with a non-zero code means the run has failed
// and the tick returns that code.
bool CZarvoStepProtocol::WaitDone(int step, const ZarvoStepRow& row, int& code)
{
    code = 0;
    // The time limit is that of step - 1 by number, even when a row's next jumped here from
    // elsewhere. After the pump-reset detour, step 2 is therefore measured against the time of
    // step 1.
    const int shown = step - 1;
    switch (row.wait)
    {
    case EZarvoStepWait::None:
        return true;
    case EZarvoStepWait::ForcedOnly:
        return m_bForcedNextStep;
    case EZarvoStepWait::Time:
        return TimeUp(shown);
    case EZarvoStepWait::TimeStatus:
    {
        int word = 0;
        ReadStatus(word);
        return TimeUp(shown);
    }
    case EZarvoStepWait::TimeTopUp:
        if (TimeUp(shown))
            return true;
        // The read belongs to the step the host sees.
        if (const int r = TopUp())
            code = Fail(shown, "GetRawData", r);
        return false;
    case EZarvoStepWait::StatusBit:
    {
        if (TimeUp(shown))
            return true;
        int word = 0;
        // A word that cannot be read leaves the move's state unknown: the step's whole time is waited.
        if (!ReadStatus(word))
            return false;
        // The move is over when the row's bit has dropped. With bit 4, a word of 6 still waits (6
        // & 4 = 4), while a word of 3 lets the step start.
        return (word & row.bit) == 0;
    }
    case EZarvoStepWait::Child:
    {
        if (m_bForcedNextStep)
            return true;
        // With no child the row's bit field stands in as the status: kIdle or kAborted lets the
        // step start at once, another value holds it until the operator steps on.
        const int status = m_pChildProtocol ? m_pChildProtocol->GetStatus() : row.bit;
        return status == kIdle || status == kAborted;
    }
    case EZarvoStepWait::ForcedLatchHold:
        // The latch is tested before the forced flag, so an empty syringe holds the step even when
        // the flag is set. Releasing it needs the latch cleared, not just a forced step.
        if (m_bSyringeEmpty)
            return false;
        if (m_bForcedNextStep)
            return true;
        SyringeCheck();
        return false;
    case EZarvoStepWait::LatchHold:
        if (m_bSyringeEmpty)
            return false;
        if (TimeUp(shown))
            return true;
        SyringeCheck();
        return false;
    case EZarvoStepWait::TubeAcquisitionEnd:
    {
        int word = 0;
        // An unreadable word is no proof that the run ended; the step's time still bounds the acquisition.
        if (!ReadStatus(word))
            word = CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kDetection;
        // Losing the capillary run here is an error, not a normal end: detection is switched off,
        // the protocol is reinitialised and the tick returns 1. The plate forms below treat the
        // same condition as a reason to move on.
        if (!(word & CZarvoRunDriver::kCapillaryRun))
        {
            m_pRunDriver->DisableEventDetection();
            std::string name;
            GetProtocolName(name);
            Log(kLogError, name + ": step " + std::to_string(step) + ": the capillary run ended during acquisition");
            ReinitializeProtocolState();
            code = 1;
            return false;
        }
        // The clock is read apart from the forced flag so that an operator's early step ends the
        // acquisition without the time-out warning.
        const bool timeUp = TimeRanOut(shown);
        if (!m_bForcedNextStep && !timeUp && (word & CZarvoRunDriver::kDetection))
        {
            SyringeCheck();
            return false;
        }
        if (timeUp)
            Log(kLogWarning, kTimedOut);
        return true;
    }
    case EZarvoStepWait::DetectionEnd:
    case EZarvoStepWait::DetectionEndWarned:
    {
        int word = 0;
        // An unreadable word is no proof that detection stopped; the step's time still bounds it.
        if (!ReadStatus(word))
            word = CZarvoRunDriver::kDetection;
        if (!m_bForcedNextStep && !TimeUp(shown) && (word & CZarvoRunDriver::kDetection))
        {
            SyringeCheck();
            return false;
        }
        // TimeUp is also true for an operator's step, so the clock is asked again on its own
        // before the warning is logged.
        if (row.wait == EZarvoStepWait::DetectionEndWarned && TimeRanOut(shown))
            Log(kLogWarning, kTimedOut);
        return true;
    }
    case EZarvoStepWait::Hook:
        return WaitHook(step, code);
    case EZarvoStepWait::LatchHoldWhileBit:
    {
        if (m_bSyringeEmpty)
            return false;
        if (m_bForcedNextStep || TimeUp(shown))
            return true;
        int word = 0;
        // An unreadable word is no proof that the move ended; the step's time still bounds it.
        if (ReadStatus(word) && (word & row.bit) == 0)
            return true;
        SyringeCheck();
        return false;
    }
    case EZarvoStepWait::PlateAcquisitionEndLogged:
    {
        int word = 0;
        // An unreadable word is no proof that the run ended; the step's time still bounds the acquisition.
        if (!ReadStatus(word))
            word = CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kDetection;
        if (!(word & CZarvoRunDriver::kCapillaryRun))
        {
            Log(kLogWarning, "Pump reached the home limit unexpectedly.");
            // Setting the flag ends the wait through the test below, whatever the detection bit
            // says, and the row's calls then run as after a normal end.
            m_bForcedNextStep = true;
        }
        const bool timeUp = TimeRanOut(shown);
        if (!m_bForcedNextStep && !timeUp && (word & CZarvoRunDriver::kDetection))
        {
            SyringeCheck();
            return false;
        }
        if (timeUp)
            Log(kLogWarning, kTimedOut);
        return true;
    }
    case EZarvoStepWait::PlateAcquisitionEnd:
    {
        int word = 0;
        ReadStatus(word);
        if (!(word & CZarvoRunDriver::kCapillaryRun))
        {
            LogWorklistMessage(1, "Pump reached the home limit unexpectedly.");
            m_bForcedNextStep = true;
        }
        // Both the home limit and the time-out set the forced flag, so the return below has one
        // condition for an early end besides detection going off.
        if (TimeRanOut(shown))
        {
            LogWorklistMessage(1, "The run timed out.");
            LogWorklistMessage(2, "The run timed out before enough events were acquired. The concentration may be "
                                  "too low. You should re-run the sample.");
            Log(kLogWarning, kTimedOut);
            m_bForcedNextStep = true;
        }
        return m_bForcedNextStep || !(word & CZarvoRunDriver::kDetection);
    }
    }
    return true;
}

// Makes the calls in order. A tested failure stops the list and returns its code through Fail; an
// untested one is normally passed over. A Reinitialize call sets ended without leaving the loop,
// so calls listed after it, such as a completion call-back, are still made.
int CZarvoStepProtocol::Run(int step, const std::vector<ZarvoStepCall>& calls, bool& ended)
{
    CZarvoRunDriver& run = *m_pRunDriver;
    for (const ZarvoStepCall& c : calls)
    {
        int r = 0;
        switch (c.call)
        {
        case EZarvoStepCall::LaserOn: r = run.SetLaserLineState(c.arg, true); break;
        case EZarvoStepCall::PMOn: r = run.SetPMParameterState(c.arg, true); break;
        case EZarvoStepCall::MaskPMsOn:
            // Bit arg of the mask selects the channel. With mask 5, arg 2 is switched on (5 >> 2 =
            // 1), while arg 1 is skipped (5 >> 1 = 2, low bit 0) and counts as success.
            if ((run.GetPMTstoUse() >> c.arg) & 1)
                r = run.SetPMParameterState(c.arg, true);
            break;
        case EZarvoStepCall::DisableDetection: r = run.DisableEventDetection(); break;
        case EZarvoStepCall::DisableCollection: r = run.DisableRawDataCollection(); break;
        case EZarvoStepCall::Abort: r = run.Abort(); break;
        case EZarvoStepCall::RawDataRate: run.SetRawDataRate(c.arg); break;
        case EZarvoStepCall::MotorPosition:
        {
            float position = 101.0f;
            r = run.GetMotorPosition(position);
            if (r != 0)
            {
                // The position is unknown: the safe course is a pump reset.
                Log(kLogWarning, "The syringe position could not be read (" + std::to_string(r) +
                                     "); the pump is reset.");
                // 0.0 is below the limit of 100.0, so PumpResetRule sends a live driver to the
                // pump reset. This matters for an untested call; a tested one still fails after
                // the switch.
                position = 0.0f;
            }
            m_fPosition = position;
            m_bPositionRead = true;
            break;
        }
        case EZarvoStepCall::FlowRate:
        {
            int rate = c.arg;
            if (rate == kCapillarySpeed)
            {
                // 5 is the speed used when there is no engine to ask.
                rate = 5;
                if (m_pEngine)
                    m_pEngine->GetCapillaryRunSpeed(rate);
            }
            r = run.SetFlowRate(rate);
            break;
        }
        case EZarvoStepCall::PrepareWaste: r = run.PrepareForWaste(); break;
        case EZarvoStepCall::StartWaste: r = run.StartWaste(); break;
        case EZarvoStepCall::PrepareCapillary: r = run.PrepareForCapillaryRun(); break;
        case EZarvoStepCall::StartCapillary: r = run.StartCapillaryRun(); break;
        case EZarvoStepCall::EnableDetection: r = run.EnableEventDetection(m_pEventDetection); break;
        case EZarvoStepCall::BaselineStart:
        {
            if ((r = run.EnableRawDataCollection()) != 0)
                break;
            // The count restarts only after collection is enabled, and the first read fills the
            // buffer from its beginning. Later TimeTopUp waits append to it until BaselineFind
            // uses it.
            m_nFill = 0;
            int bytes = 0;
            // A failed read leaves Run at once: an untested failure skips the calls left in this
            // list but reports 0, so the step itself goes on.
            if ((r = run.GetRawData(m_Baseline.data(), BaselineCapacity(), bytes)) != 0)
                return c.tested ? Fail(step, "GetRawData", r) : 0;
            m_nFill = std::min(BaselineCapacity(), std::max(0, bytes));
            break;
        }
        case EZarvoStepCall::BaselineFind:
        {
            if ((r = run.DisableRawDataCollection()) != 0)
                return c.tested ? Fail(step, "DisableRawDataCollection", r) : 0;
            // The byte count is turned into samples per channel at two bytes each: 4800 bytes from
            // 6 channels give 4800 / 12 = 400. At least one channel is assumed to avoid dividing
            // by zero. A table using this call must keep needsEventDetection set, as the pointer
            // is not tested.
            const int channels = std::max(1, m_pEventDetection->GetNumChannels());
            r = m_pEventDetection->FindBaseline(reinterpret_cast<const short*>(m_Baseline.data()),
                                                m_nFill / (2 * channels));
            break;
        }
        case EZarvoStepCall::DropChild: DropChild(); break;
        case EZarvoStepCall::ClearLatch: m_bSyringeEmpty = false; break;
        case EZarvoStepCall::TerminationOff:
            if (m_pEngine)
                m_pEngine->SetTerminationCount(0, nullptr);
            break;
        case EZarvoStepCall::LogText: Log(kLogStatus, c.text); break;
        case EZarvoStepCall::LogDescription:
            if (const ZarvoProtocolStep* record = Step(step))
                Log(kLogStatus, record->description);
            break;
        case EZarvoStepCall::Reinitialize:
            ReinitializeProtocolState();
            ended = true;
            break;
        case EZarvoStepCall::AdjustCompleteCallback:
            if (m_pEngine)
                if (ZarvoEngineCallback complete = m_pEngine->CallAdjustSettingsComplete())
                    reinterpret_cast<void (*)(intptr_t)>(complete)(CZarvoLibraryContext::Instance().GetHostContext());
            break;
        case EZarvoStepCall::LaserOff: r = run.SetLaserLineState(c.arg, false); break;
        case EZarvoStepCall::PMOff: r = run.SetPMParameterState(c.arg, false); break;
        case EZarvoStepCall::PrepareReset: r = run.PrepareForReset(); break;
        case EZarvoStepCall::StartReset: r = run.StartReset(); break;
        case EZarvoStepCall::PrepareBackFlush: r = run.PrepareForBackFlush(); break;
        case EZarvoStepCall::StartBackFlush: r = run.StartBackFlush(); break;
        case EZarvoStepCall::LogStepDescription:
            if (!m_bPumpResetPending)
                if (const ZarvoProtocolStep* record = Step(c.arg))
                    Log(kLogStatus, record->description);
            break;
        case EZarvoStepCall::QuickCleanCompleteCallback:
            if (m_pEngine)
                if (ZarvoEngineCallback complete = m_pEngine->CallQuickCleanComplete())
                    reinterpret_cast<void (*)(intptr_t)>(complete)(CZarvoLibraryContext::Instance().GetHostContext());
            break;
        case EZarvoStepCall::TerminationZero:
            if (m_pEngine)
            {
                int count = 0;
                CZarvoGate* gate = nullptr;
                // The engine's current gate is read first and handed back, so only the count
                // changes. TerminationOff, in contrast, passes a null gate.
                m_pEngine->GetTerminationCount(count, gate);
                m_pEngine->SetTerminationCount(0, gate);
            }
            break;
        }
        if (r != 0 && c.tested)
            return Fail(step, CallName(c.call), r);
    }
    return 0;
}

// Runs between the row's two call lists, so the before calls act while the previous step is still
// shown. With keepClock just the shown number changes, as EnterStep would restart the timing.
void CZarvoStepProtocol::EnterRow(int step, const ZarvoStepRow& row)
{
    m_nStepIndex = step;
    if (row.keepClock)
        m_nCurrentStep = step;
    else
        EnterStep();
    if (row.logged)
        if (const ZarvoProtocolStep* record = Step(step))
            Log(kLogStatus, record->description);
}

int CZarvoStepProtocol::ServiceStep(int step)
{
    const ZarvoStepRow& row = m_Rows[static_cast<size_t>(step - 1)];
    int code = 0;
    if (!WaitDone(step, row, code))
        return code;
    if (m_Traits.worklistStatus)
        if (const ZarvoProtocolStep* record = Step(step))
            LogWorklistMessage(4, "*** STATUS: %s", record->description.c_str());
    bool ended = false;
    if (const int r = Run(step, row.before, ended))
        return r;
    EnterRow(step, row);
    if (const int r = Run(step, row.calls, ended))
        return r;
    // Reinitialising has already set the protocol's state, and writing the next step index would
    // overwrite it.
    if (ended)
        return 0;
    int next = row.next ? row.next : step + 1;
    if (row.nextRule == EZarvoStepNext::PumpResetPending && m_bPumpResetPending)
        next = kChildStep;
    else if (row.nextRule == EZarvoStepNext::PumpResetRule &&
             PumpResetDue(m_nRunCounter, m_bPositionRead ? m_fPosition : 101.0f,
                          dynamic_cast<CZarvoRunDriverDetached*>(m_pRunDriver) != nullptr))
        next = kChildStep;
    m_nStepIndex = next;
    // The next row is tried by recursion and stops at the first wait that is not done. Rows with
    // sameTick must not form a loop whose waits are all open, or the recursion would not end. The
    // detour to kChildStep lies outside the table range and waits for the next tick.
    if (row.sameTick && next >= 1 && next <= m_nStepCount)
        return ServiceStep(next);
    return 0;
}

// Builds the child, gives it this protocol's service interval and hands it to the protocol engine.
// The table must have needsProtocolEngine set, because that pointer is used untested here and in
// DropChild.
int CZarvoStepProtocol::StartChild()
{
    auto* child = new (std::nothrow) CZarvoPumpResetProtocol;
    if (!child)
        return Fail(kChildStep, "StartProtocol", 1);
    if (const int r = child->Create(m_pEngine))
    {
        delete child;
        return Fail(kChildStep, "Create", r);
    }
    child->SetServiceInterval(GetServiceInterval());
    m_pChildProtocol = child;
    if (const int r = m_pProtocolEngine->StartProtocol(child, 0))
    {
        // The pointer is cleared before the child is deleted and Fail reinitialises, since the
        // base deletes whatever child it still holds and would free this one twice.
        m_pChildProtocol = nullptr;
        delete child;
        return Fail(kChildStep, "StartProtocol", r);
    }
    return 0;
}

void CZarvoStepProtocol::DropChild()
{
    if (!m_pChildProtocol)
        return;
    // The protocol engine has to let go of the child before it is deleted, or it would keep a
    // pointer to freed memory.
    m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
    delete m_pChildProtocol;
    m_pChildProtocol = nullptr;
}

// Handles the pending step kChildStep. Both forms set step 2 as pending before starting the child,
// so the table's second row decides how the child's end is awaited.
int CZarvoStepProtocol::ServiceChild()
{
    if (m_Traits.tubeAdjust)
    {
        // The operator confirms the prompt of step 1 first.
        if (!m_bForcedNextStep)
            return 0;
        // Cleared before the child starts, so PumpResetPending rows then follow their own next and
        // LogStepDescription calls write their entries.
        m_bPumpResetPending = false;
        m_nCurrentStep = kChildStep;
        // The operator's confirmation is used up here; left set, it would also end the wait of
        // step 2 and pass over the running child.
        m_bForcedNextStep = false;
        m_nStepIndex = 2;
        return StartChild();
    }
    if (!TimeUp(1))
        return 0;
    m_nCurrentStep = kChildStep;
    if (!m_Traits.pumpResetText.empty())
        Log(kLogStatus, m_Traits.pumpResetText);
    m_nStepIndex = 2;
    if (!m_pChildProtocol)
    {
        m_bForcedNextStep = false;
        return StartChild();
    }
    if (m_pChildProtocol->GetStatus() != kRunning)
    {
        delete m_pChildProtocol;
        m_pChildProtocol = nullptr;
        // A child left over that is no longer running is removed, and the forced flag lets step 2
        // pass its wait without a new reset.
        m_bForcedNextStep = true;
    }
    else if (m_bForcedNextStep)
    {
        // The operator's step is meant for the running child: it is taken off this protocol and
        // passed on, so step 2 keeps waiting.
        m_bForcedNextStep = false;
        m_pChildProtocol->NextStep();
    }
    return 0;
}
} // namespace ZarvoLegacy
