/*
 * Runs a plate worklist as a state machine: each service tick runs the state numbered in
 * m_nCurrentStepNumber, and that state picks the next one through Advance, Stay or GoTo, or ends
 * the run through AbortRun. States 1 to 9 ready the tray, the worklist, the session and the
 * settings; 10 to 21 are the loop for one replicate; 22 to 28 clean, unload and report; 201 and
 * 202 handle a clog. Settings, sampling and cleaning run as child protocols that ChildFinished
 * polls. m_bOperationPending carries a started wash or mix to the later state that waits for it.
 */
#include "protocols/CZarvoSequencerProtocol.h"

#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/CZarvoUtility.h"
#include "base/CZarvoHandleRegistry.h"
#include "files/CZarvoFCSSession.h"
#include "platform/ZarvoSystem.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"
#include "worklist/ZarvoRunOrder.h"
#include "runner/ZarvoProtocolNames.h"

#include <cstring>
#include <memory>

namespace
{
// The tray's state bits.
using Tray = CZarvoLoadDriverTivan96;
constexpr int kStatusLevel = 4;
constexpr int kErrorLevel = 1;
// The load driver's result when no wash tube is left. It doubles as the code the run is aborted
// with.
constexpr int kAllWashTubesUsed = 7;
constexpr long kMinimumFreeMB = 10;
// Tube numbers above this are shown as wash positions: 10 is "T10", 11 is "w1".
constexpr int kMaxTubeNumber = 10;
constexpr int kFileNameBuffer = 1024;
// Counted in bytes, because the text is cut after its conversion to the local 8-bit encoding.
constexpr int kAssayTextMax = 99;

using namespace ZarvoProtocolNames;

intptr_t Host()
{
    return CZarvoAssayEngine::GetHostContext();
}

// Rows count from 1: row 1 gives character 65, "A", and row 8 gives "H".
QString RowLetter(int row)
{
    return QString(QChar(64 + row));
}

// Pads to two digits and never cuts: 3 gives "03", 12 gives "12".
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "A01", "T03", "w2".
QString PositionName(CZarvoSampleContainer* container)
{
    // A null container fails both casts and ends in the empty string, so callers may pass one;
    // State19 relies on this and treats an empty name as an error.
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
        return RowLetter(well->GetRow()) + TwoDigits(well->GetColumn());
    if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        return n > kMaxTubeNumber ? QStringLiteral("w%1").arg(n - kMaxTubeNumber)
                                  : QStringLiteral("T") + TwoDigits(n);
    }
    return QString();
}

// Zero and negative speeds read as low, 1 as medium and anything above as high. The number is
// added for the mixes made by MixContainer and left out for the forward mix.
QString SpeedText(int speed, bool withValue)
{
    if (speed <= 0)
        return withValue ? QStringLiteral("low (0)") : QStringLiteral("low");
    if (speed == 1)
        return withValue ? QStringLiteral("medium (1)") : QStringLiteral("medium");
    return withValue ? QStringLiteral("high (%1)").arg(speed) : QStringLiteral("high");
}

// The loader counts wells from 0 along the rows of a 12-column plate, while rows and columns here
// count from 1: B3 is (2 - 1) * 12 + 2 = 14, and H12 is 95.
int WellIndex(const CZarvoWell* well)
{
    return (well->GetRow() - 1) * 12 + (well->GetColumn() - 1);
}
} // namespace

CZarvoSequencerProtocol::CZarvoSequencerProtocol() : CZarvoSequencerProtocol(QStringLiteral("1.3")) {}

CZarvoSequencerProtocol::CZarvoSequencerProtocol(const QString& version)
    : CZarvoProtocol(QStringLiteral("Zarvo Sequencer"), version)
{
}

CZarvoSequencerProtocol::~CZarvoSequencerProtocol() = default;

// Returns 1, leaving the members untouched, when the host, its protocol engine or its instrument
// driver is absent. The load driver is fetched after TakeEngineObjects because it is reached
// through the instrument driver.
int CZarvoSequencerProtocol::Create(IZarvoProtocolHost* host)
{
    if (!host || !host->GetProtocolEngine() || !host->GetInstrumentDriver())
        return 1;
    TakeEngineObjects(host);
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    m_pEventDetection = host->GetEventDetectionEngine();
    m_nCurrentIndex = 0;
    m_nCurrentStepNumber = 0;
    // Read once here. In an instrument check CheckMixTime ignores the time since the last mix, and
    // MixContainer words its log lines differently.
    m_bCheckEngine = m_pEngine->IsInstrumentCheck();
    return 0;
}

// The session kept for OnResume belongs to one run, so it is dropped with the rest of the run's
// state.
void CZarvoSequencerProtocol::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    m_pSavedSession = nullptr;
}

// ---- run list -------------------------------------------------------------------------------------------

void CZarvoSequencerProtocol::ConstructRunList()
{
    // Appends to m_RunList without emptying it, so ClearRunList has to come first. Without a
    // worklist or a tray the list stays as it was, and an empty list sends State10 straight to the
    // cleaning and unloading.
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetWorklist() : nullptr;
    CZarvoTray* tray = nullptr;
    if (!worklist || worklist->GetTray(tray) != 0 || !tray)
        return;
    const bool byColumn = worklist->GetAcquisitionOrder() == CZarvoWorklist::ZarvoByColumn;
    auto take = [this](CZarvoSampleContainer* container)
    {
        // Positions not marked for acquisition never enter the list, so the states after this need
        // not test for them.
        if (!container->GetAcquisitionState())
            return;
        // Start time 0 makes the elapsed time in CheckMixTime the whole tick count, so a position
        // not yet mixed normally counts as overdue. The replicate count is reset so that a
        // worklist run a second time starts from its first replicate.
        container->SetMixStartTime(0);
        container->SetNumReplicatesRun(0);
        m_RunList.push_back(container);
    };
    ZarvoRunOrder::ForEachPosition<CZarvoTube, CZarvoWell>(*tray, byColumn, take);
}

// An index outside the list gives null. That is an ordinary case: m_nCurrentIndex is -1 before the
// first sample and again after the last.
CZarvoSampleContainer* CZarvoSequencerProtocol::GetRunListEntry(int index) const
{
    return index >= 0 && index < static_cast<int>(m_RunList.size()) ? m_RunList[static_cast<size_t>(index)]
                                                                    : nullptr;
}

CZarvoSampleContainer* CZarvoSequencerProtocol::GetCurrentContainer() const
{
    return GetRunListEntry(m_nCurrentIndex);
}

