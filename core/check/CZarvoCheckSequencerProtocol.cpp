#include "check/CZarvoCheckSequencerProtocol.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/CZarvoHandleRegistry.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoCheckWash.h"
#include "worklist/CZarvoWorklist.h"
#include "runner/ZarvoProtocolNames.h"

namespace
{
// The tray's state bits.
using Tray = CZarvoLoadDriverTivan96;

using namespace ZarvoProtocolNames;

intptr_t Host()
{
    return CZarvoAssayEngine::GetHostContext();
}
} // namespace

CZarvoCheckSequencerProtocol::CZarvoCheckSequencerProtocol() : CZarvoSequencerProtocol(QStringLiteral("2.5"))
{
}

CZarvoCheckSequencerProtocol::~CZarvoCheckSequencerProtocol() = default;

void CZarvoCheckSequencerProtocol::AbortChild()
{
    if (m_pChildProtocol && m_pProtocolEngine)
        m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
    m_pChildProtocol = nullptr;
}

int CZarvoCheckSequencerProtocol::OnAbort()
{
    AbortChild();
    m_nStatus = ProtocolEnded;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    ReinitializeProtocolState();
    return 0;
}

// The operator's refusal ends the run through here as well, so the host hears of it once only.
int CZarvoCheckSequencerProtocol::Fail(int code)
{
    if (m_pEngine)
    {
        if (ZarvoAbortProtocolCallback abort = m_pEngine->CallAbortProtocol())
            abort(Host());
    }
    ReinitializeProtocolState();
    m_bBusy = false;
    return code;
}

// Thread 0: the protocol engine's own timer services the child.
int CZarvoCheckSequencerProtocol::StartChild(const QString& name, bool useDefaultTube)
{
    return LaunchChild(name, useDefaultTube, 0);
}

// The base sequencer's suspension only takes effect at its own pause points, which this tick never
// reaches: the protocol's own suspension is used so that the host sees the check as paused.
bool CZarvoCheckSequencerProtocol::ChildEnded()
{
    if (!m_pChildProtocol)
        return true;
    const int status = m_pChildProtocol->GetStatus();
    if (status == ProtocolSuspended)
    {
        CZarvoProtocol::OnSuspend();
        return false;
    }
    return status != ProtocolRunning;
}

int CZarvoCheckSequencerProtocol::Wash()
{
    m_bWashAccepted = ZarvoCheckWash(*m_pLoadDriver, m_pEngine) == 0;
    return 0;
}

int CZarvoCheckSequencerProtocol::OnService()
{
    if (const int result = ServiceOrReset(m_pLoadDriver && m_pEngine && m_pProtocolEngine))
        return result;
    if (m_nCurrentStepNumber == 0)
    {
        m_nCurrentStepNumber = 1;
        m_bBusy = m_bForcedNextStep = m_bEndRequested = m_bWashAccepted = false;
    }
    // Set for the whole tick: a host dialog opened from it cannot let the next tick in.
    if (m_bBusy)
        return 0;
    if (m_bEndRequested)
    {
        AbortChild();
        m_bEndRequested = false;
        m_nCurrentStepNumber = 13;
    }
    m_bBusy = true;
    bool advance = true;
    if (const int code = Step(advance))
        return Fail(code);
    if (m_nStatus == ProtocolIdle) // the run ended inside the step
        return 0;
    if (advance)
        ++m_nCurrentStepNumber;
    m_bBusy = false;
    return 0;
}

int CZarvoCheckSequencerProtocol::Step(bool& advance)
{
    const bool automation = m_pEngine->GetAutomationMode();
    long state = 0;
    auto status = [&]() { return m_pLoadDriver->GetStatus(state); };
    switch (m_nCurrentStepNumber)
    {
    case 1:
        m_bWashAccepted = false;
        return 0;
    case 2:
        if (!automation && m_pLoadDriver->EjectTray() != 0)
            advance = false;
        return 0;
    case 3:
    {
        if (const int code = status())
            return code;
        CZarvoWorklist* worklist = m_pEngine->GetActiveWorklist();
        int row = 0;
        int column = 0;
        if (automation && worklist)
        {
            worklist->GetAdjustSettingsWellName(row, column);
            if (state & Tray::kTrayEjected)
            {
                if (const int code = m_pLoadDriver->HomeTray())
                    return code;
            }
        }
        else
        {
            if (!automation && !(state & Tray::kTrayEjected))
            {
                advance = false;
                return 0;
            }
            long chosenRow = 0;
            long chosenColumn = 0;
            ZarvoWellSelectionCallback prompt = m_pEngine->CallPromptZarvoCheckTubes();
            const bool accepted = prompt && prompt(Host(), chosenRow, chosenColumn);
            if (const int code = m_pLoadDriver->HomeTray())
                return code;
            if (!accepted)
                return Fail(0);
            row = static_cast<int>(chosenRow);
            column = static_cast<int>(chosenColumn);
        }
        if (auto* check = m_pEngine->GetInstrumentCheckEngine())
            check->SetAdjustSettingsPosition(row, column);
        return 0;
    }
    case 4:
    case 5:
    case 6:
    {
        if (const int code = status())
            return code;
        const bool waiting =
            m_nCurrentStepNumber == 5 ? !(state & Tray::kTrayReady) : (state & Tray::kTrayEjected) != 0;
        if (waiting)
        {
            advance = false;
            return 0;
        }
        if (m_nCurrentStepNumber == 4)
        {
            m_pLoadDriver->Shutdown();
            m_pLoadDriver->Initialize();
        }
        // The check's adjust settings run inside its sampling protocol's preparation.
        if (m_nCurrentStepNumber == 6)
            m_nCurrentStepNumber = 8;
        return 0;
    }
    case 7:
        return StartChild(kAdjustSettings, false);
    case 8:
    case 13:
        if (!ChildEnded())
        {
            advance = false;
            return 0;
        }
        m_pChildProtocol = nullptr;
        return 0;
    case 9:
        if (const int code = StartChild(kSampling, false))
            return code;
        if (ZarvoStartSamplingCallback start = m_pEngine->CallStartSampling())
            start(Host(),
                  CZarvoHandleRegistry::Instance().ForHost(static_cast<const CZarvoAssayEngine*>(m_pEngine),
                                                           static_cast<CZarvoProtocol*>(m_pChildProtocol),
                                                           CZarvoHandleRegistry::Kind::Protocol));
        return 0;
    case 10:
    {
        if (!ChildEnded())
        {
            advance = false;
            return 0;
        }
        m_pChildProtocol = nullptr;
        bool mixing = false;
        if (m_bWashAccepted)
        {
            if (const int code = status())
                return code;
            mixing = (state & Tray::kTrayMixing) != 0;
        }
        if (!mixing)
        {
            if (ZarvoSamplingRunCompleteCallback complete = m_pEngine->CallSamplingRunComplete())
                complete(Host());
        }
        return 0;
    }
    case 11:
        return Wash();
    case 12:
        if (m_bWashAccepted)
        {
            if (const int code = status())
                return code;
            if (state & Tray::kTrayWashing)
            {
                advance = false;
                return 0;
            }
        }
        return StartChild(kQuickClean, !(m_bWashAccepted && automation));
    case 14:
        return m_pLoadDriver->UnloadTray();
    case 15:
        if (const int code = status())
            return code;
        if (state & Tray::kTrayUnloading)
        {
            advance = false;
            return 0;
        }
        if (ZarvoCheckSequencerProtocolCompleteCallback complete =
                m_pEngine->CallCheckSequencerProtocolComplete())
            complete(Host());
        ReinitializeProtocolState();
        return 0;
    default:
        return 1;
    }
}
