/*
 * Runs the end-of-session cleaning as a walk through 78 numbered states, at most one state's work
 * per service tick. Two tables drive it: one gives each state its block of work and argument, the
 * other its text and allotted time. A state that has to wait returns 0 without advancing, so the
 * next tick tries it again. The time allotted to a step is read by the state after it, as a pause
 * or as the longest a move may take. Create has to bind the drivers and fill the steps before the
 * first tick. A failing driver call stops the fluidics, tells the host and reinitialises the walk.
 */
#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include <cstdio>

namespace ZarvoLegacy
{
namespace
{
using B = EZarvoEosBlock;
using R = CZarvoRunDriver;

// The loader's status word.
constexpr int kTrayReady = 0x01;
// Set while a tube load is under way; the LoadDone states wait for it to clear.
constexpr int kTrayLoading = 0x02;
constexpr int kTrayEjected = 0x08;
// GetTrayPosition's answer while the position is still being fetched: not a failure, the next tick
// asks again.
constexpr int kTrayPositionPending = 5;
// The entry types this protocol passes to the engine's log, for progress and for failures.
constexpr int kStatus = 2;
constexpr int kError = 8;

// Text and allotted time of one step. The time is in milliseconds and is applied by the following
// state: step 37 allots 120000, so state 38 lets the capillary cleaning run for two minutes at
// most.
struct StepText
{
    const char* description;
    int time;
};

// Step n is entry n - 1; the texts as the instrument's operators know them, blanks and case included.
constexpr StepText kSteps[CZarvoEndofSessionCleaningProtocol::kStates] = {
    {"Ready to Start End of Session Cleaning", 0},
    {"Ready to Start End of Session Cleaning", 0},
    {"Ready to Start End of Session Cleaning", 0},
    {"Cleaning Mixer", 15000},
    {"Cleaning Mixer", 15000},
    {"Rinsing Mixer", 15000},
    {"Rinsing Mixer", 15000},
    {"Drying mixer", 15000},
    {"Drying mixer", 15000},
    {"Resetting Pump", 10000},
    {"Pump Reset", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 1000},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"Cleaning Pump", 10000},
    {"End of Cleaning Pump", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 1000},
    {"End of Waste", 0},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"1st Flush Capillary Cycle", 10000},
    {"End of Flush Capillary Cycle", 1000},
    {"1st Backflush", 5000},
    {"End of Backflush", 1000},
    {"2nd Flush Capillary Cycle", 10000},
    {"End of Flush Capillary Cycle", 1000},
    {"2nd  Backflush", 5000},
    {"End of Backflush", 1000},
    {"3rd Flush Capillary Cycle", 10000},
    {"End of Flush Capillary Cycle", 1000},
    {"3rd  Backflush", 5000},
    {"End of Backflush", 1000},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"Cleaning Capillary", 120000},
    {"End of Capillary Cleaning", 1000},
    {"Backflush", 5000},
    {"End of Backflush", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 1000},
    {"Moving Tray", 0},
    {"Start Rinsing Cycles", 0},
    {"Start Rinsing Cycles", 0},
    {"Rinsing Pump", 10000},
    {"End of Rinsing Pump", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 0},
    {"End of Waste", 1000},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"1st Rinse Capillary Cycle", 10000},
    {"End of Rinse Capillary Cycle", 1000},
    {"1st  Backflush", 5000},
    {"End of Backflush", 1000},
    {"2nd Rinse Capillary Cycle", 10000},
    {"End of Rinse Capillary Cycle", 1000},
    {"2nd  Backflush", 5000},
    {"End of Backflush", 1000},
    {"3rd Rinse Capillary Cycle", 10000},
    {"End of Rinse Capillary Cycle", 1000},
    {"3rd  Backflush", 5000},
    {"End of Backflush", 1000},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"Moving Tray", 0},
    {"Rinsing Capillary", 120000},
    {"End of Capillary Rinsing", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 1000},
    {"Rinsing Capillary", 120000},
    {"End of Capillary Rinsing", 1000},
    {"Waste Cycle", 10000},
    {"End of Waste", 1000},
    {"End of Session Completed", 0},
    {"End of Session Completed", 0},
};

