/*
 * Sets a photodiode's gain by changing three bits of a shared register, and passes the plate
 * instrument's connection calls to its run driver.
 */
#include "generations/blue/CZarvoPlateDriversBlue.h"

#include "drivers/plate/CZarvoRunDriverUSB.h"

int CZarvoRunDriverTivan96Blue::SetPDGain(int photodiode, int gain)
{
    // The range test must stand before the shift, because shifting by a negative count is
    // undefined.
    if (photodiode < 0 || photodiode > 15 || (m_nPDstoUse & (1 << photodiode)) == 0)
        return 6;
    const int code = gain >= 1 && gain <= 8 ? gain - 1 : 4;
    m_nGainCodes[photodiode == 0 ? 0 : 1] = code;
    CZarvoRunDriverUSB* usb = GetTransport();
    unsigned char value = 0;
    if (!usb || !usb->ReadRegister(kGainRegister, value))
        return 1;
    const int shift = photodiode == 0 ? 0 : 3;
    // Clearing the field first keeps the other photodiode's gain. Gain 3 on photodiode 1 is code
    // 2, so a register holding 0x3D becomes (0x3D & ~0x38) | 0x10 = 0x15.
    value = static_cast<unsigned char>((value & ~(0x07 << shift)) | (code << shift));
    if (!usb->WriteRegister(kGainRegister, value))
        return 1;
    return 0;
}

CZarvoInstrumentDriverTivan96Blue::CZarvoInstrumentDriverTivan96Blue()
    : CZarvoInstrumentDriverTivan96Blue(new CZarvoRunDriverTivan96Blue())
{
}

CZarvoInstrumentDriverTivan96Blue::CZarvoInstrumentDriverTivan96Blue(CZarvoRunDriverTivan96Blue* run)
    : CZarvoInstrumentDriverTivan96(run, nullptr)
{
}

bool CZarvoInstrumentDriverTivan96Blue::CanConnect()
{
    return GetRunDriver() && GetRunDriver()->CanConnect();
}

int CZarvoInstrumentDriverTivan96Blue::Connect()
{
    return GetRunDriver() ? GetRunDriver()->Connect() : 1;
}

// Without a load driver the core's form reports 1 even after the run driver succeeded.
int CZarvoInstrumentDriverTivan96Blue::Disconnect()
{
    return GetRunDriver() ? GetRunDriver()->Disconnect() : 1;
}

int CZarvoInstrumentDriverTivan96Blue::Shutdown()
{
    return GetRunDriver() ? GetRunDriver()->Shutdown() : 1;
}
