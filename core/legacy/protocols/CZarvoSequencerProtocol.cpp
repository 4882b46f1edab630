/*
 * Runs a worklist from tray loading to unloading as a state machine, one state a tick. States 1 to
 * 9 bring the tray in, build the run list and adjust the settings; 10 to 21 wash, mix, load and
 * sample one replicate and loop back to 10; 22 to 25 clean, and 26 to 28 unload and report.
 * Sampling, adjusting and cleaning are child protocols that the machine starts and then polls. The
 * hold flag is raised before a state runs and has to be released by it, otherwise the ticks do
 * nothing until a resume.
 */
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/ZarvoMixSpeedText.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/ZarvoRunOrder.h"

#include <cstdio>
#include <new>

namespace ZarvoLegacy
{
namespace
{
// kStatus and kError are the entry kinds passed to the engine's AddLogEntry; kLevel goes to
// LogWorklistMessage.
constexpr int kStatus = 2;
constexpr int kError = 8;
constexpr int kLevel = 4;
// The tray's status bits.
constexpr int kReady = 0x01;
constexpr int kLoading = 0x02;
constexpr int kMixing = 0x04;
constexpr int kEjected = 0x08;
constexpr int kWashing = 0x40;
constexpr int kReadingLocation = 0x80;
constexpr int kUnloading = 0x100;
constexpr int kSampleTubes = ZarvoRunOrder::kSampleTubes;
constexpr int kPlateColumns = 12;

intptr_t Host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}

// Calls a host callback with the host context put first, or does nothing when the host gave none.
// Signature has to match the host's real function exactly, since the cast switches off type
// checking; it also decides what the arguments are converted to.
template <class Signature, class... Args>
void Tell(ZarvoEngineCallback callback, Args... args)
{
    if (callback)
        reinterpret_cast<Signature*>(callback)(Host(), args...);
}

// "T03" for sample tubes, "w2" for wash tubes.
std::string TubeName(int number)
{
    char text[16];
    if (number > kSampleTubes)
        std::snprintf(text, sizeof text, "w%d", number - kSampleTubes);
    else
        std::snprintf(text, sizeof text, "T%02d", number);
    return text;
}

// Rows and columns count from 1: row 3, column 7 gives "C07".
std::string WellName(const CZarvoWell* well)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", char('A' + well->GetRow() - 1), well->GetColumn());
    return text;
}

int Seconds()
{
    return static_cast<int>(CZarvoProtocol::TickCount() / 1000u);
}
} // namespace

// The result is null when memory runs out, because of the nothrow new.
CZarvoProtocol* CZarvoLegacyClasses::CreateSequencerProtocol() const
{
    return new (std::nothrow) CZarvoSequencerProtocol;
}

intptr_t CZarvoSequencerProtocol::HostContext()
{
    return Host();
}

int CZarvoSequencerProtocol::GetProtocolName(std::string& name) const
{
    name = "Zarvo Sequencer";
    return 0;
}

int CZarvoSequencerProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

// Returns 1 without an engine, a protocol engine or an instrument driver. The load driver may
// still be null after a 0, which is why OnService tests it on each tick. The engine's exact name
// picks the mixing rules used later.
int CZarvoSequencerProtocol::Create(CZarvoAssayEngine* engine)
{
    if (!engine || !engine->GetProtocolEngine())
        return 1;
    m_pAssayEngine = engine;
    m_pProtocolEngine = engine->GetProtocolEngine();
    CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver();
    if (!driver)
        return 1;
    m_pLoadDriver = driver->GetLoadDriver();
    m_pRunDriver = driver->GetRunDriver();
    std::string name;
    engine->GetName(name);
    m_isCleanAndShutdownEngine = name == "Clean and Shutdown";
    m_isCheckEngine = name == "Check";
    m_currentIndex = -1;
    return 0;
}

// The stop request and the run list are left alone here: State28 and the first tick of a run clear
// the request, and BeginRunList empties the list.
void CZarvoSequencerProtocol::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    m_hold = false;
    m_pauseRequested = false;
    m_trayMoveStarted = false;
    m_currentIndex = -1;
    m_pCurrentContainer = nullptr;
}

// Only leaves a request, which PassPausePoint picks up in state 10 or 22, so a sample already
// being acquired is finished first.
int CZarvoSequencerProtocol::StopWorklist()
{
    m_stopRequested = true;
    return 0;
}