// What the argument means depends on the block: a rack position for Load and Mix, a flow rate for
// RunStart, the state to go back to for Cycle, the question's number for Prompt, and for LoadDone
// whether the step is shown.
constexpr ZarvoEosRow Row(B block, int argument = 0)
{
    return ZarvoEosRow{block, argument};
}
// The state then does nothing until the time of the step before it is up, or a step is forced.
constexpr ZarvoEosRow Paused(ZarvoEosRow row)
{
    row.pause = true;
    return row;
}
// The valve flag is what the intake valve is set to before the capillary run starts. Without pause
// the run starts on the first tick that reaches the state.
constexpr ZarvoEosRow Run(int rate, bool valve, bool pause = false)
{
    ZarvoEosRow row{B::RunStart, rate, valve};
    row.pause = pause;
    return row;
}
// Positions of the rack: T10 is 10, w1 to w6 are 11 to 16.
constexpr int T10 = 10;
constexpr int w1 = 11, w2 = 12, w3 = 13, w4 = 14, w5 = 15, w6 = 16;
constexpr int kSlowRate = 25;

// A tray load that first lets the preceding step's time pass. The flags change when the step is
// shown and its clock restarted: keepClock leaves the clock running through the load, while the
// two "before ready" flags act on each tick that gets past the pause, even if the tray is not
// ready yet.
constexpr ZarvoEosRow LoadAfterPause(int position, bool keepClock = false, bool showBeforeReady = false,
                                     bool restartBeforeReady = false)
{
    ZarvoEosRow row{B::Load, position};
    row.pause = true;
    row.keepClock = keepClock;
    row.showBeforeReady = showBeforeReady;
    row.restartBeforeReady = restartBeforeReady;
    return row;
}
} // namespace

