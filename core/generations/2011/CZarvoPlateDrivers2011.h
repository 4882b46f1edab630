// The plate instrument of the 2011 builds: one laser, switched and read through the control register
// whatever line is named, and raw data at 40000 Hz at most whatever the firmware.
#pragma once

#include "drivers/plate/CZarvoRunDriverTivan96.h"

class CZarvoInstrumentDriver;

class ZARVO_EXPORT CZarvoPlateRunDriver2011 : public CZarvoRunDriverTivan96
{
public:
    int GetLaserLineState(int line, bool& on) override;
    // 0 when switched, 1 when the instrument refuses.
    int SetLaserLineState(int line, bool on) override;
    int GetMaxRawDataRate() override { return 40000; }
};

// The plate instrument driver with that run driver and the plate's load driver; null when out of memory.
CZarvoInstrumentDriver* CreatePlateDriver2011();
