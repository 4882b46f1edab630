/*
 * Builds the step tables of the adjust-settings and sampling runs, and carries the check sample
 * through wash, mix and load for the plate forms. BuildTable sets the step records by 1-based
 * number and fills rows in the same order, so both lists must keep the same length. In the plate
 * forms PrepareSample drives AdvanceTubePreparation, which does one Stage per call, and WaitHook
 * repeats this between replicates. They share the preparation's counter, which has to be back at 0
 * before the next sample is prepared. A loader refusal that ends the run resets it and calls the
 * host's AbortProtocol.
 */
#include "legacy/engines/check/CZarvoCheckProtocols.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"

namespace ZarvoLegacy
{
namespace
{
using W = EZarvoStepWait;
using C = EZarvoStepCall;
constexpr int kWasteBit = CZarvoRunDriver::kWaste, kCapillaryBit = CZarvoRunDriver::kCapillaryRun;

// Sets the third member to false, while an entry written as {C::Abort} leaves it at its default.
// Look at that default before swapping one spelling for the other.
ZarvoStepCall Ignored(C call, int arg = 0)
{
    return ZarvoStepCall{call, arg, false, {}};
}
ZarvoStepCall Text(const char* text)
{
    return ZarvoStepCall{C::LogText, 0, false, text};
}
// The rate is set before the flow is prepared and started. In the tables below, the row after a
// waste start waits on kWasteBit.
std::vector<ZarvoStepCall> Waste(int rate)
{
    return {{C::FlowRate, rate}, {C::PrepareWaste}, {C::StartWaste}};
}
std::vector<ZarvoStepCall> Capillary(int rate)
{
    return {{C::FlowRate, rate}, {C::PrepareCapillary}, {C::StartCapillary}};
}
// The meaning of bit depends on the wait: a mask such as kWasteBit for W::StatusBit, a status
// value for W::Child. The other waits leave it 0.
ZarvoStepRow Row(W wait, std::vector<ZarvoStepCall> calls, bool logged = true, int bit = 0)
{
    ZarvoStepRow row;
    row.wait = wait;
    row.bit = bit;
    row.logged = logged;
    row.calls = std::move(calls);
    return row;
}

// A host call-back with the library's host context first; nothing when the host registered none.
template <typename... Args> void CallHost(ZarvoEngineCallback callback, Args... args)
{
    // The function type is built from the argument types deduced at the call: two int arguments
    // call a void (intptr_t, int, int). Passing another type changes that signature without a
    // compile error, so the arguments must match the host's function exactly.
    if (callback)
        reinterpret_cast<void (*)(intptr_t, Args...)>(callback)(CZarvoLibraryContext::Instance().GetHostContext(),
                                                                args...);
}

// A step record: description, time allocated (ms), forced-next allowed.
struct StepRecord
{
    const char* description;
    int ms;
    bool forced;
};

// The adjustment's eight steps; the two instruments differ in the first.
std::vector<StepRecord> AdjustSteps(const char* first)
{
    // Both adjustment tables supply eight rows for these eight records. A step added here needs a
    // row at the same place in each of them.
    return {{first, 0, false},
            {"Waste Cycle", 10000, false},
            {"End of Waste Cycle", 1000, false},
            {"Establishing Steady Flow", 10000, false},
            {"Setting Thresholds...", 3000, false},
            {"Thresholds Set", 100, false},
            {"Waste Cycle", 10000, false},
            {"Ready for 1st Replicate", 0, false}};
}

// The sampling run's 21 steps. On the plate "Calculating..." follows the first and the third acquisition at
// once, the second after 1 s.
std::vector<StepRecord> SamplingSteps(bool plate)
{
    const char* const ready[3] = {"Ready for the 1st Replicate", "Ready for the 2nd Replicate",
                                  "Ready for the 3rd Replicate"};
    std::vector<StepRecord> steps;
    // Seven records per replicate give 21. The next replicate's title stands twice, at the end of
    // one replicate and the start of the following one: steps 7 and 8 both read "Ready for the 2nd
    // Replicate".
    for (int replicate = 0; replicate < 3; ++replicate)
    {
        steps.push_back({ready[replicate], 1000, false});
        steps.push_back({"Establish Steady Flow", 10000, false});
        // Steps 3, 10 and 17 are the only records of the run with forced set.
        steps.push_back({"Acquiring...", 60000, true});
        // On the plate, steps 4 and 18 get 0 ms and step 11 gets 1000; on the single tube all
        // three get 1000.
        steps.push_back({"Acquisition Complete", plate && replicate != 1 ? 0 : 1000, false});
        steps.push_back({"Calculating...", 1000, false});
        steps.push_back({"Waste Cycle", 10000, false});
        steps.push_back({replicate < 2 ? ready[replicate + 1] : "End of 3rd Replicate", 0, false});
    }
    return steps;
}

// The 21 steps of both sampling runs: three replicates of steady flow, acquisition, stop and waste.
std::vector<ZarvoStepRow> SamplingRows(int wasteRate, ZarvoStepRow first, W pause)
{
    // The caller's first row is step 1 and takes the place a pause has in the later replicates.
    // Replicate 0 fills steps 1 to 7, replicate 1 steps 8 to 14 and replicate 2 steps 15 to 21,
    // matching SamplingSteps.
    std::vector<ZarvoStepRow> rows = {first};
    for (int replicate = 0; replicate < 3; ++replicate)
    {
        if (replicate > 0)
            rows.push_back(Row(pause, {Ignored(C::RawDataRate, 20000)}, false));
        rows.push_back(Row(W::Time, Capillary(5)));
        // Detection hangs on the capillary status bit and not on elapsed time.
        rows.push_back(Row(W::StatusBit, {{C::EnableDetection}}, true, kCapillaryBit));
        rows.push_back(Row(W::DetectionEnd, {{C::DisableDetection}}));
        rows.push_back(Row(W::Time, {{C::Abort}}));
        rows.push_back(Row(W::Time, Waste(wasteRate)));
        // The last replicate has no such row: the closing row waits on the same bit and adds
        // Reinitialize, which keeps the total at 21.
        if (replicate < 2)
            rows.push_back(Row(W::StatusBit, {{C::Abort}}, true, kWasteBit));
    }
    rows.push_back(Row(W::StatusBit, {Ignored(C::Abort), {C::Reinitialize}, Text("Sampling Protocol completed")}, true,
                       kWasteBit));
    return rows;
}
} // namespace

// ---- the check sample's preparation ----

void CZarvoCheckTubePreparation::Reset()
{
    m_nCounter = 0;
    m_bBusy = false;
    m_bAccepted = false;
    // The next run reads the check sample's place from the engine again.
    m_nRow = m_nColumn = 0;
}

void CZarvoCheckTubePreparation::ReadPosition(CZarvoAssayEngine* engine)
{
    m_nRow = m_nColumn = 0;
    // An engine that is null or not an IZarvoCheckTubeSource leaves row and column at 0, which the
    // mix and load stages take as tube 0.
    if (auto* source = dynamic_cast<IZarvoCheckTubeSource*>(engine))
    {
        m_nRow = source->GetCheckTubeRow();
        m_nColumn = source->GetCheckTubeColumn();
    }
}

int CZarvoCheckTubePreparation::AdvanceTubePreparation(CZarvoAssayEngine* engine, CZarvoLoadDriver* loader)
{
    // A call that arrives while a stage is running, for instance from the host call-back in stage
    // 5, returns 0 and leaves the counter alone.
    if (m_bBusy)
        return 0;
    if (m_nCounter == 0)
        m_nCounter = 1;
    // Counter 7 means done, and 8 is the mark WaitHook sets while it waits for a forced next.
    // Neither may start a stage.
    if (m_nCounter > 6)
        return 0;
    if (!loader)
    {
        Reset();
        return 1;
    }
    m_bBusy = true;
    const int result = Stage(engine, loader);
    m_bBusy = false;
    // The counter returns to 0, so a later call begins with the wash again instead of repeating
    // the refused stage.
    if (result != 0)
        Reset();
    return result;
}

// A case either does its work and moves the counter on, or returns 0 with the counter unchanged
// and is entered again on the next tick. A non-zero result ends the preparation.
int CZarvoCheckTubePreparation::Stage(CZarvoAssayEngine* engine, CZarvoLoadDriver* loader)
{
    // A wait on the loader: true while bit is set; a status that cannot be read ends the run.
    const auto waiting = [&](int bit, int& code)
    {
        int word = 0;
        code = loader->GetStatus(word);
        // A true result implies that code is 0, so a caller that returns code while the bit is set
        // reports no error and stays in its stage.
        return code == 0 && (word & bit) != 0;
    };
    int code = 0;
    switch (m_nCounter)
    {
    case 1:
        // The plate adjustment reads the position here, the plate sampling only in stage 3.
        if (m_Rules.readPositionAt == 1)
            ReadPosition(engine);
        // A refused wash is not an error: m_bAccepted stays false and stage 2 passes without
        // waiting.
        m_bAccepted = loader->WashBoth(0, 1, 2) == 0;
        m_nCounter = 2;
        return 0;
    case 2:
    case 4:
        if (m_bAccepted)
        {
            // Stage 2 looks at 0x40 and stage 4 at 0x04, so a status word of 0x04 lets stage 2 go
            // on but holds stage 4. The call to waiting must stand first in the condition, because
            // it sets the code tested after it.
            if (waiting(m_nCounter == 2 ? kWashing : kMixing, code) || code != 0)
                return code;
        }
        ++m_nCounter;
        return 0;
    case 3:
    {
        if (m_Rules.readPositionAt == 3)
            ReadPosition(engine);
        // Cleared before the selection, so that a skipped mix does not leave the wash's answer for
        // stage 4 to wait on.
        m_bAccepted = false;
        const bool well = m_nRow != 0;
        // Row 2, column 3 gives (2 - 1) x 12 + 3 - 1 = 14. For row 0 the value has no meaning, and
        // the tube calls take m_nColumn instead.
        const int index = WellIndex(m_nRow, m_nColumn);
        const int selected = well ? loader->SelectMixWell(0, index) : loader->SelectMixTube(m_nColumn);
        // Plate sampling ends here with 1, not with the loader's code. Plate adjustment goes on
        // and loads the sample unmixed.
        if (selected != 0 && m_Rules.refusedSelectEnds)
            return 1;
        // A mix refused after an accepted selection does not end the run under either rule; stage
        // 4 then has nothing to wait for.
        if (selected == 0)
            m_bAccepted = (well ? loader->MixWell(0, index, 1, 2) : loader->MixTube(m_nColumn, 1, 2)) == 0;
        m_nCounter = 4;
        return 0;
    }
    case 5:
    {
        const bool well = m_nRow > 0;
        const int index = WellIndex(m_nRow, m_nColumn);
        // Unlike the wash and the mix, a refused load selection or load ends the run, with the
        // loader's own code.
        if (const int r = well ? loader->SelectLoadWell(0, index) : loader->SelectLoadTube(m_nColumn))
            return r;
        if (const int r = well ? loader->LoadWell(0, index) : loader->LoadTube(m_nColumn))
            return r;
        // The host is told once the loader has accepted the load, before the loading has finished.
        // For a tube it receives row 0.
        CallHost(engine ? engine->CallShowSlectedWell() : nullptr, m_nRow, m_nColumn);
        m_nCounter = 6;
        return 0;
    }
    case 6:
        if (waiting(kLoading, code) || code != 0)
            return code;
        m_nCounter = kDone;
        return 0;
    }
    return 0;
}

// ---- the plate forms ----

int CZarvoCheckPlateStepProtocol::Create(CZarvoAssayEngine* engine)
{
    // The base Create comes first because m_pInstrumentDriver is used right after it. A null
    // loader passes here and makes the first preparation tick return 1.
    if (const int r = CZarvoStepProtocol::Create(engine))
        return r;
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    return 0;
}

void CZarvoCheckPlateStepProtocol::ReinitializeProtocolState()
{
    CZarvoStepProtocol::ReinitializeProtocolState();
    // Without this reset, a run stopped in mid-preparation would leave its counter behind, and the
    // next run would carry on from that stage instead of washing first.
    m_Preparation.Reset();
}

bool CZarvoCheckPlateStepProtocol::PrepareSample(int& code)
{
    code = 0;
    // The call that brings the counter to 7 still returns false. The sample is reported ready on
    // the call after it, the seventh at the earliest.
    if (m_Preparation.Counter() < CZarvoCheckTubePreparation::kDone)
    {
        if ((code = m_Preparation.AdvanceTubePreparation(m_pEngine, m_pLoadDriver)) != 0)
        {
            // The run is reset before the host hears of it, so a call made from within
            // AbortProtocol meets a cleared preparation.
            ReinitializeProtocolState();
            CallHost(m_pEngine->CallAbortProtocol());
        }
        return false;
    }
    m_Preparation.SetCounter(0);
    return true;
}

// ---- single-tube adjustment ----

int CZarvoCheckAdjustSettingsProtocol::GetProtocolName(std::string& name) const
{
    // The sequencer passes this exact text to FindProtocol, and the plate form returns the same
    // name. Change it in all three places or in none.
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoCheckAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCheckAdjustSettingsProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    traits.tubeAdjust = true;
    traits.clearLatchOnStart = false;
    return traits;
}

void CZarvoCheckAdjustSettingsProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    const std::vector<StepRecord> steps =
        AdjustSteps("MSG::Please Load Diluent. ##TITLE::Ready for ZarvoCheck Test ");
    AllocateSteps(int(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        SetStep(int(i) + 1, steps[i].description, steps[i].ms, steps[i].forced);

    // The raw data rate is 3000 here; sampling sets 20000 in its first row and again at both
    // pauses.
    ZarvoStepRow first = Row(W::None,
                             {Text("Ready for ZarvoCheck Test"), {C::LaserOn, 0}, {C::PMOn, 0}, {C::PMOn, 1},
                              {C::DisableDetection}, {C::DisableCollection}, {C::Abort}, Ignored(C::RawDataRate, 3000)},
                             false);
    first.before = {Text("AdjustSettings Protocol Started")};
    first.nextRule = EZarvoStepNext::PumpResetPending;
    first.next = 2;
    // The child that step 2 waits on is dropped before the waste flow starts.
    std::vector<ZarvoStepCall> second = {{C::DropChild}};
    for (const ZarvoStepCall& c : Waste(250))
        second.push_back(c);
    rows = {
        first,
        // Without a child the status counts as 4: step 2 waits for the operator to confirm the prompt.
        Row(W::Child, second, true, 4),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(5)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}, {C::Abort}}),
        Row(W::Time, Waste(250)),
        Row(W::StatusBit, {Ignored(C::Abort), {C::Reinitialize}, Text("AdjustSettings Protocol completed")}, true,
            kWasteBit),
    };
}