// Row n - 1 is state n and shares its number with the step texts and times, so a row added or
// removed here needs the same change there. The targets of the two Cycle rows are absolute state
// numbers and shift with the rows too.
const std::array<ZarvoEosRow, CZarvoEndofSessionCleaningProtocol::kStates> CZarvoEndofSessionCleaningProtocol::kWalk =
    {
        Row(B::TrayCheck),                             // 1
        Row(B::Prompt, 1),                             // 2
        Row(B::TrayReady),                             // 3
        Row(B::Load, w4),                              // 4 cleaning solution
        Row(B::Mix, w1),                               // 5
        Row(B::Load, w5),                              // 6 water
        Row(B::Mix, w2),                               // 7
        Row(B::Load, w6),                              // 8 empty
        Row(B::Mix, w3),                               // 9
        Row(B::ResetStart),                            // 10
        Row(B::ResetEnd),                              // 11
        Paused(Row(B::WasteFirst)),                    // 12
        Row(B::WasteEnd),                              // 13
        LoadAfterPause(w4, false, true),               // 14
        Row(B::LoadDone),                              // 15
        Run(kPumpRate, true),                          // 16 pump cleaning, 13 passes
        Row(B::RunEnd),                                // 17
        Row(B::WasteStart),                            // 18
        Row(B::WasteEnd),                              // 19
        Row(B::Cycle, 16),                             // 20
        Row(B::Load, w6),                              // 21
        Row(B::LoadDone),                              // 22
        Run(kPumpRate, true),                          // 23 first capillary flush
        Row(B::RunEnd),                                // 24
        Row(B::FlushStart),                            // 25
        Row(B::FlushEnd),                              // 26
        Run(kPumpRate, true, true),                    // 27 second flush
        Row(B::RunEnd),                                // 28
        Row(B::FlushStart),                            // 29
        Row(B::FlushEnd),                              // 30
        Run(kPumpRate, true, true),                    // 31 third flush
        Row(B::RunEnd),                                // 32
        Row(B::FlushStart),                            // 33
        Row(B::FlushEnd),                              // 34
        LoadAfterPause(w4, true),                      // 35
        Row(B::LoadDone),                              // 36
        Run(kSlowRate, true),                          // 37 two-minute capillary cleaning
        Row(B::RunEnd),                                // 38
        Row(B::FlushStart),                            // 39
        Row(B::FlushEnd),                              // 40
        Row(B::WasteStart),                            // 41
        Row(B::WasteEnd),                              // 42
        LoadAfterPause(w5),                            // 43
        Row(B::LoadDone),                              // 44
        Row(B::Prompt, 2),                             // 45 the vial swapped for water
        Run(kPumpRate, true),                          // 46 pump rinsing, 13 passes
        Row(B::RunEnd),                                // 47
        Row(B::WasteStart),                            // 48
        Row(B::WasteEnd),                              // 49
        Row(B::Cycle, 46),                             // 50
        LoadAfterPause(w3, false, true, true),         // 51
        Row(B::LoadDone, 1),                           // 52
        Run(kPumpRate, true, true),                    // 53 first capillary rinse
        Row(B::RunEnd),                                // 54
        Row(B::FlushStart),                            // 55
        Row(B::FlushEnd),                              // 56
        Run(kPumpRate, true, true),                    // 57 second rinse
        Row(B::RunEnd),                                // 58
        Row(B::FlushStart),                            // 59
        Row(B::FlushEnd),                              // 60
        Run(kPumpRate, true, true),                    // 61 third rinse
        Row(B::RunEnd),                                // 62
        Row(B::FlushStart),                            // 63
        Row(B::FlushEnd),                              // 64
        LoadAfterPause(w5),                            // 65
        Row(B::LoadDone, 1),                           // 66
        Row(B::Load, T10),                             // 67
        Row(B::LoadDone, 1),                           // 68
        Run(kSlowRate, false),                         // 69 two-minute rinse from the loaded tube
        Row(B::RunEnd),                                // 70
        Row(B::WasteStart),                            // 71
        Row(B::WasteEnd),                              // 72
        Run(kSlowRate, false),                         // 73 second two-minute rinse
        Row(B::RunEnd),                                // 74
        Row(B::WasteStart),                            // 75
        Row(B::WasteEnd),                              // 76
        Paused(Row(B::HomeUnload)),                    // 77
        Row(B::Completion),                            // 78
};

CZarvoEndofSessionCleaningProtocol::~CZarvoEndofSessionCleaningProtocol()
{
    // The child is one of the engine's own protocols: forgotten, never deleted here (it ends its own timer).
    m_pChildProtocol = nullptr;
}

CZarvoEndofSessionCleaningProtocol::CZarvoEndofSessionCleaningProtocol()
{
    m_nCurrentStep = 1;
}

// Name and version are the same as those of the early plate's clean and shutdown sequencer, so
// they alone do not tell the two protocols apart.
int CZarvoEndofSessionCleaningProtocol::GetProtocolName(std::string& name) const
{
    name = "Zarvo Sequencer";
    return 0;
}

int CZarvoEndofSessionCleaningProtocol::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

// Binds the engine, its protocol engine and the two drivers, then fills the step table. A null
// engine, protocol engine or instrument driver ends it before any step exists. A missing load
// driver does not change the answer here, but OnService then refuses each tick with 1.
int CZarvoEndofSessionCleaningProtocol::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    m_pProtocolEngine = engine->GetProtocolEngine();
    if (!m_pProtocolEngine)
        return 1;
    CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver();
    if (!driver)
        return 1;
    m_pLoadDriver = driver->GetLoadDriver();
    // The base's binding: an abort stops the fluidics.
    m_pRunDriver = driver->GetRunDriver();
    m_nStepIndex = 0;
    // The table has to be allocated before its steps are set. Steps count from 1 and the text
    // array from 0, hence n - 1.
    AllocateSteps(kStates);
    for (int n = 1; n <= kStates; ++n)
        SetStep(n, kSteps[n - 1].description, kSteps[n - 1].time, true);
    // The walk cannot clean without the fluidics.
    return m_pRunDriver ? 0 : 1;
}