// Does not suspend yet: the base's OnSuspend is called from Pause, once the run has reached a
// pause point.
int CZarvoSequencerProtocol::OnSuspend()
{
    m_pauseRequested = true;
    return 0;
}

int CZarvoSequencerProtocol::OnResume()
{
    CZarvoProtocol::OnResume();
    if (m_pAssayEngine)
        Tell<void(intptr_t, bool)>(m_pAssayEngine->CallSetPauseResumeBtnText(), true);
    // Releases the hold that Pause left set. The step index has not moved, so the next tick runs
    // the paused state again from its beginning.
    m_hold = false;
    return 0;
}

CZarvoSequencerProtocol::~CZarvoSequencerProtocol()
{
    // The child is one of the engine's own protocols: forgotten, never deleted here (it ends its own timer).
    m_pChildProtocol = nullptr;
}

// The child is aborted before the sequencer itself, so it is not left running without the protocol
// that polls it.
int CZarvoSequencerProtocol::OnAbort()
{
    if (m_pChildProtocol)
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        // The child is one of the engine's own protocols: forgotten here, never destroyed.
        m_pChildProtocol = nullptr;
    }
    return CZarvoProtocol::OnAbort();
}

// ---- run list -------------------------------------------------------------------------------------------

CZarvoWorklist* CZarvoSequencerProtocol::Worklist() const
{
    return m_pAssayEngine ? m_pAssayEngine->GetWorklist() : nullptr;
}

// Appends the containers marked for acquisition, by column or by row as the worklist asks. It does
// not empty the list, so a call without ClearRunList before it would run samples twice.
void CZarvoSequencerProtocol::ConstructRunList()
{
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (!worklist || worklist->GetTray(tray) != 0 || !tray)
        return;
    auto take = [this](CZarvoSampleContainer* container)
    {
        if (!container->GetAcquisitionState())
            return;
        // 0 stands for never mixed, and 0 replicates run is what makes State10 wash and log the
        // container's header. Values left from an earlier run would skip both.
        container->SetMixStartTime(0);
        container->SetNumReplicatesRun(0);
        m_runList.push_back(container);
    };
    ZarvoRunOrder::ForEachPosition<CZarvoTube, CZarvoWell>(
        *tray, worklist->GetAcquisitionOrder() == CZarvoWorklist::ZarvoByColumn, take);
}

// Gives -1 past the end: with three containers, index 1 leads to 2 and index 2 to -1. From the
// starting -1 it gives 0, or -1 again when the list is empty.
int CZarvoSequencerProtocol::GetNextContainerIndex() const
{
    const int next = m_currentIndex + 1;
    return next >= 0 && next < static_cast<int>(m_runList.size()) ? next : -1;
}

CZarvoSampleContainer* CZarvoSequencerProtocol::GetCurrentContainer() const
{
    return m_currentIndex >= 0 && m_currentIndex < static_cast<int>(m_runList.size())
               ? m_runList[static_cast<size_t>(m_currentIndex)]
               : nullptr;
}

// The fallback to 12 also keeps the result above 0, which MixWell needs because it divides by it.
int CZarvoSequencerProtocol::Columns() const
{
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (worklist)
        worklist->GetTray(tray);
    return tray && tray->GetNumColumns() > 0 ? tray->GetNumColumns() : kPlateColumns;
}

// The tray's own columns: a 16 x 24 plate's wells are not twelve to a row.
int CZarvoSequencerProtocol::WellIndex(const CZarvoWell* well) const
{
    // Zero-based and row by row: B03 is 1 * 12 + 2 = 14 on a 12-column plate and 1 * 24 + 2 = 26
    // on a 24-column one.
    return (well->GetRow() - 1) * Columns() + (well->GetColumn() - 1);
}

void CZarvoSequencerProtocol::LogStatus(const std::string& text)
{
    if (m_pAssayEngine)
        m_pAssayEngine->AddLogEntry(kStatus, text);
}

// ---- washing and mixing ---------------------------------------------------------------------------------

