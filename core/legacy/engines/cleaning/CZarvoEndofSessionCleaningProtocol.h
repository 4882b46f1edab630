// The plate instrument's end-of-day cleaning: the operator sets up the rack and the cleaning-solution vial,
// the mixer is cleaned, rinsed and dried, the pump cleaned thirteen times, the capillary flushed and
// backflushed; after the vial is swapped for water, thirteen pump rinses, three capillary rinses and two
// two-minute rinses from T10; then the tray is homed and unloaded. 78 service states, one a tick, each a
// row of kWalk naming its block; waits never block.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

// What a service state does (its row's block).
enum class EZarvoEosBlock : uint8_t
{
    TrayCheck,  // eject unless the tray is out already
    Prompt,     // the operator's dialog (argument: which prompt); then the next state's set-up
    TrayReady,  // wait for the loader to be ready, showing nothing
    Load,       // wait ready; load the tube at the argument
    LoadDone,   // wait for the loading flag to clear (argument 1: show the state)
    Mix,        // wait ready; mix the tube at the argument
    ResetStart, // wait ready; the pump reset
    ResetEnd,   // wait for the reset; "Pump Reset" logged, the reset aborted
    WasteFirst, // "Waste Cycle" logged, the first waste
    RunStart,   // capillary run at the argument's flow rate
    RunEnd,
    FlushStart, // backflush at 200
    FlushEnd,
    WasteStart, // waste at 500
    WasteEnd,
    Cycle,      // a pass of a pump cycle; back to the argument's state until thirteen passes
    HomeUnload, // wait ready; home, then unload
    Completion, // wait ready; the host told
};

struct ZarvoEosRow
{
    EZarvoEosBlock block;
    int argument = 0;
    // RunStart: the intake valve open.
    bool valve = false;
    // A pause of the previous step's time (or a forced step) before the block.
    bool pause = false;
    // Load: the step clock left as it is.
    bool keepClock = false;
    // Load: the state shown (and, with restartBeforeReady, the clock restarted) before the ready test.
    bool showBeforeReady = false;
    bool restartBeforeReady = false;
};

class ZARVO_EXPORT CZarvoEndofSessionCleaningProtocol : public CZarvoProtocol
{
public:
    static constexpr int kStates = 78;
    static constexpr int kCyclePasses = 13;
    // Where a stop request leads: the tray homed and unloaded, then completion.
    static constexpr int kClosingState = 77;
    static constexpr int kMixSpeed = 5;
    static constexpr int kMixTime = 9;
    static constexpr int kPumpRate = 500;
    static constexpr int kBackFlushRate = 200;
    static constexpr const char* kPrompt1 =
        "Screw the vial cap at the back of the instrument to a vial filled with cleaning solution. Place cleaning "
        "solution in tubes w1 and w4, DI water in tubes w2, w5, and T10, and empty tubes in w3 and w6.";
    static constexpr const char* kPrompt2 =
        " Remove the vial of cleaning solution. Discard any unused cleaning solution and rinse both the vial and "
        "the tubing under the screw cap. Fill the vial with dH20 and replace the screw cap. Reattach the vial to "
        "the back of the instrument.";
    // The STATUS entry of a stop.
    static constexpr const char* kStoppedText = "End of Session Cleaning stopped: fluidics stopped, tray unloading";

    // Row state - 1 of the walk.
    static const std::array<ZarvoEosRow, kStates> kWalk;

    CZarvoEndofSessionCleaningProtocol();
    ~CZarvoEndofSessionCleaningProtocol() override;

    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // 1 without engine, protocol engine, instrument driver or run driver.
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    // Refused (1): the walk goes on running.
    int OnSuspend() override;
    int OnResume() override;
    // The take-up of the next tick: the fluidics stopped, a STATUS entry, the tray homed and unloaded.
    void StopWorklist();

    int GetServiceState() const { return m_nStepIndex; }
    int GetCycleCounter() const { return m_nCycleCounter; }
    int GetCurrentLoadPosition() const { return m_nCurrentLoadPosition; }
    bool IsBusy() const { return m_bBusy; }
    bool IsStopRequested() const { return m_bStopRequested; }

private:
    // Runs the current state's row; 0 or the failure the tick returns.
    int RunState();
    int RunLoad(const ZarvoEosRow& row, int state);
    int RunPrompt(int which);
    // The allotted time of the step before state has passed, or a forced next step is pending.
    bool PreviousStepOver(int state) const;
    // The move bit of the run driver still set; a failed read counts as still running, and at the end of
    // the wait it fails the tick.
    enum class EMoveWait
    {
        Running,
        Done,
        Failed,
    };
    EMoveWait MoveWait(int state, int bit, int& code);
    // The loader's status word; false (and code set) when it cannot be read.
    bool TrayStatus(int& word, int& code);
    void Show(int state) { m_nCurrentStep = state; }
    void Restart() { m_nStepStartTick = TickCount(); }
    void Advance() { ++m_nStepIndex; }
    // Every way the walk gives up: the fluidics stopped, the host told once, an ERROR entry, the protocol
    // back to idle; answers code.
    int Fail(int state, const char* call, int code);
    void Log(int type, const std::string& text);
    void CallAbortProtocol();

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoAssayEngine* m_pEngine = nullptr;
    int m_nCurrentLoadPosition = 0;
    int m_nCycleCounter = 0;
    bool m_bBusy = false;
    // Set by the host's thread, taken up by the tick's.
    std::atomic<bool> m_bStopRequested = false;
    // State 1 found the tray out already, so state 2 does not wait for an eject.
    bool m_bTrayFoundOut = false;
};
} // namespace ZarvoLegacy
