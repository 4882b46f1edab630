// The plate run driver of the early builds: the five-parameter build's set-up (laser line 0 and photodiode
// 0 switched on before the settings are read, the flow-rate constant from the image) and photodiode gains
// as three-bit indices in register 6; four channels of 12 bits, a data timer of 50 ms, and the rate last set
// as the highest rate; homing ends when the home switch cannot be read. The current core's voltages,
// switches and pump estimate (position 0 at the home switch, direction 0 toward it) hold.
#pragma once

#include "generations/older/CZarvoRunDriverTivan96Older.h"

class ZARVO_EXPORT CZarvoRunDriverTivan96Early : public CZarvoRunDriverTivan96Older
{
public:
    static constexpr int kEarlyDataTimerMs = 50;

    CZarvoRunDriverTivan96Early() : CZarvoRunDriverTivan96Older(EZarvoOlderForm::FiveParameter) {}

    int GetNumBitsPerSample() override { return 12; }
    int GetMaxRawDataRate() override { return GetRawDataRate(); }
    int GetMeasuredPMHighVoltage(int pmt, int& voltage) override
    {
        return CZarvoRunDriverTivan96::GetMeasuredPMHighVoltage(pmt, voltage);
    }
    int SetPMHighVoltage(int pmt, int setting) override { return CZarvoRunDriverTivan96::SetPMHighVoltage(pmt, setting); }
    int GetSwitchStatus(unsigned char switchNo) override { return CZarvoRunDriverTivan96::GetSwitchStatus(switchNo); }

protected:
    void ChannelsFromImage(const unsigned char*, int, int& channels, bool& vimo2) override
    {
        channels = 4;
        vimo2 = false;
    }
    int DataTimerMs() const override { return kEarlyDataTimerMs; }
    // The home switch reads 1 only when it answers: homing stops when it cannot be read.
    bool EndSwitchFailsSafe() const override { return true; }
};