// Looks ahead without moving m_nCurrentIndex. With three entries, index -1 gives 0, index 1 gives
// 2, and index 2 gives -1 for the end of the list.
int CZarvoSequencerProtocol::FindNextWellToAcquire() const
{
    const int next = m_nCurrentIndex + 1;
    return next >= 0 && next < static_cast<int>(m_RunList.size()) ? next : -1;
}

// Reports where the next sample comes from, or -2 with row and column untouched when there is
// none. A tube is reported as row 0 with its tube number as the column.
int CZarvoSequencerProtocol::GetNextContainerIndex(int& row, int& column) const
{
    CZarvoSampleContainer* current = GetCurrentContainer();
    if (!current)
        return -2;
    CZarvoSampleContainer* next = current;
    // The current position stays next while it has replicates left: with 3 wanted and 1 run it is
    // returned again, with 3 run the following entry is.
    if (current->GetNumReplicatesRun() >= current->GetNumReplicates())
        next = GetRunListEntry(FindNextWellToAcquire());
    if (!next)
        return -2;
    if (auto* well = dynamic_cast<CZarvoWell*>(next))
    {
        row = well->GetRow();
        column = well->GetColumn();
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(next))
    {
        row = 0;
        column = tube->GetTubeNumber();
    }
    return 0;
}

// ---- controls -------------------------------------------------------------------------------------------

// The pause itself happens at the next pause point.
int CZarvoSequencerProtocol::OnSuspend()
{
    m_bPauseRequested = true;
    return 0;
}

// Undoes Pause: button text, signal, hold, worklist and session. The state number was not moved by
// the pause, so the state that paused runs again from its top on the next tick.
int CZarvoSequencerProtocol::OnResume()
{
    CZarvoProtocol::OnResume();
    if (m_pEngine)
    {
        if (ZarvoSetPauseResumeBtnTextCallback text = m_pEngine->CallSetPauseResumeBtnText())
            text(Host(), true);
    }
    emit PauseResumeStateChanged(false);
    m_bHold = false;
    // Set when Pause put the worklist aside or when State28 kept the finished one. It is cleared
    // once restored, so a second resume cannot overwrite a newer active worklist.
    if (m_pSavedWorklist && m_pEngine)
    {
        m_pEngine->SetActiveWorklist(m_pSavedWorklist);
        m_pSavedWorklist = nullptr;
    }
    // A session the host made active during the pause wins over the saved one.
    if (m_pEngine && !m_pEngine->GetActiveFCSSession() && m_pSavedSession)
        m_pEngine->SetActiveFCSSession(m_pSavedSession);
    return 0;
}

// The outside abort: it stops the child and the run driver, signals the end and drops the active
// worklist. AbortRun is the counterpart for a run that ends from within its own tick.
int CZarvoSequencerProtocol::OnAbort()
{
    if (m_pChildProtocol)
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    // Set ahead of the signal below, so a directly connected slot already finds the protocol
    // ended.
    m_nStatus = ProtocolEnded;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    LogStatus(QStringLiteral("Aborting worklist run."));
    emit EndOfProtocol(GetProtocolName(), QStringLiteral("Aborting worklist run."));
    if (m_pEngine)
        m_pEngine->SetActiveWorklist(nullptr);
    ReinitializeProtocolState();
    return 0;
}

// The run is over before the host hears of it: an abort the host asks for from inside its call-back
// finds nothing left to abort, so the end is reported once.
int CZarvoSequencerProtocol::AbortRun(int code)
{
    if (m_pChildProtocol)
    {
        // A child that has already finished is just forgotten; one that is running or suspended
        // has to be taken off the protocol engine first.
        const int status = m_pChildProtocol->GetStatus();
        if (m_pProtocolEngine && (status == ProtocolRunning || status == ProtocolSuspended))
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    ReinitializeProtocolState();
    m_bHold = false;
    if (m_pEngine)
    {
        if (ZarvoAbortProtocolCallback abort = m_pEngine->CallAbortProtocol())
            abort(Host());
    }
    emit EndOfProtocol(GetProtocolName(), QStringLiteral("Worklist Aborted"));
    // The code becomes the tick's result. The states pass 0 when the host turned down a prompt,
    // and an error code when something failed.
    return code;
}

// The worklist is put aside before the host hears of the pause, so that a host that resumes at once
// finds it restored.
int CZarvoSequencerProtocol::Pause(bool saveWorklist)
{
    // Cleared first, or the same pause point would pause again right after the resume.
    m_bPauseRequested = false;
    if (saveWorklist && m_pEngine)
    {
        // With no active worklist this saves null, and OnResume then restores nothing.
        m_pSavedWorklist = m_pEngine->GetActiveWorklist();
        m_pEngine->SetActiveWorklist(nullptr);
    }
    CZarvoProtocol::OnSuspend();
    if (m_pEngine)
    {
        if (ZarvoSetPauseResumeBtnTextCallback text = m_pEngine->CallSetPauseResumeBtnText())
            text(Host(), false);
    }
    emit PauseResumeStateChanged(true);
    return Hold();
}

// ---- the tick -------------------------------------------------------------------------------------------

int CZarvoSequencerProtocol::OnService()
{
    // A result other than 0 ends the tick before any state runs. The states use m_pLoadDriver
    // without testing it, so its presence is passed in here.
    if (const int result = ServiceOrReset(m_pLoadDriver != nullptr))
        return result;
    // Step 0 marks a fresh start. What a former run left in the flags, counters and stop reason is
    // cleared here, and the index is set to -1 so that state 9 moves it to entry 0.
    if (m_nCurrentStepNumber == 0)
    {
        m_nCurrentStepNumber = 1;
        m_bHold = m_bPauseRequested = m_bStopRequested = m_bOperationPending = m_bQuickCleanDue = false;
        m_nCurrentIndex = -1;
        m_nSamplesRun = 0;
        m_shConsecutiveClogs = 0;
        m_strStopReason.clear();
    }
    // Set for the whole tick: a host dialog opened from it cannot let the next tick in.
    if (m_bHold)
        return 0;
    m_bHold = true;
    return RunState();
}

// Relies on the states being numbered in running order: a state inserted or removed shifts the
// target of each Advance before it and of the GoTo calls.
int CZarvoSequencerProtocol::Advance()
{
    ++m_nCurrentStepNumber;
    m_bHold = false;
    return 0;
}

// Keeps the state number, so the whole state runs again on the next tick. Code placed before a
// Stay must bear being repeated.
int CZarvoSequencerProtocol::Stay()
{
    m_bHold = false;
    return 0;
}

// Used for jumps: back to 10 for the next replicate, ahead to 22 or 26 to finish, and to 201 and
// 202, which lie outside the running order.
int CZarvoSequencerProtocol::GoTo(int state)
{
    m_nCurrentStepNumber = state;
    m_bHold = false;
    return 0;
}

// A tray that cannot be read ends the run; one that is not there yet (a bit of waitWhile set, one of
// waitFor missing) keeps the state for the next tick.
bool CZarvoSequencerProtocol::TrayAllows(long& state, int& result, long waitWhile, long waitFor)
{
    state = 0;
    // All bits of waitFor must be set, but one bit of waitWhile is enough to wait. With waitFor 0
    // the second test never holds and waitWhile alone decides. The result is filled in just when
    // the answer is false, so the caller returns it at once.
    if (const int code = m_pLoadDriver->GetStatus(state))
        result = AbortRun(code);
    else if ((state & waitWhile) || (state & waitFor) != waitFor)
        result = Stay();
    else
        return true;
    return false;
}

void CZarvoSequencerProtocol::LogStatus(const QString& text)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, text);
}

