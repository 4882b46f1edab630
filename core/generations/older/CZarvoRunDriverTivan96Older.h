// The plate run driver of the quantitation and five-parameter builds: channel counts from the settings
// image's codes 11 to 14 (14, six channels, only in the quantitation form) or else from the DSP version
// (up to 618 three, 620 four, and in the quantitation form 698 six; any other sets nothing); the image's
// side-scatter byte only in the quantitation form; photodiode gains as three-bit codes in register 6. Its
// set-up refuses no firmware version and switches laser line 0 and photodiode 0 on before reading the
// settings, then takes the flow-rate constant from the image.
#pragma once

#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoRunDriverTivan96Older : public CZarvoRunDriverTivan96
{
    Q_OBJECT
public:
    explicit CZarvoRunDriverTivan96Older(EZarvoOlderForm form) : m_form(form) {}

    EZarvoOlderForm GetForm() const { return m_form; }

    // Steps 1 to 8 are codes 0 to 7, any other step code 4: photodiode 0's code in bits 0-2 of register 6,
    // photodiode 1's in bits 3-5, the other bits kept. 0; 6 for a photodiode not in use; 1 when the register
    // cannot be read or written, the stored code then unchanged (these builds stored it first).
    int SetPDGain(int channel, int step) override;
    // The step last set (code + 1); 6 for a photodiode not in use.
    int GetPDGain(int channel, int& step) override;
    // The instrument's reading for channel PMT + 1 as reading x 5000 / 1024: 0. A PMT not in use, or a
    // reading that fails, gives the last voltage set for it: 1.
    int GetMeasuredPMHighVoltage(int pmt, int& voltage) override;
    int SetPMHighVoltage(int pmt, int setting) override;
    // These builds answer every fluidics switch as set.
    int GetSwitchStatus(unsigned char) override { return 1; }

protected:
    void ChannelsFromImage(const unsigned char* image, int dspVersion, int& channels, bool& vimo2) override;
    bool ReadsSideScatterFromImage() const override { return m_form == EZarvoOlderForm::Quantitation; }
    bool HasEarlySetUp() const override { return true; }

private:
    EZarvoOlderForm m_form;
    int m_codes[2] = {4, 4};
    int m_lastVolts[16] = {};
};