int CZarvoSequencerProtocol::CheckAndDoWashing()
{
    m_trayMoveStarted = false;
    CZarvoWorklist* worklist = Worklist();
    if (!worklist || !m_pLoadDriver)
        return 0;
    int result = 0;
    if (worklist->GetMixerWashState())
    {
        result = m_pLoadDriver->WashBoth(worklist->GetCapillaryWashTime(), worklist->GetMixSpeed(),
                                         worklist->GetMixTime());
        if (result == 0)
        {
            LogStatus("Washing capillary and mixer.");
            m_trayMoveStarted = true;
        }
    }
    else if (worklist->GetCapillaryWashState())
    {
        result = m_pLoadDriver->WashCapillary(worklist->GetCapillaryWashTime());
        if (result == 0)
        {
            LogStatus("Washing capillary.");
            m_trayMoveStarted = true;
        }
    }
    if (result == kAllWashTubesUsed && m_pAssayEngine->GetAutomationMode())
    {
        m_pAssayEngine->AddLogEntry(kError, "All the wash tubes have been used up, aborting sequencer protocol.");
        return kAllWashTubesUsed;
    }
    return 0;
}

// A null container, or one that is neither well nor tube, fails both casts and gives false.
bool CZarvoSequencerProtocol::CheckMixTime(CZarvoSampleContainer* container)
{
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
        return CheckMixTimeForWell(well);
    if (auto* tube = dynamic_cast<CZarvoTube*>(container))
        return CheckMixTimeForTube(tube);
    return false;
}

// Selects the well, then starts the mix, and raises m_trayMoveStarted only when both commands
// succeed. The format has to take a row letter, a column, the seconds and the speed text, in that
// order, as snprintf cannot check it.
bool CZarvoSequencerProtocol::MixWell(CZarvoWell* well, int speed, int time, const char* format)
{
    const int index = WellIndex(well);
    if (m_pLoadDriver->SelectMixWell(0, index) != 0 || m_pLoadDriver->MixWell(0, index, speed, time) != 0)
        return false;
    // The name is worked back from the index: 14 with 12 columns is row 'A' + 1 and column 3, so
    // B03.
    char text[128];
    std::snprintf(text, sizeof text, format, char('A' + index / Columns()), index % Columns() + 1, time + 1,
                  MixSpeedText(speed));
    LogStatus(text);
    m_trayMoveStarted = true;
    return true;
}

bool CZarvoSequencerProtocol::CheckMixTimeForWell(CZarvoWell* well)
{
    m_trayMoveStarted = false;
    CZarvoWorklist* worklist = Worklist();
    if (!well || !worklist || !m_pLoadDriver)
        return false;
    if (!m_isCheckEngine)
    {
        // A start time of 0 is "never mixed": the instrument clock starts near 0, unlike the system's.
        const int now = Seconds();
        // A mix still young enough is not repeated. With 60 seconds allowed and a start at 100,
        // the well is left alone up to 160 and mixed again from 161. The Check engine skips this
        // test and mixes on each call.
        if (well->GetMixStartTime() != 0 && now - well->GetMixStartTime() <= worklist->GetMaxAllowedTimeAfterMix())
            return false;
        well->SetMixStartTime(now != 0 ? now : 1);
    }
    return MixWell(well, worklist->GetMixSpeed(), worklist->GetMixTime(),
                   m_isCheckEngine ? "Mixing Well %c%02d, for %d sec, Speed: %s rpm"
                                   : "Mixing Well %c%02d ,for %d sec, Speed: %s rpm");
}

// The same age rule as for wells, but the loader is addressed by tube number instead of plate
// index.
bool CZarvoSequencerProtocol::CheckMixTimeForTube(CZarvoTube* tube)
{
    m_trayMoveStarted = false;
    CZarvoWorklist* worklist = Worklist();
    if (!tube || !worklist || !m_pLoadDriver)
        return false;
    if (!m_isCheckEngine)
    {
        const int now = Seconds();
        if (tube->GetMixStartTime() != 0 && now - tube->GetMixStartTime() <= worklist->GetMaxAllowedTimeAfterMix())
            return false;
        tube->SetMixStartTime(now != 0 ? now : 1);
    }
    const int number = tube->GetTubeNumber();
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    if (m_pLoadDriver->SelectMixTube(number) != 0 || m_pLoadDriver->MixTube(number, speed, time) != 0)
        return false;
    char text[128];
    std::snprintf(text, sizeof text,
                  m_isCheckEngine ? "Mixing Tube %s, Time: %d , Speed: %s" : "Mixing Tube %s, Time: %d, Speed: %s",
                  TubeName(number).c_str(), time + 1, MixSpeedText(speed));
    LogStatus(text);
    m_trayMoveStarted = true;
    return true;
}

