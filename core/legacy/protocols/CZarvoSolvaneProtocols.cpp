/*
 * Supplies the step tables for settings adjustment and sampling, each in a single-tube and a plate
 * form. In every BuildTable the SetStep calls and the rows run in parallel: row n belongs to step
 * n, so the two lists must keep the same length and order. The rows pair a wait with the commands
 * that follow it, and Traits passes the settings that differ between the forms to the
 * CZarvoStepProtocol base. Only the plate adjustment keeps state of its own, a counter that holds
 * back step 1 until its preparation has run through.
 */
#include "legacy/protocols/CZarvoSolvaneProtocols.h"
#include "legacy/protocols/ZarvoStepRows.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;
namespace
{
// Bound once during static initialization and joined into the first row of all four tables, so no
// BuildTable may run before this file's statics are set up.
const std::vector<ZarvoStepCall>& kLasersAndPMs = LasersAndPMs();
} // namespace

// ---- single-tube adjustment ----

int CZarvoSolvaneAdjustSettingsProtocol::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoSolvaneAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoSolvaneAdjustSettingsProtocol::Traits() const
{
    // The latch is not cleared on start here; the last row of the table carries ClearLatch
    // instead. baselineBytes takes this class's own constant, 100000, where the plate form's
    // constant of the same name is 500000.
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    traits.tubeAdjust = true;
    traits.clearLatchOnStart = false;
    return traits;
}

void CZarvoSolvaneAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The count must match the highest step number set below and the number of rows: 17 here.
    // Adding a step means changing all three and renumbering the steps after it, including any
    // row's next value.
    AllocateSteps(17);
    SetStep(1, "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ", 0, false);
    SetStep(2, "Waste Cycle", 10000, false);
    SetStep(3, "End of Waste Cycle", 1000, false);
    SetStep(4, "Establishing Steady Flow", 5000, false);
    SetStep(5, "Setting Thresholds...", 3000, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Thresholds Set", 100, false);
    SetStep(8, "Adjust Settings...", 300000, true);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "End of Settings", 1000, false);
    SetStep(11, "Waste Cycle", 10000, false);
    SetStep(12, "End of Waste Cycle", 1000, false);
    SetStep(13, "Setting Thresholds...", 1000, false);
    SetStep(14, "Setting Thresholds...", 3000, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Thresholds Set", 100, false);
    SetStep(17, "Begin a New Data Set", 0, false);

    // The first row is built apart because it needs fields that the Row call does not set. They
    // must be filled in before the list below, which takes a copy.
    ZarvoStepRow first = Row(W::None,
                             Join(Join({Text("Ready for Control Sample")}, kLasersAndPMs),
                                  {{C::DisableDetection}, {C::DisableCollection}, {C::Abort}, Ignored(C::RawDataRate, 3000)}),
                             false);
    first.before = {Text("AdjustSettings Protocol Started")};
    // Step 1 leaves by a pump-reset rule with step 2 as its target. The plate adjustment sets
    // neither field on its first row.
    first.nextRule = EZarvoStepNext::PumpResetPending;
    first.next = 2;
    // A wait usually closes what an earlier row began: row 2 starts the waste cycle, and row 3
    // waits on kWasteBit before its Abort. The baseline is taken twice, started in rows 5 and 14
    // and found in rows 6 and 15, with detection on only between them, from row 8 to row 9.
    rows = {
        first,
        // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
        Row(W::Child, Join({{C::DropChild}}, Waste(250)), true, 4),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}, false),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::LatchHold, {{C::DisableDetection}}, false),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(250)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed), false),
        Row(W::TimeStatus, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}, false),
        Row(W::Time, {}),
        Row(W::Time,
            {Ignored(C::Abort), {C::ClearLatch}, {C::LogDescription}, {C::Reinitialize},
             Text("AdjustSettings Protocol Completed")},
            false),
    };
}

// ---- plate adjustment ----

int CZarvoSolvaneAdjustSettingsProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoSolvaneAdjustSettingsProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

int CZarvoSolvaneAdjustSettingsProtocolKemwa::Create(CZarvoAssayEngine* engine)
{
    // The base must succeed first, since the next line dereferences the instrument driver. Its
    // error code is passed on unchanged, and the loader pointer is then left as it was.
    if (const int r = CZarvoStepProtocol::Create(engine))
        return r;
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    return 0;
}

void CZarvoSolvaneAdjustSettingsProtocolKemwa::ReinitializeProtocolState()
{
    // Zeroing the counter makes the next run prepare from the beginning. The busy flag needs no
    // reset here, because Prepare clears it whenever it finds the counter at 0.
    CZarvoStepProtocol::ReinitializeProtocolState();
    m_nAdjustStep = 0;
}

int CZarvoSolvaneAdjustSettingsProtocolKemwa::DoAdjustSteps()
{
    // While the busy flag is set the counter stands still, so Prepare keeps calling on later ticks
    // without moving on.
    if (m_bAdjustBusy)
        return 0;
    // An override must advance the counter itself: Prepare only sets it to 1 at the start and
    // ignores the return value, so a counter that never passes 8 keeps step 1 from starting.
    ++m_nAdjustStep;
    return 0;
}

