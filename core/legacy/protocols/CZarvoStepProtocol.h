// The step-machine kit of the legacy adjust-settings and sampling protocols. A protocol is data: its step
// table (description, time, forced-next allowed) and one row per step telling what the step waits for,
// whether entering it logs the description, the calls made on entering (each tested or ignored) and the
// step that follows. The kit runs the rows: waits, the pump-reset child, the baseline buffer, the
// syringe-empty latch, the end of an acquisition and the failure convention are the same for every table.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

#include <atomic>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoInstrumentDriver;

// What a step waits for before it is entered. Time waits run on the time of the step shown now, the
// previous one.
enum class EZarvoStepWait
{
    None,        // entered on the tick that reaches it
    Time,        // the previous step's time
    TimeStatus,  // the previous step's time; the status word is read and not used
    TimeTopUp,   // the previous step's time, topping the baseline buffer up on each waiting tick
    StatusBit,   // the previous step's time, only while the row's bit is set in the status word
    Child,       // the pump-reset child has ended (or, without one, the row's no-child status says)
    LatchHold,   // the previous step's time with the syringe check; a set latch holds until NextStep
    TubeAcquisitionEnd,  // end of an acquisition, single-tube form
    PlateAcquisitionEnd, // end of an acquisition, plate form (worklist messages, no syringe check)
    ForcedOnly,          // only NextStep
    ForcedLatchHold,     // only NextStep, the syringe check meanwhile; a set latch holds until NextStep clears it
    DetectionEnd,        // NextStep, the previous step's time or detection off; the syringe check meanwhile
    DetectionEndWarned,  // DetectionEnd with the time-out WARNING when the previous step's time ran out
    Hook,                // the table's WaitHook
    // The previous step's time while the row's bit is set, the syringe check meanwhile; a set latch holds
    // until NextStep clears it.
    LatchHoldWhileBit,
    // End of an acquisition, plate form with the engine's log: a stopped capillary run is a WARNING and
    // ends it; else as the single-tube form (syringe check, the time-out WARNING).
    PlateAcquisitionEndLogged,
};

// How the step after a row is chosen.
enum class EZarvoStepNext
{
    Fixed,            // the row's next
    PumpResetPending, // adjust-settings form: 1000 while the pump reset is pending, else the row's next
    PumpResetRule,    // sampling form: 1000 on run 1, every 20th run or a syringe below 100.0
};

enum class EZarvoStepCall
{
    LaserOn,             // SetLaserLineState(arg, on)
    PMOn,                // SetPMParameterState(arg, on)
    DisableDetection,    // DisableEventDetection
    DisableCollection,   // DisableRawDataCollection
    Abort,               // the run driver's Abort
    RawDataRate,         // SetRawDataRate(arg); no result
    MotorPosition,       // GetMotorPosition, kept for the pump-reset rule
    FlowRate,            // SetFlowRate(arg; kCapillarySpeed: the engine's capillary run speed)
    PrepareWaste,
    StartWaste,
    PrepareCapillary,
    StartCapillary,
    EnableDetection,     // EnableEventDetection(the engine's event detection)
    BaselineStart,       // EnableRawDataCollection, fill count 0, the first read
    BaselineFind,        // DisableRawDataCollection, FindBaseline
    DropChild,           // abort, delete and forget a child that exists
    ClearLatch,
    TerminationOff,      // the engine's SetTerminationCount(0, no gate)
    LogText,             // STATUS entry of the text
    LogDescription,      // STATUS entry of the step's description
    Reinitialize,        // ReinitializeProtocolState
    AdjustCompleteCallback, // the host's adjust-settings-complete call-back, when registered
    LaserOff,            // SetLaserLineState(arg, off)
    PMOff,               // SetPMParameterState(arg, off)
    PrepareReset,
    StartReset,
    PrepareBackFlush,
    StartBackFlush,
    LogStepDescription,  // STATUS entry of step arg's description, unless the pump reset is pending
    QuickCleanCompleteCallback, // the host's quick-clean-complete call-back, when registered
    TerminationZero,     // the engine's SetTerminationCount(0, the termination gate it has)
    MaskPMsOn,           // SetPMParameterState(arg, on) when arg is in the run driver's mask; nothing otherwise
};

struct ZarvoStepCall
{
    EZarvoStepCall call;
    int arg = 0;
    bool tested = true;
    std::string text{};
};

struct ZarvoStepRow
{
    EZarvoStepWait wait = EZarvoStepWait::Time;
    int bit = 0;       // StatusBit: the bit; Child: the status used when there is no child
    bool logged = true; // entering logs the description
    std::vector<ZarvoStepCall> before; // made before the step becomes current
    std::vector<ZarvoStepCall> calls;  // made once it is current
    EZarvoStepNext nextRule = EZarvoStepNext::Fixed;
    int next = 0; // 0: the following step; the last row ends the run through its calls
    // Entering keeps the step clock and the operator flag of the step before: the next row's time wait
    // runs from that step's start.
    bool keepClock = false;
    // The next row is tried in the same tick.
    bool sameTick = false;
};

