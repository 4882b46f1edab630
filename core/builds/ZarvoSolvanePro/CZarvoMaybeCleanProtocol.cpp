/*
 * Runs a chain of cleaning protocols as a state machine driven by repeated OnService calls, with
 * at most one state handled per call. States 1 and 2 get the tray located and at rest; then the
 * odd states from 3 to 11 start a child through StartChild and the even states from 4 to 12 poll
 * it through WaitForChild. Both helpers move the state on by one, so the case numbers are the
 * order of the chain. A driver or child error goes through Stop, which clears the quick clean's
 * flags and puts the state back to 0.
 */
#include "CZarvoMaybeCleanProtocol.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/ZarvoWorklistLog.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/ZarvoProtocolNames.h"

namespace
{
constexpr int kStatusMessage = 4;
// A bit mask: state 2 tests this bit alone and ignores the rest of the driver's status.
constexpr long kTrayMoving = 8;
constexpr int kRinseTube = 10;
} // namespace

CZarvoMaybeCleanProtocol::CZarvoMaybeCleanProtocol() : CZarvoProtocol(kName, QStringLiteral("1.0")) {}

int CZarvoMaybeCleanProtocol::Create(IZarvoProtocolHost* host)
{
    // The load driver is not part of this check; OnService tests it for null instead.
    if (!TakeEngineObjects(host) || !m_pEngine || !m_pProtocolEngine || !m_pInstrumentDriver)
        return 1;
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    m_nState = 0;
    return 0;
}

// Null without an engine, when the lookup fails or when the protocol found is of another class, so
// callers must test the result.
CZarvoQuickCleanProtocolTivan96* CZarvoMaybeCleanProtocol::QuickClean() const
{
    CZarvoProtocol* found = nullptr;
    if (!m_pEngine || m_pEngine->FindProtocol(ZarvoProtocolNames::kQuickClean, found) != 0)
        return nullptr;
    return dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(found);
}

void CZarvoMaybeCleanProtocol::ClearChildFlags()
{
    if (CZarvoQuickCleanProtocolTivan96* quick = QuickClean())
    {
        quick->SetMaybeCleanFlag(false);
        quick->SetPumpResetFlag(false);
    }
}

void CZarvoMaybeCleanProtocol::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    // The child is only forgotten here, not aborted, so a running one has to be aborted first, as
    // OnAbort does.
    m_pChild = nullptr;
    m_bBusy = false;
    m_nState = 0;
}

// Hands its argument back so that callers can leave with "return Stop(code)". They must not touch
// m_nState afterwards, since it is 0 again.
int CZarvoMaybeCleanProtocol::Stop(int code)
{
    if (m_pEngine)
        if (ZarvoAbortProtocolCallback abort = m_pEngine->CallAbortProtocol())
            abort(CZarvoAssayEngine::GetHostContext());
    ClearChildFlags();
    ReinitializeProtocolState();
    return code;
}

int CZarvoMaybeCleanProtocol::StartChild(const QString& name, bool defaultTube, bool pumpReset, bool maybeClean,
                                         const char* message)
{
    m_pChild = nullptr;
    CZarvoProtocol* child = nullptr;
    if (const int found = m_pEngine->FindProtocol(name, child))
        return Stop(found);
    if (!child)
        return Stop(1);
    // Options are set before the start. The pump-reset flag is written for each quick clean, but
    // the maybe-clean flag is only ever switched on here: set in state 3, it holds until state 12
    // sees the last child end.
    if (auto* quick = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(child))
    {
        if (defaultTube)
            quick->UseDefaultTube(true);
        else
            quick->UseSpecifiedTube(0, kRinseTube);
        quick->SetPumpResetFlag(pumpReset);
        if (maybeClean)
            quick->SetMaybeCleanFlag(true);
    }
    else if (auto* backFlush = dynamic_cast<CZarvoBackFlushProtocolTivan96*>(child))
        backFlush->UseDefaultTube(true);
    if (const int started = m_pProtocolEngine->StartProtocol(child, 0))
        return Stop(started);
    // Stored only after a successful start, so OnAbort never aborts a child that did not start.
    m_pChild = child;
    LogWorklistMessage(kStatusMessage, "%s", message);
    ++m_nState;
    return 0;
}