bool CZarvoSolvaneAdjustSettingsProtocolKemwa::Prepare()
{
    // Counter 0 means no preparation is under way. This first call sets 1 and DoAdjustSteps makes
    // it 2; the next seven calls take it from 2 to 9. That gives eight calls returning false, and
    // the ninth returns true.
    if (m_nAdjustStep == 0)
    {
        m_bAdjustBusy = false;
        m_nAdjustStep = 1;
        m_bForcedNextStep = false;
        DoAdjustSteps();
        return false;
    }
    if (m_nAdjustStep <= 8)
    {
        DoAdjustSteps();
        return false;
    }
    m_bAdjustBusy = false;
    m_bForcedNextStep = false;
    // Reset before the host is told, so a call-back that reads PreparationCounter sees 0. A
    // further Prepare call after this one would start a new preparation.
    m_nAdjustStep = 0;
    // Skipped when no call-back is registered. The cast must match the host's function exactly,
    // context first and then this protocol, as the compiler cannot check it.
    if (ZarvoEngineCallback start = m_pEngine->CallStartAdjustSettings())
        reinterpret_cast<void (*)(intptr_t, CZarvoProtocol*)>(start)(CZarvoLibraryContext::Instance().GetHostContext(),
                                                                     this);
    return true;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoSolvaneAdjustSettingsProtocolKemwa::Traits() const
{
    // Both plate forms set worklistStatus, and neither single-tube form does.
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    traits.worklistStatus = true;
    return traits;
}

void CZarvoSolvaneAdjustSettingsProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(16);
    SetStep(1, "Waste Cycle...", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Establishing Steady Flow...", 5000, false);
    SetStep(4, "Setting Thresholds...", 3000, false);
    SetStep(5, "Thresholds Set", 100, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Adjust Settings...", 300000, true);
    SetStep(8, "Settings Adjusted", 1000, false);
    SetStep(9, "Settings Adjusted", 1000, false);
    SetStep(10, "Waste Cycle...", 10000, false);
    SetStep(11, "Waste Cycle Complete", 1000, false);
    SetStep(12, "Setting Thresholds...", 1000, false);
    SetStep(13, "Setting Thresholds...", 3000, false);
    SetStep(14, "Thresholds Set", 100, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Adjust Settings Completed", 0, false);

    ZarvoStepRow first = Row(W::None, Join(Join(kLasersAndPMs, {{C::Abort}}), Waste(500)));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationOff)};
    // Sixteen rows for sixteen steps, without the operator prompt of the tube form, so the waste
    // cycle already starts in row 1 and row 2 waits for it. The live adjustment in row 7 ends on
    // kCapillaryBit rather than on the latch. Reinitialize comes before the completion call-back
    // in the last row.
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::StatusBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 20000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time, {Ignored(C::Abort), {C::Reinitialize}, {C::AdjustCompleteCallback},
                      Text("AdjustSettings Protocol Completed")}),
    };
}

// ---- single-tube sampling ----

int CZarvoSolvaneSamplingProtocol::GetProtocolName(std::string& name) const
{
    // The plate form returns the same name, and the worklist sequencer runs its child under it, so
    // a change here has to be made in all of these places.
    name = "Sampling Protocol";
    return 0;
}

int CZarvoSolvaneSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoSolvaneSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    return traits;
}

void CZarvoSolvaneSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow", 5000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", 120000, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);

    ZarvoStepRow first = Row(W::None, Join(kLasersAndPMs, {{C::DisableDetection}, {C::DisableCollection}, {C::Abort},
                                                           Ignored(C::RawDataRate, 20000), Ignored(C::MotorPosition)}));
    first.nextRule = EZarvoStepNext::PumpResetRule;
    first.next = 2;
    // Flow starts at 25, goes to kSpeed in row 3 and is commanded again in row 5 together with
    // detection. Detection goes off in row 6, one row before the pump is aborted, so it does not
    // run on into the stopped flow.
    rows = {
        first,
        Row(W::Child, Join({{C::DropChild}}, Capillary(25))), // no child: 0, starts at once
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, Join(Capillary(kSpeed), {{C::EnableDetection}})),
        Row(W::TubeAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(250)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Solvane Sampling Protocol Completed")}),
    };
}

// ---- plate sampling ----

int CZarvoSolvaneSamplingProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoSolvaneSamplingProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoSolvaneSamplingProtocolKemwa::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.sampleNumberOffset = 1;
    traits.worklistStatus = true;
    return traits;
}

void CZarvoSolvaneSamplingProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(10);
    SetStep(1, "Loading Sample...", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow...", 5000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", 120000, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle...", 10000, false);
    SetStep(9, "Waste Cycle Complete", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);

    // Unlike the tube form, the first row sets no next rule, and row 5 enables detection without
    // commanding the capillary again, relying on the flow begun in row 3. The waste cycle uses 500
    // against 250 there.
    rows = {
        Row(W::None, Join(Join(kLasersAndPMs, {{C::Abort}}), {Ignored(C::RawDataRate, 20000)})),
        Row(W::Child, Capillary(15)), // never a child: starts on the tick after step 1
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::PlateAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol Completed")}),
    };
}
} // namespace ZarvoLegacy
