// The plate instrument's clean-and-rinse chain: quick clean at the default tube, quick clean at T10 with
// the pump reset, backflush at its default tube, quick clean at T10 and at the default tube, one child at
// a time through the protocol engine.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoQuickCleanProtocolTivan96;

class CZarvoMaybeCleanProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("MaybeClean Protocol");

    CZarvoMaybeCleanProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnAbort() override;
    void ReinitializeProtocolState() override;

    int GetState() const { return m_nState; }

private:
    // Finds and starts a child; an error stops the run.
    int StartChild(const QString& name, bool defaultTube, bool pumpReset, bool maybeClean, const char* message);
    // 0 while waiting or having moved on; the child's end sends the message and goes to the next state.
    int WaitForChild(const char* message, bool lastQuickClean);
    // Clears the chain's flags on the quick clean: the pump-reset flag would stay set for the next quick
    // clean started elsewhere.
    void ClearChildFlags();
    int Stop(int code);
    CZarvoQuickCleanProtocolTivan96* QuickClean() const;

    CZarvoProtocol* m_pChild = nullptr;
    bool m_bBusy = false;
    int m_nState = 0;
};