// Non-zero refuses the pause. The status is left alone, so the walk and its step clock go on.
int CZarvoEndofSessionCleaningProtocol::OnSuspend()
{
    return 1;
}

// Sets the status to running directly, without the base class's OnResume, and passes true to the
// host's pause button call-back if one is registered.
int CZarvoEndofSessionCleaningProtocol::OnResume()
{
    m_nStatus = kRunning;
    if (m_pEngine)
        if (ZarvoEngineCallback callback = m_pEngine->CallSetPauseResumeBtnText())
            reinterpret_cast<void (*)(intptr_t, bool)>(callback)(CZarvoLibraryContext::Instance().GetHostContext(), true);
    m_bBusy = false;
    return 0;
}

// Only raises a flag; the fluidics are stopped by the next tick that is not busy. While a prompt
// is open, the request therefore waits until it has been answered.
void CZarvoEndofSessionCleaningProtocol::StopWorklist()
{
    m_bStopRequested = true;
}

void CZarvoEndofSessionCleaningProtocol::Log(int type, const std::string& text)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(type, text);
}

// The registered call-back has a generic type and is cast to the signature used here, with the
// host context as its argument. Without an engine or a registered call-back nothing happens.
void CZarvoEndofSessionCleaningProtocol::CallAbortProtocol()
{
    if (m_pEngine)
        if (ZarvoEngineCallback callback = m_pEngine->CallAbortProtocol())
            reinterpret_cast<void (*)(intptr_t)>(callback)(CZarvoLibraryContext::Instance().GetHostContext());
}

// The common end of a failed state. The result of the Abort is ignored so that the log and the
// tick's answer keep the code of the call that failed first. If StartReset answers 3 in state 10,
// the entry reads "End of Session Cleaning: state 10: StartReset returned 3". Callers must return
// at once, because the walk has been reinitialised by then.
int CZarvoEndofSessionCleaningProtocol::Fail(int state, const char* call, int code)
{
    // Whatever failed, nothing may go on pumping.
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    char text[160];
    std::snprintf(text, sizeof text, "End of Session Cleaning: state %d: %s returned %d", state, call, code);
    Log(kError, text);
    CallAbortProtocol();
    m_bBusy = false;
    ReinitializeProtocolState();
    return code;
}

// Compares the time since the last Restart with what step state - 1 allots. In state 18 that is
// the 1000 ms of step 17, counted from the moment state 17 ended the pump run. A step with time 0
// is over immediately, as is one that Step does not find, and a forced step skips the comparison.
bool CZarvoEndofSessionCleaningProtocol::PreviousStepOver(int state) const
{
    if (m_bForcedNextStep)
        return true;
    const ZarvoProtocolStep* previous = Step(state - 1);
    const uint32_t allotted = previous ? static_cast<uint32_t>(previous->timeAllocated) : 0;
    return StepElapsed() >= allotted;
}

// Decides whether a fluidics move has ended. The allotted time is an upper limit: the flush begun
// in state 23 is over as soon as its bit clears, or after 10000 ms with the bit still set. The
// code is handed back for the caller's failure report and is non-zero whenever the answer is
// Failed.
CZarvoEndofSessionCleaningProtocol::EMoveWait CZarvoEndofSessionCleaningProtocol::MoveWait(int state, int bit,
                                                                                           int& code)
{
    int word = 0;
    code = m_pRunDriver->GetStatus(word);
    // Worked out before the code is looked at, because an unreadable status is judged by the time
    // as well.
    const bool over = PreviousStepOver(state);
    if (code != 0)
        // A driver that cannot say is taken as still moving; once the time is up that is a failure.
        return over ? EMoveWait::Failed : EMoveWait::Running;
    return (word & bit) == 0 || over ? EMoveWait::Done : EMoveWait::Running;
}