// Mixes a well ahead of time while the current one is being sampled. The new start time lets
// CheckMixTimeForWell pass over that well later, if the mix is still recent enough by then.
bool CZarvoSequencerProtocol::DoForwardMix(CZarvoWell* well)
{
    m_trayMoveStarted = false;
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (!well || !worklist || !m_pLoadDriver || worklist->GetTray(tray) != 0 || !tray)
        return false;
    CZarvoWell* next = nullptr;
    // Two columns on in the same row: sampling A01 mixes A03. From column 11 of 12 the target
    // would be 13, so nothing is mixed, and the same goes for a well not marked for acquisition.
    const int column = well->GetColumn() + 2;
    if (column > tray->GetNumColumns() || tray->GetWell(well->GetRow(), column, next) != 0 || !next ||
        !next->GetAcquisitionState())
        return false;
    next->SetMixStartTime(Seconds());
    const int index = WellIndex(next);
    if (m_pLoadDriver->SelectMixWell(0, index) != 0)
        return false;
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    if (m_pLoadDriver->MixWell(0, index, speed, time) == 0)
        m_trayMoveStarted = true;
    char text[128];
    std::snprintf(text, sizeof text, "Mixing Well %c%02d ,for %d sec, Speed: %s rpm", char('A' + index / Columns()),
                  index % Columns() + 1, time + 1, MixSpeedText(speed));
    LogStatus(text);
    return m_trayMoveStarted;
}

// ---- the tick -------------------------------------------------------------------------------------------

int CZarvoSequencerProtocol::OnService()
{
    if (const int result = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return result;
    }
    if (!m_pLoadDriver || !m_pAssayEngine)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // Index 0 marks a new run, so requests and counters left by an earlier one are dropped here
    // before the first state runs.
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        m_hold = m_pauseRequested = m_stopRequested = m_trayMoveStarted = m_quickCleanDue = false;
        m_currentIndex = -1;
        m_samplesRun = 0;
        m_pCurrentContainer = nullptr;
    }
    if (m_hold)
        return 0;
    // Raised before the state runs, so a tick arriving during a host callback inside it returns at
    // once. Advance, Stay, GoTo and AbortRun lower it; Pause leaves it up on purpose.
    m_hold = true;
    const int result = RunState();
    // The host's step queries reach the child while one runs.
    if (m_nStatus == kRunning || m_nStatus == kSuspended)
        m_nCurrentStep = m_pChildProtocol ? kChildStep : m_nStepIndex;
    return result;
}

int CZarvoSequencerProtocol::Advance()
{
    ++m_nStepIndex;
    m_hold = false;
    return 0;
}

// Keeps the index, so the next tick runs the same state again; this is how the machine waits
// without blocking.
int CZarvoSequencerProtocol::Stay()
{
    m_hold = false;
    return 0;
}

int CZarvoSequencerProtocol::GoTo(int state)
{
    m_nStepIndex = state;
    m_hold = false;
    return 0;
}

