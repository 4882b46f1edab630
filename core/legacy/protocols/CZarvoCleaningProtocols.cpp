/*
 * Describes three cleaning runs as data for the step kit. BuildTable fills two parallel lists: the
 * step records with text and time, and the rows that say what to wait for and which driver or host
 * calls to make, with rows[0] belonging to step 1. Small helpers build the rows, since a move is
 * the same three calls at a given flow rate, followed by a row that waits on the move's status bit
 * and stops the fluidics. Prepare and Fail add the host call-backs when m_bQuickCleanHost is set,
 * and otherwise leave the run to the kit.
 */
#include "legacy/protocols/CZarvoCleaningProtocols.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"

namespace ZarvoLegacy
{
namespace
{
using W = EZarvoStepWait;
using C = EZarvoStepCall;
// Short names for the driver's status bits. A bit belongs in the row after the one that starts its
// move, as that row waits for the move to end.
constexpr int kResetBit = CZarvoRunDriver::kReset, kWasteBit = CZarvoRunDriver::kWaste,
              kCapillaryBit = CZarvoRunDriver::kCapillaryRun, kBackFlushBit = CZarvoRunDriver::kBackFlush;

ZarvoStepCall Do(C call, int arg = 0)
{
    return ZarvoStepCall{call, arg, true, {}};
}
// Builds the same record as Do but with the third field false. It is used for the Abort in closing
// rows, where Reinitialize still has to follow.
ZarvoStepCall Ignored(C call, int arg = 0)
{
    return ZarvoStepCall{call, arg, false, {}};
}
// The order matters: the flow rate is set first, then the move is prepared, then started, the same
// sequence as CZarvoFluidicsProtocol::Move. Capillary and BackFlush below keep it too.
std::vector<ZarvoStepCall> Waste(int rate)
{
    return {Do(C::FlowRate, rate), Do(C::PrepareWaste), Do(C::StartWaste)};
}
std::vector<ZarvoStepCall> Capillary(int rate)
{
    return {Do(C::FlowRate, rate), Do(C::PrepareCapillary), Do(C::StartCapillary)};
}
std::vector<ZarvoStepCall> BackFlush(int rate)
{
    return {Do(C::FlowRate, rate), Do(C::PrepareBackFlush), Do(C::StartBackFlush)};
}
// Takes the call list by value and moves it into the row. The successor fields are left at their
// defaults, so a row that must branch sets nextRule and next afterwards. The bit only has a
// meaning for waits that look at a status, and stays 0 elsewhere.
ZarvoStepRow Row(W wait, std::vector<ZarvoStepCall> calls, bool logged, int bit = 0)
{
    ZarvoStepRow row;
    row.wait = wait;
    row.bit = bit;
    row.logged = logged;
    row.calls = std::move(calls);
    return row;
}
// Shared by the rows that end a move: their wait is on the move's bit, and the Abort then stops
// the fluidics before the next move is prepared.
const std::vector<ZarvoStepCall> kStop = {Do(C::Abort)};
// The last step of the plate forms: the fluidics stopped, the host told, the run over.
const std::vector<ZarvoStepCall> kQuickCleanEnd = {Ignored(C::Abort), Do(C::QuickCleanCompleteCallback),
                                                   Do(C::Reinitialize)};

// A null call-back is skipped, so a host need not register each one. The call-back arrives as a
// generic function pointer, and the caller's lambda casts it to the real signature, because the
// call-backs differ in their parameters. The host context is fetched only when there is something
// to call.
template <class F>
void CallHost(ZarvoEngineCallback callback, F call)
{
    if (callback)
        call(callback, CZarvoLibraryContext::Instance().GetHostContext());
}
} // namespace

// ---- clean and shutdown, single tube ----

int CZarvoCleanAndShutdownProtocol::GetProtocolName(std::string& name) const
{
    name = "Clean and Shutdown Protocol";
    return 0;
}

int CZarvoCleanAndShutdownProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCleanAndShutdownProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    // The first-run flag is the pump-reset hand-over of the single-tube adjustments: after step 1's prompt.
    traits.tubeAdjust = true;
    traits.needsEventDetection = false;
    return traits;
}

