/*
 * Builds the step tables of the adjustment and sampling runs by letting a parent table fill itself
 * and then replacing the entries that differ. A table has two halves that must agree in order:
 * step records with text and time, set through SetStep and counted from 1, and rows with the calls
 * and the wait, indexed from 0. The plate adjustment copies its records from Steps() but lists its
 * own rows, so a change to the single tube's steps has to be matched there.
 */
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

// ---- single-tube adjustment ----

std::vector<ZarvoProtocolStep> CZarvoMultiDrevaneAdjustSettingsProtocol::Steps()
{
    // BuildTable leaves the step records in m_Steps, so a temporary object is filled and only its
    // records are handed out; the rows are dropped.
    CZarvoMultiDrevaneAdjustSettingsProtocol table;
    std::vector<ZarvoStepRow> rows;
    table.BuildTable(rows);
    return table.m_Steps;
}

void CZarvoMultiDrevaneAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    CZarvoSolvaneAdjustSettingsProtocol::BuildTable(rows);
    // The parent must have filled the rows by now, as back() needs a non-empty vector; the step's
    // text and time stay the parent's.
    rows.back() = Row(W::Time, {Ignored(C::Abort), {C::ClearLatch}, Text("AdjustSettings Protocol Completed"),
                                {C::Reinitialize}});
}

// ---- plate adjustment ----

int CZarvoMultiDrevaneAdjustSettingsProtocolTivan96::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoMultiDrevaneAdjustSettingsProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

bool CZarvoMultiDrevaneAdjustSettingsProtocolTivan96::Prepare()
{
    if (!CZarvoAdjustSettingsProtocolTivan96::Prepare())
        return false;
    m_bForcedNextStep = false;
    // Step 7 is m_Steps[6], whose row calls EnableDetection; the size test keeps a shorter table
    // from being indexed past its end.
    if (m_pEngine && m_pEngine->GetAutomationMode() && static_cast<int>(m_Steps.size()) >= kAdjustStep)
        m_Steps[kAdjustStep - 1].timeAllocated = kAutomationAdjustMs;
    return true;
}

void CZarvoMultiDrevaneAdjustSettingsProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The single tube's steps 2 to 17 as 1 to 16; the last one completes the adjustment instead.
    const std::vector<ZarvoProtocolStep> tube = CZarvoMultiDrevaneAdjustSettingsProtocol::Steps();
    // With 17 tube records count is 16: tube[1] becomes step 1 and tube[15] becomes step 15, while
    // step 16 gets its own text and no time. The 16 rows below follow the same numbering.
    const int count = static_cast<int>(tube.size()) - 1;
    AllocateSteps(count);
    for (int n = 1; n < count; ++n)
        SetStep(n, tube[size_t(n)].description, tube[size_t(n)].timeAllocated, tube[size_t(n)].allowForcedNextStep);
    SetStep(count, "Adjust Settings Completed", 0, false);

    ZarvoStepRow first = Row(W::None, Join(Join(LasersAndPMs(), {{C::Abort}, Ignored(C::RawDataRate, 20000)}),
                                           Waste(500)));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationOff)};
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        // The live adjustment ends early when the capillary run stops.
        Row(W::StatusBit, {{C::DisableDetection}}, true, kCapillaryBit),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}, Ignored(C::RawDataRate, 3000)}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::TimeStatus, {{C::BaselineStart}}, false),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time,
            {Ignored(C::Abort), {C::LogDescription}, {C::Reinitialize}, {C::AdjustCompleteCallback},
             Text("AdjustSettings Protocol Completed")},
            false),
    };
}

// ---- sampling ----

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoMultiDrevaneSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits = CZarvoSolvaneSamplingProtocol::Traits();
    traits.pumpResetText = "Pump Reset protocol to start";
    return traits;
}

void CZarvoMultiDrevaneSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    CZarvoSolvaneSamplingProtocol::BuildTable(rows);
    SetStep(10, "Ready for Next Sample", 0, false);
    rows.back() = Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol Completed")});
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoMultiDrevaneSamplingProtocolTivan96::Traits() const
{
    ZarvoStepTableTraits traits = CZarvoMultiDrevaneSamplingProtocol::Traits();
    traits.sampleNumberOffset = 1;
    // The call above has just set the single tube's text, so it is emptied again here.
    traits.pumpResetText.clear();
    return traits;
}

void CZarvoMultiDrevaneSamplingProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    CZarvoMultiDrevaneSamplingProtocol::BuildTable(rows);
    SetStep(10, "Current Sample Acquired", 0, false);
    // The first row is replaced whole, while rows[1] and rows[7] get new calls only and keep the
    // wait they inherit. The parent's table must hold at least eight rows.
    rows[0] = Row(W::None, {{C::Abort}, Ignored(C::RawDataRate, 20000)});
    rows[1].calls = Join({{C::DropChild}}, Capillary(15));
    rows[7].calls = Waste(500);
}
} // namespace ZarvoLegacy