// While the flag is set, State4Worklist takes the loaded worklist without asking the host for a
// file. Clearing it makes the next start need a new mark.
void CZarvoSequencerProtocol::ClearStartLoadedFlag()
{
    if (CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetWorklist() : nullptr)
        worklist->StartLoadedWorklist(false);
}

// One call runs one state. A state that waits for hardware or for a child returns through Stay and
// never blocks the tick.
int CZarvoSequencerProtocol::RunState()
{
    long state = 0;
    int code = 0;
    int result = 0;
    switch (m_nCurrentStepNumber)
    {
    case 1:
        return State1();
    // An eject the driver refuses is tried again on the next tick; it does not end the run.
    case 2:
        return m_pLoadDriver->EjectTray() == 0 ? Advance() : Stay();
    case 3:
        return State3();
    case 4:
        return State4();
    // Waits until the tray has left the reading location. It is homed just when it is still out;
    // otherwise code stays 0 and the state passes on.
    case 5:
        if (!TrayAllows(state, result, Tray::kTrayReadingLocation))
            return result;
        if ((state & Tray::kTrayEjected) && (code = m_pLoadDriver->HomeTray()) != 0)
            return AbortRun(code);
        return Advance();
    case 6:
        return State6();
    case 7:
        return State7();
    case 8:
    {
        // Without automation the run pauses before its first sample: the flag set here is acted on
        // in State10, after the settings child has ended.
        if (!(m_pEngine && m_pEngine->GetAutomationMode()))
            m_bPauseRequested = true;
        if (!ChildFinished())
            return Stay();
        LogWorklistMessage(kStatusLevel, "*** STATUS: Adjust Settings protocol complete.");
        return Advance();
    }
    // Moves the index from -1 to the first entry. For an empty list it stays -1, which State10
    // turns into the end of the run.
    case 9:
        m_nCurrentIndex = FindNextWellToAcquire();
        return Advance();
    case 10:
        return State10();
    case 11:
    case 13:
    case 15:
    case 25:
    {
        // State 13 waits for the mix started in 12; the others wait for a wash. Without a pending
        // operation the tray is not asked at all.
        const long bit = m_nCurrentStepNumber == 13 ? Tray::kTrayMixing : Tray::kTrayWashing;
        if (m_bOperationPending && !TrayAllows(state, result, bit))
            return result;
        // State 15 is the last wait before the sample is loaded, so the operation is settled here.
        if (m_nCurrentStepNumber == 15)
            m_bOperationPending = false;
        // m_strStopReason is filled by StopForDiskSpace, so an early end for lack of space is
        // logged as stopped.
        if (m_nCurrentStepNumber == 25)
            LogWorklistMessage(kStatusLevel, m_strStopReason.isEmpty() ? "*** STATUS: Worklist Complete."
                                                                       : "*** STATUS: Worklist Stopped.");
        return Advance();
    }
    case 12:
    {
        // The worklist's speed and time replace the container's own before the mix is considered.
        CZarvoWorklist* active = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
        if (active && active->GetMixerState())
        {
            if (CZarvoSampleContainer* container = GetCurrentContainer())
            {
                container->SetMixSpeed(active->GetMixSpeed());
                container->SetMixTime(active->GetMixTime());
            }
            CheckMixTime();
        }
        return Advance();
    }
    // With the mixer on, CheckMixTime has cleared the flag and set it again only if a mix began,
    // so a position that needed no mix is not followed by another wash.
    case 14:
        if (m_bOperationPending && CheckAndDoWashing() == kAllWashTubesUsed)
            return AbortRun(kAllWashTubesUsed);
        return Advance();
    case 16:
        return State16();
    case 17:
        return TrayAllows(state, result, Tray::kTrayLoading) ? Advance() : result;
    case 18:
        return State18();
    case 19:
        return State19();
    case 20:
        return State20();
    case 21:
        return State21();
    case 22:
        return State22();
    case 23:
    {
        if (!ChildFinished())
            return Stay();
        m_pChildProtocol = nullptr;
        LogWorklistMessage(kStatusLevel, "*** STATUS: Quick Clean Protocol complete.");
        // Tells a cleaning between samples from the closing one. The first returns to state 10
        // with the index already on the next sample; the second goes on to the unloading.
        if (m_bQuickCleanDue)
        {
            m_bQuickCleanDue = false;
            return GoTo(10);
        }
        return Advance();
    }
    case 24:
        return Advance();
    // A stop asked for at a pause point enters here directly, without the closing quick clean.
    case 26:
        if ((code = m_pLoadDriver->UnloadTray()) != 0)
            return AbortRun(code);
        return Advance();
    case 27:
        return TrayAllows(state, result, Tray::kTrayUnloading) ? Advance() : result;
    case 28:
        return State28();
    case 201:
        return State201();
    case 202:
    {
        // ChildFinished answers false when there is no child, so without this test the state would
        // wait for ever.
        if (!m_pChildProtocol)
            return AbortRun(5);
        if (!ChildFinished())
            return Stay();
        m_pChildProtocol = nullptr;
        // State21 counts the sample as run, so a sample followed by a clog cleaning is not
        // acquired again.
        return GoTo(21);
    }
    default:
        // A state the machine never enters: end the run rather than tick for ever.
        return AbortRun(5);
    }
}

