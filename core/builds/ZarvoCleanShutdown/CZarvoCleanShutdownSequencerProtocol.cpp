/*
 * Runs the clean and shutdown as a chain of numbered states: a service tick calls Act, which does
 * the current state's action and either moves on or keeps the state to look again next tick. Most
 * work is split into a state that starts a child protocol or tray move and a state that waits for
 * it. StartChild and QuickClean leave the child in m_pChild, and WaitForChild, suspend, resume and
 * abort all work on that pointer. A non-zero code from an action goes through Stop, which ends the
 * run. Create comes first, as it supplies the engine and drivers.
 */
#include "CZarvoCleanShutdownSequencerProtocol.h"

#include "CZarvoCleanShutdownAssayEngine.h"

#include "base/CZarvoHandleRegistry.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/ZarvoWorklistLog.h"
#include "runner/CZarvoProtocolEngine.h"

namespace
{
using Tray = CZarvoLoadDriverTivan96;
constexpr int kStatusMessageLevel = 4;
const char* const kQuickCleanStarted = "*** STATUS: Quick Clean Protocol started.";
const char* const kQuickCleanComplete = "*** STATUS: Quick Clean Protocol complete.";
const char* const kBackFlushComplete = "*** STATUS: BackFlush Protocol complete.";
} // namespace

CZarvoCleanShutdownSequencerProtocol::CZarvoCleanShutdownSequencerProtocol()
    : CZarvoProtocol(QStringLiteral("Zarvo Sequencer"), QStringLiteral("7.0"))
{
}

// Sets the pointers itself and does not call the base Create. A missing host, protocol engine or
// instrument driver is refused with 1 before any member is changed.
int CZarvoCleanShutdownSequencerProtocol::Create(IZarvoProtocolHost* host)
{
    if (!host || !host->GetProtocolEngine() || !host->GetInstrumentDriver())
        return 1;
    m_pHost = host;
    m_pEngine = host->GetAssayEngine();
    // Null when the engine is of another class; the sequence then writes no history and has no
    // parking place.
    m_pCleanEngine = dynamic_cast<CZarvoCleanShutdownAssayEngine*>(m_pEngine);
    m_pProtocolEngine = host->GetProtocolEngine();
    m_pInstrumentDriver = host->GetInstrumentDriver();
    m_pRunDriver = m_pInstrumentDriver->GetRunDriver();
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    m_nState = 0;
    return 0;
}

// State 0 means not started: the next tick that gets through OnService begins again at state 1.
// The child pointer is not touched, so callers that must stop a child call AbortChild first.
void CZarvoCleanShutdownSequencerProtocol::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    m_nState = 0;
    m_bBusy = false;
    m_bLocationRequested = false;
}

int CZarvoCleanShutdownSequencerProtocol::OnSuspend()
{
    // The child goes first, and only if it is running, so one that has already ended is not
    // suspended.
    if (m_pChild && m_bChildRunning && m_pChild->GetStatus() == ProtocolRunning && m_pProtocolEngine)
        m_pProtocolEngine->SuspendProtocol(m_pChild);
    return CZarvoProtocol::OnSuspend();
}

int CZarvoCleanShutdownSequencerProtocol::OnResume()
{
    CZarvoProtocol::OnResume();
    // Only a suspended child is resumed; one that ended before the pause is left for WaitForChild
    // to pass over.
    if (m_pChild && m_pChild->GetStatus() == ProtocolSuspended && m_pProtocolEngine)
        m_pProtocolEngine->ResumeProtocol(m_pChild);
    if (m_pEngine)
        if (ZarvoSetPauseResumeBtnTextCallback text = m_pEngine->CallSetPauseResumeBtnText())
            text(CZarvoAssayEngine::GetHostContext(), true);
    m_bBusy = false;
    return 0;
}

// Does nothing to the engine when there is no child, so it can be called from any state. Clearing
// the pointer keeps a later WaitForChild from waiting on the aborted child.
void CZarvoCleanShutdownSequencerProtocol::AbortChild()
{
    if (m_pChild && m_pProtocolEngine)
        m_pProtocolEngine->AbortProtocol(m_pChild);
    m_pChild = nullptr;
    m_bChildRunning = false;
}