// The loader's status word, zeroed first; false with the driver's code when the read fails. A word
// of 0 has no ready bit, so it reads as a tray that is not ready.
bool CZarvoEndofSessionCleaningProtocol::TrayStatus(int& word, int& code)
{
    word = 0;
    code = m_pLoadDriver->GetStatus(word);
    return code == 0;
}

// The base's tick comes first and can end the run with its own code. Then come the driver check,
// the start of a new walk, the busy guard and a pending stop, and only after these the current
// state's work. A non-zero answer means that the walk has been reinitialised.
int CZarvoEndofSessionCleaningProtocol::OnService()
{
    if (const int result = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return result;
    }
    if (!m_pLoadDriver || !m_pRunDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // Index 0 marks a walk that has not begun. Flags left from an earlier run are cleared here, so
    // an old stop request or forced step does not act on the new walk.
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
        m_bStopRequested = false;
        m_bTrayFoundOut = false;
    }
    // A tick dispatched while a dialog of an earlier tick is open.
    if (m_bBusy)
        return 0;
    // Handled after the busy guard, so a stop does not cut into a state that is still at work in
    // an outer tick.
    if (m_bStopRequested)
    {
        if (m_pChildProtocol)
        {
            if (m_pProtocolEngine)
                m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
            m_pChildProtocol = nullptr;
        }
        m_bStopRequested = false;
        // From the closing state on, the walk is ending anyway, and the request is dropped without
        // further effect.
        if (m_nStepIndex < kClosingState)
        {
            // Stopping means the fluidics stop now, not at the end of a walk that runs on.
            const int state = m_nStepIndex;
            // The move is aborted before the valve is set to false. If either call fails, Fail
            // reports the state the stop interrupted, not the closing one.
            if (const int code = m_pRunDriver->Abort())
                return Fail(state, "Abort", code);
            if (const int code = m_pRunDriver->SetValveStatus(false))
                return Fail(state, "SetIntakeValveStatus", code);
            Log(kStatus, kStoppedText);
            // With a fresh clock and no forced step left over, a pause before the closing state
            // counts from the stop. That state is already tried in this same tick.
            Restart();
            m_bForcedNextStep = false;
            m_nStepIndex = kClosingState;
        }
    }
    // Held for the whole of the state's work: a prompt or another host call-back may dispatch
    // ticks of its own, and those must not run the state a second time.
    m_bBusy = true;
    const int result = RunState();
    m_bBusy = false;
    return result;
}

// Waits for the tray to be ready, then starts moving a tube to the capillary without waiting for
// its arrival. The following row does that: Mix waits for the ready bit, LoadDone for the loading
// bit to clear.
int CZarvoEndofSessionCleaningProtocol::RunLoad(const ZarvoEosRow& row, int state)
{
    int word = 0, code = 0;
    if (!TrayStatus(word, code))
        return Fail(state, "GetStatus", code);
    if (row.showBeforeReady)
        Show(state);
    // In state 51 this restarts the clock even when the tray is not ready, so the 1000 ms pause of
    // step 50 runs again before the next look, unless a step is forced.
    if (row.restartBeforeReady)
        Restart();
    if ((word & kTrayReady) == 0)
        return 0;
    // The step may already have been shown above; here it is shown for the tick that really starts
    // the load.
    Show(state);
    if (!row.keepClock)
        Restart();
    // The position is recorded and shown to the host before the loader gets its commands, so the
    // host already shows a tube whose load then fails.
    m_nCurrentLoadPosition = row.argument;
    if (m_pEngine)
        if (ZarvoEngineCallback callback = m_pEngine->CallShowSlectedWell())
            reinterpret_cast<void (*)(intptr_t, int, int)>(callback)(CZarvoLibraryContext::Instance().GetHostContext(),
                                                                    0, row.argument);
    // The tube has to be selected before it is loaded. Any non-zero answer is reported as 1; the
    // loader's own code is not passed on.
    if (m_pLoadDriver->SelectLoadTube(row.argument) != 0)
        return Fail(state, "SelectLoadTube", 1);
    if (m_pLoadDriver->LoadTube(row.argument) != 0)
        return Fail(state, "LoadTube", 1);
    m_bForcedNextStep = false;
    Advance();
    return 0;
}

