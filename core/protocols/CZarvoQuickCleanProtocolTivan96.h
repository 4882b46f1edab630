// The quick clean on the plate instrument: the tray brings a well or tube to the capillary first, then the
// cleaning steps run (without the pump filling after a pump reset); the host hears of start and end.
#pragma once

#include "protocols/CZarvoTrayProtocol.h"

class ZARVO_EXPORT CZarvoQuickCleanProtocolTivan96 : public CZarvoTrayProtocol<CZarvoQuickCleanProtocol>
{
    Q_OBJECT
public:
    CZarvoQuickCleanProtocolTivan96();
    ~CZarvoQuickCleanProtocolTivan96() override;

    void SetMaybeCleanFlag(bool on) { m_bMaybeClean = on; }
    bool IsMaybeClean() const { return m_bMaybeClean; }
    void SetPumpResetFlag(bool on) { m_bPumpReset = on; }
    bool IsPumpReset() const { return m_bPumpReset; }
    void DoWasteWithoutPumpReset(bool on) { m_bWasteWithoutPumpReset = on; }

protected:
    void BeforeStep() override;

private:
    // The host's, outliving the run.
    bool m_bMaybeClean = false;
    bool m_bPumpReset = false;
    bool m_bWasteWithoutPumpReset = false;
};