int CZarvoCleanShutdownSequencerProtocol::OnAbort()
{
    // The child is aborted before the pump driver, so it is told to stop before the pump is halted
    // under it.
    AbortChild();
    SetStatus(ProtocolEnded);
    m_nServiceCount = 0;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    if (m_pCleanEngine)
        m_pCleanEngine->AppendHistory(QStringLiteral("Aborted"));
    ReinitializeProtocolState();
    // Set a second time because the reset in between also runs the base class's reset; the
    // protocol is left ended whatever that did to the status.
    SetStatus(ProtocolEnded);
    return 0;
}

// One tick: the checks come first, then at most one action of Act. A non-zero return means the run
// was reset or stopped.
int CZarvoCleanShutdownSequencerProtocol::OnService()
{
    // Paused: hold where the sequence is until the host resumes it.
    if (GetStatus() == ProtocolSuspended)
        return 0;
    if (const int result = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return result;
    }
    if (!m_pLoadDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // First tick of a run. Flags left from an earlier run are cleared here, a stop request among
    // them, so a stop counts only once the sequence has started.
    if (m_nState == 0)
    {
        m_nState = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
        m_bStopRequested = false;
        m_bLocationRequested = false;
    }
    // Act calls into the host and the drivers; a tick that arrives from inside such a call returns
    // here and cannot run the same state twice.
    if (m_bBusy)
        return 0;
    // A requested stop does not end the run at once. The child is aborted and the sequence jumps
    // to state 43, so the last rinse from T16, the mixer cleaning in T13 and the parking or
    // unloading still take place. Act runs state 43 in this same tick.
    if (m_bStopRequested)
    {
        AbortChild();
        m_bStopRequested = false;
        m_nState = 43;
    }
    m_bBusy = true;
    const int code = Act();
    m_bBusy = false;
    if (code != 0)
        return Stop(code);
    // Only the flag is dropped when the child no longer runs. The pointer stays, as WaitForChild
    // still reads the child's status to decide whether to move on.
    if (m_bChildRunning)
    {
        if (m_pChild && m_pChild->GetStatus() == ProtocolRunning)
            return 0;
        m_bChildRunning = false;
    }
    return 0;
}

// An error ends the run as an abort does: the child and the pump are stopped and the history says so.
int CZarvoCleanShutdownSequencerProtocol::Stop(int code)
{
    if (m_pEngine)
        if (ZarvoAbortProtocolCallback abort = m_pEngine->CallAbortProtocol())
            abort(CZarvoAssayEngine::GetHostContext());
    // The name is logged before AbortChild, which clears the pointer.
    if (m_pChild)
        Log(QStringLiteral("%1 aborted").arg(m_pChild->GetProtocolName()));
    AbortChild();
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    ReinitializeProtocolState();
    Log(QStringLiteral("Error in protocol - Aborted"));
    if (m_pCleanEngine)
        m_pCleanEngine->AppendHistory(QStringLiteral("Aborted"));
    return code;
}

// The child as the host may name it back (ZarvoProtocol_ functions).
intptr_t CZarvoCleanShutdownSequencerProtocol::ChildHandle()
{
    return CZarvoHandleRegistry::Instance().ForHost(m_pEngine, m_pChild, CZarvoHandleRegistry::Kind::Protocol);
}

void CZarvoCleanShutdownSequencerProtocol::Log(const QString& text)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, text);
}

void CZarvoCleanShutdownSequencerProtocol::WorklistMessage(const char* text)
{
    LogWorklistMessage(kStatusMessageLevel, "%s", text);
}

// Finds a protocol by name and starts it. The child is recorded only after the start succeeded, so
// on an error Stop finds no child to abort or to name in the log. The caller moves to the next
// state itself.
int CZarvoCleanShutdownSequencerProtocol::StartChild(const QString& name)
{
    m_pChild = nullptr;
    CZarvoProtocol* child = nullptr;
    if (const int result = m_pEngine->FindProtocol(name, child))
        return result;
    if (!child)
        return 1;
    if (const int result = m_pProtocolEngine->StartProtocol(child, 0))
        return result;
    m_pChild = child;
    m_bChildRunning = true;
    return 0;
}

