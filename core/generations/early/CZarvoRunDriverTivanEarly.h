// The single-tube run driver of the early builds: its status timer runs the early status step. Starting
// the card's acquisition restarts the timer and sets the library-wide skip flag; a step that finds the flag
// set clears it and does nothing more; otherwise it polls the card and, when a single-tube instrument
// driver is remembered, stops and starts that driver's acquisition again; every step ends with the flag
// clear, so the tick after a restart runs in full.
#pragma once

#include "drivers/tube/CZarvoRunDriverTivan.h"

class ZARVO_EXPORT CZarvoRunDriverTivanEarly : public CZarvoRunDriverTivan
{
    Q_OBJECT
public:
    using CZarvoRunDriverTivan::CZarvoRunDriverTivan;
    // The status step, as the timer runs it.
    void StatusStep() { WatchdogTick(); }

protected:
    void WatchdogTick() override;
    void WatchdogStarted() override;
};
