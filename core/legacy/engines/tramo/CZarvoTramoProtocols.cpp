/*
 * Fills the step tables that the step protocol base classes run for the adjustment on a control
 * sample. Each BuildTable first gives every step its text and time with SetStep, then lists one
 * row per step with its wait and commands. The two lists are matched by position, so a step added
 * to one needs a row at the same place in the other. The deltas given at construction are read
 * while the tables are built.
 */
#include "legacy/engines/tramo/CZarvoTramoProtocols.h"

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

// ---- single tube ----

int CZarvoTramoAdjustSettingsProtocol::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoTramoAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoTramoAdjustSettingsProtocol::Traits() const
{
    // The start leaves the latch alone; the table's last row sends ClearLatch itself.
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    traits.tubeAdjust = true;
    traits.clearLatchOnStart = false;
    return traits;
}

void CZarvoTramoAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Step numbers count from 1, so step 8 is the eighth row below. The prompt has no time,
    // because the second row waits on the child instead.
    AllocateSteps(17);
    SetStep(1, m_Deltas.prompt, 0, false);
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

    // Detection and collection go off before the abort. The raw rate is 3000 up to the first
    // baseline, row 7 sets 20000 for the live adjustment, and row 13 returns to 3000 for the
    // second baseline.
    ZarvoStepRow first = Row(W::None,
                             Join(LasersAndPMs(), {{C::DisableDetection}, {C::DisableCollection}, {C::Abort},
                                                   Ignored(C::RawDataRate, 3000)}),
                             false);
    first.before = {Text(m_Deltas.startedText.c_str()), Text("Ready for Control Sample")};
    first.nextRule = EZarvoStepNext::PumpResetPending;
    first.next = 2;
    // A row's wait comes before its commands: row 3 waits on the waste bit, then aborts the cycle
    // that row 2 started. A baseline takes two neighbouring rows, start and find, with the 3,000
    // ms of step 5 or step 14 between them.
    rows = {
        first,
        // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
        Row(W::Child, Join({{C::DropChild}}, Waste(250)), true, 4),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}, false),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}),
        Row(W::Time, {{C::EnableDetection}}),
        // The 300,000 ms are shown, never waited: only the operator ends the adjustment.
        Row(W::ForcedLatchHold, {{C::DisableDetection}}, false),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(250)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time,
            {{C::FlowRate, kSpeed}, Ignored(C::RawDataRate, 3000), {C::PrepareCapillary}, {C::StartCapillary}}, false),
        Row(W::Time, {{C::BaselineStart}}),
        Row(W::TimeTopUp, {{C::BaselineFind}}, false),
        Row(W::Time, {}),
        Row(W::Time,
            {Ignored(C::Abort), {C::ClearLatch}, {C::LogDescription}, {C::Reinitialize},
             Text("AdjustSettings Protocol Completed")},
            false),
    };
}

// ---- plate ----

bool CZarvoTramoAdjustSettingsProtocolTivan96::Prepare()
{
    if (!CZarvoSolvaneAdjustSettingsProtocolKemwa::Prepare())
        return false;
    // Steps count from 1 and m_Steps from 0, so step 7 is entry 6, whose 300,000 ms become 100.
    // The size check keeps the index inside a shorter table.
    if (m_pEngine && m_pEngine->GetAutomationMode() && static_cast<int>(m_Steps.size()) >= kAdjustStep)
        m_Steps[kAdjustStep - 1].timeAllocated = kAutomationAdjustMs;
    return true;
}

void CZarvoTramoAdjustSettingsProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // No prompt opens this table, so its steps sit one lower than the tube's: the adjustment is
    // step 7, not 8. Prepare finds it by the same kAdjustStep, so the two must move together.
    AllocateSteps(16);
    SetStep(1, "Waste Cycle", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Establishing Steady Flow", 5000, false);
    SetStep(4, "Setting Thresholds...", 3000, false);
    SetStep(5, "Thresholds Set", 100, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(kAdjustStep, "Adjust Settings...", 300000, true);
    SetStep(8, "End of Settings", 1000, false);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "Waste Cycle", 10000, false);
    SetStep(11, "End of Waste Cycle", 1000, false);
    SetStep(12, "Setting Thresholds...", 1000, false);
    SetStep(13, "Setting Thresholds...", 3000, false);
    SetStep(14, "Thresholds Set", 100, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Adjust Settings Completed", 0, false);

    // When true, step 1 sends 20000 and step 12 sends 3000; when false, step 1 sends no rate and
    // step 11 sends 3000. Step 6 sends 20000 either way.
    const bool rateAtStart = m_Deltas.plateRateAtStart;
    std::vector<ZarvoStepCall> start = Join(LasersAndPMs(), {{C::Abort}});
    if (rateAtStart)
        start.push_back(Ignored(C::RawDataRate, 20000));
    ZarvoStepRow first = Row(W::None, Join(start, Waste(500)));
    first.before = {Text(m_Deltas.startedText.c_str()), Ignored(C::TerminationOff)};
    std::vector<ZarvoStepCall> endOfWaste = {{C::Abort}};
    // The rate is inserted behind the list's first call, so Capillary must return at least one.
    std::vector<ZarvoStepCall> second = Capillary(kSpeed);
    if (rateAtStart)
        second.insert(second.begin() + 1, Ignored(C::RawDataRate, 3000));
    else
        endOfWaste.push_back(Ignored(C::RawDataRate, 3000));
    // Both orders reinitialize before the host is called back, and the completion text comes last.
    std::vector<ZarvoStepCall> last = {Ignored(C::Abort), {C::Reinitialize}};
    if (m_Deltas.plateLogBeforeCallback)
        last = Join(last, {{C::LogDescription}, {C::AdjustCompleteCallback}});
    else
        last = Join(last, {{C::AdjustCompleteCallback}, {C::LogDescription}});
    last.push_back(Text("AdjustSettings Protocol Completed"));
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
        Row(W::StatusBit, endOfWaste, true, kWasteBit),
        Row(W::Time, second),
        Row(W::Time, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time, last, false),
    };
}
} // namespace ZarvoLegacy