// Like StartChild, but the tube and the pump settings must be given before the start, and these
// exist only on the quick clean class; a protocol of another class under that name gives error 1.
// It also moves to the next state itself.
int CZarvoCleanShutdownSequencerProtocol::QuickClean(int tube, bool wasteWithoutPumpReset)
{
    m_pChild = nullptr;
    CZarvoProtocol* found = nullptr;
    if (const int result = m_pEngine->FindProtocol(QStringLiteral("Quick Clean Protocol"), found))
        return result;
    auto* quickClean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(found);
    if (!quickClean)
        return 1;
    quickClean->UseSpecifiedTube(0, tube);
    quickClean->SetPumpResetFlag(true);
    quickClean->DoWasteWithoutPumpReset(wasteWithoutPumpReset);
    if (const int result = m_pProtocolEngine->StartProtocol(quickClean, 0))
        return result;
    m_pChild = quickClean;
    m_bChildRunning = true;
    m_nPosition = tube;
    WorklistMessage(kQuickCleanStarted);
    Next();
    return 0;
}

// A tray that failed a command meanwhile (its tries ran out) stops the sequence, the child with it.
int CZarvoCleanShutdownSequencerProtocol::WaitForChild(const char* message)
{
    // Only the result code counts here; the state bits are not looked at.
    long state = 0;
    if (const int result = m_pLoadDriver->GetStatus(state))
        return result;
    if (m_pChild)
    {
        // A child the host suspended holds the sequence until it is resumed.
        const int status = m_pChild->GetStatus();
        if (status == ProtocolRunning || status == ProtocolSuspended)
            return 0;
    }
    m_pChild = nullptr;
    m_bChildRunning = false;
    if (message)
        WorklistMessage(message);
    Next();
    return 0;
}

int CZarvoCleanShutdownSequencerProtocol::LoadTube(int tube)
{
    // Kept for WaitForLoad, which shows this position to the host once the tube is loaded.
    m_nPosition = tube;
    if (const int result = m_pLoadDriver->SetLoadTubePosition(tube))
        return result;
    if (const int result = m_pLoadDriver->LoadTube(tube))
        return result;
    Next();
    return 0;
}

int CZarvoCleanShutdownSequencerProtocol::WaitForLoad()
{
    long state = 0;
    if (const int result = m_pLoadDriver->GetStatus(state))
        return result;
    // The state number stays as it is while the tray loads, so the next tick asks again.
    if (state & Tray::kTrayLoading)
        return 0;
    if (ZarvoShowSlectedWellCallback show = m_pEngine->CallShowSlectedWell())
        show(CZarvoAssayEngine::GetHostContext(), 0, m_nPosition);
    Next();
    return 0;
}

// Tubes above 10 are shown to the operator as wash tubes counted from 1: tube 4 gives "no.  4",
// tube 14 would give "no. w4".
int CZarvoCleanShutdownSequencerProtocol::CleanMixer(int tube)
{
    const QByteArray text = tube <= 10 ? QString::asprintf("Cleaning Mixer in Tube no. %2d", tube).toLatin1()
                                       : QString::asprintf("Cleaning Mixer in Tube no. w%d", tube - 10).toLatin1();
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(text.constData(), 0, 0);
    if (const int result = m_pLoadDriver->SetMixTubePosition(tube))
        return result;
    if (const int result = m_pLoadDriver->MixTube(tube, 0, 9))
        return result;
    Next();
    return 0;
}

// Stays in the current state while the given tray bit is set and goes to next once it is clear. A
// failed status query is returned as an error and stops the sequence.
int CZarvoCleanShutdownSequencerProtocol::WaitWhileTray(long bit, int next)
{
    long state = 0;
    if (const int result = m_pLoadDriver->GetStatus(state))
        return result;
    if (state & bit)
        return 0;
    MoveTo(next);
    return 0;
}

int CZarvoCleanShutdownSequencerProtocol::WaitForMixing()
{
    return WaitWhileTray(Tray::kTrayMixing, m_nState + 1);
}