class ZARVO_EXPORT CZarvoStepProtocol : public CZarvoProtocol
{
public:
    static constexpr int kCapillarySpeed = -1;
    static constexpr int kLogStatus = 2, kLogWarning = 4, kLogError = 8;
    // The operator's word when a sample is to be taken before the baselines were measured.
    static constexpr const char* kNotAdjusted =
        "The settings have not been adjusted. Please run Adjust Settings before acquiring a sample.";

    ~CZarvoStepProtocol() override;
    // Binds the engine's parts and fills the table; 1 for a null engine or a missing protocol engine,
    // instrument driver or event detection.
    int Create(CZarvoAssayEngine* engine) override;
    // A sampling run refuses to start (1) while the detection's baselines are unknown, unless its own rows
    // measure them: an ERROR kNotAdjusted in the log and the host's protocol status message.
    int OnStart() override;
    int OnService() override;
    int NextStep() override;
    int OnAbort() override;

    bool SyringeEmptyLatch() const { return m_bSyringeEmpty; }
    bool PumpResetPending() const { return m_bPumpResetPending; }
    int RunCounter() const { return m_nRunCounter; }
    int PendingStep() const { return m_nStepIndex; }
    int BaselineFill() const { return m_nFill; }
    int BaselineCapacity() const { return static_cast<int>(m_Baseline.size()); }
    const std::vector<ZarvoStepRow>& Rows() const { return m_Rows; }
    // True when one of the rows finds the baselines.
    bool MeasuresBaselines() const;

    // The pump-reset rule of the sampling runs: the run counter 1 or a multiple of 20, or the syringe below
    // 100.0, which the playback run driver never is.
    static bool PumpResetDue(int runCounter, float position, bool playbackDriver);

protected:
    // What a table declares about its protocol.
    struct ZarvoStepTableTraits
    {
        int baselineBytes = 0;
        bool tubeAdjust = false;       // NextStep and OnAbort clear the latch; the forced flag clears at step 1
        bool sampling = false;         // OnStart counts the run and logs its start
        bool takesSample = false;      // a sample, like sampling, without its count and start entry
        int sampleNumberOffset = 0;    // added to the engine's sample counter in the start entry
        bool clearLatchOnStart = true;
        bool worklistStatus = false;   // "*** STATUS: %s" at level 4 for every entered step
        std::string pumpResetText;     // the sampling form's entry when the child is due; empty: none
        bool needsProtocolEngine = true; // Create binds the engine's protocol engine, 1 without one
        bool needsEventDetection = true; // Create binds the engine's event detection, 1 without one
    };

    // The table: AllocateSteps/SetStep for the step records and the rows, one per step.
    virtual void BuildTable(std::vector<ZarvoStepRow>& rows) = 0;
    virtual ZarvoStepTableTraits Traits() const = 0;
    // Called while the pending step is 0, before step 1 (the plate preparation); true: go on to step 1 in
    // this tick.
    virtual bool Prepare() { return true; }
    // The wait of a Hook row: true enters the step; a non-zero code ends the tick with it.
    virtual bool WaitHook(int /*step*/, int& code)
    {
        code = 0;
        return true;
    }

    void Log(int type, const std::string& text) const;
    // A tested call failed: the ERROR entry, the state reinitialised, the code passed on.
    virtual int Fail(int step, const char* call, int code);

    CZarvoAssayEngine* m_pEngine = nullptr;
    CZarvoInstrumentDriver* m_pInstrumentDriver = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    ZarvoStepTableTraits m_Traits;

private:
    int ServiceStep(int step);
    int ServiceChild();
    // Whether the row's wait lets the step start this tick; a non-zero out code ends the tick with it.
    bool WaitDone(int step, const ZarvoStepRow& row, int& code);
    bool TimeUp(int step) const;
    // The step's time has passed, whatever the operator did.
    bool TimeRanOut(int step) const;
    bool ReadStatus(int& word) const;
    void SyringeCheck();
    int Run(int step, const std::vector<ZarvoStepCall>& calls, bool& ended);
    int TopUp();
    void EnterRow(int step, const ZarvoStepRow& row);
    int StartChild();
    void DropChild();

    std::vector<ZarvoStepRow> m_Rows;
    std::vector<char> m_Baseline;
    int m_nFill = 0;
    // Cleared by NextStep from the host's thread in the single-tube adjustment.
    std::atomic<bool> m_bSyringeEmpty = false;
    bool m_bPumpResetPending = true;
    int m_nRunCounter = 0;
    float m_fPosition = 101.0f;
    bool m_bPositionRead = false;
};
} // namespace ZarvoLegacy