// A child that is suspended is told again, so that it pauses at its own pause point.
bool CZarvoSequencerProtocol::ChildFinished()
{
    // No child counts as not finished. A state must therefore drop m_pChildProtocol only on the
    // tick it leaves.
    if (!m_pChildProtocol)
        return false;
    const int status = m_pChildProtocol->GetStatus();
    if (status == ProtocolSuspended)
        m_pChildProtocol->OnSuspend();
    return status != ProtocolSuspended && status != ProtocolRunning;
}

// Returns 0 when the child was started, otherwise the failing call's code, or 1 when the name led
// to no protocol. m_pChildProtocol is set last, so a failed start leaves it unchanged.
int CZarvoSequencerProtocol::LaunchChild(const QString& name, bool useDefaultTube, int thread)
{
    CZarvoProtocol* child = nullptr;
    if (const int result = m_pEngine->FindProtocol(name, child))
        return result;
    if (!child)
        return 1;
    if (useDefaultTube)
    {
        // The default tube exists for the plate quick clean; another kind of child fails the cast
        // and starts as it is.
        if (auto* quickClean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(child))
            quickClean->UseDefaultTube(true);
    }
    if (const int result = m_pProtocolEngine->StartProtocol(child, thread))
        return result;
    m_pChildProtocol = child;
    return 0;
}

// The child runs on this protocol's thread.
int CZarvoSequencerProtocol::StartChild(const QString& name, bool useDefaultTube)
{
    long thread = 0;
    // When the engine cannot name the thread, 0 is used.
    if (m_pProtocolEngine->GetProtocolThread(this, thread) != 0)
        thread = 0;
    // On failure AbortRun has already ended the run, so the caller must return the code and must
    // not call Advance, which would move the state number of a finished run.
    if (const int result = LaunchChild(name, useDefaultTube, static_cast<int>(thread)))
        return AbortRun(result);
    return 0;
}

// Picks the way in. Automation needs a ready tray, homes it and skips the eject and the operator
// prompt by going to 4.
int CZarvoSequencerProtocol::State1()
{
    int code = 0;
    if (m_pEngine->GetAutomationMode())
    {
        long state = 0;
        if (!TrayAllows(state, code, 0, Tray::kTrayReady))
            return code;
        if ((code = m_pLoadDriver->HomeTray()) != 0)
            return AbortRun(code);
        return GoTo(4);
    }
    int row = 0;
    int column = 0;
    char location = 0;
    code = m_pLoadDriver->GetTrayLocation(row, column, location);
    // Code 5 is treated as "not yet" and asked again on the next tick; other codes end the run.
    if (code == 5)
        return Stay();
    if (code != 0)
        return AbortRun(code);
    // Row and column both -1 skip the eject and go straight to the loading prompt; another
    // location goes through state 2 first.
    return GoTo(row == -1 && column == -1 ? 3 : 2);
}

int CZarvoSequencerProtocol::State3()
{
    long state = 0;
    int code = 0;
    if (!TrayAllows(state, code, 0, Tray::kTrayEjected))
        return code;
    // A missing call-back counts as a refusal. The run then ends with code 0, and the loaded
    // worklist has to be marked again before another start.
    ZarvoLoadSampleMsgCallback prompt = m_pEngine->CallLoadSampleMsg();
    if (!prompt || !prompt(Host()))
    {
        ClearStartLoadedFlag();
        return AbortRun(0);
    }
    if ((code = m_pLoadDriver->HomeTray()) != 0)
        return AbortRun(code);
    return Advance();
}

int CZarvoSequencerProtocol::State4()
{
    long state = 0;
    int result = 0;
    if (!TrayAllows(state, result, Tray::kTrayEjected))
        return result;
    if (m_pEngine->GetAutomationMode())
    {
        // An automated run uses the worklist the engine already holds, so no file is asked for and
        // the version and assay checks are passed over.
        if (!(state & Tray::kTrayReady))
            return Stay();
        return BeginRunList();
    }
    return State4Worklist();
}

// Every way into a run starts from a freshly initialised tray and a run list built anew.
int CZarvoSequencerProtocol::BeginRunList()
{
    m_pLoadDriver->Shutdown();
    m_pLoadDriver->Initialize();
    // State6 can send the run back to state 4, so this may run more than once; without the
    // clearing the positions would be listed twice.
    ClearRunList();
    ConstructRunList();
    return Advance();
}

// The worklist to run: the one the host loaded and marked, or one read from the file the host names. A
// worklist the operator must replace (beta, another assay) is reported once; the sequencer then holds
// until the host aborts it.
int CZarvoSequencerProtocol::State4Worklist()
{
    CZarvoWorklist* worklist = m_pEngine->GetWorklist();
    if (worklist && worklist->IsWorklistLoaded() && worklist->GetStartLoadedFlag())
    {
        m_pEngine->SetActiveWorklist(worklist);
        return BeginRunList();
    }

    ZarvoGetWorklistFileNameCallback ask = m_pEngine->CallGetWorklistFileName();
    char buffer[kFileNameBuffer] = {};
    if (!ask || !ask(Host(), buffer))
        return AbortRun(0);
    // Keeps the string functions below inside the buffer, whatever the host wrote into it.
    buffer[kFileNameBuffer - 1] = '\0';
    const QString fileName = QString::fromLocal8Bit(buffer);
    if (std::strlen(buffer) > 4)
        LogWorklistMessage(kStatusLevel, "\nStarting Worklist = '%s'", buffer);

    if (!worklist)
    {
        // The engine owns its worklist: the one read here is handed to it. A worklist that is only the
        // active one belongs to whoever made it active and is never deleted here.
        auto created = std::make_unique<CZarvoWorklist>();
        // While the unique_ptr holds it, a worklist that fails to read is freed on the way out. It
        // is released once the engine is about to take it.
        const int result = created->CreateFromFile(fileName);
        if (result != 0)
            return AbortRun(result);
        worklist = created.release();
        m_pEngine->SetWorklist(worklist);
    }
    // No worklist is active while the checks below run, so a refused one is not left active during
    // the hold.
    m_pEngine->SetActiveWorklist(nullptr);

    // Starts at 0, so a document that yields no version is refused like a beta one.
    int version = 0;
    worklist->GetDocVersion(version);
    if (version < 2)
    {
        char text[] = "Unable to use Beta Worklists.";
        if (ZarvoWorkListErrMsgCallback error = m_pEngine->CallWorkListErrMsg())
            error(Host(), text);
        LogWorklistMessage(kErrorLevel, "%s", text);
        return Hold();
    }

    const QString mapped = m_pEngine->GetWorklistAssayName();
    QString assayName;
    worklist->GetAssayName(assayName);
    // Both names are put in upper case first, so a difference in letter case alone does not refuse
    // the worklist.
    if (mapped.toUpper() != assayName.toUpper())
    {
        QString displayName;
        m_pEngine->GetDisplayName(displayName);
        // The fixed words take 64 characters, which leaves 35 bytes for the display name; a longer
        // name loses the end of the message.
        QByteArray message =
            QStringLiteral("WRONG worklist selected.\n\nPlease select the worklist for %1 assay.")
                .arg(displayName)
                .toLocal8Bit()
                .left(kAssayTextMax);
        if (ZarvoWorkListErrMsgCallback error = m_pEngine->CallWorkListErrMsg())
            error(Host(), message.data());
        LogWorklistMessage(kErrorLevel, "Wrong assay selected. Worklist for %s cannot be loaded in %s assay.",
                           assayName.toLocal8Bit().constData(), displayName.toLocal8Bit().constData());
        return Hold();
    }

    LogWorklistMessage(kStatusLevel, "*** STATUS: Worklist loaded for Zarvo %s assay.",
                       mapped.toLocal8Bit().constData());
    m_pEngine->SetActiveWorklist(worklist);
    return BeginRunList();
}