// Chooses one of three endings: unload the plate when the driver cannot park, do nothing when no
// column was chosen, or place the capillary in a well or tube. Without a cleaning engine the
// column is -1, which means no parking.
int CZarvoCleanShutdownSequencerProtocol::Park()
{
    const int row = m_pCleanEngine ? m_pCleanEngine->GetParkingRow() : 0;
    const int column = m_pCleanEngine ? m_pCleanEngine->GetParkingColumn() : -1;
    if (!m_pLoadDriver->CanPerformParking())
    {
        if (const int result = m_pLoadDriver->UnloadTray())
            return result;
        Log(QStringLiteral("Plate unloaded."));
        MoveTo(50);
        return 0;
    }
    if (column < 0)
    {
        // Nothing was set moving, so the waiting state 50 is skipped.
        MoveTo(51);
        return 0;
    }
    if (row > 0)
    {
        // Row and column count from 1, the well index from 0 along rows of 12: row 2, column 3
        // (B3) gives 1 * 12 + 2 = 14.
        const int well = (row - 1) * 12 + (column - 1);
        if (const int result = m_pLoadDriver->PlaceCapillaryInWell(0, well))
            return result;
        Log(QStringLiteral("Parking Capillary in Well %1").arg(well));
    }
    else
    {
        // With no plate row, the column is the tube number itself.
        if (const int result = m_pLoadDriver->PlaceCapillaryInTube(column))
            return result;
        Log(QStringLiteral("Parking Capillary in Tube 0%1").arg(column));
    }
    if (ZarvoShowSlectedWellCallback show = m_pEngine->CallShowSlectedWell())
        show(CZarvoAssayEngine::GetHostContext(), row, column);
    MoveTo(50);
    return 0;
}

// The reset puts the state back to 0 before the host is told, so a host that asks for the state
// number in its callback gets 0.
void CZarvoCleanShutdownSequencerProtocol::Complete()
{
    ReinitializeProtocolState();
    m_bBusy = false;
    Log(QStringLiteral("Cleaning and Shutdown protocol completed."));
    if (ZarvoSequencerProtocolCompleteCallback complete = m_pEngine->CallSequencerProtocolComplete())
        complete(CZarvoAssayEngine::GetHostContext(), false);
    if (m_pCleanEngine)
        m_pCleanEngine->AppendHistory(QStringLiteral("Complete"));
}