// Gives 28 records and 28 rows, which must stay in step: inserting a record without its row shifts
// the calls of all later steps. The three cleaning rounds take four steps each, namely capillary
// run, stop, backflush, stop, and so start at 6, 10 and 14. The first capillary run is given
// 120000, the other two 20000. The water part from step 20 on has its own prompt, and step 21
// waits for the answer to it.
void CZarvoCleanAndShutdownProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(28);
    SetStep(1, "MSG::Load Sample Tube Containing Cleaning Solution##TITLE::", 0, true);
    SetStep(2, "Resetting Pump", 10000, true);
    SetStep(3, "Pump Reset", 1000, true);
    SetStep(4, "Waste Cycle", 10000, true);
    SetStep(5, "End of Waste Cycle", 1000, true);
    SetStep(6, "Cleaning...", 120000, true);
    SetStep(7, "End of Cleaning", 1000, true);
    SetStep(8, "First Backflush", 5000, true);
    SetStep(9, "End of Backflush", 1000, true);
    SetStep(10, "Second Cleaning...", 20000, true);
    SetStep(11, "End of Cleaning", 1000, true);
    SetStep(12, "Second Backflush", 5000, true);
    SetStep(13, "End of Backflush", 1000, true);
    SetStep(14, "Third Cleaning...", 20000, true);
    SetStep(15, "End of Cleaning", 1000, true);
    SetStep(16, "Third Backflush", 5000, true);
    SetStep(17, "End of Backflush", 1000, true);
    SetStep(18, "Waste Cycle", 10000, true);
    SetStep(19, "End of Waste Cycle", 1000, true);
    SetStep(20, "MSG::Load Sample Tube Containing DI Water. ", 0, true);
    SetStep(21, "First Rinse", 120000, true);
    SetStep(22, "End of First Rinse", 1000, true);
    SetStep(23, "Waste Cycle", 10000, true);
    SetStep(24, "End of Waste Cycle", 1000, true);
    SetStep(25, "Second Rinse", 120000, true);
    SetStep(26, "End of Second Rinse", 1000, true);
    SetStep(27, "Final Waste Cycle", 10000, true);
    SetStep(28, "End of Cleaning", 0, true);

    // Step 1 shows the prompt without logging it; a run without the pump reset logs step 2's text here.
    ZarvoStepRow first = Row(W::None, {Do(C::LogStepDescription, 2)}, false);
    // The one row of this table that does not keep the default successor set up by Row.
    first.nextRule = EZarvoStepNext::PumpResetPending;
    first.next = 2;
    // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
    ZarvoStepRow reset = Row(W::Child,
                             {Do(C::DropChild), Do(C::LaserOn, 0), Do(C::PMOff, 0), Do(C::PMOff, 1), Do(C::FlowRate, 250),
                              Do(C::PrepareReset), Do(C::StartReset)},
                             true, 4);
    // Puts the laser-off call in front of the usual waste calls, so that step 4 makes four calls:
    // LaserOff 0, FlowRate 250, PrepareWaste, StartWaste. It is the counterpart of LaserOn 0 in
    // the reset row.
    std::vector<ZarvoStepCall> laserOffWaste = {Do(C::LaserOff, 0)};
    for (const ZarvoStepCall& c : Waste(250))
        laserOffWaste.push_back(c);
    rows = {
        first,
        reset,
        Row(W::StatusBit, kStop, true, kResetBit),
        Row(W::Time, laserOffWaste, true),
        Row(W::StatusBit, kStop, true, kWasteBit),
        Row(W::Time, Capillary(25), true), // 6
        Row(W::StatusBit, kStop, true, kCapillaryBit),
        Row(W::Time, BackFlush(100), true),
        Row(W::StatusBit, kStop, true, kBackFlushBit),
        Row(W::Time, Capillary(25), true), // 10
        Row(W::StatusBit, kStop, true, kCapillaryBit),
        Row(W::Time, BackFlush(100), true),
        Row(W::StatusBit, kStop, true, kBackFlushBit),
        Row(W::Time, Capillary(25), true), // 14
        Row(W::StatusBit, kStop, true, kCapillaryBit),
        Row(W::Time, BackFlush(100), true),
        Row(W::StatusBit, kStop, true, kBackFlushBit),
        Row(W::Time, Waste(250), true), // 18
        Row(W::StatusBit, kStop, true, kWasteBit),
        Row(W::Time, {}, true),                     // 20: the water prompt
        Row(W::ForcedOnly, Capillary(25), true),    // 21: the operator's answer only
        Row(W::StatusBit, kStop, true, kCapillaryBit),
        Row(W::Time, Waste(250), true),
        Row(W::StatusBit, kStop, true, kWasteBit),
        Row(W::Time, Capillary(25), true), // 25
        Row(W::StatusBit, kStop, true, kCapillaryBit),
        Row(W::Time, Waste(250), true),
        Row(W::StatusBit, {Ignored(C::Abort), Do(C::Reinitialize)}, true, kWasteBit),
    };
}