int CZarvoSequencerProtocol::State6()
{
    long state = 0;
    int result = 0;
    if (!TrayAllows(state, result, Tray::kTrayEjected))
        return result;
    ZarvoStartNewSessionCallback start = m_pEngine->CallStartNewSession();
    if (!start)
        return AbortRun(1);
    intptr_t session = 0;
    intptr_t csv = 0;
    if (!start(Host(), session, csv))
    {
        // A host that declines the session gets another chance to choose a file, unless the
        // worklist was handed over already marked: then there is nothing to choose and the run
        // ends.
        CZarvoWorklist* worklist = m_pEngine->GetWorklist();
        if (!worklist || !worklist->GetStartLoadedFlag())
            return GoTo(4);
        ClearStartLoadedFlag();
        return AbortRun(0);
    }
    // The host answers with the handles it got for this engine's session and CSV file.
    CZarvoHandleRegistry& handles = CZarvoHandleRegistry::Instance();
    const CZarvoAssayEngine* engine = m_pEngine;
    // Kept so that OnResume can put the session back if none is active after a pause.
    m_pSavedSession = static_cast<CZarvoFCSSession*>(
        handles.FromHost(engine, session, CZarvoHandleRegistry::Kind::Session));
    m_pEngine->SetActiveFCSSession(m_pSavedSession);
    m_pEngine->SetActiveCSVFile(
        static_cast<CZarvoCSVFile*>(handles.FromHost(engine, csv, CZarvoHandleRegistry::Kind::CSVFile)));
    ClearStartLoadedFlag();
    // Every session of a worklist is a plate of its own.
    m_pEngine->GeneratePlateGuid();
    return Advance();
}

int CZarvoSequencerProtocol::State7()
{
    // The operator is asked outside automation only, and 0 means declined. The protocol then takes
    // itself off the protocol engine before the host is told.
    if (!m_pEngine->GetAutomationMode() && m_pEngine->DisplaySettings(Host()) == 0)
    {
        m_pProtocolEngine->AbortProtocol(this);
        if (ZarvoAbortProtocolCallback abort = m_pEngine->CallAbortProtocol())
            abort(Host());
        return Hold();
    }
    if (m_pEngine->SkipsAdjustSettings())
    {
        // No adjust settings: the host gets one pause before the first sample instead.
        m_bPauseRequested = true;
        return GoTo(9);
    }
    // A failed start has ended the run; its code is the tick's result.
    if (const int result = StartChild(kAdjustSettings, false))
        return result;
    return Advance();
}

// A pause point: a stop asked for goes on to the unloading, a pause asked for pauses here. False when
// either did, with the tick's result.
bool CZarvoSequencerProtocol::PassPausePoint(bool saveWorklist, int& result)
{
    // Tested before the pause, so a stop wins when both are asked for. The flag stays set because
    // State28 still needs it to choose the closing text.
    if (m_bStopRequested)
    {
        LogWorklistMessage(kStatusLevel, "*** STATUS: Worklist Stopped.");
        result = GoTo(26);
        return false;
    }
    if (m_bPauseRequested)
    {
        result = Pause(saveWorklist);
        return false;
    }
    return true;
}

// False when the folder's drive has too little space (the run stopped) or cannot be asked (the run
// aborted), with the tick's result; shortage takes the free megabytes.
bool CZarvoSequencerProtocol::DiskSpaceLeft(const QString& folder, const QString& shortage, int& result)
{
    long freeMB = 0;
    const int space = CZarvoUtility::IsMinimumDiskSpaceAvailable(folder, kMinimumFreeMB, freeMB);
    if (space > 0)
        return true;
    // A negative answer means the space could not be determined, 0 means too little. With 4 MB
    // free the message begins "Only 4 MB".
    result = space < 0 ? AbortRun(1) : StopForDiskSpace(shortage.arg(freeMB));
    return false;
}

// The entry point for each replicate. The pause point comes first, before anything is moved or
// logged, so that after a resume the state can run again in full.
int CZarvoSequencerProtocol::State10()
{
    int result = 0;
    if (!PassPausePoint(true, result))
        return result;
    if (!DiskSpaceLeft(ZarvoSystem::ProgramFolder(),
                       QStringLiteral("Only %1 MB of free disk space left. System requires minimum of "
                                      "10 MB free space to append dataset. Quitting worklist."),
                       result))
        return result;
    CZarvoFCSSession* session = m_pEngine->GetActiveFCSSession();
    QString path;
    if (!session || session->GetParentFilePath(path) != 0)
        return AbortRun(1);
    // The data file may lie on another drive than the program, so both are checked.
    if (!DiskSpaceLeft(path,
                       QStringLiteral("Only %1 MB of free disk space left on selected drive. System "
                                      "requires minimum of 10 MB free space to append dataset. "
                                      "Quitting worklist."),
                       result))
        return result;

    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
    {
        // With an empty list the index is -1 and the next entry is -1 too, so the run goes to
        // cleaning and unloading. A list that still has an entry while none is current is an
        // error.
        m_nCurrentIndex = FindNextWellToAcquire();
        if (m_nCurrentIndex < 0)
            return GoTo(22);
        return AbortRun(5);
    }
    QString header;
    // Stays 0 for a tube, which is how the host can tell a tube number from a well column.
    long row = 0;
    long column = 0;
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        header = QStringLiteral("\nBegin Well ");
        row = well->GetRow();
        column = well->GetColumn();
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        header = QStringLiteral("\nBegin Tube ");
        column = tube->GetTubeNumber();
    }
    else
    {
        return AbortRun(6);
    }
    if (ZarvoShowSlectedWellCallback show = m_pEngine->CallShowSlectedWell())
        show(Host(), row, column);
    // Further replicates of a position come from the same container, so the wash and the "Begin"
    // line belong to the first one.
    if (container->GetNumReplicatesRun() == 0)
    {
        if (CheckAndDoWashing() == kAllWashTubesUsed)
            return AbortRun(kAllWashTubesUsed);
        LogStatus(header + PositionName(container));
    }
    return Advance();
}