// States run in order: quick clean and pump cycle (3 to 8), two equal rounds of T03 clean, T02
// backflush and T01 clean (9 to 24), capillary and mixer cleaning (25 to 30), three rinses each
// with a mixer cleaning (31 to 48), then parking. Next adds one to the state, so inserting or
// removing a state means renumbering the cases after it, the jump to 43 and the targets 50 and 51.
int CZarvoCleanShutdownSequencerProtocol::Act()
{
    const intptr_t host = CZarvoAssayEngine::GetHostContext();
    switch (m_nState)
    {
    case 1:
    {
        // The location is asked for first; the answer is there once the reading is done.
        if (!m_bLocationRequested)
        {
            // Asked once per run; the flag keeps later ticks from sending the request again while
            // the answer is awaited.
            if (const int result = m_pLoadDriver->RequestTrayLocation())
                return result;
            m_bLocationRequested = true;
        }
        int row = 0;
        int column = 0;
        char location = 0;
        const int result = m_pLoadDriver->GetTrayLocation(row, column, location);
        // 5 means the reading is not done yet, so the state is kept; any other non-zero result is
        // an error.
        if (result == 5)
            return 0;
        if (result != 0)
            return result;
        // Both at -1 leads to homing first; with any other location, state 2 is skipped.
        if (row == -1 && column == -1)
        {
            if (const int home = m_pLoadDriver->HomeTray())
                return home;
            MoveTo(2);
        }
        else
        {
            MoveTo(3);
        }
        return 0;
    }
    case 2:
    {
        // Homing: the tray takes no other command until it is back and ready.
        long state = 0;
        if (const int result = m_pLoadDriver->GetStatus(state))
            return result;
        if (!(state & Tray::kTrayReady))
            return 0;
        MoveTo(3);
        return 0;
    }
    case 3:
        WorklistMessage("*** STATUS: Clean Protocol started.");
        Log(QStringLiteral("Clean & Shutdown Protocol started."));
        Log(QStringLiteral("Starting Quick Clean with water at T01."));
        // The one quick clean of the sequence that asks for waste without a pump reset.
        return QuickClean(1, true);
    case 4: return WaitForChild(kQuickCleanComplete);
    case 5:
    {
        if (const int result = StartChild(QStringLiteral("Pump Cleaning Cycle Protocol")))
            return result;
        Log(QStringLiteral("Starting Pump Cleaning Cycle Protocol"));
        if (ZarvoStartProtocolCallback start = m_pEngine->CallStartQuickClean())
            start(host, ChildHandle());
        Next();
        return 0;
    }
    case 6: return WaitForChild(nullptr);
    case 7:
        WorklistMessage("*** STATUS: Clean Protocol started.");
        Log(QStringLiteral("Quick Clean Protocol from T01 initiated."));
        return QuickClean(1, false);
    case 8: return WaitForChild(kQuickCleanComplete);
    case 9:
    // Second round: states 17 to 24 repeat 9 to 16, so each pair of labels must stay eight apart.
    case 17:
        Log(QStringLiteral("Quick Clean Protocol from T03 initiated."));
        return QuickClean(3, false);
    case 10:
    case 16:
    case 18:
    case 24: return WaitForChild(kQuickCleanComplete);
    case 11:
    case 19:
        Log(QStringLiteral("Loading Tube T02"));
        return LoadTube(2);
    case 12:
    case 20:
    case 26:
    case 32:
    case 38:
    case 44: return WaitForLoad();
    case 13:
    case 21:
    {
        m_nPosition = 2;
        if (const int result = StartChild(QStringLiteral("BackflushOnly Protocol")))
            return result;
        if (ZarvoStartProtocolCallback start = m_pEngine->CallStartBackflush())
            start(host, ChildHandle());
        WorklistMessage("*** STATUS: BackFlush Protocol started.");
        Log(QStringLiteral("Backflush Protocol from T02 initiated."));
        Next();
        return 0;
    }
    case 14:
    case 22: return WaitForChild(kBackFlushComplete);
    case 15:
    case 23:
        Log(QStringLiteral("Quick Clean Protocol from T01 initiated."));
        return QuickClean(1, false);
    case 25:
        Log(QStringLiteral("Loading Tube T03"));
        return LoadTube(3);
    case 27:
    {
        if (const int result = StartChild(QStringLiteral("Cleaning Protocol")))
            return result;
        Log(QStringLiteral("Starting Cleaning Protocol"));
        if (ZarvoStartProtocolCallback start = m_pEngine->CallStartQuickClean())
            start(host, ChildHandle());
        Next();
        return 0;
    }
    case 28:
    case 34:
    case 40:
    case 46: return WaitForChild(nullptr);
    case 29:
        Log(QStringLiteral("Cleaning Mixer in Tube no T04"));
        return CleanMixer(4);
    case 30:
    case 36:
    case 42:
    case 48: return WaitForMixing();
    case 31:
        Log(QStringLiteral("Loading Tube no W04(T14)"));
        return LoadTube(14);
    case 33:
    case 39:
    case 45:
    {
        if (const int result = StartChild(QStringLiteral("Cleaning sub Protocol")))
            return result;
        if (ZarvoStartProtocolCallback start = m_pEngine->CallStartQuickClean())
            start(host, ChildHandle());
        Next();
        return 0;
    }
    case 35:
        Log(QStringLiteral("Cleaning Mixer in Tube no W01(T11)"));
        return CleanMixer(11);
    case 37:
        Log(QStringLiteral("Loading Tube no W05(T15)"));
        return LoadTube(15);
    case 41:
        Log(QStringLiteral("Cleaning Mixer in Tube no W02(T12)"));
        return CleanMixer(12);
    case 43:
        Log(QStringLiteral("Loading Tube no W06 (T16)"));
        return LoadTube(16);
    case 47:
        Log(QStringLiteral("Cleaning Mixer in Tube no W03(T13)"));
        return CleanMixer(13);
    case 49: return Park();
    case 50:
        // The bit must fit what Park started: placing the capillary if the driver can park,
        // unloading the plate if not.
        return WaitWhileTray(m_pLoadDriver->CanPerformParking() ? Tray::kTrayPlacingCapillary : Tray::kTrayUnloading,
                             51);
    case 51:
        Complete();
        return 0;
    default:
        // Reached only with a state number outside 1 to 51; the error makes OnService stop the
        // run.
        return 1;
    }
}
