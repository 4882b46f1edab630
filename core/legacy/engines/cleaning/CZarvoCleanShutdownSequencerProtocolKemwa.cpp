#include "legacy/engines/cleaning/CZarvoCleanShutdownSequencerProtocolKemwa.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

namespace ZarvoLegacy
{
namespace
{
// The loader's status bits.
constexpr int kReady = 0x01, kLoading = 0x02, kMixing = 0x04, kTrayOut = 0x08, kUnloading = 0x100;
// GetTrayPosition while a position request is under way.
constexpr int kPositionPending = 5;

intptr_t Host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}
} // namespace

using S = CZarvoCleanShutdownSequencerProtocolKemwa;

// One row per state, 1 to 20; the clean and the rinse share their waits.
const S::Handler S::kRows[S::kStates] = {
    &S::EjectIfIn,  &S::AskAndHome, &S::RestartLink, &S::WaitReady,  &S::LoadCurrent,
    &S::WaitLoaded, &S::StartClean, &S::WaitChild,   &S::CleanMixer, &S::WaitMixed,
    &S::LoadNext,   &S::WaitLoaded, &S::StartRinse,  &S::WaitChild,  &S::CleanMixer,
    &S::WaitMixed,  &S::LoopOnce,   &S::Unload,      &S::WaitUnloaded, &S::Complete,
};

CZarvoCleanShutdownSequencerProtocolKemwa::~CZarvoCleanShutdownSequencerProtocolKemwa()
{
    // The child is one of the engine's own protocols: forgotten, never deleted here (it ends its own timer).
    m_pChildProtocol = nullptr;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Zarvo Sequencer";
    return 0;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::Create(CZarvoAssayEngine* engine)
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
    m_pLoadDriver = driver->GetLoadDriver();
    m_nCurrentTube = 0;
    m_nStepIndex = 0;
    m_nIndex = 0;
    std::string name;
    engine->GetName(name);
    m_bCheckEngine = name == "Check";
    m_bCleanEngine = name == "Clean and Shutdown";
    return 0;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::Fail(int code)
{
    if (m_pEngine)
        if (ZarvoEngineCallback abort = m_pEngine->CallAbortProtocol())
            reinterpret_cast<void (*)(intptr_t)>(abort)(Host());
    ReinitializeProtocolState();
    m_bBusy = false;
    return code;
}

void CZarvoCleanShutdownSequencerProtocolKemwa::DropChild()
{
    if (m_pChildProtocol && m_pProtocolEngine)
        m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
    // The child is the engine's: forgotten, never deleted here.
    m_pChildProtocol = nullptr;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
    {
        ReinitializeProtocolState();
        return r;
    }
    if (!m_pLoadDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    if (m_nStepIndex == 0)
    {
        m_nStepIndex = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
        m_bStopRequest = false;
        m_nIndex = -1;
    }
    // A tick that comes while another works (a host call-back that pumps events) does nothing.
    if (m_bBusy)
        return 0;
    if (m_bStopRequest)
    {
        DropChild();
        m_bStopRequest = false;
        m_nStepIndex = kUnloadState;
    }
    if (m_nStepIndex < 1 || m_nStepIndex > kStates)
        return 0;
    m_bBusy = true;
    const Outcome outcome = (this->*kRows[m_nStepIndex - 1])();
    switch (outcome.kind)
    {
    case EOutcome::Next:
        ++m_nStepIndex;
        break;
    case EOutcome::Stay:
        break;
    case EOutcome::Loop:
        m_nStepIndex = 5;
        break;
    case EOutcome::Fail:
        return Fail(outcome.code);
    case EOutcome::Done:
        break;
    }
    m_bBusy = false;
    return 0;
}

bool CZarvoCleanShutdownSequencerProtocolKemwa::LoaderStatus(int& word, Outcome& failed)
{
    word = 0;
    if (const int r = m_pLoadDriver->GetStatus(word))
    {
        failed = {EOutcome::Fail, r};
        return false;
    }
    return true;
}

// 1: the tray out, unless it is out already.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::EjectIfIn()
{
    int row = 0, column = 0;
    char height = 0;
    const int r = m_pLoadDriver->GetTrayPosition(row, column, height);
    if (r == kPositionPending)
        return {EOutcome::Stay};
    if (r != 0)
        return {EOutcome::Fail, r};
    if (row == -1 && column == -1)
        return {EOutcome::Next};
    if (const int e = m_pLoadDriver->EjectTray())
        return {EOutcome::Fail, e};
    return {EOutcome::Next};
}

// A tray that stood out before the run was found so by the position read, which sets no "tray out" bit.
bool CZarvoCleanShutdownSequencerProtocolKemwa::TrayFoundOut()
{
    int row = 0, column = 0;
    char height = 0;
    return m_pLoadDriver->GetTrayPosition(row, column, height) == 0 && row == -1 && column == -1;
}

// 2: with the tray out, the operator's answer; the tray goes home either way.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::AskAndHome()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if (!(word & kTrayOut) && !TrayFoundOut())
        return {EOutcome::Stay};
    // A host that cannot be asked has not said yes.
    bool answer = false;
    if (ZarvoEngineCallback ask = m_pEngine ? m_pEngine->CallLoadSampleMsg() : nullptr)
        answer = reinterpret_cast<bool (*)(intptr_t)>(ask)(Host());
    if (const int r = m_pLoadDriver->HomeTray())
        return {EOutcome::Fail, r};
    if (!answer)
        return {EOutcome::Fail, kPromptCancelled};
    m_nCurrentTube = kFirstTube;
    return {EOutcome::Next};
}

// 3: the tray in, the link restarted. The home must have completed (ready again): a tray found out by its
// position never had the "tray out" bit, and the restart empties the queue the home may still be in.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::RestartLink()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if ((word & kTrayOut) || !(word & kReady))
        return {EOutcome::Stay};
    m_pLoadDriver->StopTrayPolling();
    m_pLoadDriver->RestartTrayLink();
    return {EOutcome::Next};
}