int CZarvoSequencerProtocol::State16()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return AbortRun(5);
    int code = 0;
    if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        LogWorklistMessage(kStatusLevel, "*** STATUS: Acquisition starting for tube T%d.", n);
        // The position is set before the load is ordered. If setting it fails, || stops there and
        // no load is sent.
        if ((code = m_pLoadDriver->SetLoadTubePosition(n)) != 0 || (code = m_pLoadDriver->LoadTube(n)) != 0)
            return AbortRun(code);
        LogStatus(n > kMaxTubeNumber ? QStringLiteral("Loading Tube w%1").arg(n - kMaxTubeNumber)
                                     : QStringLiteral("Loading Tube T%1 ").arg(TwoDigits(n)));
    }
    else if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        const int index = WellIndex(well);
        LogWorklistMessage(kStatusLevel, "*** STATUS: Acquisition starting for well %c%d.",
                           static_cast<char>(64 + well->GetRow()), well->GetColumn());
        // The loader gets the zero-based index, while the log lines show row letter and column.
        if ((code = m_pLoadDriver->SetLoadWellPosition(0, index)) != 0 ||
            (code = m_pLoadDriver->LoadWell(0, index)) != 0)
            return AbortRun(code);
        LogStatus(QStringLiteral("Loading Well ") + PositionName(well));
    }
    else
    {
        return AbortRun(1);
    }
    return Advance();
}

int CZarvoSequencerProtocol::State18()
{
    // From here on the flag stands for the forward mix alone, which State20 waits for after the
    // sampling.
    m_bOperationPending = false;
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return AbortRun(1);
    const int sampleNumber = m_pEngine->GetSampleCounter() + 1;
    QString sampleID;
    container->GetSampleID(sampleID);
    // The number is that of the replicate about to run: with one already done the ID gets "-Rep
    // 002".
    if (container->GetNumReplicates() > 1)
        sampleID +=
            QStringLiteral("-Rep %1").arg(container->GetNumReplicatesRun() + 1, 3, 10, QLatin1Char('0'));
    if (ZarvoSetSampleInfoCallback info = m_pEngine->CallSetSampleInfo())
    {
        QByteArray id = sampleID.toLocal8Bit();
        info(Host(), sampleNumber, id.data(), container->GetEventsToAcquire(),
             container->GetAutoSaveFCS20Flag(), container->GetOriginalVolume(),
             container->GetDilutionFactor());
        // The call-back may have ended the session. With nothing left to record into, the run goes
        // on to the cleaning and unloading.
        if (!m_pEngine->GetActiveFCSSession())
            return GoTo(22);
    }
    LogWorklistMessage(kStatusLevel, "*** STATUS: Acquisition info :-");
    LogWorklistMessage(kStatusLevel, "*** STATUS:    SampleNo      : %d.", sampleNumber);
    LogWorklistMessage(kStatusLevel, "*** STATUS:    SampleID      : '%s'.",
                       sampleID.toLocal8Bit().constData());
    LogWorklistMessage(kStatusLevel, "*** STATUS:    Events to Acq : %d.", container->GetEventsToAcquire());
    CZarvoWorklist* active = m_pEngine->GetActiveWorklist();
    auto* well = dynamic_cast<CZarvoWell*>(container);
    // Done at the first replicate alone; a repeat at the same well would mix the same neighbour
    // again.
    if (active && active->GetMixerState() && container->GetNumReplicatesRun() == 0 && well)
        DoForwardMix(well);
    // The simulated instrument lets the operator choose the next recording, and pauses for it.
    if (auto* detached = dynamic_cast<CZarvoRunDriverDetached*>(m_pRunDriver))
    {
        detached->SelectRAWPlaybackFile();
        m_bPauseRequested = true;
    }
    return Advance();
}

int CZarvoSequencerProtocol::State19()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    // Taken before the null test, which works because PositionName accepts null.
    const QString name = PositionName(container);
    if (!container || name.isEmpty())
        return AbortRun(6);
    // Every sample is a run of its own, whatever data set the engine read last.
    m_pEngine->GenerateRunGuid();
    // Looked up ahead of StartChild, which finds it again by name, because the time limit has to
    // be set before the protocol starts.
    CZarvoProtocol* sampling = nullptr;
    int result = m_pEngine->FindProtocol(kSampling, sampling);
    if (result != 0)
        return AbortRun(result);
    if (!sampling)
        return AbortRun(1);
    if (m_pEngine->IsCustomTimeToAcquireAllowed())
    {
        const long maximum = m_pEngine->GetMaxTimeToAcquire(false, true);
        // The container's value is multiplied by 1000 to match the engine's maximum: 30 becomes
        // 30000. Zero, a negative value or one above the maximum gives the maximum.
        long limit = static_cast<long>(container->GetTimeToAcquire()) * 1000;
        if (limit <= 0 || limit > maximum)
            limit = maximum;
        sampling->ChangeMaxTimeToAcquire(limit);
    }
    if (const int code = StartChild(kSampling, false))
        return code;
    // The host receives a registered handle instead of the pointer, and hears of the sampling only
    // once the child has really started.
    if (ZarvoStartSamplingCallback start = m_pEngine->CallStartSampling())
        start(Host(), CZarvoHandleRegistry::Instance().ForHost(
                          static_cast<const CZarvoAssayEngine*>(m_pEngine),
                          static_cast<CZarvoProtocol*>(sampling), CZarvoHandleRegistry::Kind::Protocol));
    m_pEngine->SetCurrentWellNo(name);
    return Advance();
}

