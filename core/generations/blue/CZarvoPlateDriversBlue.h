// The plate and blue-laser instrument of the blue-laser builds: its run driver sets a photodiode's gain
// as a three-bit code in control register 6 (photodiode 0 in bits 0-2, the other in bits 3-5), and the
// instrument has no load driver; connecting, disconnecting, starting and stopping it are its run
// driver's alone, with the run driver's result.
#pragma once

#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"

class ZARVO_EXPORT CZarvoRunDriverTivan96Blue : public CZarvoRunDriverTivan96
{
    Q_OBJECT
public:
    static constexpr unsigned char kGainRegister = 6;

    // 6 for a photodiode not in use; 1 when the register cannot be read or written (the code is kept);
    // gains 1 to 8 give codes 0 to 7, any other gain code 4.
    int SetPDGain(int photodiode, int gain) override;
    int GetPDGainCode(int photodiode) const { return photodiode == 0 ? m_nGainCodes[0] : m_nGainCodes[1]; }

private:
    int m_nGainCodes[2] = {};
};

class ZARVO_EXPORT CZarvoInstrumentDriverTivan96Blue : public CZarvoInstrumentDriverTivan96
{
public:
    CZarvoInstrumentDriverTivan96Blue();
    explicit CZarvoInstrumentDriverTivan96Blue(CZarvoRunDriverTivan96Blue* run);

    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Shutdown() override;
};
