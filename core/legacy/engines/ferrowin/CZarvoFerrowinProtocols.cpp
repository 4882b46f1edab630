/*
 * Defines the step tables that drive adjustment and sampling, for a single tube and for a plate.
 * Each BuildTable first gives its steps a text and a duration, then lists one row per step in the
 * same order, so a step added or removed must change both lists and the AllocateSteps count. A
 * row's wait is the condition for entering its step, and its calls run on entry; a W::Time row
 * waits out the duration of the step before it. A duration therefore says when the next step may
 * begin, not how long its own row waits.
 */
#include "legacy/engines/ferrowin/CZarvoFerrowinProtocols.h"

#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

namespace
{
// Detection, collection and the fluidics off before a run.
std::vector<ZarvoStepCall> StartUp()
{
    // Abort comes last, so detection and collection are already off when the fluidics stop.
    return Join(LasersAndPMs(), {{C::DisableDetection}, {C::DisableCollection}, {C::Abort}});
}

// "End of Waste Cycle" keeps the waste's clock, so that the last step follows 1000 ms after the waste began.
ZarvoStepRow EndOfWaste(bool sameTick)
{
    ZarvoStepRow row = Row(W::StatusBit, {{C::Abort}}, true, kWasteBit);
    // If the waste ends after 7000 ms, the 1000 ms of this step have long passed and the last step
    // follows without a further wait. With a restarted clock it would come at 8000 ms.
    row.keepClock = true;
    row.sameTick = sameTick;
    return row;
}
} // namespace

// ---- single-tube adjustment ----

void CZarvoFerrowinAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Steps 2 to 7 flush, settle the flow and find the baseline; 8 and 9 switch detection on and
    // off for the operator's adjustment; 10 to 16 flush and find the baseline once more.
    AllocateSteps(17);
    SetStep(1, "MSG::Load Stained Sample to Adjust the Settings. ##TITLE::Ready for Stained Sample ", 0, false);
    SetStep(2, "Waste Cycle", 10000, false);
    SetStep(3, "End of Waste Cycle", 1000, false);
    // The flow runs for these 10000 ms before BaselineStart in step 5, and step 6 calls
    // BaselineFind after a further 3000 ms.
    SetStep(4, "Establishing Steady Flow", 10000, false);
    SetStep(5, "Setting Thresholds...", 3000, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Thresholds Set", 100, false);
    // Detection is on during this step only: row 8 enables it and row 9 disables it on entry, at
    // the latest thing before the fluidics are aborted in row 10.
    SetStep(8, "Adjust Settings...", 300000, true);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "End of Settings", 1000, false);
    SetStep(11, "Waste Cycle", 10000, false);
    SetStep(12, "End of Waste Cycle", 1000, false);
    // In this second pass step 13 only starts the capillary flow, for 1000 ms instead of the 10000
    // ms of step 4; the baseline starts in step 14 and is found in step 15.
    SetStep(13, "Setting Thresholds...", 1000, false);
    SetStep(14, "Setting Thresholds...", 3000, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Thresholds Set", 100, false);
    SetStep(17, "Begin a New Data Set", 0, false);

    // Waste isn't started here but in row 2, because the stained sample has to be loaded first.
    ZarvoStepRow first = Row(W::None, Join(StartUp(), {Ignored(C::RawDataRate, 3000)}), false);
    first.before = {Text("AdjustSettings Protocol Started"), Text("Ready for Stained Sample")};
    first.nextRule = EZarvoStepNext::PumpResetPending;
    // A step number, not an offset: it has to follow if the prompt's child step is moved.
    first.next = 2;
    rows = {
        first,
        // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
        Row(W::Child, Join({{C::DropChild}}, Waste(250)), true, 4),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::LatchHoldWhileBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(250)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time,
            {Ignored(C::Abort), {C::ClearLatch}, {C::LogDescription}, {C::Reinitialize},
             Text("AdjustSettings Protocol completed")},
            false),
    };
}

// ---- plate adjustment ----

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoFerrowinAdjustSettingsProtocolKemwa::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    return traits;
}

void CZarvoFerrowinAdjustSettingsProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The single-tube table without its prompt, so step n here matches step n + 1 there, and the
    // waste cycle already starts in row 1.
    AllocateSteps(16);
    SetStep(1, "Waste Cycle", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Establishing Steady Flow", 10000, false);
    SetStep(4, "Setting Thresholds...", 3000, false);
    SetStep(5, "Thresholds Set", 100, false);
    SetStep(6, "Thresholds Set", 100, false);
    // kAdjustStep has to stay the position of the row that enables detection, the seventh.
    SetStep(kAdjustStep, "Adjust Settings...", 300000, true);
    SetStep(8, "End of Settings", 1000, false);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "Waste Cycle", 10000, false);
    SetStep(11, "End of Waste Cycle", 1000, false);
    SetStep(12, "Setting Thresholds...", 1000, false);
    SetStep(13, "Setting Thresholds...", 3000, false);
    SetStep(14, "Thresholds Set", 100, false);
    SetStep(15, "Thresholds Set", 100, false);
    // The last row calls AdjustCompleteCallback after Reinitialize, so whoever is notified finds
    // the reset already requested.
    SetStep(16, "Adjust Settings Completed", 0, false);

    // Calls LasersAndPMs without the detection, collection and Abort calls of StartUp, and goes
    // straight on to the waste.
    ZarvoStepRow first = Row(W::None, Join(LasersAndPMs(), Waste(500)));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationOff)};
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::StatusBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time,
            {{C::LogDescription}, Ignored(C::Abort), {C::Reinitialize}, {C::AdjustCompleteCallback},
             Text("AdjustSettings Protocol completed")},
            false),
    };
}

// ---- single-tube sampling ----

void CZarvoFerrowinSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Purge, steady flow, acquisition and waste in one pass. No baseline is taken here; that
    // belongs to the adjustment protocols.
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    // From this step on, detection is enabled after 3000 + 1000 + 10000 = 14000 ms: the durations
    // of steps 2, 3 and 4, each waited out by the row that follows.
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Purge Complete", 1000, false);
    SetStep(4, "Establishing Steady Flow", 10000, false);
    // Acquisition lasts until the wait of row 6 is met, which then disables detection; the
    // fluidics are aborted one step later, so no events are taken while the flow stops.
    SetStep(5, "Acquiring...", kAcquireMs, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Ready for Next Sample", 0, false);

    // StartUp stops whatever was running before the purge begins in row 2.
    ZarvoStepRow first = Row(W::None, Join(StartUp(), {Ignored(C::RawDataRate, 20000), Ignored(C::MotorPosition)}));
    first.nextRule = EZarvoStepNext::PumpResetRule;
    first.next = 2;
    rows = {
        first,
        Row(W::Child, Join({{C::DropChild}}, Capillary(25))), // no child: 0, starts at once
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::TubeAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(250)),
        EndOfWaste(true),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol completed")}),
    };
}

// ---- plate sampling ----

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoFerrowinSamplingProtocolKemwa::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.sampleNumberOffset = 1;
    traits.worklistStatus = true;
    return traits;
}

void CZarvoFerrowinSamplingProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Ten steps as for the single tube, but with no child to wait for and other flow settings.
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    // The purge is split in two, 1000 ms at Capillary(5) and 2000 ms at Capillary(15), which
    // together make the 3000 ms of the single-tube purge.
    SetStep(2, "Purging System...", 1000, false);
    SetStep(3, "Purging System...", 2000, false);
    // Detection is enabled 1000 + 2000 + 6000 = 9000 ms after step 2 begins, against 14000 ms for
    // the single tube.
    SetStep(4, "Establishing Steady Flow...", 6000, false);
    SetStep(5, "Acquiring...", kAcquireMs, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);

    // Row 2 waits for nothing, so the 1000 ms given to step 1 don't delay the purge. The waste
    // runs with 500 here where the single tube uses 250, and EndOfWaste is called with sameTick
    // off.
    rows = {
        Row(W::None, Join(StartUp(), {Ignored(C::RawDataRate, 20000)})),
        Row(W::None, Capillary(5)), // on the tick after step 1
        Row(W::Time, Capillary(15), false),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::PlateAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(500)),
        EndOfWaste(false),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol completed")}),
    };
}
} // namespace ZarvoLegacy