int CZarvoSequencerProtocol::State20()
{
    if (!ChildFinished())
        return Stay();
    long state = 0;
    int result = 0;
    // The tray may still be mixing the well ahead when the sampling ends, and the next load must
    // wait for that.
    if (!TrayAllows(state, result, m_bOperationPending ? long(Tray::kTrayMixing) : 0L))
        return result;
    // Not before the tray wait: with the pointer gone, ChildFinished would answer false on the
    // next tick and the state would never be left.
    m_pChildProtocol = nullptr;
    if (ZarvoSamplingRunCompleteCallback complete = m_pEngine->CallSamplingRunComplete())
        complete(Host());
    CZarvoWorklist* active = m_pEngine->GetActiveWorklist();
    // The clog check runs under automation when the worklist asks for it; it rejoins the normal
    // path at 21.
    if (m_pEngine->GetAutomationMode() && active && active->IsAutomaticClogDetectionEnable())
        return GoTo(201);
    return GoTo(21);
}

// Counts the replicate just finished and chooses what follows: the same position again, the next
// one, a cleaning in between, or the end.
int CZarvoSequencerProtocol::State21()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return AbortRun(1);
    container->SetNumReplicatesRun(container->GetNumReplicatesRun() + 1);
    ++m_nSamplesRun;
    if (container->GetNumReplicatesRun() >= container->GetNumReplicates())
    {
        m_nCurrentIndex = FindNextWellToAcquire();
        // Leaves before the frequency test, so m_bQuickCleanDue stays false after the last sample
        // and state 23 goes on to the unloading instead of back to 10.
        if (m_nCurrentIndex < 0 || !GetCurrentContainer())
            return GoTo(22);
    }
    CZarvoWorklist* active = m_pEngine->GetActiveWorklist();
    const int frequency = active ? active->GetQuickCleanFrequency() : 0;
    // Counts samples, not positions: with frequency 4 a cleaning follows samples 4, 8 and 12,
    // replicates included. Values outside 1 to 95 turn it off.
    if (frequency >= 1 && frequency <= 95 && m_nSamplesRun % frequency == 0)
    {
        m_bQuickCleanDue = true;
        return GoTo(22);
    }
    return GoTo(10);
}

int CZarvoSequencerProtocol::State22()
{
    int result = 0;
    // Unlike State10, the active worklist is left in place during a pause here.
    if (!PassPausePoint(false, result))
        return result;
    LogWorklistMessage(kStatusLevel, "*** STATUS: Quick Clean Protocol started.");
    if ((result = StartChild(kQuickClean, !m_pEngine->GetAutomationMode())) != 0)
        return result;
    return Advance();
}

int CZarvoSequencerProtocol::State28()
{
    if (ZarvoSequencerProtocolCompleteCallback complete = m_pEngine->CallSequencerProtocolComplete())
        complete(Host(), m_pEngine->IsWorkListErrorLogAvailable());
    // Chosen before the stop flag is cleared below. A stop for lack of disk space is recognised by
    // its reason text, since it does not set the flag.
    const char* text =
        m_bStopRequested || !m_strStopReason.isEmpty() ? "Worklist Stopped" : "Worklist Complete";
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(text, 0, 0);
    emit EndOfProtocol(GetProtocolName(), QString::fromLatin1(text));
    m_bStopRequested = false;
    ReinitializeProtocolState();
    CZarvoWorklist* worklist = m_pSavedWorklist;
    // A worklist put aside earlier is preferred; otherwise the active one is kept, so that
    // OnResume can make it active again after it is dropped below.
    if (!worklist)
        worklist = m_pSavedWorklist = m_pEngine->GetActiveWorklist();
    if (worklist)
    {
        QString fileName;
        worklist->GetWorklistFileName(fileName);
        m_pEngine->SetWorklistFileName(fileName);
        if (!m_pEngine->GetAutomationMode())
            m_pEngine->SetActiveWorklist(nullptr);
    }
    return Hold();
}

// The samples not yet run would be lost: the host hears the stop and its reason at once, in the engine's
// log, its worklist log and the worklist-abort call-back. The tray is still cleaned and unloaded.
int CZarvoSequencerProtocol::StopForDiskSpace(const QString& reason)
{
    // Also makes states 25 and 28 report the run as stopped instead of complete.
    m_strStopReason = reason;
    m_pEngine->AddLogEntry(ZarvoLogError, reason);
    LogWorklistMessage(kErrorLevel, "%s", reason.toLatin1().constData());
    ZarvoDriverCallbacks::WorklistAbort();
    return GoTo(22);
}

// Compares the concentration of the sample just run with the worklist's threshold. Without a
// threshold the run goes on as if no check had been asked for.
int CZarvoSequencerProtocol::State201()
{
    CZarvoWorklist* active = m_pEngine->GetActiveWorklist();
    float threshold = 0;
    if (!active || active->GetClogThreshold(threshold) != 0)
        return GoTo(21);
    if (m_pEngine->GetConcForClogDetection() >= threshold)
    {
        // One good sample breaks the series: low, low, good, low leaves the count at 1.
        m_shConsecutiveClogs = 0;
        return GoTo(21);
    }
    ++m_shConsecutiveClogs;
    // The third low sample in a row overrides the operation chosen in the worklist, which is
    // applied to the first two.
    if (m_shConsecutiveClogs >= 3)
    {
        m_pEngine->AddLogEntry(
            ZarvoLogError,
            QStringLiteral("Clog detected for three sequential samples, the plate run is being aborted."));
        ZarvoDriverCallbacks::WorklistAbort();
        return Hold();
    }
    // The cleaning runs as a child; state 202 waits for it.
    auto clean = [this](const QString& text, const QString& name)
    {
        m_pEngine->AddLogEntry(ZarvoLogError, text);
        // A failed start has already aborted the run, so its code is returned and state 202 is not
        // entered.
        if (const int result = StartChild(name, false))
            return result;
        return GoTo(202);
    };
    switch (active->GetOperationAfterClog())
    {
    case CZarvoWorklist::ZarvoClogBackflush:
        return clean(QStringLiteral("Clog detected in the last acquisition. Starting Backflush."),
                     kBackFlush);
    case CZarvoWorklist::ZarvoClogQuickClean:
        return clean(QStringLiteral("Clog detected in the last acquisition. Starting QuickClean."),
                     kQuickClean);
    case CZarvoWorklist::ZarvoClogAbort:
        m_pEngine->AddLogEntry(
            ZarvoLogError, QStringLiteral("Clog detected in the last acquisition. Aborting worklist run."));
        ZarvoDriverCallbacks::WorklistAbort();
        return AbortRun(6);
    // Any other setting leaves the clog uncleaned and goes on with the next sample; the count of
    // low samples is kept.
    default:
        return GoTo(21);
    }
}

