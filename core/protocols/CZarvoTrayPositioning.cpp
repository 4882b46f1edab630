#include "protocols/CZarvoTrayPositioning.h"

#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/CZarvoHandleRegistry.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
// The tray's state bits.
using Tray = CZarvoLoadDriverTivan96;
constexpr int kStatusLevel = 4;

// Positions from the worklist or the host travel as 16-bit values.
int Low16(long value)
{
    return static_cast<short>(static_cast<unsigned short>(value & 0xFFFF));
}
} // namespace

void CZarvoTrayPositioning::UseSpecifiedTube(int row, int column)
{
    m_nRow = row;
    m_nColumn = column;
    m_bPositionGiven = true;
}

// Create leaves the position as it is; every end of a run goes back to the default tube. Either way a
// choice lasts for one run only.
void CZarvoTrayPositioning::ResetPositioning(bool reinitialize)
{
    if (reinitialize)
    {
        m_nRow = 0;
        m_nColumn = m_Form.defaultTube;
        m_bBusy = false;
        m_bCompletionReported = false;
    }
    m_nPositioningPhase = 0;
    m_bUseDefaultTube = false;
    m_bPositionGiven = false;
}

void CZarvoTrayPositioning::ReportCompletion(CZarvoProtocol* protocol, CZarvoAssayEngine* engine,
                                             const char* endText)
{
    if (m_bCompletionReported)
        return;
    m_bCompletionReported = true;
    if (!(m_bCallbacksOnly && endText == m_Form.abortText))
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(m_Form.completionText, 0, 0);
    if (engine)
    {
        if (ZarvoProtocolCompleteCallback complete = (engine->*m_Form.complete)())
            complete(CZarvoAssayEngine::GetHostContext());
    }
    if (endText && protocol && !m_bCallbacksOnly)
        emit protocol->EndOfProtocol(protocol->GetProtocolName(), QString::fromLatin1(endText));
}

// The positioning's end and the step's own start element both tell the host through this.
void CZarvoTrayPositioning::CallHostStart(CZarvoProtocol* protocol, CZarvoAssayEngine* engine)
{
    if (!engine)
        return;
    if (ZarvoStartProtocolCallback start = (engine->*m_Form.start)())
        start(CZarvoAssayEngine::GetHostContext(),
              CZarvoHandleRegistry::Instance().ForHost(engine, protocol, CZarvoHandleRegistry::Kind::Protocol));
}

// The abort that follows reports completion through OnComplete again; the report made here is the only
// one the host sees.
int CZarvoTrayPositioning::Fail(const Context& context, int result)
{
    ReportCompletion(context.protocol, context.engine, m_Form.abortText);
    if (context.protocolEngine)
        context.protocolEngine->AbortProtocol(context.protocol);
    return result;
}

int CZarvoTrayPositioning::GetAndLoadWell(const Context& context)
{
    if (m_nPositioningPhase == 0)
    {
        m_nPositioningPhase = m_bPositionGiven ? 2 : 1;
        m_bBusy = false;
    }
    // A tick that arrives while a host call-back of this tick runs a dialog does nothing.
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    switch (m_nPositioningPhase)
    {
    case 1:
        return Choose(context);
    case 2:
        return Load(context);
    case 3:
        return WaitForTray(context);
    default:
        return 5;
    }
}

int CZarvoTrayPositioning::Choose(const Context& context)
{
    int row = 0;
    int column = 0;
    CZarvoAssayEngine* engine = context.engine;
    if (m_bUseDefaultTube)
    {
        column = m_Form.defaultTube;
    }
    else if (engine && engine->GetAutomationMode())
    {
        if (CZarvoWorklist* worklist = engine->GetActiveWorklist())
        {
            (worklist->*m_Form.worklistPosition)(row, column);
        }
        else
        {
            column = m_Form.defaultTube;
        }
    }
    else
    {
        ZarvoWellSelectionCallback select = engine ? (engine->*m_Form.selection)() : nullptr;
        long chosenRow = row;
        long chosenColumn = column;
        if (!select || !select(CZarvoAssayEngine::GetHostContext(), chosenRow, chosenColumn))
            return Fail(context, 0);
        row = Low16(chosenRow);
        column = Low16(chosenColumn);
    }
    m_nRow = Low16(row);
    m_nColumn = Low16(column);
    m_nPositioningPhase = 2;
    m_bBusy = false;
    return 0;
}

int CZarvoTrayPositioning::Load(const Context& context)
{
    CZarvoLoadDriver* load = context.loadDriver;
    if (!load)
        return Fail(context, 1);
    if (m_nRow > 0)
    {
        const int well = (m_nRow - 1) * 12 + (m_nColumn - 1);
        if (const int result = load->SetLoadWellPosition(0, well))
            return Fail(context, result);
        LogWorklistMessage(kStatusLevel, m_Form.wellLine, static_cast<char>(64 + m_nRow), m_nColumn);
        if (const int result = load->LoadWell(0, well))
            return Fail(context, result);
    }
    else
    {
        if (const int result = load->SetLoadTubePosition(m_nColumn))
            return Fail(context, result);
        LogWorklistMessage(kStatusLevel, m_Form.tubeLine, m_nColumn);
        if (const int result = load->LoadTube(m_nColumn))
            return Fail(context, result);
    }
    if (context.engine)
    {
        if (ZarvoShowSlectedWellCallback show = context.engine->CallShowSlectedWell())
            show(CZarvoAssayEngine::GetHostContext(), m_nRow, m_nColumn);
    }
    m_nPositioningPhase = 3;
    m_bBusy = false;
    return 0;
}

// A tray whose state cannot be read would keep the protocol waiting for ever: that ends the run as a
// failed load does.
int CZarvoTrayPositioning::WaitForTray(const Context& context)
{
    m_bBusy = false;
    long state = 0;
    if (!context.loadDriver)
        return Fail(context, 1);
    if (const int result = context.loadDriver->GetStatus(state))
        return Fail(context, result);
    if (state & Tray::kTrayLoading)
        return 0;
    context.startSteps();
    CallHostStart(context.protocol, context.engine);
    if (!m_bCallbacksOnly)
        emit context.protocol->StartProtocol(context.protocol->GetProtocolName(), context.protocol);
    return 0;
}