// Ends the run: an active child is aborted, the state is cleared and then the host is told. The
// code is handed back as the tick's result; callers pass 0 when the host itself declined, which
// ends the run without an error.
int CZarvoSequencerProtocol::AbortRun(int code)
{
    if (m_pChildProtocol)
    {
        const int status = m_pChildProtocol->GetStatus();
        if (m_pProtocolEngine && (status == kRunning || status == kSuspended))
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    ReinitializeProtocolState();
    Tell<void(intptr_t)>(m_pAssayEngine->CallAbortProtocol());
    return code;
}

int CZarvoSequencerProtocol::Pause(bool /*beforeContainer*/)
{
    m_pauseRequested = false;
    CZarvoProtocol::OnSuspend();
    Tell<void(intptr_t, bool)>(m_pAssayEngine->CallSetPauseResumeBtnText(), false);
    // The hold stays set: nothing happens until OnResume.
    return 0;
}

// Reads the tray's status afresh and returns true when no waitWhile bit is set and all waitFor
// bits are. With waitWhile 0x08 and waitFor 0x01, a word of 0x01 passes, while 0x00 and 0x09 wait.
// On false, result is already set by Stay or AbortRun and the caller has to return it. The word
// stays in m_word for State5.
bool CZarvoSequencerProtocol::TrayAllows(int& result, int waitWhile, int waitFor)
{
    m_word = 0;
    if (const int code = m_pLoadDriver->GetStatus(m_word))
        result = AbortRun(code);
    else if ((m_word & waitWhile) || (m_word & waitFor) != waitFor)
        result = Stay();
    else
        return true;
    return false;
}

bool CZarvoSequencerProtocol::PassPausePoint(int& result, bool beforeContainer)
{
    // A stop is tested before a pause, so it wins when both were requested, and it goes straight
    // to unloading without the final quick clean.
    if (m_stopRequested)
    {
        LogWorklistMessage(kLevel, "*** STATUS: Worklist Stopped.");
        result = GoTo(26);
        return false;
    }
    if (m_pauseRequested)
    {
        result = Pause(beforeContainer);
        return false;
    }
    return true;
}

// True once the child's status is neither running nor suspended, which does not tell a completed
// child from an aborted one. Without a child it is false, so a state that waits here must not
// clear the pointer before it is ready to leave.
bool CZarvoSequencerProtocol::ChildFinished()
{
    if (!m_pChildProtocol)
        return false;
    const int status = m_pChildProtocol->GetStatus();
    // A child that suspends itself pauses the run as well, at its next pause point.
    if (status == kSuspended)
        OnSuspend();
    return status != kRunning && status != kSuspended;
}

// Finds the child by name and starts it. On success the hold stays set, so the caller still has to
// Advance; on failure AbortRun has already ended the run and the caller only returns the code.
int CZarvoSequencerProtocol::StartChild(const std::string& name, bool useDefaultTube)
{
    CZarvoProtocol* child = nullptr;
    m_pAssayEngine->FindProtocol(name, child);
    if (!child)
        return AbortRun(1);
    if (useDefaultTube)
    {
        if (auto* quickClean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(child))
            quickClean->UseDefaultTube(true);
        else if (auto* backflush = dynamic_cast<CZarvoBackFlushProtocolKemwa*>(child))
            backflush->UseDefaultTube(true);
    }
    if (const int result = m_pProtocolEngine->StartProtocol(child))
        return AbortRun(result);
    // Stored only after a successful start, so that the AbortRun above does not try to abort a
    // child that never ran.
    m_pChildProtocol = child;
    return 0;
}

int CZarvoSequencerProtocol::RunState()
{
    int result = 0;
    int code = 0;
    switch (m_nStepIndex)
    {
    case 1:
        return State1();
    case 2:
        // A refused eject is not an error: the command is given again on the next tick.
        return m_pLoadDriver->EjectTray() == 0 ? Advance() : Stay();
    case 3:
        return State3();
    case 4:
        return State4();
    case 5:
        return State5();
    case 6:
        return State6();
    case 7:
        return State7();
    case 8:
        // With an operator present the run is to pause after the adjustment: the request made here
        // takes effect in state 10, before the first container.
        if (!m_pAssayEngine->GetAutomationMode())
            m_pauseRequested = true;
        if (!ChildFinished())
            return Stay();
        m_pChildProtocol = nullptr;
        LogWorklistMessage(kLevel, "*** STATUS: Adjust Settings protocol complete.");
        return Advance();
    case 9:
        // Moves from -1 to the first container; with an empty list it stays -1 and state 10 goes
        // on to the final clean.
        m_currentIndex = GetNextContainerIndex();
        return Advance();
    case 10:
        return State10();
    case 11:
    case 13:
    case 15:
    case 25:
        // The loader is asked only if a move was started. State 13 waits for the mixing bit, the
        // other three for the washing bit.
        if (m_trayMoveStarted && !TrayAllows(result, m_nStepIndex == 13 ? kMixing : kWashing))
            return result;
        if (m_nStepIndex == 15)
            m_trayMoveStarted = false;
        if (m_nStepIndex == 25)
            LogWorklistMessage(kLevel, "*** STATUS: Worklist Complete.");
        return Advance();
    case 12:
        // The return value is not needed, since states 13 and 14 read m_trayMoveStarted instead.
        if (CZarvoWorklist* worklist = Worklist(); worklist && worklist->GetMixerState())
            CheckMixTime(GetCurrentContainer());
        return Advance();
    case 14:
        // Mixing leaves the capillary and mixer to be washed.
        if (m_trayMoveStarted && CheckAndDoWashing() == kAllWashTubesUsed)
            return AbortRun(kAllWashTubesUsed);
        return Advance();
    case 16:
        return State16();
    case 17:
        return TrayAllows(result, kLoading) ? Advance() : result;
    case 18:
        return State18();
    case 19:
        return State19();
    case 20:
        if (!ChildFinished())
            return Stay();
        // A forward mix from State18 may outlast the sampling and must end before the tray is used
        // again. The child pointer is dropped after this wait, not before: with a null child,
        // ChildFinished would be false on the next tick and the state would never be left.
        if (!TrayAllows(result, m_trayMoveStarted ? kMixing : 0))
            return result;
        m_pChildProtocol = nullptr;
        Tell<void(intptr_t)>(m_pAssayEngine->CallSamplingRunComplete());
        return GoTo(21);
    case 21:
        return State21();
    case 22:
        if (!PassPausePoint(result, false))
            return result;
        LogWorklistMessage(kLevel, "*** STATUS: Quick Clean Protocol started.");
        // Without automation the clean uses its default tube; in automation mode the host is asked
        // for the position.
        if ((result = StartChild("Quick Clean Protocol", !m_pAssayEngine->GetAutomationMode())) != 0)
            return result;
        return Advance();
    case 23:
        if (!ChildFinished())
            return Stay();
        m_pChildProtocol = nullptr;
        LogWorklistMessage(kLevel, "*** STATUS: Quick Clean Protocol complete.");
        // A clean due between samples returns to the loop, where State21 has already chosen the
        // next container. Otherwise this was the final clean and the run goes on to its end.
        if (m_quickCleanDue)
        {
            m_quickCleanDue = false;
            return GoTo(10);
        }
        return Advance();
    case 24:
        return Advance();
    case 26:
        if ((code = m_pLoadDriver->UnloadTray()) != 0)
            return AbortRun(code);
        return Advance();
    case 27:
        return TrayAllows(result, kUnloading) ? Advance() : result;
    case 28:
        return State28();
    default:
        // A state the machine never enters: end the run rather than tick for ever.
        return AbortRun(5);
    }
}

// In automation mode the tray is homed as soon as it is ready, and the ejecting and the prompt of
// states 2 and 3 are skipped. Otherwise the tray's position decides whether it still has to be
// ejected.
int CZarvoSequencerProtocol::State1()
{
    int code = 0;
    if (m_pAssayEngine->GetAutomationMode())
    {
        if (!TrayAllows(code, 0, kReady))
            return code;
        if ((code = m_pLoadDriver->HomeTray()) != 0)
            return AbortRun(code);
        return GoTo(4);
    }
    int row = 0;
    int column = 0;
    char height = 0;
    code = m_pLoadDriver->GetTrayPosition(row, column, height);
    // Code 5 is retried on the next tick; other non-zero codes end the run.
    if (code == 5)
        return Stay();
    if (code != 0)
        return AbortRun(code);
    // A position of -1, -1 skips the eject command and goes straight to State3, which waits for
    // the ejected bit.
    return GoTo(row == -1 && column == -1 ? 3 : 2);
}

// Waits until the tray is no longer ejected, and in automation mode until it is ready as well,
// before the loader is initialised again.
int CZarvoSequencerProtocol::State4()
{
    int result = 0;
    if (!TrayAllows(result, kEjected, m_pAssayEngine->GetAutomationMode() ? kReady : 0))
        return result;
    return BeginRunList();
}

int CZarvoSequencerProtocol::State5()
{
    int result = 0;
    if (!TrayAllows(result, kReadingLocation))
        return result;
    // m_word is the status TrayAllows has just read. A tray found ejected after the initialisation
    // is homed, and State6 waits for it to come in.
    if (m_word & kEjected)
        if (const int code = m_pLoadDriver->HomeTray())
            return AbortRun(code);
    return Advance();
}

int CZarvoSequencerProtocol::State6()
{
    int result = 0;
    if (!TrayAllows(result, kEjected))
        return result;
    // The host opens the run's data file; a host without the call-back records none.
    ZarvoEngineCallback start = m_pAssayEngine->CallStartNewSession();
    // A host that declines ends the run with 0, and one without this callback goes on. State3
    // differs: there a missing prompt callback ends the run too.
    if (start && !reinterpret_cast<bool (*)(intptr_t)>(start)(Host()))
        return AbortRun(0);
    return Advance();
}

int CZarvoSequencerProtocol::State3()
{
    int code = 0;
    if (!TrayAllows(code, 0, kEjected))
        return code;
    ZarvoEngineCallback prompt = m_pAssayEngine->CallLoadSampleMsg();
    if (!prompt || !reinterpret_cast<bool (*)(intptr_t)>(prompt)(Host()))
        return AbortRun(0);
    if ((code = m_pLoadDriver->HomeTray()) != 0)
        return AbortRun(code);
    return Advance();
}

// Every run starts from a freshly initialised loader and a run list built anew.
int CZarvoSequencerProtocol::BeginRunList()
{
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (!worklist || worklist->GetTray(tray) != 0 || !tray)
    {
        m_pAssayEngine->AddLogEntry(kError, "No worklist to run, aborting sequencer protocol.");
        return AbortRun(1);
    }
    // The loader reaches only the wells of its own plate: a 384-well worklist on the 96-well loader would
    // load and mix the wrong wells.
    ZarvoPlateInfo plate;
    // The check is made only when the loader reports its plate. A 24-column tray on a 12-column
    // loader ends the run with 6 before anything is loaded.
    if (m_pLoadDriver->GetPlateInfo(0, plate) == 0 && plate.columns > 0 &&
        (tray->GetNumColumns() > plate.columns || tray->GetNumRows() > plate.rows))
    {
        m_pAssayEngine->AddLogEntry(kError,
                                    "The worklist's plate does not fit the tray loader, aborting sequencer protocol.");
        return AbortRun(6);
    }
    m_pLoadDriver->Shutdown();
    m_pLoadDriver->Initialize();
    // Emptied first because ConstructRunList only appends.
    ClearRunList();
    ConstructRunList();
    return Advance();
}

// The protocol is looked up here first because StartChild treats a missing one as an error,
// whereas this step may be left out.
int CZarvoSequencerProtocol::State7()
{
    CZarvoProtocol* adjust = nullptr;
    m_pAssayEngine->FindProtocol("Adjust Settings Protocol", adjust);
    // An engine without an adjustment goes straight to its samples.
    if (!adjust)
        return GoTo(9);
    if (const int result = StartChild("Adjust Settings Protocol", false))
        return result;
    return Advance();
}

int CZarvoSequencerProtocol::State10()
{
    int result = 0;
    // Tested before anything else in the state, so that running it again after a resume repeats no
    // wash and no log entry.
    if (!PassPausePoint(result, true))
        return result;
    CZarvoSampleContainer* container = GetCurrentContainer();
    // An empty run list arrives here with index -1, finds no next container and goes to the final
    // clean. An index without a container that still has a successor does not fit the list and
    // ends the run with 5.
    if (!container)
    {
        m_currentIndex = GetNextContainerIndex();
        if (m_currentIndex < 0)
            return GoTo(22);
        return AbortRun(5);
    }
    m_pCurrentContainer = container;
    std::string header;
    int row = 0;
    int column = 0;
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        header = "\nBegin Well " + WellName(well);
        row = well->GetRow();
        column = well->GetColumn();
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        // Row stays 0 for a tube, with the tube's number as the column.
        header = "\nBegin Tube " + TubeName(tube->GetTubeNumber());
        column = tube->GetTubeNumber();
    }
    else
    {
        return AbortRun(6);
    }
    Tell<void(intptr_t, int, int)>(m_pAssayEngine->CallShowSlectedWell(), row, column);
    // Washing and the header belong to the container's first replicate; later ones skip them.
    if (container->GetNumReplicatesRun() == 0)
    {
        if (CheckAndDoWashing() == kAllWashTubesUsed)
            return AbortRun(kAllWashTubesUsed);
        LogStatus(header);
    }
    return Advance();
}