// ---- washing and mixing ---------------------------------------------------------------------------------

int CZarvoSequencerProtocol::CheckAndDoWashing()
{
    m_bOperationPending = false;
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    if (!worklist)
        return 0;
    const bool automation = m_pEngine->GetAutomationMode();
    // A wash tube is chosen under automation; otherwise 0 is passed.
    const int washTube = automation ? worklist->GetCapillaryWashTube() : 0;
    int result = 0;
    // Washing capillary and mixer together takes precedence over washing the capillary alone when
    // both are switched on.
    if (worklist->GetMixerWashState())
    {
        result = m_pLoadDriver->WashCapillaryAndMixer(
            worklist->GetCapillaryWashTime(), worklist->GetMixSpeed(), worklist->GetMixTime(), washTube);
        if (result == 0)
        {
            LogStatus(QStringLiteral("Washing capillary and mixer."));
            m_bOperationPending = true;
        }
    }
    else if (worklist->GetCapillaryWashState())
    {
        result = m_pLoadDriver->WashCapillary(worklist->GetCapillaryWashTime(), washTube);
        if (result == 0)
        {
            LogStatus(QStringLiteral("Washing capillary."));
            m_bOperationPending = true;
        }
    }
    // The one result that is passed on to end the run, and under automation alone. After other
    // results no wash is pending and 0 is returned.
    if (result == kAllWashTubesUsed && automation)
    {
        m_pEngine->AddLogEntry(
            ZarvoLogError,
            QStringLiteral("All the wash tubes have been used up, aborting sequencer protocol."));
        return kAllWashTubesUsed;
    }
    return 0;
}

int CZarvoSequencerProtocol::MixWell(const CZarvoWell* well, int speed, int time)
{
    const int index = WellIndex(well);
    const int result = m_pLoadDriver->SetMixWellPosition(0, index);
    // The mix is not sent when the position was refused, and the caller gets the positioning code.
    return result != 0 ? result : m_pLoadDriver->MixWell(0, index, speed, time);
}

bool CZarvoSequencerProtocol::MixContainer(CZarvoSampleContainer* container, int speed, int time,
                                           bool restartClock)
{
    // The mixing time is renewed only once the loader has taken the mix: a refused mix leaves it due.
    const int now = static_cast<int>(CZarvoUtility::GetTickCount() / 1000);
    int result = 0;
    QString text;
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        result = MixWell(well, speed, time);
        // The two texts differ in spacing only. The logged time is one more than the one sent to
        // the loader: 5 is shown as 6 sec.
        text = QString::fromLatin1(m_bCheckEngine ? "Mixing Well %1, for %2 sec, Speed: %3 rpm"
                                                  : "Mixing Well %1 ,for %2 sec, Speed: %3 rpm")
                   .arg(PositionName(well))
                   .arg(time + 1)
                   .arg(SpeedText(speed, true));
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        result = m_pLoadDriver->SetMixTubePosition(n);
        if (result == 0)
            result = m_pLoadDriver->MixTube(n, speed, time);
        const QString separator = m_bCheckEngine ? QStringLiteral(" , Speed") : QStringLiteral(", Speed");
        text = QStringLiteral("Mixing Tube %1, Time: %2%3: %4")
                   .arg(PositionName(tube))
                   .arg(time + 1)
                   .arg(separator)
                   .arg(SpeedText(speed, true));
    }
    else
    {
        return false;
    }
    // Leaves the clock and the pending flag alone, so no later state waits for a mix that never
    // began.
    if (result != 0)
        return false;
    if (restartClock)
        container->SetMixStartTime(now);
    LogStatus(text);
    m_bOperationPending = true;
    return true;
}

// Outside the instrument check a position is mixed again only when it has stood longer than the worklist
// allows since its last mix.
bool CZarvoSequencerProtocol::CheckMixTime()
{
    m_bOperationPending = false;
    CZarvoSampleContainer* container = GetCurrentContainer();
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    if (!container || !worklist)
        return false;
    if (!m_bCheckEngine)
    {
        const long elapsed =
            static_cast<long>(CZarvoUtility::GetTickCount() / 1000) - container->GetMixStartTime();
        // Standing exactly as long as allowed is still in time: with a limit of 60, 60 seconds
        // since the last mix does nothing and 61 mixes again.
        if (elapsed <= worklist->GetMaxAllowedTimeAfterMix())
            return false;
    }
    // The instrument check mixes at each visit, so it does not keep the clock.
    return MixContainer(container, worklist->GetMixSpeed(), worklist->GetMixTime(), !m_bCheckEngine);
}

// The well two columns on is mixed while this one is sampled, so that it is ready when its turn comes.
bool CZarvoSequencerProtocol::DoForwardMix(CZarvoWell* well)
{
    m_bOperationPending = false;
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    CZarvoTray* tray = nullptr;
    if (!well || !worklist || worklist->GetTray(tray) != 0 || !tray)
        return false;
    // From A3 this is A5. On 12 columns the wells in columns 11 and 12 have no such neighbour, and
    // nothing is mixed.
    const int column = well->GetColumn() + 2;
    CZarvoWell* next = nullptr;
    if (column > tray->GetNumColumns() || tray->GetWell(well->GetRow(), column, next) != 0 || !next ||
        !next->GetAcquisitionState())
        return false;
    const int now = static_cast<int>(CZarvoUtility::GetTickCount() / 1000);
    // Uses the target well's own speed and time, as CheckMixTime has not yet written the
    // worklist's values into it.
    if (MixWell(next, next->GetMixSpeed(), next->GetMixTime()) != 0)
        return false;
    // Lets CheckMixTime skip the mix when the well's turn comes within the allowed time; a refused
    // mix leaves the old time, and the well is mixed then.
    next->SetMixStartTime(now);
    m_bOperationPending = true;
    LogStatus(QStringLiteral("Mixing Well %1 ,for %2 sec, Speed: %3 rpm")
                  .arg(PositionName(next))
                  .arg(next->GetMixTime() + 1)
                  .arg(SpeedText(next->GetMixSpeed(), false)));
    return true;
}
