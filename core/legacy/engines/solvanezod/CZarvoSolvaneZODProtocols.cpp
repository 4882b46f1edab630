/*
 * Describes the plate adjustment and the sampling of one well as step tables that the protocol
 * bases run. Each BuildTable first names and times its steps, then gives one row per step with the
 * condition that leads into it and the commands issued on entry. The two halves are tied together
 * by position alone, so a step added to one needs its row at the same place in the other.
 */
#include "legacy/engines/solvanezod/CZarvoSolvaneZODProtocols.h"
#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

// ---- plate adjustment ----

int CZarvoSolvaneZODAdjustSettingsProtocolTivan96::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoSolvaneZODAdjustSettingsProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "3.0";
    return 0;
}

bool CZarvoSolvaneZODAdjustSettingsProtocolTivan96::Prepare()
{
    if (!CZarvoAdjustSettingsProtocolTivan96::Prepare())
        return false;
    // Cleared only after the pre-stage has succeeded, so that a forced step still pending from it
    // does not carry over into the table. A failed pre-stage returns above and leaves the flag as
    // it is.
    m_bForcedNextStep = false;
    return true;
}

void CZarvoSolvaneZODAdjustSettingsProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Steps count from 1 and the rows from 0, so step 7 belongs to rows[6]. The times are in
    // milliseconds; at their nominal length steps 1 to 6 add up to 19,200 ms before the live
    // adjustment starts.
    AllocateSteps(16);
    SetStep(1, "Waste Cycle", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Establishing Steady Flow", 5000, false);
    SetStep(4, "Setting Thresholds...", 3000, false);
    SetStep(5, "Thresholds Set", 100, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Adjust Settings...", 300000, true);
    SetStep(8, "End of Settings", 1000, false);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "Waste Cycle", 10000, false);
    SetStep(11, "End of Waste Cycle", 1000, false);
    SetStep(12, "Setting Thresholds...", 1000, false);
    SetStep(13, "Setting Thresholds...", 3000, false);
    SetStep(14, "Thresholds Set", 100, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Adjust Settings Completed", 0, false);

    // Built apart from the others because it is the only row with a list in "before".
    ZarvoStepRow first = Row(W::None, Join({{C::Abort}, Ignored(C::RawDataRate, 20000)}, Waste(500)));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationOff)};
    // A row's wait ends the step before it, and its commands open its own step. The second row,
    // for example, waits on the waste bit for the cycle started in step 1, then aborts and enters
    // step 2. The capillary run started in step 3 goes on through step 7, which is why detection
    // is switched off in step 8 before the abort in step 9.
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        // The live adjustment ends with the capillary run, its 300,000 ms or the operator.
        Row(W::StatusBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time,
            {Ignored(C::Abort), {C::LogDescription}, {C::Reinitialize}, {C::AdjustCompleteCallback},
             Text("AdjustSettings Protocol Completed")},
            false),
    };
}

// ---- plate sampling ----

int CZarvoSolvaneZODSamplingProtocolTivan96::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoSolvaneZODSamplingProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "3.0";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoSolvaneZODSamplingProtocolTivan96::Traits() const
{
    // Starts from the default traits and changes two, so the others follow the base.
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.sampleNumberOffset = 1;
    return traits;
}

void CZarvoSolvaneZODSamplingProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Nominally 9,010 ms pass in steps 1 to 4 before detection is enabled on entering step 5,
    // whose 120,000 ms are the acquisition time.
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

    // As in the adjustment, each wait belongs to the step before. Detection goes off on entering
    // step 6 and the abort follows on entering step 7, so the flow is stopped only after detection
    // has ended.
    rows = {
        Row(W::None, {{C::Abort}, Ignored(C::RawDataRate, 20000)}),
        // No child: step 1's 1,000 ms, or the operator.
        Row(W::Time, Capillary(15)),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        // The capillary run of step 3 carries the sample on.
        Row(W::Time, {{C::EnableDetection}}),
        // A stopped capillary run ends the run with 1; the syringe check meanwhile.
        Row(W::TubeAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol Completed")}),
    };
}
} // namespace ZarvoLegacy
