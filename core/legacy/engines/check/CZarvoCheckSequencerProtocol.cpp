/*
 * Runs the complete plate check as fifteen steps, at most one Step call per service tick: tray
 * out, prompt for the sample's place, tray in and loader restart, adjustment, sampling, wash,
 * quick clean, unload. Adjustment, sampling and cleaning are child protocols started through the
 * protocol engine and polled through m_pChild until they end. A step that has to wait returns 0
 * and leaves m_nStepIndex unchanged. A step that sets fails ends the run through Fail, which tells
 * the host and clears the state. Create has to succeed first, since OnService needs both engine
 * and loader.
 */
#include "legacy/engines/check/CZarvoCheckSequencerProtocol.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

namespace ZarvoLegacy
{
namespace
{
// Masks for the loader's status word. kMixing and kWashing have the same values as in
// CZarvoCheckTubePreparation, which tests the same word, so keep them equal.
constexpr int kReady = 0x01, kMixing = 0x04, kTrayOut = 0x08, kWashing = 0x40, kUnloading = 0x100;

intptr_t HostContext()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}
} // namespace

int CZarvoCheckSequencerProtocol::GetProtocolName(std::string& name) const
{
    name = "Zarvo Sequencer";
    return 0;
}

int CZarvoCheckSequencerProtocol::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

int CZarvoCheckSequencerProtocol::Create(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    m_pProtocolEngine = engine->GetProtocolEngine();
    if (!m_pProtocolEngine)
        return 1;
    CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver();
    if (!driver)
        return 1;
    // A null loader does not fail Create; OnService returns 1 for it.
    m_pLoadDriver = driver->GetLoadDriver();
    m_nStepIndex = 0;
    return 0;
}

void CZarvoCheckSequencerProtocol::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    // The children belong to the engine: forgotten, never deleted.
    m_pChild = nullptr;
    m_bBusy = false;
    m_bStopRequest = false;
    m_bQuickCleanRunning = false;
}

void CZarvoCheckSequencerProtocol::Host(ZarvoEngineCallback callback)
{
    if (callback)
        reinterpret_cast<void (*)(intptr_t)>(callback)(HostContext());
}

int CZarvoCheckSequencerProtocol::Fail(int code)
{
    // During a failing step m_bBusy is still true here, so a tick from inside the host's
    // AbortProtocol does not enter Step again. The reset that follows clears it.
    Host(m_pEngine ? m_pEngine->CallAbortProtocol() : nullptr);
    ReinitializeProtocolState();
    return code;
}

void CZarvoCheckSequencerProtocol::DropChild()
{
    if (m_pChild && m_pProtocolEngine)
        m_pProtocolEngine->AbortProtocol(m_pChild);
    m_pChild = nullptr;
}

int CZarvoCheckSequencerProtocol::OnAbort()
{
    // Has to come before ReinitializeProtocolState, which sets m_pChild to null without aborting
    // the child.
    DropChild();
    m_nStatus = kAborted;
    m_nServiceCount = 0;
    ReinitializeProtocolState();
    return 0;
}

int CZarvoCheckSequencerProtocol::OnSuspend()
{
    // No tick would read a pause request: saying so is better than a pause that never happens.
    return 1;
}

int CZarvoCheckSequencerProtocol::OnResume()
{
    m_nStatus = kRunning;
    if (m_pEngine)
        if (ZarvoEngineCallback text = m_pEngine->CallSetPauseResumeBtnText())
            reinterpret_cast<void (*)(intptr_t, bool)>(text)(HostContext(), true);
    return 0;
}

int CZarvoCheckSequencerProtocol::StopWorklist()
{
    // Only notes the request. The next tick that is not turned away as busy aborts the child and
    // goes to the closing steps.
    m_bStopRequest = true;
    return 0;
}

int CZarvoCheckSequencerProtocol::StartChild(const char* name, bool& fails)
{
    CZarvoProtocol* child = nullptr;
    if (const int r = m_pEngine->FindProtocol(name, child))
        return fails = true, r;
    if (!child)
        return fails = true, 1;
    // Set before the start and taken back on a refusal, so that m_pChild does not keep pointing at
    // a protocol that never started.
    m_pChild = child;
    if (const int r = m_pProtocolEngine->StartProtocol(child, 0))
    {
        m_pChild = nullptr;
        return fails = true, r;
    }
    return 0;
}

int CZarvoCheckSequencerProtocol::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return r;
    }
    if (!m_pLoadDriver || !m_pEngine)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // Index 0 marks a new run, and flags left by an earlier one are cleared before they are tested
    // below.
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
        m_bPauseSeen = false;
        m_bStopRequest = false;
        m_bWashAccepted = false;
    }
    // Step calls into the host, for example for the prompt in step 3. A tick that arrives
    // meanwhile must not run the same step a second time.
    if (m_bBusy)
        return 0;
    if (m_bStopRequest)
    {
        // A stopped run still ends in order: with the child gone, step 13 passes straight on to
        // unloading in step 14 and the completion call in step 15.
        DropChild();
        m_bStopRequest = false;
        m_bQuickCleanRunning = false;
        m_nStepIndex = 13;
    }
    m_bBusy = true;
    bool fails = false;
    const int code = Step(m_nStepIndex, fails);
    // The flag decides and not the code: only a step that sets fails goes through Fail.
    if (fails)
        return Fail(code);
    m_bBusy = false;
    if (m_bQuickCleanRunning && (!m_pChild || m_pChild->GetStatus() != kRunning))
        m_bQuickCleanRunning = false;
    return code;
}