// The position is selected before it is loaded, and the short-circuit keeps the code of whichever
// command failed. State 17 then waits for the load bit to clear.
int CZarvoSequencerProtocol::State16()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    int code = 0;
    if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        LogWorklistMessage(kLevel, "*** STATUS: Acquisition starting for tube T%d.", n);
        if ((code = m_pLoadDriver->SelectLoadTube(n)) != 0 || (code = m_pLoadDriver->LoadTube(n)) != 0)
            return AbortRun(code);
        LogStatus(n > kSampleTubes ? "Loading Tube " + TubeName(n) : "Loading Tube " + TubeName(n) + " ");
    }
    else if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        const int index = WellIndex(well);
        LogWorklistMessage(kLevel, "*** STATUS: Acquisition starting for well %c%d.", char('A' + well->GetRow() - 1),
                           well->GetColumn());
        if ((code = m_pLoadDriver->SelectLoadWell(0, index)) != 0 || (code = m_pLoadDriver->LoadWell(0, index)) != 0)
            return AbortRun(code);
        LogStatus("Loading Well " + WellName(well));
    }
    else
    {
        return AbortRun(container ? 1 : 5);
    }
    return Advance();
}

int CZarvoSequencerProtocol::State18()
{
    // Cleared so that state 20 waits for mixing only if the forward mix below starts one.
    m_trayMoveStarted = false;
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return AbortRun(1);
    const int number = m_pAssayEngine->GetSampleCounter() + 1;
    std::string id;
    container->GetSampleID(id);
    if (container->GetNumReplicates() > 1)
    {
        char suffix[32];
        // The count of finished replicates plus one: the first of three is "-Rep 001". A container
        // with a single replicate gets no suffix.
        std::snprintf(suffix, sizeof suffix, "-Rep %03d", container->GetNumReplicatesRun() + 1);
        id += suffix;
    }
    if (SampleInfoRequired() && !m_pAssayEngine->CallSetSampleInfo())
        return AbortRun(1);
    // The ID text belongs to a local string, so the pointer given to the host is valid only during
    // this call.
    Tell<void(intptr_t, int, const char*, int, bool, float, float)>(
        m_pAssayEngine->CallSetSampleInfo(), number, id.c_str(), container->GetEventsToAcquire(),
        container->GetAutoSaveFCS20Flag(), container->GetOriginalVolume(), container->GetDilutionFactor());
    LogWorklistMessage(kLevel, "*** STATUS: Acquisition info :-");
    LogWorklistMessage(kLevel, "*** STATUS:    SampleNo      : %d.", number);
    LogWorklistMessage(kLevel, "*** STATUS:    SampleID      : '%s'.", id.c_str());
    LogWorklistMessage(kLevel, "*** STATUS:    Events to Acq : %d.", container->GetEventsToAcquire());
    CZarvoWorklist* worklist = Worklist();
    auto* well = dynamic_cast<CZarvoWell*>(container);
    // Once per well, at its first replicate; tubes have no forward mix.
    if (worklist && worklist->GetMixerState() && container->GetNumReplicatesRun() == 0 && well)
        DoForwardMix(well);
    return Advance();
}