// 4: the loader ready.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::WaitReady()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if (!(word & kReady))
        return {EOutcome::Stay};
    m_nCurrentTube = kFirstTube;
    return {EOutcome::Next};
}

// 5: the current tube to the capillary.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::LoadCurrent()
{
    if (m_pLoadDriver->SelectLoadTube(m_nCurrentTube) != 0 || m_pLoadDriver->LoadTube(m_nCurrentTube) != 0)
        return {EOutcome::Fail, 1};
    return {EOutcome::Next};
}

// 6 and 12: the load done; the host shown the tube.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::WaitLoaded()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if (word & kLoading)
        return {EOutcome::Stay};
    if (ZarvoEngineCallback show = m_pEngine ? m_pEngine->CallShowSlectedWell() : nullptr)
        reinterpret_cast<void (*)(intptr_t, int, int)>(show)(Host(), 0, m_nCurrentTube);
    return {EOutcome::Next};
}

S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::StartChild(const char* name)
{
    CZarvoProtocol* child = nullptr;
    if (const int r = m_pEngine->FindProtocol(name, child))
        return {EOutcome::Fail, r};
    if (!child)
        return {EOutcome::Fail, 1};
    m_pChildProtocol = child;
    if (const int r = m_pProtocolEngine->StartProtocol(child, 0))
        return {EOutcome::Fail, r};
    return {EOutcome::Next};
}

// 7.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::StartClean()
{
    return StartChild("Clean Protocol");
}

// 13.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::StartRinse()
{
    return StartChild("Rinse Protocol");
}

// 8 and 14: until the child has ended, however it ended.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::WaitChild()
{
    if (!m_pChildProtocol)
        return {EOutcome::Stay};
    const int status = m_pChildProtocol->GetStatus();
    if (status == kSuspended)
    {
        OnSuspend();
        return {EOutcome::Stay};
    }
    if (status == kRunning)
        return {EOutcome::Stay};
    return {EOutcome::Next};
}

// 9 and 15: the mixer rinsed with the tube three below the current one.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::CleanMixer()
{
    const int mixer = m_nCurrentTube - kMixerOffset;
    ZarvoDriverCallbacks::ShowProtocolStatusMsg("Cleaning Mixer...", 0, 0);
    if (const int r = m_pLoadDriver->SelectMixTube(mixer))
        return {EOutcome::Fail, r};
    if (const int r = m_pLoadDriver->MixTube(mixer, kMixSpeed, kMixTime))
        return {EOutcome::Fail, r};
    return {EOutcome::Next};
}

// 10 and 16.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::WaitMixed()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if (word & kMixing)
        return {EOutcome::Stay};
    return {EOutcome::Next};
}

// 11: the next tube.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::LoadNext()
{
    ++m_nCurrentTube;
    return LoadCurrent();
}

// 17: after the first pair the clean again on the rinse's tube; after the second, the end.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::LoopOnce()
{
    return m_nCurrentTube == kLastTube ? Outcome{EOutcome::Next} : Outcome{EOutcome::Loop};
}

// 18.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::Unload()
{
    if (const int r = m_pLoadDriver->UnloadTray())
        return {EOutcome::Fail, r};
    return {EOutcome::Next};
}

// 19.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::WaitUnloaded()
{
    int word = 0;
    Outcome failed{EOutcome::Fail};
    if (!LoaderStatus(word, failed))
        return failed;
    if (word & kUnloading)
        return {EOutcome::Stay};
    return {EOutcome::Next};
}

// 20.
S::Outcome CZarvoCleanShutdownSequencerProtocolKemwa::Complete()
{
    ReinitializeProtocolState();
    m_bBusy = false;
    if (ZarvoEngineCallback complete = m_pEngine ? m_pEngine->CallSequencerProtocolComplete() : nullptr)
        reinterpret_cast<void (*)(intptr_t, bool)>(complete)(Host(), false);
    return {EOutcome::Done};
}

int CZarvoCleanShutdownSequencerProtocolKemwa::OnSuspend()
{
    return kPauseRefused;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::OnResume()
{
    CZarvoProtocol::OnResume();
    if (ZarvoEngineCallback text = m_pEngine ? m_pEngine->CallSetPauseResumeBtnText() : nullptr)
        reinterpret_cast<void (*)(intptr_t, bool)>(text)(Host(), true);
    m_bBusy = false;
    return 0;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::OnAbort()
{
    DropChild();
    m_nStatus = kAborted;
    m_nServiceCount = 0;
    ReinitializeProtocolState();
    m_bBusy = false;
    return 0;
}

int CZarvoCleanShutdownSequencerProtocolKemwa::StopWorklist()
{
    m_bStopRequest = true;
    return 0;
}
} // namespace ZarvoLegacy
