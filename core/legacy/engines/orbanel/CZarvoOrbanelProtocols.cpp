/*
 * Describes the adjustment and sampling runs as tables. Each BuildTable first names and times its
 * steps with SetStep, then lists one row per step in the same order, giving what the row waits for
 * and the calls it makes. Step texts common to the single-tube and plate forms sit in two constant
 * lists, so the forms differ in their rows, last texts and, for the adjustment, numbering. The
 * plate adjustment also owns a helper protocol that works on its counter and busy flag, one tray
 * sub-step per call.
 */
#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "legacy/protocols/ZarvoStepRows.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

namespace
{
struct StepRecord
{
    const char* description;
    int ms;
    // Handed unchanged to SetStep as its last argument; in each list it is true for just one step,
    // the 300000 ms adjustment or the acquisition.
    bool forced;
};

// The adjustment's steps after the single tube's prompt and before the last step, whose text differs.
constexpr StepRecord kAdjustSteps[] = {
    {"Waste Cycle", 10000, false},          {"End of Waste Cycle", 1000, false},
    {"Fast Prime", 3000, false},            {"Establishing Steady Flow", 10000, false},
    {"Setting Thresholds...", 3000, false}, {"Thresholds Set", 100, false},
    {"Thresholds Set", 100, false},         {"Adjust Settings...", 300000, true},
    {"End of Settings", 1000, false},       {"End of Settings", 1000, false},
    {"Waste Cycle", 10000, false},          {"End of Waste Cycle", 1000, false},
    {"Setting Thresholds...", 1000, false}, {"Setting Thresholds...", 3000, false},
    {"Thresholds Set", 100, false},         {"Thresholds Set", 100, false},
};

// The sampling run's steps before the last, both forms.
constexpr StepRecord kSamplingSteps[] = {
    {"Start of Experiment", 1000, false},
    {"Purging System...", 3000, false},
    {"Establishing Steady Flow", 12000, false},
    {"Acquiring", 10, false},
    {"Acquiring...", CZarvoOrbanelSamplingProtocol::kAcquireMs, true},
    {"Acquisition Complete", 1000, false},
    {"Calculating...", 1000, false},
    {"Waste Cycle", 10000, false},
    {"End of Waste Cycle", 1000, false},
};
} // namespace

// The plate adjust-settings base's tray sub-machine run for a protocol of the step kit: bound to the owner's
// engine, protocol engine and loader, stepping on the owner's counter, and ending the owner where it gives up.
class CZarvoOrbanelTrayPreparation : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    // Never created: the owner's step kit keeps the table and the baselines.
    explicit CZarvoOrbanelTrayPreparation(CZarvoProtocol& owner) : m_owner(owner) {}
    void BuildTable(std::vector<ZarvoStepRow>&) override {}
    int GetProtocolName(std::string& name) const override { return m_owner.GetProtocolName(name); }
    int GetProtocolVersion(std::string& version) const override { return m_owner.GetProtocolVersion(version); }
    // Sets up nothing: the engine, protocol engine and loader pointers come from Bind instead,
    // which therefore has to run before Advance.
    int Create(CZarvoAssayEngine*) override { return 0; }

    void Bind(CZarvoAssayEngine* engine, CZarvoLoadDriver* loader)
    {
        m_pAssayEngine = engine;
        m_pProtocolEngine = engine ? engine->GetProtocolEngine() : nullptr;
        m_pLoadDriver = loader;
    }
    // Lends the owner's counter and busy flag to the base for one sub-step and copies both back.
    // The copy back does not depend on the result, so the owner also sees where a failing sub-step
    // stopped.
    int Advance(int& counter, bool& busy)
    {
        m_adjustSubStep = counter;
        m_adjustStepBusy = busy;
        const int r = DoAdjustSteps();
        counter = m_adjustSubStep;
        busy = m_adjustStepBusy;
        return r;
    }
    // The sub-machine aborts itself where it gives up; what runs is the owner.
    int OnAbort() override
    {
        // The engine is asked to abort the owner, not this helper. With no protocol engine, or one
        // that answers other than 0, the owner's OnAbort is called directly so that the give-up
        // still reaches it.
        if (!m_pProtocolEngine || m_pProtocolEngine->AbortProtocol(&m_owner) != 0)
            m_owner.OnAbort();
        return 0;
    }