// ---- plate adjustment ----

CZarvoCheckAdjustSettingsProtocolKemwa::CZarvoCheckAdjustSettingsProtocolKemwa()
    : CZarvoCheckPlateStepProtocol({1, false})
{
}

int CZarvoCheckAdjustSettingsProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoCheckAdjustSettingsProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

bool CZarvoCheckAdjustSettingsProtocolKemwa::Prepare()
{
    int code = 0;
    if (!PrepareSample(code))
        return false;
    // Reached only on the tick that reports the sample ready. After a failed preparation the host
    // gets AbortProtocol instead.
    CallHost(m_pEngine->CallStartAdjustSettings());
    return true;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCheckAdjustSettingsProtocolKemwa::Traits() const
{
    ZarvoStepTableTraits traits;
    // This is the class's own constant, 500000, five times the single-tube value.
    traits.baselineBytes = kBaselineBytes;
    traits.worklistStatus = true;
    return traits;
}

void CZarvoCheckAdjustSettingsProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    const std::vector<StepRecord> steps = AdjustSteps("Ready to Start");
    AllocateSteps(int(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        SetStep(int(i) + 1, steps[i].description, steps[i].ms, steps[i].forced);

    ZarvoStepRow first = Row(W::None, {{C::LaserOn, 0}, {C::PMOn, 0}, {C::PMOn, 1}, {C::Abort}});
    first.before = {Text("AdjustSettings Protocol Started")};
    rows = {
        first,
        // Step 1 asks for no confirmation: step 2 follows on the next tick.
        Row(W::None, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, Capillary(5)),
        Row(W::StatusBit, {{C::BaselineStart}}, true, kCapillaryBit),
        Row(W::TimeTopUp, {{C::BaselineFind}, {C::Abort}}),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit,
            {Ignored(C::Abort), {C::Reinitialize}, {C::AdjustCompleteCallback}, Text("AdjustSettings Protocol Completed")},
            true, kWasteBit),
    };
}

// ---- single-tube sampling ----

int CZarvoCheckSamplingProtocol::GetProtocolName(std::string& name) const
{
    // This text is also a FindProtocol key of the sequencer, shared with the plate form.
    name = "Sampling Protocol";
    return 0;
}

int CZarvoCheckSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCheckSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.takesSample = true;
    // Once the syringe read empty its position is not watched again in this object's life.
    traits.clearLatchOnStart = false;
    return traits;
}


void CZarvoCheckSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    const std::vector<StepRecord> steps = SamplingSteps(false);
    AllocateSteps(int(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        SetStep(int(i) + 1, steps[i].description, steps[i].ms, steps[i].forced);
    ZarvoStepRow first = Row(W::None, {{C::PMOn, 0}, {C::PMOn, 1}, {C::DisableDetection}, {C::DisableCollection},
                                       Ignored(C::RawDataRate, 20000)});
    first.before = {Text("Sampling Protocol Started")};
    rows = SamplingRows(250, first, W::ForcedOnly);
}

// ---- plate sampling ----

CZarvoCheckSamplingProtocolKemwa::CZarvoCheckSamplingProtocolKemwa() : CZarvoCheckPlateStepProtocol({3, true}) {}

int CZarvoCheckSamplingProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoCheckSamplingProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCheckSamplingProtocolKemwa::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.takesSample = true;
    traits.clearLatchOnStart = false;
    return traits;
}

bool CZarvoCheckSamplingProtocolKemwa::Prepare()
{
    int code = 0;
    // The code is not passed on: when it is non-zero, PrepareSample has already reset the run and
    // told the host.
    return PrepareSample(code);
}

bool CZarvoCheckSamplingProtocolKemwa::WaitHook(int /*step*/, int& code)
{
    code = 0;
    // The counter takes a pause through three phases: 0 to 6 prepare the sample, 7 tells the host,
    // 8 waits for the forced next. Step 8 starts from 0 because Prepare left it there, and step 15
    // because the pause at step 8 did.
    const int counter = m_Preparation.Counter();
    if (counter < CZarvoCheckTubePreparation::kDone)
    {
        // The result is false in this branch, as the counter is below kDone on entry; a refusal
        // reaches the caller through code.
        PrepareSample(code);
        return false;
    }
    if (counter == CZarvoCheckTubePreparation::kDone)
    {
        // The counter moves to 8 before the host is called, so a tick from inside the call-back
        // does not announce the replicate twice.
        m_Preparation.SetCounter(counter + 1);
        CallHost(m_pEngine->CallStartingNextReplicate());
        return false;
    }
    if (!m_bForcedNextStep)
        return false;
    m_Preparation.SetCounter(0);
    return true;
}

void CZarvoCheckSamplingProtocolKemwa::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    const std::vector<StepRecord> steps = SamplingSteps(true);
    AllocateSteps(int(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        SetStep(int(i) + 1, steps[i].description, steps[i].ms, steps[i].forced);
    ZarvoStepRow first =
        Row(W::None, {{C::LaserOn, 0}, {C::PMOn, 0}, {C::PMOn, 1}, {C::Abort}, Ignored(C::RawDataRate, 20000)});
    first.before = {Text("Sampling Protocol Started")};
    // Waste runs at 500 here against 250 on the single tube, and W::Hook sends both pauses through
    // WaitHook.
    rows = SamplingRows(500, first, W::Hook);
}
} // namespace ZarvoLegacy
