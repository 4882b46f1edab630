// What the plate fluidics protocols share: bringing the tray's sampling position to a well or tube
// (default wash tube, a position the host gave, the worklist's in automation mode, or the operator's
// choice) before their steps, and reporting their completion once.
#pragma once

#include "base/ZarvoHostCallbacks.h"
#include "platform/ZarvoExport.h"

#include <functional>

class CZarvoAssayEngine;
class CZarvoLoadDriver;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoTrayPositioning
{
public:
    // What differs between the plate backflush and the plate quick clean.
    struct Form
    {
        int defaultTube;
        int (CZarvoWorklist::*worklistPosition)(int& row, int& column) const;
        ZarvoWellSelectionCallback (CZarvoAssayEngine::*selection)() const;
        ZarvoStartProtocolCallback (CZarvoAssayEngine::*start)() const;
        ZarvoProtocolCompleteCallback (CZarvoAssayEngine::*complete)() const;
        const char* abortText;
        const char* wellLine; // the row letter and the column
        const char* tubeLine; // the tube number
        const char* completionText;
    };

    explicit CZarvoTrayPositioning(const Form& form) : m_Form(form), m_nColumn(form.defaultTube) {}
    virtual ~CZarvoTrayPositioning() = default;

    void UseDefaultTube(bool on) { m_bUseDefaultTube = on; }
    void UseSpecifiedTube(int row, int column);
    int GetPositioningPhase() const { return m_nPositioningPhase; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

protected:
    struct Context
    {
        CZarvoProtocol* protocol;
        CZarvoAssayEngine* engine;
        CZarvoProtocolEngine* protocolEngine;
        CZarvoLoadDriver* loadDriver;
        // Moves the protocol on to its first step.
        std::function<void()> startSteps;
    };

    // One positioning tick.
    int GetAndLoadWell(const Context& context);
    void ResetPositioning(bool reinitialize);
    // The status text, the complete call-back and, when asked, the end signal with text: at most once
    // per run.
    void ReportCompletion(CZarvoProtocol* protocol, CZarvoAssayEngine* engine, const char* endText);
    void ForgetCompletionReport() { m_bCompletionReported = false; }
    void CallHostStart(CZarvoProtocol* protocol, CZarvoAssayEngine* engine);
    // The host hears of the run through its call-backs only: no start or end signal of the positioning's
    // own, and a failed selection or load calls the complete call-back without the status text.
    void SetCallbacksOnly(bool on) { m_bCallbacksOnly = on; }

private:
    int Choose(const Context& context);
    int Load(const Context& context);
    int WaitForTray(const Context& context);
    int Fail(const Context& context, int result);

    Form m_Form;
    int m_nRow = 0;
    int m_nColumn;
    bool m_bBusy = false;
    int m_nPositioningPhase = 0;
    bool m_bUseDefaultTube = false;
    bool m_bPositionGiven = false;
    bool m_bCompletionReported = false;
    bool m_bCallbacksOnly = false;
};