int CZarvoMaybeCleanProtocol::WaitForChild(const char* message, bool lastQuickClean)
{
    // A child that went missing is an error: waiting for it would never end.
    if (!m_pChild)
        return Stop(1);
    const int status = m_pChild->GetStatus();
    if (status == ProtocolRunning)
        return 0;
    if (status == ProtocolSuspended)
    {
        OnSuspend();
        return 0;
    }
    // Any status other than running or suspended counts as the child's end.
    if (lastQuickClean)
        ClearChildFlags();
    m_pChild = nullptr;
    LogWorklistMessage(kStatusMessage, "%s", message);
    ++m_nState;
    return 0;
}

int CZarvoMaybeCleanProtocol::OnService()
{
    if (const int result = ServiceOrReset())
        return result;
    if (!m_pLoadDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // A fresh run goes on into state 1 within this same call.
    if (m_nState == 0)
    {
        m_nState = 1;
        m_bBusy = false;
        m_bForcedNextStep = false;
    }
    // The flag is true only while the switch below runs, so a nested call returns here and cannot
    // start a second child.
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    const QString quickClean = ZarvoProtocolNames::kQuickClean;
    const char* quickStarted = "*** STATUS: Quick Clean Protocol started.";
    const char* quickComplete = "*** STATUS: Quick Clean Protocol complete.";
    int result = 0;
    switch (m_nState)
    {
    case 1:
    {
        int row = 0, column = 0;
        char location = 0;
        const int code = m_pLoadDriver->GetTrayLocation(row, column, location);
        // Code 5 is not treated as an error: the state stays 1 and the location is asked for again
        // at the next service call.
        if (code == 5)
            break;
        if (code != 0)
            return Stop(code);
        // Only -1 for both row and column homes the tray; any other location skips state 2.
        if (row == -1 && column == -1)
        {
            if (const int homed = m_pLoadDriver->HomeTray())
                return Stop(homed);
            m_nState = 2;
        }
        else
            m_nState = 3;
        break;
    }
    case 2:
    {
        long state = 0;
        if (const int code = m_pLoadDriver->GetStatus(state))
            return Stop(code);
        if (!(state & kTrayMoving))
            m_nState = 3;
        break;
    }
    case 3:
        LogWorklistMessage(kStatusMessage, "%s", "*** STATUS: Clean Protocol started.");
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Clean & Rinse Protocol started."));
        result = StartChild(quickClean, true, false, true, quickStarted);
        break;
    case 5:
    case 9:
        result = StartChild(quickClean, false, true, false, quickStarted);
        break;
    case 7:
        result = StartChild(ZarvoProtocolNames::kBackFlush, true, false, false,
                            "*** STATUS: BackFlush Protocol started.");
        break;
    case 11:
        result = StartChild(quickClean, true, true, false, quickStarted);
        break;
    case 4:
    case 6:
    case 10:
        result = WaitForChild(quickComplete, false);
        break;
    case 8:
        result = WaitForChild("*** STATUS: BackFlush Protocol complete.", false);
        break;
    case 12:
        result = WaitForChild(quickComplete, true);
        break;
    // State 13, reached when state 12 moves on, ends the chain. The direct return is enough
    // because the reinitialization has already cleared the busy flag.
    default:
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Clean & Rinse Protocol complete."));
        ReinitializeProtocolState();
        return 0;
    }
    m_bBusy = false;
    return result;
}

int CZarvoMaybeCleanProtocol::OnAbort()
{
    if (m_pChild)
    {
        ClearChildFlags();
        m_pProtocolEngine->AbortProtocol(m_pChild);
        m_pChild = nullptr;
    }
    else
        ClearChildFlags();
    m_nStatus = ProtocolEnded;
    m_nServiceCount = 0;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Aborting worklist run."));
    ReinitializeProtocolState();
    return 0;
}
