/*
 * Reads or writes one control-register bit over the USB transport for the laser, and assembles a
 * plate driver from a run driver and a load driver. A missing transport counts as a failure, just
 * like a refused register access.
 */
#include "generations/2011/CZarvoPlateDrivers2011.h"

#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/plate/ZarvoTivan96Registers.h"

#include <memory>
#include <new>

int CZarvoPlateRunDriver2011::GetLaserLineState(int, bool& on)
{
    // Cleared first, so a failed read leaves "off" beside the answer 1.
    on = false;
    CZarvoRunDriverUSB* usb = GetTransport();
    unsigned char value = 0;
    if (!usb || !usb->ReadRegister(ZarvoTivan96::kRegControl, value))
        return 1;
    on = (value >> ZarvoTivan96::kBitLaserOn) & 1;
    return 0;
}

int CZarvoPlateRunDriver2011::SetLaserLineState(int, bool on)
{
    CZarvoRunDriverUSB* usb = GetTransport();
    return usb && usb->WriteRegisterBit(ZarvoTivan96::kRegControl, ZarvoTivan96::kBitLaserOn, on) ? 0 : 1;
}

CZarvoInstrumentDriver* CreatePlateDriver2011()
{
    auto run = std::unique_ptr<CZarvoPlateRunDriver2011>(new (std::nothrow) CZarvoPlateRunDriver2011());
    auto load = std::unique_ptr<CZarvoLoadDriverTivan96>(new (std::nothrow) CZarvoLoadDriverTivan96());
    if (!run || !load)
        return nullptr;
    auto* driver = new (std::nothrow) CZarvoInstrumentDriverTivan96(run.get(), load.get());
    if (driver)
    {
        // Ownership is given up only once the driver exists; if its allocation fails, both
        // pointers still free their objects.
        run.release();
        load.release();
    }
    return driver;
}