// Asks the operator one of two questions. The first needs the tray out, waits for that and sends
// the tray home once confirmed; the second leaves the tray where it is. OnService keeps the walk
// busy while the dialog is open.
int CZarvoEndofSessionCleaningProtocol::RunPrompt(int which)
{
    const int state = m_nStepIndex;
    if (which == 1)
    {
        int word = 0, code = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        // When TrayCheck found the tray out already, it sent no eject, so the position it read
        // counts in place of the status bit.
        if ((word & kTrayEjected) == 0 && !m_bTrayFoundOut)
            return 0;
    }
    else
        Show(state);
    ZarvoEngineCallback callback = m_pEngine ? m_pEngine->CallEoSCleaningDlg() : nullptr;
    // The host's integer answer: non-zero confirms. Without a dialog nobody can confirm.
    const bool confirmed =
        callback && reinterpret_cast<int (*)(intptr_t, const char*)>(callback)(
                        CZarvoLibraryContext::Instance().GetHostContext(), which == 1 ? kPrompt1 : kPrompt2) != 0;
    // A refusal is not a failure: the tick answers 0 and no error is logged, but the fluidics are
    // stopped and the walk reinitialised as in Fail.
    if (!confirmed)
    {
        // The operator gave up: nothing is left pumping, the host is told once.
        m_pRunDriver->Abort();
        CallAbortProtocol();
        m_bBusy = false;
        ReinitializeProtocolState();
        return 0;
    }
    if (which == 1)
    {
        if (const int code = m_pLoadDriver->HomeTray())
            return Fail(state, "HomeTray", code);
        // The first cleaning loop counts from here. The rinsing loop needs no such line, because
        // the Cycle block zeroes the counter when a loop ends.
        m_nCycleCounter = 0;
    }
    else
        m_bForcedNextStep = false;
    Advance();
    return 0;
}