int CZarvoCheckSequencerProtocol::Step(int step, bool& fails)
{
    CZarvoLoadDriver& loader = *m_pLoadDriver;
    int word = 0;
    // The loader's status word; a query that fails ends the run.
    const auto status = [&]() -> bool
    {
        // On failure word holds the error code instead of status bits, which is why the steps
        // return word when status() is false.
        if (const int r = loader.GetStatus(word))
        {
            fails = true;
            word = r;
            return false;
        }
        return true;
    };
    // The child's state while the sequencer waits for it: true once it has ended.
    const auto childEnded = [&]() -> bool
    {
        if (!m_pChild)
            return false;
        const int s = m_pChild->GetStatus();
        if (s == kSuspended)
            OnSuspend();
        // A suspended child is waited for like a running one. Any other status counts as ended,
        // whether the child completed or was aborted.
        return s != kSuspended && s != kRunning;
    };
    switch (step)
    {
    case 1:
        m_bWashAccepted = false;
        ++m_nStepIndex;
        return 0;
    case 2:
        // A refused eject is sent again on the next tick.
        if (loader.EjectTray() == 0)
            ++m_nStepIndex;
        return 0;
    case 3:
    {
        if (!status())
            return word;
        if (!(word & kTrayOut))
            return 0;
        int row = 0, column = 0;
        bool answered = false;
        // A host that registered no prompt cannot name the sample: as if cancelled.
        if (ZarvoEngineCallback prompt = m_pEngine->CallPromptZarvoCheckTubes())
            answered = reinterpret_cast<bool (*)(intptr_t, int*, int*)>(prompt)(HostContext(), &row, &column);
        // The tray is sent home before the answer is looked at, so a cancelled prompt does not
        // leave it out.
        if (const int r = loader.HomeTray())
            return fails = true, r;
        if (!answered)
            return fails = true, kPromptCancelled;
        // The position is handed to the engine because the children's tube preparation reads it
        // from there. Row 0 stands for a tube.
        if (auto* check = dynamic_cast<CZarvoCheckAssayEngineKemwa*>(m_pEngine))
            check->SetCheckTubePosition(row, column);
        ++m_nStepIndex;
        return 0;
    }
    case 4:
        if (!status())
            return word;
        if (word & kTrayOut)
            return 0;
        // The restart waits until the tray is in. Neither result is looked at; step 5 waits for
        // the ready bit instead.
        loader.Shutdown();
        loader.Initialize();
        ++m_nStepIndex;
        return 0;
    case 5:
        if (!status())
            return word;
        if (word & kReady)
            ++m_nStepIndex;
        return 0;
    case 6:
        if (!status())
            return word;
        // Readiness and tray position are separate bits: a word of 0x09 satisfies step 5 but holds
        // the run here until 0x08 clears.
        if (!(word & kTrayOut))
            ++m_nStepIndex;
        return 0;
    case 7:
        if (const int r = StartChild("Adjust Settings Protocol", fails))
            return r;
        ++m_nStepIndex;
        return 0;
    case 8:
        m_bPauseSeen = true;
        if (childEnded())
            ++m_nStepIndex;
        return 0;
    case 9:
        if (const int r = StartChild("Sampling Protocol", fails))
            return r;
        // Called after the start, so the host receives the sampling protocol that is already in
        // m_pChild.
        if (ZarvoEngineCallback start = m_pEngine->CallStartSampling())
            reinterpret_cast<void (*)(intptr_t, CZarvoProtocol*)>(start)(HostContext(), m_pChild);
        ++m_nStepIndex;
        return 0;
    case 10:
        if (!childEnded())
            return 0;
        if (!status())
            return word;
        if (m_bWashAccepted && (word & kMixing))
            return 0;
        Host(m_pEngine->CallSamplingRunComplete());
        ++m_nStepIndex;
        return 0;
    case 11:
        // A refused wash does not end the run; step 12 then skips its wait.
        m_bWashAccepted = loader.WashBoth(0, 1, 2) == 0;
        ++m_nStepIndex;
        return 0;
    case 12:
    {
        if (m_bWashAccepted)
        {
            if (!status())
                return word;
            if (word & kWashing)
                return 0;
        }
        // Set before the start, so the next tick waits for the cleaning and does not start it
        // again.
        m_nStepIndex = 13;
        m_pChild = nullptr;
        CZarvoProtocol* clean = nullptr;
        if (const int r = m_pEngine->FindProtocol("Quick Clean Protocol", clean))
            return fails = true, r;
        if (!clean)
            return fails = true, 1;
        // The default tube has to be chosen between finding and starting the protocol, a gap that
        // StartChild does not offer.
        if (auto* plate = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(clean))
            plate->UseDefaultTube(true);
        m_pChild = clean;
        if (const int r = m_pProtocolEngine->StartProtocol(clean, 0))
        {
            m_pChild = nullptr;
            return fails = true, r;
        }
        m_bQuickCleanRunning = true;
        return 0;
    }
    case 13:
        // After a stop request there is no child, and the step passes at once.
        if (m_pChild)
        {
            const int s = m_pChild->GetStatus();
            if (s == kSuspended)
                OnSuspend();
            if (s == kSuspended || s == kRunning)
                return 0;
            m_pChild = nullptr;
        }
        ++m_nStepIndex;
        return 0;
    case 14:
        // A refused unload ends the run, whereas a refused eject in step 2 is tried again.
        if (const int r = loader.UnloadTray())
            return fails = true, r;
        ++m_nStepIndex;
        return 0;
    case 15:
        if (!status())
            return word;
        if (word & kUnloading)
            return 0;
        m_bBusy = false;
        // The host hears of the completion only after the unloading bit has cleared, and before
        // the run's state is reset.
        Host(m_pEngine->CallCheckSequencerProtocolComplete());
        ReinitializeProtocolState();
        return 0;
    }
    return 0;
}
} // namespace ZarvoLegacy