int CZarvoSequencerProtocol::State19()
{
    if (const int result = StartChild("Sampling Protocol", false))
        return result;
    // Told only after the child has really started; a failed start has already been reported by
    // AbortRun.
    Tell<void(intptr_t)>(m_pAssayEngine->CallStartSampling());
    return Advance();
}

int CZarvoSequencerProtocol::State21()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return AbortRun(1);
    container->SetNumReplicatesRun(container->GetNumReplicatesRun() + 1);
    ++m_samplesRun;
    // The same container is run again until its replicates are done. After the last container the
    // index is -1 and the final clean follows.
    if (container->GetNumReplicatesRun() >= container->GetNumReplicates())
    {
        m_currentIndex = GetNextContainerIndex();
        if (m_currentIndex < 0 || !GetCurrentContainer())
            return GoTo(22);
    }
    CZarvoWorklist* worklist = Worklist();
    const int frequency = worklist ? worklist->GetQuickCleanFrequency() : 0;
    // m_samplesRun counts replicates, not containers: a frequency of 10 cleans after 10, 20 and 30
    // acquisitions. 0 or a value above 95 turns the cleaning between samples off. The end of the
    // list was handled above, so the last sample is not followed by two cleans.
    if (frequency >= 1 && frequency <= 95 && m_samplesRun % frequency == 0)
    {
        m_quickCleanDue = true;
        return GoTo(22);
    }
    return GoTo(10);
}

int CZarvoSequencerProtocol::State28()
{
    Tell<void(intptr_t, bool)>(m_pAssayEngine->CallSequencerProtocolComplete(),
                               m_pAssayEngine->IsWorkListErrorLogAvailable());
    // The stop request picks the text, so it may be cleared only after this line.
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(m_stopRequested ? "Worklist Stopped" : "Worklist Complete", 0, 0);
    m_stopRequested = false;
    if (CZarvoWorklist* worklist = Worklist())
        m_pAssayEngine->SetWorklistFileName(worklist->GetWorklistFileName());
    ReinitializeProtocolState();
    return 0;
}
} // namespace ZarvoLegacy