// Returns true at once in either case, so the run never waits here. For the plate forms the host
// is first handed this protocol as a CZarvoProtocol pointer; its function must have exactly the
// signature in the cast, as nothing checks it. A missing engine or call-back only skips the
// notice.
bool CZarvoCleanAndShutdownProtocol::Prepare()
{
    if (m_bQuickCleanHost && m_pEngine)
        CallHost(m_pEngine->CallStartQuickClean(), [this](ZarvoEngineCallback f, intptr_t host)
                 { reinterpret_cast<void (*)(intptr_t, CZarvoProtocol*)>(f)(host, this); });
    return true;
}

// The single-tube form goes straight to the kit's handling. The plate forms stop the fluidics
// first, let the kit record the failure, then report the abort and after it the quick-clean
// completion. The results of Abort and of the base call are not used: the caller gets back the
// code that was passed in, so the first cause is kept.
int CZarvoCleanAndShutdownProtocol::Fail(int step, const char* call, int code)
{
    if (!m_bQuickCleanHost)
        return CZarvoStepProtocol::Fail(step, call, code);
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    CZarvoStepProtocol::Fail(step, call, code);
    if (m_pEngine)
    {
        CallHost(m_pEngine->CallAbortProtocol(),
                 [](ZarvoEngineCallback f, intptr_t host) { reinterpret_cast<void (*)(intptr_t)>(f)(host); });
        CallHost(m_pEngine->CallQuickCleanComplete(),
                 [](ZarvoEngineCallback f, intptr_t host) { reinterpret_cast<void (*)(intptr_t)>(f)(host); });
    }
    return code;
}

// ---- the plate's cleaning part ----

CZarvoCleanProtocolTivan96::~CZarvoCleanProtocolTivan96() = default;

int CZarvoCleanProtocolTivan96::GetProtocolName(std::string& name) const
{
    name = "Clean Protocol";
    return 0;
}

int CZarvoCleanProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCleanProtocolTivan96::Traits() const
{
    // Starts from default traits and not from those of the base class, so the tubeAdjust setting
    // of the single-tube form does not carry over.
    ZarvoStepTableTraits traits;
    // It starts no child.
    traits.needsProtocolEngine = false;
    traits.needsEventDetection = false;
    return traits;
}

