/*
 * Describes the adjustment run and the sampling run as step tables that the shared step machine
 * works through. Each BuildTable gives a step in two halves: SetStep supplies its text and time,
 * and the row at the same place supplies the wait that lets it start and the actions it then
 * takes. The halves are matched by position alone, so both must have the same length and order.
 * Traits tells the machine how the two protocols differ outside their tables.
 */
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusProtocols.h"

#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

// ---- plate adjustment ----

int CZarvo4ParamSolvanePlusAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvo4ParamSolvanePlusAdjustSettingsProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    // Everything else keeps the defaults of the traits, so the sampling and worklist settings that
    // the sampling protocol turns on are not touched here.
    traits.baselineBytes = kBaselineBytes;
    return traits;
}

// The plate preparation and the start call-back only: this assay has no automation timing.
bool CZarvo4ParamSolvanePlusAdjustSettingsProtocol::Prepare()
{
    // The qualified name picks that class's version directly, so a Prepare defined in the direct
    // base, CZarvoOrbanelAdjustSettingsProtocolKemwa, does not run.
    return CZarvoSolvaneAdjustSettingsProtocolKemwa::Prepare();
}

void CZarvo4ParamSolvanePlusAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Steps count from 1 while rows count from 0: SetStep(7) belongs to rows[6]. The number
    // allocated, the SetStep calls and the rows all come to 16 and have to change together.
    AllocateSteps(16);
    SetStep(1, "Waste Cycle", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Establishing Steady Flow", 10000, false);
    SetStep(4, "Setting Thresholds...", 3000, false);
    SetStep(5, "Thresholds Set", 100, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Adjust Settings...", 300000, true);
    SetStep(8, "End of Settings", 1000, false);
    SetStep(9, "End of Settings", 1000, false);
    // Steps 10 to 15 repeat the waste cycle and the baseline search, so the run ends on a baseline
    // taken after the live adjustment.
    SetStep(10, "Waste Cycle", 10000, false);
    SetStep(11, "End of Waste Cycle", 1000, false);
    SetStep(12, "Setting Thresholds...", 1000, false);
    SetStep(13, "Setting Thresholds...", 3000, false);
    SetStep(14, "Thresholds Set", 100, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Adjust Settings Completed", 0, false);

    // The first and last rows are built apart because they also get a before list, which is filled
    // in after Row has returned.
    ZarvoStepRow first = Row(W::None, Waste(500));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationZero)};
    // The last step's description is logged before it becomes current; the completion entry follows the
    // host's call-back.
    ZarvoStepRow last = Row(W::Time,
                            {Ignored(C::Abort), {C::Reinitialize}, {C::AdjustCompleteCallback},
                             Text("AdjustSettings Protocol completed")},
                            false);
    last.before = {{C::LogDescription}};
    // Detection is on for the live adjustment only: rows[6] enables it as step 7 starts, and
    // rows[7] disables it once its wait on the capillary bit ends. A row put in without its
    // SetStep would shift these actions onto the wrong steps.
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::TimeStatus, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::StatusBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::TimeStatus, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        last,
    };
}

// ---- plate sampling ----

int CZarvo4ParamSolvanePlusSamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvo4ParamSolvanePlusSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvo4ParamSolvanePlusSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    // BuildTable has no worklist entry of its own, so the reports to the worklist log depend on
    // worklistStatus.
    traits.sampling = true;
    traits.sampleNumberOffset = 1;
    traits.worklistStatus = true;
    return traits;
}

void CZarvo4ParamSolvanePlusSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Ten steps and ten rows, paired by position as in the adjustment.
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 1000, false);
    SetStep(3, "Purging System...", 2000, false);
    SetStep(4, "Establishing Steady Flow...", 6000, false);
    SetStep(5, "Acquiring...", 300000, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);

    // Detection and collection are switched off before the flow starts. The capillary then goes
    // through three speeds, 5, 15 and kSpeed, and detection is enabled only in step 5, after the
    // settling time of step 4. At the end the order is reversed: step 6 disables detection first,
    // and step 7 then sends the abort, so events are not detected while the flow is being stopped.
    rows = {
        Row(W::None, {{C::DisableDetection}, {C::DisableCollection}, {C::Abort}, Ignored(C::RawDataRate, 20000)}),
        Row(W::Child, Capillary(5)), // never a child: starts on the tick after step 1
        Row(W::Time, Capillary(15), false),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::PlateAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol completed")}),
    };
}
} // namespace ZarvoLegacy