// Looks up the current state's row and does its block of work. Blocks that start something leave
// the switch with break and advance at the bottom; those that wait or advance by themselves return
// from inside.
int CZarvoEndofSessionCleaningProtocol::RunState()
{
    // Kept in a local because Advance, Fail and the Cycle jump change the index while the state's
    // number is still needed.
    const int state = m_nStepIndex;
    if (state < 1 || state > kStates)
        return 0;
    const ZarvoEosRow& row = kWalk[static_cast<size_t>(state - 1)];
    // Checked before the block, so a paused state neither shows its step nor touches a driver
    // until the time is up.
    if (row.pause && !PreviousStepOver(state))
        return 0;
    CZarvoRunDriver& run = *m_pRunDriver;
    int code = 0;
    // The run driver's calls in order: after the first that fails, the rest are not made.
    int failed = 0;
    // Fail runs inside this helper at the first error, and its code stays in failed. Each sequence
    // has to test failed before it advances.
    const auto call = [&](const char* name, auto&& command)
    {
        if (failed)
            return;
        if (const int result = command())
            failed = Fail(state, name, result);
    };
    // An acting state's common start: shown, its clock restarted, a forced step used up.
    const auto enter = [&]
    {
        Show(state);
        Restart();
        m_bForcedNextStep = false;
    };
    // The end of a move: its bit clear, its time up or the operator's forced step; then aborted.
    const auto endMove = [&](int bit, bool closeValve) -> int
    {
        switch (MoveWait(state, bit, code))
        {
        case EMoveWait::Running:
            return 0;
        case EMoveWait::Failed:
            return Fail(state, "GetStatus", code);
        case EMoveWait::Done:
            break;
        }
        // Only now may the clock restart, because MoveWait measured from the start of the move.
        // From here it times the rest after it, such as the 1000 ms of step 24 before state 25
        // starts the backflush.
        enter();
        // Sent even if the move's bit has already cleared, so a move that ran out of time and one
        // that ended by itself leave by the same path.
        call("Abort", [&] { return run.Abort(); });
        if (closeValve)
            call("SetIntakeValveStatus", [&] { return run.SetValveStatus(false); });
        if (failed)
            return failed;
        Advance();
        return 0;
    };
    switch (row.block)
    {
    case B::TrayCheck:
    {
        Show(state);
        Restart();
        m_bBusy = false;
        int trayRow = 0, column = 0;
        char height = 0;
        code = m_pLoadDriver->GetTrayPosition(trayRow, column, height);
        if (code == kTrayPositionPending)
            return 0;
        if (code != 0)
            return Fail(state, "GetTrayPosition", code);
        // Row and column both -1 mean that the tray is out. Only a tray that is not out is
        // ejected, and the first prompt relies on this flag for the other case.
        m_bTrayFoundOut = trayRow == -1 && column == -1;
        if (!m_bTrayFoundOut)
            if ((code = m_pLoadDriver->EjectTray()) != 0)
                return Fail(state, "EjectTray", code);
        Advance();
        return 0;
    }
    case B::Prompt:
        return RunPrompt(row.argument);
    // Follows the HomeTray of the first prompt and holds the walk until the tray can take the
    // first load.
    case B::TrayReady:
    {
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if (word & kTrayReady)
            Advance();
        return 0;
    }
    case B::Load:
        return RunLoad(row, state);
    case B::LoadDone:
    {
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if (word & kTrayLoading)
            return 0;
        // States 52, 66 and 68 pass 1 and show their step when the load is done; the other
        // LoadDone rows advance without showing it.
        if (row.argument)
            Show(state);
        Advance();
        return 0;
    }
    // The ready bit shows that the load of the row before is finished. The mixing tube is three
    // positions below the loaded one: 14 goes with 11, 15 with 12 and 16 with 13. The state does
    // not wait for the mixing; the next Load or ResetStart does, through the same bit.
    case B::Mix:
    {
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if ((word & kTrayReady) == 0)
            return 0;
        Show(state);
        if ((code = m_pLoadDriver->SelectMixTube(row.argument)) != 0)
            return Fail(state, "SelectMixTube", code);
        if ((code = m_pLoadDriver->MixTube(row.argument, kMixSpeed, kMixTime)) != 0)
            return Fail(state, "MixTube", code);
        m_bForcedNextStep = false;
        Advance();
        return 0;
    }
    // Waits for the last mixing to end, then sets flow rate and valve before the reset is prepared
    // and started.
    case B::ResetStart:
    {
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if ((word & kTrayReady) == 0)
            return 0;
        enter();
        call("SetFlowRate", [&] { return run.SetFlowRate(kPumpRate); });
        call("SetIntakeValveStatus", [&] { return run.SetValveStatus(false); });
        call("PrepareForReset", [&] { return run.PrepareForReset(); });
        call("StartReset", [&] { return run.StartReset(); });
        break;
    }
    case B::ResetEnd:
    {
        int word = 0;
        // Here an unreadable driver fails at once.
        if ((code = run.GetStatus(word)) != 0)
            return Fail(state, "GetStatus", code);
        // The reset ends when its bit clears, or at the latest when the 10000 ms of step 10 are up
        // or a step is forced.
        if ((word & R::kReset) && !PreviousStepOver(state))
            return 0;
        enter();
        Log(kStatus, Step(state)->description);
        call("Abort", [&] { return run.Abort(); });
        break;
    }
    // Starts the first waste cycle, and unlike WasteStart also logs the step. The clock restarts
    // between preparation and start, so the 10000 ms that state 13 allows do not include the time
    // the preparation took.
    case B::WasteFirst:
        Show(state);
        m_bForcedNextStep = false;
        Log(kStatus, Step(state)->description);
        call("SetFlowRate", [&] { return run.SetFlowRate(kPumpRate); });
        call("PrepareForWaste", [&] { return run.PrepareForWaste(); });
        if (!failed)
            Restart();
        call("StartWaste", [&] { return run.StartWaste(); });
        break;
    case B::RunStart:
        enter();
        call("SetFlowRate", [&] { return run.SetFlowRate(row.argument); });
        // True for the pump and flush runs; states 69 and 73 pass false for their two-minute
        // rinses. RunEnd sets it to false after either kind.
        call("SetIntakeValveStatus", [&] { return run.SetValveStatus(row.valve); });
        call("PrepareForCapillaryRun", [&] { return run.PrepareForCapillaryRun(); });
        call("StartCapillaryRun", [&] { return run.StartCapillaryRun(); });
        break;
    case B::RunEnd:
        return endMove(R::kCapillaryRun, true);
    case B::FlushStart:
        // The pause after the preceding move is tested here and not in the table, so FlushStart
        // rows need no pause flag; WasteStart does the same.
        if (!PreviousStepOver(state))
            return 0;
        enter();
        call("SetFlowRate", [&] { return run.SetFlowRate(kBackFlushRate); });
        call("PrepareForBackFlush", [&] { return run.PrepareForBackFlush(); });
        call("StartBackFlush", [&] { return run.StartBackFlush(); });
        break;
    case B::FlushEnd:
        return endMove(R::kBackFlush, false);
    case B::WasteStart:
        if (!PreviousStepOver(state))
            return 0;
        enter();
        call("SetFlowRate", [&] { return run.SetFlowRate(kPumpRate); });
        call("PrepareForWaste", [&] { return run.PrepareForWaste(); });
        call("StartWaste", [&] { return run.StartWaste(); });
        break;
    case B::WasteEnd:
        return endMove(R::kWaste, false);
    // Repeats the states from the row's argument up to this one. The counter is raised before the
    // test, so the loop body runs kCyclePasses times in all: each earlier arrival jumps back, to
    // 16 from state 20 or to 46 from state 50, and the last one goes on.
    case B::Cycle:
        if (!PreviousStepOver(state))
            return 0;
        enter();
        if (++m_nCycleCounter < kCyclePasses)
        {
            // The jump sets the index directly and must return here, since the Advance at the
            // bottom would step past the first state of the loop.
            m_nStepIndex = row.argument;
            return 0;
        }
        m_nCycleCounter = 0;
        break;
    // Once the tray is ready, home and unload are sent in the same tick; the last state waits for
    // the ready bit after them.
    case B::HomeUnload:
    {
        Show(state);
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if ((word & kTrayReady) == 0)
            return 0;
        if ((code = m_pLoadDriver->HomeTray()) != 0)
            return Fail(state, "HomeTray", code);
        if ((code = m_pLoadDriver->UnloadTray()) != 0)
            return Fail(state, "UnloadTray", code);
        break;
    }
    // The host is told before the walk is reinitialised and while it is still busy, so a tick
    // dispatched from the call-back does nothing. Returning here keeps the walk from advancing
    // beyond its last state.
    case B::Completion:
    {
        Show(state);
        int word = 0;
        if (!TrayStatus(word, code))
            return Fail(state, "GetStatus", code);
        if ((word & kTrayReady) == 0)
            return 0;
        if (m_pEngine)
            if (ZarvoEngineCallback callback = m_pEngine->CallCheckSequencerProtocolComplete())
                reinterpret_cast<void (*)(intptr_t)>(callback)(CZarvoLibraryContext::Instance().GetHostContext());
        m_bBusy = false;
        ReinitializeProtocolState();
        return 0;
    }
    }
    // Fail has already reinitialised the walk, so an Advance after it would move the fresh state
    // on.
    if (failed)
        return failed;
    Advance();
    return 0;
}
} // namespace ZarvoLegacy