// Builds 18 records and 18 matching rows. Step 1 makes no calls and step 2 has no wait, so the
// first waste cycle begins without a prompt. Rounds of capillary run, stop, backflush, stop then
// start at steps 4, 8 and 12, and a second waste cycle closes the run. The flow rates are 500 for
// waste, 20 for the capillary and 200 for backflush, against 250, 25 and 100 in the single-tube
// table.
void CZarvoCleanProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(18);
    SetStep(1, "", 0, true);
    SetStep(2, "Waste Cycle", 10000, true);
    SetStep(3, "End of Waste Cycle", 1000, true);
    SetStep(4, "First Cleaning...", 120000, true);
    SetStep(5, "Next Cleaning Step...", 1000, true);
    SetStep(6, "First Backflush...", 5000, true);
    SetStep(7, "First Backflush Complete", 1000, true);
    SetStep(8, "Second Cleaning...", 20000, true);
    SetStep(9, "Next Cleaning Step...", 1000, true);
    SetStep(10, "Second Backflush...", 5000, true);
    SetStep(11, "Second Backflush Complete", 1000, true);
    SetStep(12, "Third Cleaning...", 20000, true);
    SetStep(13, "Next Cleaning Step...", 1000, true);
    SetStep(14, "Third Backflush...", 5000, true);
    SetStep(15, "Third Backflush Complete", 1000, true);
    SetStep(16, "Waste Cycle...", 10000, true);
    SetStep(17, "Waste Cycle Complete", 1000, true);
    SetStep(18, "Cleaning Complete", 100, true);

    // Nothing is logged.
    rows = {
        Row(W::None, {}, false),
        Row(W::None, Waste(500), false),
        Row(W::StatusBit, kStop, false, kWasteBit),
        Row(W::Time, Capillary(20), false), // 4
        Row(W::StatusBit, kStop, false, kCapillaryBit),
        Row(W::Time, BackFlush(200), false),
        Row(W::StatusBit, kStop, false, kBackFlushBit),
        Row(W::Time, Capillary(20), false), // 8
        Row(W::StatusBit, kStop, false, kCapillaryBit),
        Row(W::Time, BackFlush(200), false),
        Row(W::StatusBit, kStop, false, kBackFlushBit),
        Row(W::Time, Capillary(20), false), // 12
        Row(W::StatusBit, kStop, false, kCapillaryBit),
        Row(W::Time, BackFlush(200), false),
        Row(W::StatusBit, kStop, false, kBackFlushBit),
        Row(W::Time, Waste(500), false), // 16
        Row(W::StatusBit, kStop, false, kWasteBit),
        Row(W::Time, kQuickCleanEnd, false),
    };
}

// ---- the plate's rinse ----

CZarvoRinseProtocolTivan96::~CZarvoRinseProtocolTivan96() = default;

int CZarvoRinseProtocolTivan96::GetProtocolName(std::string& name) const
{
    name = "Rinse Protocol";
    return 0;
}

int CZarvoRinseProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoRinseProtocolTivan96::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.needsProtocolEngine = false;
    traits.needsEventDetection = false;
    return traits;
}

// Two equal rounds of rinse, stop, waste, stop start at steps 2 and 6. The times of one round add
// up to 120000 + 1000 + 10000 + 1000 = 132000, so 264000 for both. Only ten rows are given for the
// 18 records, which is enough because the tenth row reinitializes the protocol.
void CZarvoRinseProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(kRecords);
    SetStep(1, "", 0, true);
    SetStep(2, "First Rinse...", 120000, true);
    SetStep(3, "First Rinse Complete", 1000, true);
    SetStep(4, "Waste Cycle...", 10000, true);
    SetStep(5, "Waste Cycle Complete", 1000, true);
    SetStep(6, "Second Rinse...", 120000, true);
    SetStep(7, "Second Rinse Complete", 1000, true);
    SetStep(8, "Waste Cycle...", 10000, true);
    SetStep(9, "Waste Cycle Complete", 1000, true);
    SetStep(10, "Cleaning Complete", 100, true);

    // Records 11 to 18 stay empty and are never reached: step 10 ends the run.
    rows = {
        Row(W::None, {}, false),
        Row(W::None, Capillary(20), false),
        Row(W::StatusBit, kStop, false, kCapillaryBit),
        Row(W::Time, Waste(500), false),
        Row(W::StatusBit, kStop, false, kWasteBit),
        Row(W::Time, Capillary(20), false), // 6
        Row(W::StatusBit, kStop, false, kCapillaryBit),
        Row(W::Time, Waste(500), false),
        Row(W::StatusBit, kStop, false, kWasteBit),
        Row(W::Time, kQuickCleanEnd, false),
    };
}
} // namespace ZarvoLegacy