private:
    // The owner keeps this object in a unique_ptr member, so the reference stays valid for its
    // whole life. It is bound while the owner is still under construction: the constructor may
    // store it but must not call through it.
    CZarvoProtocol& m_owner;
};

// ---- single-tube adjustment ----

int CZarvoOrbanelAdjustSettingsProtocol::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoOrbanelAdjustSettingsProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    traits.tubeAdjust = true;
    return traits;
}

void CZarvoOrbanelAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // 1 prompt + 16 shared steps + 1 last step = 18, and the rows below are 18 in the same order.
    // The counter starts at 1 and is raised before use, so the shared steps take numbers 2 to 17
    // and the adjustment, eighth in the list, becomes step 9.
    AllocateSteps(18);
    SetStep(1, "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ", 0, false);
    int number = 1;
    for (const StepRecord& step : kAdjustSteps)
        SetStep(++number, step.description, step.ms, step.forced);
    SetStep(18, "Begin a New Data Set", 0, false);

    // Both consumers off, their results ignored: the first answers 1 while the other still runs.
    ZarvoStepRow first = Row(W::None,
                             Join(LasersAndPMs(), {Ignored(C::DisableDetection), Ignored(C::DisableCollection),
                                                   {C::Abort}, Ignored(C::RawDataRate, 3000)}),
                             false);
    first.before = {Text("AdjustSettings Protocol Started"), Text("Ready for Control Sample")};
    first.nextRule = EZarvoStepNext::PumpResetPending;
    first.next = 2;
    rows = {
        first,
        // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
        Row(W::Child, Join({{C::DropChild}}, Waste(250)), true, 4),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(5)), // "Fast Prime"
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
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}, false),
        Row(W::Time, {}),
        Row(W::Time,
            {Ignored(C::Abort), {C::ClearLatch}, {C::LogDescription}, {C::Reinitialize},
             Text("AdjustSettings Protocol Completed")},
            false),
    };
}

// ---- plate adjustment ----

CZarvoOrbanelAdjustSettingsProtocolKemwa::CZarvoOrbanelAdjustSettingsProtocolKemwa()
    : m_pTray(std::make_unique<CZarvoOrbanelTrayPreparation>(*this))
{
}

// Defaulted here and not in the header, where the tray class is only declared: unique_ptr needs
// the complete type to delete it.
CZarvoOrbanelAdjustSettingsProtocolKemwa::~CZarvoOrbanelAdjustSettingsProtocolKemwa() = default;

int CZarvoOrbanelAdjustSettingsProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocolKemwa::Create(CZarvoAssayEngine* engine)
{
    // The base goes first: its failure is passed on with the tray left unbound, and m_pLoadDriver
    // is read only after it has succeeded.
    if (const int r = CZarvoSolvaneAdjustSettingsProtocolKemwa::Create(engine))
        return r;
    m_pTray->Bind(engine, m_pLoadDriver);
    return 0;
}

void CZarvoOrbanelAdjustSettingsProtocolKemwa::ReinitializeProtocolState()
{
    CZarvoSolvaneAdjustSettingsProtocolKemwa::ReinitializeProtocolState();
    // The tray is a protocol object with state of its own besides the two values Advance copies,
    // so it is reset along with the owner.
    m_pTray->ReinitializeProtocolState();
}

int CZarvoOrbanelAdjustSettingsProtocolKemwa::DoAdjustSteps()
{
    return m_pTray->Advance(m_nAdjustStep, m_bAdjustBusy);
}

bool CZarvoOrbanelAdjustSettingsProtocolKemwa::Prepare()
{
    if (!CZarvoSolvaneAdjustSettingsProtocolKemwa::Prepare())
        return false;
    // Step 8 is set again with the same text and flag but 100 ms in place of 300000 ms. The 8 is
    // the position of "Adjust Settings..." in kAdjustSteps, since the plate form has no prompt
    // ahead of the list; moving that entry means changing kAdjustStep too.
    if (m_pEngine && m_pEngine->GetAutomationMode())
        SetStep(kAdjustStep, "Adjust Settings...", kAutomationAdjustMs, true);
    return true;
}

void CZarvoOrbanelAdjustSettingsProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // 16 shared steps + 1 last = 17, with a row for each below. The counter starts at 0, so list
    // positions and step numbers agree here, one lower than in the single-tube form.
    AllocateSteps(17);
    int number = 0;
    for (const StepRecord& step : kAdjustSteps)
        SetStep(++number, step.description, step.ms, step.forced);
    SetStep(17, "Adjust Settings Completed", 0, false);

    // With no prompt to wait for, the waste cycle starts in the very first row; the single-tube
    // form starts it in the second.
    ZarvoStepRow first = Row(W::None, Join(LasersAndPMs(), Waste(500)));
    first.before = {Text("AdjustSettings Protocol Started"), Ignored(C::TerminationOff)};
    // No raw rate before the baselines: both run at the rate in force.
    rows = {
        first,
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(5)), // "Fast Prime"
        Row(W::Time, Capillary(kSpeed)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {Ignored(C::RawDataRate, 20000)}, false),
        Row(W::Time, {{C::EnableDetection}}),
        Row(W::Time, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}, false),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(kSpeed), false),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}}),
        Row(W::Time, {}, false),
        Row(W::Time, {Ignored(C::Abort), {C::Reinitialize}, {C::AdjustCompleteCallback},
                      Text("AdjustSettings Protocol Completed")}),
    };
}

// ---- sampling, both forms ----

int CZarvoOrbanelSamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoOrbanelSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = m_bPlate ? "2.5" : "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoOrbanelSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    // The plate counts its samples from 0: the start entry names the next.
    traits.sampleNumberOffset = m_bPlate ? 1 : 0;
    traits.worklistStatus = m_bPlate;
    // Only the single-tube table has a pump reset, so only that form sets its text.
    if (!m_bPlate)
        traits.pumpResetText = "Pump Reset protocol to start";
    return traits;
}

void CZarvoOrbanelSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // 9 shared steps + 1 last = 10. The acquisition is number 5, with 600000 ms; row 5 switches
    // detection on, row 6 waits for the end and switches it off.
    AllocateSteps(10);
    int number = 0;
    for (const StepRecord& step : kSamplingSteps)
        SetStep(++number, step.description, step.ms, step.forced);
    SetStep(10, m_bPlate ? "Current Sample Acquired" : "Ready for Next Sample", 0, false);

    // Single tube: both consumers off, their results ignored (the first answers 1 while the other still runs).
    std::vector<ZarvoStepCall> start =
        m_bPlate ? Join(LasersAndPMs(), {{C::Abort}})
                 : std::vector<ZarvoStepCall>{{C::PMOn, 0}, {C::PMOn, 1}, Ignored(C::DisableDetection),
                                              Ignored(C::DisableCollection), {C::Abort}};
    start.push_back(Ignored(C::RawDataRate, 20000));
    ZarvoStepRow first = Row(W::None, start);
    if (!m_bPlate)
    {
        // The pump reset on the first run and every twentieth.
        first.nextRule = EZarvoStepNext::PumpResetRule;
        // Row 2 waits on the child and drops it before it starts the purge, so the capillary is
        // not drawn on while a pump reset runs.
        first.next = 2;
    }
    // A named vector, because the conditional in row 5 cannot take a braced list as an operand.
    // The plate only enables detection there; the single tube first repeats the capillary call.
    const std::vector<ZarvoStepCall> detection = {{C::EnableDetection}};
    rows = {
        first,
        Row(W::Child, Join({{C::DropChild}}, Capillary(m_bPlate ? 15 : 25))), // no child: starts at once
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, m_bPlate ? detection : Join(Capillary(kSpeed), detection)),
        Row(m_bPlate ? W::PlateAcquisitionEnd : W::DetectionEndWarned, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(m_bPlate ? 500 : 250)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Sampling Protocol Completed")}),
    };
}
} // namespace ZarvoLegacy
