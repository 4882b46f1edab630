/*
 * Runs a whole worklist as a state machine of 28 steps, driven by service ticks. OnService calls
 * the handler at m_nStepIndex, and handlers normally finish through Next, Wait, GoTo or Fail,
 * which choose the following step and free the busy flag. Steps 1 to 8 take in the tray, the
 * worklist and the settings; steps 10 to 21 repeat for each replicate of each container in
 * m_RunList; the last ones clean, unload and report. Loader moves and child protocols are started
 * in one step and polled in a later one. Create must have bound the engine and loader first.
 */
#include "legacy/engines/halbrin4/CZarvoHalbrin4SequencerProtocol.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/ZarvoMixSpeedText.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/ZarvoRunOrder.h"

#include <cstdio>
#include <memory>
#include <new>

namespace ZarvoLegacy
{
namespace
{
// Goes to the engine's own log through AddLogEntry; the two levels after it belong to
// LogWorklistMessage.
constexpr int kStatus = 2;
constexpr int kLevelError = 1;
constexpr int kLevelStatus = 4;
// The loader's status bits.
constexpr int kReady = 0x01;
constexpr int kLoading = 0x02;
constexpr int kMixing = 0x04;
constexpr int kEjected = 0x08;
constexpr int kWashing = 0x40;
// Step5 holds the run while this bit is set, before it decides whether the tray must be homed.
constexpr int kPositionRequest = 0x80;
constexpr int kUnloading = 0x100;
// Tubes numbered above this are logged as w tubes, counted from 1 again: number kSampleTubes + 2
// is shown as w2.
constexpr int kSampleTubes = ZarvoRunOrder::kSampleTubes;
constexpr int kPlateColumns = 12;

// The host's own context value, handed back as the first argument of the host call-backs.
intptr_t Host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}

// Gives an untyped engine call-back its real signature. The signature written at the call must
// match the host's function exactly, since the cast switches off the compiler's check. A null
// call-back stays null, so callers test the result before calling it.
template <class Signature> Signature* As(ZarvoEngineCallback callback)
{
    return reinterpret_cast<Signature*>(callback);
}

// The attribute lets the compiler check the arguments against the format; it stands on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    // vsnprintf cuts longer text to 1199 characters plus the terminator, so long names lose their
    // end rather than overrun the buffer.
    char text[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Zero-based index, row by row, from the well's one-based row and column. B03 is row 2, column 3:
// (2 - 1) * 12 + 3 - 1 = 14. The log texts reverse it: 14 / 12 = 1 gives 'B' and 14 % 12 + 1 gives
// 3.
int Position(const CZarvoWell* well)
{
    return (well->GetRow() - 1) * kPlateColumns + well->GetColumn() - 1;
}
} // namespace

// Entry 0 is Step1, so the order must follow the step numbers: the GoTo calls use these numbers as
// literals. A step inserted in the middle shifts the later ones and each GoTo target among them.
// An entry left out would not be caught by the compiler and would leave an empty handler at the
// end.
const CZarvoHalbrin4SequencerProtocol::Handler CZarvoHalbrin4SequencerProtocol::kSteps[kStepCount] = {
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step1(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step2(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step3(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step4(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step5(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step6(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step7(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step8(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step9(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step10(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step11(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step12(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step13(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step14(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step15(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step16(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step17(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step18(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step19(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step20(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step21(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step22(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step23(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step24(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step25(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step26(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step27(); },
    [](CZarvoHalbrin4SequencerProtocol& s) { return s.Step28(); },
};

CZarvoHalbrin4SequencerProtocol::~CZarvoHalbrin4SequencerProtocol()
{
    // The child is one of the engine's own protocols: forgotten, never deleted here (it ends its own timer).
    m_pChildProtocol = nullptr;
}

// Whole seconds of the instrument's timer, the unit in which mix start times are stored and
// compared.
std::int64_t CZarvoHalbrin4SequencerProtocol::NowSeconds()
{
    return CZarvoTimerService::InstrumentMs() / 1000;
}

int CZarvoHalbrin4SequencerProtocol::Create(CZarvoAssayEngine* engine)
{
    // The generic sequencer's binding gives the capillary wash its engine and loader.
    if (const int result = CZarvoSequencerProtocol::Create(engine))
        return result;
    // These pointers are borrowed from the engine and its drivers; this class does not delete
    // them. They are set only after the generic binding succeeded.
    m_pEngine = engine;
    m_pProtocolEngine = engine->GetProtocolEngine();
    m_pLoader = engine->GetInstrumentDriver()->GetLoadDriver();
    m_pRunDriver = engine->GetInstrumentDriver()->GetRunDriver();
    m_nStepIndex = 0;
    return 0;
}

// Null before Create, and also during a pause that keeps the worklist, because PausePoint then
// takes it out of the engine. Callers therefore test it.
CZarvoWorklist* CZarvoHalbrin4SequencerProtocol::Worklist() const
{
    return m_pEngine ? m_pEngine->GetWorklist() : nullptr;
}

// Null when the engine is not the plate engine or not yet bound; dynamic_cast accepts a null
// pointer.
CZarvoHalbrin4AssayEngineTivan96* CZarvoHalbrin4SequencerProtocol::Plate() const
{
    return dynamic_cast<CZarvoHalbrin4AssayEngineTivan96*>(m_pEngine);
}

void CZarvoHalbrin4SequencerProtocol::LogEngine(const std::string& text)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(kStatus, text);
}

// Only leaves a request. PausePoint acts on it in Step10 or Step22, so an acquisition already
// under way is finished first.
int CZarvoHalbrin4SequencerProtocol::StopWorklist()
{
    m_bStopRequest = true;
    return 0;
}

// Like the stop, this waits for the next PausePoint; the base class is told of the suspension
// there, not here.
int CZarvoHalbrin4SequencerProtocol::OnSuspend()
{
    m_bSuspendRequest = true;
    return 0;
}

int CZarvoHalbrin4SequencerProtocol::OnResume()
{
    CZarvoProtocol::OnResume();
    if (m_pEngine)
        if (auto* text = As<void(intptr_t, int)>(m_pEngine->CallSetPauseResumeBtnText()))
            text(Host(), 1);
    // Frees the tick that PausePoint left blocked. The step index has not moved, so the paused
    // step runs again from its start, now without the suspend request.
    m_bBusy = false;
    if (m_pKeptWorklist && m_pEngine)
    {
        m_pEngine->SetWorklist(m_pKeptWorklist);
        m_pKeptWorklist = nullptr;
    }
    return 0;
}

// Ends the child before this sequencer's own state is reset, since the pointer to it is needed for
// the abort. The kept worklist goes back to the engine for the same reason: once the pointer is
// cleared nothing here could return it.
int CZarvoHalbrin4SequencerProtocol::OnAbort()
{
    if (m_pChildProtocol)
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        // One of the engine's own protocols: forgotten, never deleted here.
        m_pChildProtocol = nullptr;
    }
    // A run aborted while paused gives the worklist it kept back to its owner, the engine.
    if (m_pKeptWorklist && m_pEngine)
        m_pEngine->SetWorklist(m_pKeptWorklist);
    m_pKeptWorklist = nullptr;
    m_nStatus = kAborted;
    m_nServiceCount = 0;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    ReinitializeProtocolState();
    return 0;
}

// ---- run list and mixing ----

void CZarvoHalbrin4SequencerProtocol::ConstructRunList()
{
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (!worklist || worklist->GetTray(tray) != 0 || !tray)
        return;
    // The second argument is true for any order other than by row.
    ZarvoRunOrder::ForEachPosition<CZarvoTube, CZarvoWell>(
        *tray, worklist->GetAcquisitionOrder() != CZarvoWorklist::ZarvoByRow,
        [this](CZarvoSampleContainer* container)
        {
            // Containers not marked for acquisition stay out of the list, so no later step has to
            // test for them.
            if (!container->GetAcquisitionState())
                return;
            // Start time 0 means not yet mixed in this run, and the replicate count restarts, so a
            // worklist used before begins afresh.
            container->SetMixStartTime(0);
            container->SetNumReplicatesRun(0);
            // The list holds plain pointers into the worklist's tray, so it must not be used once
            // that worklist is gone.
            m_RunList.push_back(container);
        });
}

// Only computes the index; the caller stores it. From the starting value -1 it gives 0, and with
// three entries index 2 leads to 3, which is out of range and becomes -1.
int CZarvoHalbrin4SequencerProtocol::FindNextWellToAcquire() const
{
    const int next = m_nRunIndex + 1;
    return next >= 0 && next < static_cast<int>(m_RunList.size()) ? next : -1;
}

// Null for index -1 or one past the end, which the steps treat as a failure.
CZarvoSampleContainer* CZarvoHalbrin4SequencerProtocol::GetCurrentContainer() const
{
    return m_nRunIndex >= 0 && m_nRunIndex < static_cast<int>(m_RunList.size())
               ? m_RunList[static_cast<size_t>(m_nRunIndex)]
               : nullptr;
}

// Sets mix to 1 for CD4 only, 2 for CD8 only and 3 for both, and returns the first container's
// reagent type plus one. Types 0, 1, 0 give mix 3 and return 1. An empty list returns -1 and
// leaves mix untouched. Any type other than 1 counts as CD4 in the mix.
int CZarvoHalbrin4SequencerProtocol::DetermineReagentMix(int& mix) const
{
    if (m_RunList.empty())
        return -1;
    bool cd4 = false, cd8 = false;
    for (const CZarvoSampleContainer* container : m_RunList)
    {
        (container->GetReagentType() == 1 ? cd8 : cd4) = true;
        if (cd4 && cd8)
            break;
    }
    mix = cd4 && cd8 ? 3 : cd8 ? 2 : 1;
    return m_RunList.front()->GetReagentType() + 1;
}

// Picks the well or tube variant by the container's real type. True means that a mix was started,
// false that none was due or possible.
bool CZarvoHalbrin4SequencerProtocol::CheckMixTime(CZarvoSampleContainer* container)
{
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
        return CheckMixTimeForWell(well);
    if (auto* tube = dynamic_cast<CZarvoTube*>(container))
        return CheckMixTimeForTube(tube);
    return false;
}

// Due when never mixed in this run (start time 0) or mixed longer ago than the worklist allows.
bool CZarvoHalbrin4SequencerProtocol::Mix(CZarvoSampleContainer* container, int position, bool tube)
{
    // Cleared before the checks, so each early return tells Step13 and Step14 that no mix was
    // started.
    m_bLoaderOperation = false;
    CZarvoWorklist* worklist = Worklist();
    if (!container || !worklist || !m_pLoader)
        return false;
    const std::int64_t now = NowSeconds();
    const std::int64_t started = container->GetMixStartTime();
    // With an allowed time of 120 s and a start at 1000, a tick at 1100 returns here because 100
    // is within the limit; at 1121 the container is mixed again.
    if (started != 0 && now - started <= worklist->GetMaxAllowedTimeAfterMix())
        return false;
    // At least 1 is stored, because 0 is reserved for a container that was not mixed.
    container->SetMixStartTime(static_cast<int>(now > 0 ? now : 1));
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    if (tube)
    {
        // Tubes go by their own number, while wells below go by the zero-based plate position. The
        // select must succeed before the mix is ordered.
        if (m_pLoader->SelectMixTube(position) != 0 || m_pLoader->MixTube(position, speed, time) != 0)
            return false;
        LogEngine(position <= kSampleTubes
                      ? Printf("Mixing Tube T%02d, Time: %d, Speed: %s", position, time + 1, MixSpeedText(speed))
                      : Printf("Mixing Tube w%d, Time: %d, Speed: %s", position - kSampleTubes, time + 1,
                               MixSpeedText(speed)));
    }
    else
    {
        if (m_pLoader->SelectMixWell(0, position) != 0 || m_pLoader->MixWell(0, position, speed, time) != 0)
            return false;
        LogEngine(Printf("Mixing Well %c%02d ,for %d sec, Speed: %s rpm", char(65 + position / kPlateColumns),
                         position % kPlateColumns + 1, time + 1, MixSpeedText(speed)));
    }
    // Set only once the loader has accepted the mix, so that Step13 waits for it.
    m_bLoaderOperation = true;
    return true;
}

bool CZarvoHalbrin4SequencerProtocol::CheckMixTimeForWell(CZarvoWell* well)
{
    // A null well gets position 0 as a filler; Mix refuses the null container before the position
    // is used.
    return Mix(well, well ? Position(well) : 0, false);
}

bool CZarvoHalbrin4SequencerProtocol::CheckMixTimeForTube(CZarvoTube* tube)
{
    return Mix(tube, tube ? tube->GetTubeNumber() : 0, true);
}

// Mixes the well two columns further in the same row while the current one is acquired. Its start
// time is stamped here, so Mix skips it later if its turn comes within the allowed time.
void CZarvoHalbrin4SequencerProtocol::DoForwardMix(CZarvoWell* well)
{
    m_bLoaderOperation = false;
    CZarvoWorklist* worklist = Worklist();
    CZarvoTray* tray = nullptr;
    if (!well || !worklist || !m_pLoader || worklist->GetTray(tray) != 0 || !tray)
        return;
    const int column = well->GetColumn() + 2;
    CZarvoWell* target = nullptr;
    // From column 3 the target is column 5; from column 11 of a 12-column tray it would be 13, so
    // nothing is mixed. Wells not marked for acquisition are left alone too.
    if (column > tray->GetNumColumns() || tray->GetWell(well->GetRow(), column, target) != 0 || !target ||
        !target->GetAcquisitionState())
        return;
    const int position = Position(target);
    const std::int64_t now = NowSeconds();
    target->SetMixStartTime(static_cast<int>(now > 0 ? now : 1));
    if (m_pLoader->SelectMixWell(0, position) != 0)
        return;
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    if (m_pLoader->MixWell(0, position, speed, time) == 0)
        m_bLoaderOperation = true;
    LogEngine(Printf("Mixing Well %c%02d ,for %d sec, Speed: %s rpm", char(65 + position / kPlateColumns),
                     position % kPlateColumns + 1, time + 1, MixSpeedText(speed)));
}

// The generic sequencer's wash; its started flag becomes this sequencer's loader operation.
int CZarvoHalbrin4SequencerProtocol::Wash()
{
    CheckAndDoWashing();
    m_bLoaderOperation = IsTrayMoveStarted();
    return 0;
}

// ---- the tick ----

int CZarvoHalbrin4SequencerProtocol::OnService()
{
    if (const int result = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return result;
    }
    if (!m_pLoader || !m_pEngine)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // Index 0 marks a run that has not begun. The first tick clears what an earlier run left,
    // including a busy flag still set, and then goes straight on to Step1. Run index -1 makes the
    // first search return entry 0.
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
        m_bSuspendRequest = m_bStopRequest = m_bLoaderOperation = m_bQuickCleanDue = false;
        m_nRunIndex = -1;
        m_nSampleCount = 0;
    }
    // A handler that has not returned, for instance one waiting in a host prompt, cannot be
    // entered a second time. The same flag holds the run still during a pause that keeps the
    // worklist.
    if (m_bBusy)
        return 0;
    if (m_nStepIndex < 1 || m_nStepIndex > kStepCount)
        return Fail(5);
    // Set before the call, so each path through a handler must clear it again, or the run stands
    // still until OnResume does so.
    m_bBusy = true;
    const int result = kSteps[m_nStepIndex - 1](*this);
    // The host's step queries reach the child while one runs.
    if (m_nStatus == kRunning || m_nStatus == kSuspended)
        m_nCurrentStep = m_pChildProtocol ? kChildStep : m_nStepIndex;
    return result;
}

// The new step runs on the next tick, not at once.
int CZarvoHalbrin4SequencerProtocol::Next()
{
    ++m_nStepIndex;
    m_bBusy = false;
    return 0;
}

// Keeps the step index, so the same handler is called from its beginning on the next tick. Code
// ahead of a Wait must therefore bear repetition.
int CZarvoHalbrin4SequencerProtocol::Wait()
{
    m_bBusy = false;
    return 0;
}

int CZarvoHalbrin4SequencerProtocol::GoTo(int step)
{
    m_nStepIndex = step;
    m_bBusy = false;
    return 0;
}

// Tells the host to abort, resets the state and hands the code back for OnService to return. It
// needs the engine, which OnService has checked before any step runs.
int CZarvoHalbrin4SequencerProtocol::Fail(int code)
{
    if (auto* abort = As<void(intptr_t)>(m_pEngine->CallAbortProtocol()))
        abort(Host());
    ReinitializeProtocolState();
    m_bBusy = false;
    return code;
}

// False means the status read failed and Fail has already ended the run; the caller only returns
// code.
bool CZarvoHalbrin4SequencerProtocol::Status(int& word, int& code)
{
    word = 0;
    if (const int result = m_pLoader->GetStatus(word))
    {
        code = Fail(result);
        return false;
    }
    return true;
}

// True means the caller must return code at once, either because one of the bits is still set or
// because the status read failed. With word 0x44 and the washing bit 0x40 the result is a wait;
// with word 0x04 it is false and the step goes on.
bool CZarvoHalbrin4SequencerProtocol::Busy(int bits, int& code)
{
    int word = 0;
    if (!Status(word, code))
        return true;
    if (word & bits)
    {
        code = Wait();
        return true;
    }
    return false;
}

bool CZarvoHalbrin4SequencerProtocol::ChildRunning(int& code)
{
    // No child counts as idle. Any status other than running or suspended ends the wait, so an
    // aborted child lets the sequence go on just as a completed one does.
    const int status = m_pChildProtocol ? m_pChildProtocol->GetStatus() : kIdle;
    if (status != kRunning && status != kSuspended)
        return false;
    // A child the host suspends pauses the run as well, at its next container.
    if (status == kSuspended)
        OnSuspend();
    code = Wait();
    return true;
}

// True lets the step continue; false means the caller returns code. A stop is looked at before a
// suspend, so when both are requested the run goes to the unloading in Step26 instead of pausing.
bool CZarvoHalbrin4SequencerProtocol::PausePoint(int& code, bool keepWorklist)
{
    if (m_bStopRequest)
    {
        LogWorklistMessage(kLevelStatus, "*** STATUS: Worklist Stopped.");
        code = GoTo(26);
        return false;
    }
    if (!m_bSuspendRequest)
        return true;
    CZarvoProtocol::OnSuspend();
    if (auto* text = As<void(intptr_t, int)>(m_pEngine->CallSetPauseResumeBtnText()))
        text(Host(), 0);
    // Cleared as the pause begins, otherwise the repeated step would pause again straight after
    // the resume.
    m_bSuspendRequest = false;
    if (keepWorklist)
    {
        // The busy flag stays set until the resume gives the worklist back.
        m_pKeptWorklist = m_pEngine->GetWorklist();
        m_pEngine->SetWorklist(nullptr);
        // Returns 0 without Wait on purpose: the busy flag makes OnService return early until
        // OnResume clears it and puts the worklist back.
        code = 0;
    }
    else
    {
        code = Wait();
    }
    return false;
}

int CZarvoHalbrin4SequencerProtocol::Step1()
{
    m_bCD4Adjusted = m_bCD8Adjusted = false;
    m_nReagentMix = -1;
    m_nFirstReagentType = 0;
    m_bBusy = false;
    m_bLoaderOperation = false;
    int row = 0, column = 0;
    char state = 0;
    const int result = m_pLoader->GetTrayPosition(row, column, state);
    // Result 5 is asked again on the next tick; any other non-zero result ends the run.
    if (result == 5)
        return Wait();
    if (result != 0)
        return Fail(result);
    // Position -1, -1 skips the eject and goes on to wait for the ejected bit in Step3. Any other
    // position, such as 0, 0, passes through Step2 first.
    return GoTo(row == -1 && column == -1 ? 3 : 2);
}

int CZarvoHalbrin4SequencerProtocol::Step2()
{
    // A refused eject is not an error here; it is ordered again on the next tick.
    return m_pLoader->EjectTray() == 0 ? Next() : Wait();
}

int CZarvoHalbrin4SequencerProtocol::Step3()
{
    int word = 0, code = 0;
    if (!Status(word, code))
        return code;
    if (!(word & kEjected))
        return Wait();
    // A missing call-back counts as a cancelled prompt. The tray is homed only after the prompt
    // has returned true.
    auto* prompt = As<bool(intptr_t)>(m_pEngine->CallLoadSampleMsg());
    // A cancelled prompt ends the run once, with its own code.
    if (!prompt || !prompt(Host()))
        return Fail(kCancelled);
    if (const int result = m_pLoader->HomeTray())
        return Fail(result);
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step4()
{
    int word = 0, code = 0;
    if (!Status(word, code))
        return code;
    // The tray was sent home in Step3; no file is asked for until the loader reports ready.
    if (!(word & kReady))
        return Wait();
    char name[kFileNameSize] = {};
    if (auto* ask = As<bool(intptr_t, char*, int)>(m_pEngine->CallGetWorklistFileName()))
    {
        if (!ask(Host(), name, kFileNameSize))
            return Fail(kCancelled);
    }
    // Terminates the name whatever the host wrote, before it is used as a string.
    name[kFileNameSize - 1] = '\0';
    LogWorklistMessage(kLevelStatus, "\nStarting Worklist = '%s'", name);
    CZarvoHalbrin4AssayEngineTivan96* plate = Plate();
    if (plate)
        plate->DropWorklist();
    else
        m_pEngine->SetWorklist(nullptr);
    // The local pointer owns the new worklist until the plate engine adopts it, so each refusal or
    // failure below deletes it on return.
    auto worklist = std::unique_ptr<CZarvoWorklist>(new (std::nothrow) CZarvoWorklist);
    if (!worklist)
        return Fail(1);
    if (const int result = worklist->CreateFromFile(name))
        return Fail(result);
    auto* refuse = As<void(intptr_t, const char*)>(m_pEngine->CallWorkListErrMsg());
    int version = 0;
    worklist->GetDocVersion(version);
    if (version < 2)
    {
        const char* text = "Kemwa Pilot units are unable to use Beta Worklists.";
        if (refuse)
            refuse(Host(), text);
        LogWorklistMessage(kLevelError, "%s", text);
        // Wait keeps the run at this step, so the next tick asks for another file. The wrong-assay
        // case below does the same, while a file that cannot be read ends the run.
        return Wait();
    }
    std::string engineName;
    m_pEngine->GetName(engineName);
    if (worklist->GetAssayName() != engineName)
    {
        const std::string text =
            Printf("WRONG worklist selected.\n\nPlease select the worklist for Zarvo %s assay.", engineName.c_str());
        if (refuse)
            refuse(Host(), text.c_str());
        LogWorklistMessage(kLevelError, "Wrong assay selected. Worklist for %s cannot be loaded in Zarvo %s assay.",
                           worklist->GetAssayName().c_str(), engineName.c_str());
        return Wait();
    }
    LogWorklistMessage(kLevelStatus, "*** STATUS: Worklist loaded for Zarvo %s assay.", engineName.c_str());
    // Only the plate engine makes this sequencer; it owns the worklist from here on.
    if (!plate)
        return Fail(1);
    plate->AdoptWorklist(std::move(worklist));
    m_pLoader->StopTrayPolling();
    m_pLoader->RestartTrayLink();
    // The old entries point into the previous worklist, so they go before the list is built from
    // the adopted one.
    ClearRunList();
    ConstructRunList();
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step5()
{
    int word = 0, code = 0;
    if (!Status(word, code))
        return code;
    if (word & kPositionRequest)
        return Wait();
    // A tray that is still out is sent home here; Step6 then waits for the ejected bit to clear
    // before it opens a session.
    if (word & kEjected)
        if (const int result = m_pLoader->HomeTray())
            return Fail(result);
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step6()
{
    int word = 0, code = 0;
    if (!Status(word, code))
        return code;
    if (word & kEjected)
        return Wait();
    auto* start = As<bool(intptr_t, intptr_t*, intptr_t*)>(m_pEngine->CallStartNewSession());
    if (!start)
        return Fail(1);
    intptr_t session = 0, csv = 0;
    // A session the host declines leads back to Step4, which drops the worklist just adopted and
    // asks for a file again.
    if (!start(Host(), &session, &csv))
        return GoTo(4);
    if (CZarvoHalbrin4AssayEngineTivan96* plate = Plate())
    {
        plate->SetActiveFCSSession(session);
        plate->SetActiveCSVFile(csv);
    }
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step7()
{
    CZarvoHalbrin4AssayEngineTivan96* plate = Plate();
    if (plate && !plate->AskDisplaySettings(Host()))
    {
        // Ended here rather than through the protocol engine from inside its own tick.
        m_bBusy = false;
        OnAbort();
        // Set once more after OnAbort, which ends by resetting the state, so that the run is left
        // as aborted.
        m_nStatus = kAborted;
        if (auto* abort = As<void(intptr_t)>(m_pEngine->CallAbortProtocol()))
            abort(Host());
        return 0;
    }
    // Set first because DetermineReagentMix leaves it alone for an empty list.
    m_nReagentMix = -1;
    m_nFirstReagentType = DetermineReagentMix(m_nReagentMix);
    if (plate)
        plate->SetWorklistInfo(m_nFirstReagentType, m_nReagentMix);
    if (m_nFirstReagentType == 2)
        m_bCD8Adjusted = true;
    if (m_nFirstReagentType == 1)
        m_bCD4Adjusted = true;
    CZarvoProtocol* child = nullptr;
    if (const int result = m_pEngine->FindProtocol("Adjust Settings Protocol", child))
        return Fail(result);
    if (!child)
        return Fail(1);
    if (const int result = m_pProtocolEngine->StartProtocol(child, 0))
        return Fail(result);
    // Stored only after a successful start, so a child that did not start is neither polled nor
    // aborted.
    m_pChildProtocol = child;
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step8()
{
    // Raised on each tick of this step so that Step10 pauses before the first container;
    // acquisition begins once the host resumes the run.
    m_bSuspendRequest = true;
    int code = 0;
    if (ChildRunning(code))
        return code;
    m_pChildProtocol = nullptr;
    LogWorklistMessage(kLevelStatus, "*** STATUS: Adjust Settings protocol complete.");
    // For a mixed list the first pass has set just one flag. Both are set now and Step7 runs
    // again; on the second return they are equal and the run goes on. With a single reagent the
    // mix is 1 or 2 and there is no second pass.
    if (m_nReagentMix == 3 && m_bCD4Adjusted != m_bCD8Adjusted)
    {
        m_bCD4Adjusted = m_bCD8Adjusted = true;
        return GoTo(7);
    }
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step9()
{
    // Moves the index from -1 to the first entry. An empty list leaves it at -1, which Step10
    // turns into failure 5.
    m_nRunIndex = FindNextWellToAcquire();
    return Next();
}

// Entry point for each replicate, and the place where the run resumes after a quick clean in
// between. The pause comes before the container is touched, so repeating the step after a resume
// does no work twice.
int CZarvoHalbrin4SequencerProtocol::Step10()
{
    int code = 0;
    if (!PausePoint(code, true))
        return code;
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return Fail(5);
    std::string text;
    // A tube is shown to the host as row 0 with its number as the column.
    int row = 0, column = 0;
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        text = Printf("\nBegin Well %c%02d", char(64 + well->GetRow()), well->GetColumn());
        row = well->GetRow();
        column = well->GetColumn();
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        text = n <= kSampleTubes ? Printf("\nBegin Tube T%02d", n) : Printf("\nBegin Tube w%d", n - kSampleTubes);
        column = n;
    }
    else
    {
        return Fail(6);
    }
    if (auto* show = As<void(intptr_t, int, int)>(m_pEngine->CallShowSlectedWell()))
        show(Host(), row, column);
    // Later replicates of the same container get neither another wash nor another line in the log.
    if (container->GetNumReplicatesRun() == 0)
    {
        Wash();
        LogEngine(text);
    }
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step11()
{
    int code = 0;
    if (m_bLoaderOperation && Busy(kWashing, code))
        return code;
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step12()
{
    CZarvoWorklist* worklist = Worklist();
    if (worklist && worklist->GetMixerState())
    {
        CZarvoSampleContainer* container = GetCurrentContainer();
        if (!container)
            return Fail(5);
        CheckMixTime(container);
    }
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step13()
{
    int code = 0;
    if (m_bLoaderOperation && Busy(kMixing, code))
        return code;
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step14()
{
    // With the mixer on, Step12 has left the flag set only if it really started a mix, so a wash
    // follows a mix but not a skipped one.
    if (m_bLoaderOperation)
        Wash();
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step15()
{
    int code = 0;
    if (m_bLoaderOperation && Busy(kWashing, code))
        return code;
    // The loader is done with its washing here; the load that follows is watched by its own bit in
    // Step17, without this flag.
    m_bLoaderOperation = false;
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step16()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return Fail(5);
    if (auto* well = dynamic_cast<CZarvoWell*>(container))
    {
        const int position = Position(well);
        LogWorklistMessage(kLevelStatus, "*** STATUS: Acquisition starting for well %c%d.", char(64 + well->GetRow()),
                           well->GetColumn());
        // The load is ordered only after the select was accepted; a refusal of either ends the
        // run, unlike a refused mix.
        if (const int result = m_pLoader->SelectLoadWell(0, position))
            return Fail(result);
        if (const int result = m_pLoader->LoadWell(0, position))
            return Fail(result);
        LogEngine(Printf("Loading Well %c%02d", char(65 + position / kPlateColumns), position % kPlateColumns + 1));
    }
    else if (auto* tube = dynamic_cast<CZarvoTube*>(container))
    {
        const int n = tube->GetTubeNumber();
        LogWorklistMessage(kLevelStatus, "*** STATUS: Acquisition starting for tube T%d.", n);
        if (const int result = m_pLoader->SelectLoadTube(n))
            return Fail(result);
        if (const int result = m_pLoader->LoadTube(n))
            return Fail(result);
        LogEngine(n <= kSampleTubes ? Printf("Loading Tube T%02d ", n) : Printf("Loading Tube w%d", n - kSampleTubes));
    }
    else
    {
        return Fail(1);
    }
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step17()
{
    int code = 0;
    return Busy(kLoading, code) ? code : Next();
}

int CZarvoHalbrin4SequencerProtocol::Step18()
{
    // Cleared so that in Step20 the flag stands for the forward mix alone.
    m_bLoaderOperation = false;
    // The number the coming sample will have; the counter itself is not advanced here.
    const int number = m_pEngine->GetSampleCounter() + 1;
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return Fail(1);
    std::string id;
    container->GetSampleID(id);
    // The suffix counts from 1. The third of several replicates has two already run, so S1 becomes
    // S1-Rep 003. A single replicate keeps the plain ID.
    if (container->GetNumReplicates() > 1)
        id += Printf("-Rep %03d", container->GetNumReplicatesRun() + 1);
    std::string name;
    m_pEngine->GetName(name);
    if (name == "Halbrin4")
    {
        m_strReagentType = container->GetReagentType() == 1 ? "CD8" : "CD4";
        if (CZarvoHalbrin4AssayEngineTivan96* plate = Plate())
        {
            plate->SetCurrentReagentType(m_strReagentType);
            plate->SetCurrentLotNumber(container->GetLotno());
            plate->SetCurrentExpirationDate(container->GetExpdate());
            // A host that appends the data set from the run's end call-back stamps this sample's reagent.
            plate->SetReagentType(m_strReagentType);
            plate->SetReagentLotNumber(container->GetLotno());
            plate->SetReagentExpirationDate(container->GetExpdate());
        }
    }
    // The host must know the sample before Step19 starts it, so a missing call-back ends the run.
    auto* info = As<void(intptr_t, int, const char*, int, bool, float, float)>(m_pEngine->CallSetSampleInfo());
    if (!info)
        return Fail(1);
    info(Host(), number, id.c_str(), container->GetEventsToAcquire(), container->GetAutoSaveFCS20Flag(),
         container->GetOriginalVolume(), container->GetDilutionFactor());
    LogWorklistMessage(kLevelStatus, "*** STATUS: Acquisition info :-");
    LogWorklistMessage(kLevelStatus, "*** STATUS:    SampleNo      : %d.", number);
    LogWorklistMessage(kLevelStatus, "*** STATUS:    SampleID      : '%s'.", id.c_str());
    LogWorklistMessage(kLevelStatus, "*** STATUS:    Events to Acq : %d.", container->GetEventsToAcquire());
    CZarvoWorklist* worklist = Worklist();
    auto* well = dynamic_cast<CZarvoWell*>(container);
    // Only the first replicate of a well starts a forward mix; repeating it for the others would
    // mix the same target again.
    if (worklist && worklist->GetMixerState() && container->GetNumReplicatesRun() == 0 && well)
        DoForwardMix(well);
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step19()
{
    CZarvoProtocol* child = nullptr;
    if (const int result = m_pEngine->FindProtocol("Sampling Protocol", child))
        return Fail(result);
    if (!child)
        return Fail(1);
    if (const int result = m_pProtocolEngine->StartProtocol(child, 0))
        return Fail(result);
    m_pChildProtocol = child;
    if (auto* started = As<void(intptr_t, CZarvoProtocol*)>(m_pEngine->CallStartSampling()))
        started(Host(), child);
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step20()
{
    int code = 0;
    if (ChildRunning(code))
        return code;
    // A forward mix may still run.
    if (Busy(m_bLoaderOperation ? kMixing : 0, code))
        return code;
    m_pChildProtocol = nullptr;
    if (auto* done = As<void(intptr_t)>(m_pEngine->CallSamplingRunComplete()))
        done(Host());
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step21()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (!container)
        return Fail(1);
    if (auto* halbrin = dynamic_cast<CZarvoHalbrin4AssayEngine*>(m_pEngine))
        halbrin->SetReagentType(m_strReagentType);
    // Counted after the acquisition, so Step18 sees the number of replicates already finished.
    container->SetNumReplicatesRun(container->GetNumReplicatesRun() + 1);
    ++m_nSampleCount;
    CZarvoWorklist* worklist = Worklist();
    const int interval = worklist ? worklist->GetQuickCleanFrequency() : 0;
    bool more = container->GetNumReplicatesRun() < container->GetNumReplicates();
    // The index advances only when the last replicate of the container is done; otherwise the same
    // entry is run again.
    if (!more)
    {
        m_nRunIndex = FindNextWellToAcquire();
        // The index was at least 0 before the search, so a next entry has index 1 or more and -1
        // means the list is finished.
        more = m_nRunIndex > 0 && GetCurrentContainer();
    }
    if (!more)
        return GoTo(22);
    // With an interval of 5 and 12 samples a clean comes after the 5th and the 10th. With 10
    // samples the 10th has already gone to the final clean above, so it is not cleaned twice. An
    // interval of 0, or of 96 and more, gives no clean in between.
    if (interval > 0 && interval < 96 && m_nSampleCount % interval == 0)
    {
        m_bQuickCleanDue = true;
        return GoTo(22);
    }
    return GoTo(10);
}

int CZarvoHalbrin4SequencerProtocol::Step22()
{
    int code = 0;
    // The worklist stays with the engine in this pause. A stop here skips the clean and unloads
    // the tray.
    if (!PausePoint(code, false))
        return code;
    LogWorklistMessage(kLevelStatus, "*** STATUS: Quick Clean Protocol started.");
    CZarvoProtocol* child = nullptr;
    if (const int result = m_pEngine->FindProtocol("Quick Clean Protocol", child))
        return Fail(result);
    if (!child)
        return Fail(1);
    if (auto* quickClean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(child))
        quickClean->UseDefaultTube(true);
    if (const int result = m_pProtocolEngine->StartProtocol(child, 0))
        return Fail(result);
    m_pChildProtocol = child;
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step23()
{
    int code = 0;
    if (!m_pChildProtocol)
        return Wait();
    if (ChildRunning(code))
        return code;
    m_pChildProtocol = nullptr;
    LogWorklistMessage(kLevelStatus, "*** STATUS: Quick Clean Protocol complete.");
    // The flag tells a clean between samples, which returns to Step10, from the final one, which
    // goes on to the end.
    if (m_bQuickCleanDue)
    {
        m_bQuickCleanDue = false;
        return GoTo(10);
    }
    // The remaining steps run in this same tick. The index moves first, so if Step25 has to wait
    // for the loader, the next tick starts there and the finished clean is not reported again.
    m_nStepIndex = 24;
    return Step24();
}

int CZarvoHalbrin4SequencerProtocol::Step24()
{
    m_nStepIndex = 25;
    return Step25();
}

int CZarvoHalbrin4SequencerProtocol::Step25()
{
    int code = 0;
    if (m_bLoaderOperation && Busy(kWashing, code))
        return code;
    LogWorklistMessage(kLevelStatus, "*** STATUS: Worklist Complete.");
    return GoTo(26);
}

int CZarvoHalbrin4SequencerProtocol::Step26()
{
    // Reached from a finished run and from a stopped one alike, so the tray is unloaded in both
    // cases.
    if (const int result = m_pLoader->UnloadTray())
        return Fail(result);
    return Next();
}

int CZarvoHalbrin4SequencerProtocol::Step27()
{
    int code = 0;
    return Busy(kUnloading, code) ? code : Next();
}

int CZarvoHalbrin4SequencerProtocol::Step28()
{
    if (auto* complete = As<void(intptr_t, bool)>(m_pEngine->CallSequencerProtocolComplete()))
        complete(Host(), m_pEngine->IsWorkListErrorLogAvailable());
    // The text depends on the stop flag, which is why the flag is cleared only afterwards.
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(m_bStopRequest ? "Worklist Stopped" : "Worklist Complete", 0, 0);
    m_bStopRequest = false;
    ReinitializeProtocolState();
    m_bBusy = false;
    CZarvoHalbrin4AssayEngineTivan96* plate = Plate();
    if (plate)
        plate->SetWorklistInfo(0, -1);
    m_bCD4Adjusted = m_bCD8Adjusted = false;
    m_nReagentMix = -1;
    m_nFirstReagentType = 0;
    // The worklist may be with this sequencer or with the engine, depending on whether a pause had
    // taken it.
    CZarvoWorklist* finished = m_pKeptWorklist ? m_pKeptWorklist : m_pEngine->GetWorklist();
    if (finished)
    {
        // Read while the worklist is still at hand, since the engine lets go of it next.
        m_pEngine->SetWorklistFileName(finished->GetWorklistFileName());
        if (plate && plate->GetOwnedWorklist() == finished)
            plate->DropWorklist();
        else
            m_pEngine->SetWorklist(nullptr);
        m_pKeptWorklist = nullptr;
    }
    // The entries pointed into the worklist just given up, so none may remain.
    ClearRunList();
    m_nRunIndex = -1;
    return 0;
}
} // namespace ZarvoLegacy
