// The plate instrument's whole instrument check as one protocol: tray out for the bead tube, the check's
// sampling protocol, then washing, a quick clean and the tray unloaded.
#pragma once

#include "protocols/CZarvoSequencerProtocol.h"

class ZARVO_EXPORT CZarvoCheckSequencerProtocol : public CZarvoSequencerProtocol
{
    Q_OBJECT
public:
    CZarvoCheckSequencerProtocol();
    ~CZarvoCheckSequencerProtocol() override;

    int OnService() override;
    int OnAbort() override;
    virtual void RequestEnd() { m_bEndRequested = true; }

    int GetCheckStep() const { return m_nCurrentStepNumber; }

private:
    // Ends the run: the host is told once, the protocol reinitialised; code is the tick's result.
    int Fail(int code);
    // 0, or the error that ends the run.
    int Step(bool& advance);
    int StartChild(const QString& name, bool useDefaultTube);
    // True when the child has ended; a suspended child suspends this protocol too.
    bool ChildEnded();
    void AbortChild();
    int Wash();

    bool m_bBusy = false;
    bool m_bWashAccepted = false;
    bool m_bEndRequested = false;
};
