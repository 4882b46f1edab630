/*
 * Adapts the plate driver's channel detection, photodiode gains and PMT voltages to the two older
 * forms. Gains and voltages are remembered only after the instrument accepts them, so GetPDGain
 * answers from memory and GetMeasuredPMHighVoltage has a value to fall back on.
 */
#include "generations/older/CZarvoRunDriverTivan96Older.h"

#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/plate/CZarvoTivan96SettingsImage.h"
#include "drivers/plate/ZarvoTivan96Registers.h"

namespace
{
constexpr int kNotInUse = 6;
}

void CZarvoRunDriverTivan96Older::ChannelsFromImage(const unsigned char* image, int dspVersion, int& channels,
                                                    bool& vimo2)
{
    vimo2 = false;
    const bool quant = m_form == EZarvoOlderForm::Quantitation;
    switch (image[CZarvoTivan96SettingsImage::kOffsetInstrumentType])
    {
    case 11:
        channels = 3;
        return;
    case 12:
        channels = 4;
        return;
    case 13:
        channels = 5;
        return;
    case 14:
        if (quant)
        {
            channels = 6;
            return;
        }
        break;
    default:
        break;
    }
    // Reached when the image's code decides nothing, including 14 in the five-parameter form. A
    // version such as 619 leaves the caller's channel count as it was.
    if (dspVersion <= 618)
        channels = 3;
    else if (dspVersion == 620)
        channels = 4;
    else if (quant && dspVersion == 698)
        channels = 6;
}

int CZarvoRunDriverTivan96Older::SetPDGain(int channel, int step)
{
    if (channel < 0 || channel > 1 || !(GetPDstoUse() >> channel & 1))
        return kNotInUse;
    const int code = step >= 1 && step <= 8 ? step - 1 : 4;
    CZarvoRunDriverUSB* usb = GetTransport();
    unsigned char value = 0;
    if (!usb || !usb->ReadRegister(ZarvoTivan96::kRegPhotodiode, value))
        return 1;
    const int shift = channel == 0 ? 0 : 3;
    // Clears only this photodiode's three bits before setting them: channel 1, step 3 is code 2,
    // so 0xFF becomes 0xC7, then 0xD7.
    value = static_cast<unsigned char>((value & ~(0x7 << shift)) | (code << shift));
    if (!usb->WriteRegister(ZarvoTivan96::kRegPhotodiode, value))
        return 1;
    m_codes[channel] = code;
    return 0;
}

int CZarvoRunDriverTivan96Older::GetPDGain(int channel, int& step)
{
    if (channel < 0 || channel > 1 || !(GetPDstoUse() >> channel & 1))
        return kNotInUse;
    step = m_codes[channel] + 1;
    return 0;
}

int CZarvoRunDriverTivan96Older::GetMeasuredPMHighVoltage(int pmt, int& voltage)
{
    CZarvoRunDriverUSB* usb = GetTransport();
    short reading = 0;
    if (pmt >= 0 && pmt < 16 && (GetPMTstoUse() >> pmt & 1) && usb && usb->GetMeasuredHighVoltage(pmt + 1, reading))
    {
        // Multiplying first keeps the precision: a reading of 102 gives 498, where dividing first
        // would give 0.
        voltage = static_cast<int>(reading) * 5000 / 1024;
        return 0;
    }
    // The result is still 1, so callers can tell a remembered voltage from a measured one; an
    // index outside 0 to 15 leaves voltage untouched.
    if (pmt >= 0 && pmt < 16)
        voltage = m_lastVolts[pmt];
    return 1;
}

int CZarvoRunDriverTivan96Older::SetPMHighVoltage(int pmt, int setting)
{
    const int result = CZarvoRunDriverTivan96::SetPMHighVoltage(pmt, setting);
    if (result == 0 && pmt >= 0 && pmt < 16)
        m_lastVolts[pmt] = setting;
    return result;
}
