// The single-tube run driver of the early builds: its status timer runs the early status step. Starting
// the card's acquisition restarts the timer and sets the library-wide skip flag; a step that finds the flag
// set clears it and does nothing more; otherwise it polls the card and, when a single-tube instrument
// driver is remembered, stops and starts that driver's acquisition again; every step ends with the flag
// clear, so the tick after a restart runs in full. Only photodiode 0 and PMTs 0 and 1 exist: any other
// answers 1 (a getter then gives off or 0), and the photodiode gain is clamped to 1 to 6 and handed to the
// card whatever the photodiode mask.
#pragma once

#include "drivers/tube/CZarvoRunDriverTivan.h"

class ZARVO_EXPORT CZarvoRunDriverTivanEarly : public CZarvoRunDriverTivan
{
    Q_OBJECT
public:
    using CZarvoRunDriverTivan::CZarvoRunDriverTivan;
    // The status step, as the timer runs it.
    void StatusStep() { WatchdogTick(); }

    int GetPDParameterState(int channel, bool& on) override;
    int SetPDParameterState(int channel, bool on) override;
    int SetPDGain(int channel, int gain) override;
    int GetNumPMParameters() override { return 2; }
    int GetPMParameterState(int channel, bool& supplyOn) override;
    int SetPMParameterState(int channel, bool supplyOn) override;
    int GetPMHighVoltage(int channel, int& setting) override;
    int GetMeasuredPMHighVoltage(int channel, int& voltage) override;

protected:
    void WatchdogTick() override;
    void WatchdogStarted() override;
};
