// The device side of the USB layer: what a backend (such as the simulated plate instrument) implements.
#pragma once

#include "platform/ZarvoExport.h"
#include "platform/usb/ZarvoUsbTypes.h"

class CZarvoUsbTransfer;

class ZARVO_EXPORT IZarvoUsbDevice
{
public:
    virtual ~IZarvoUsbDevice() = default;

    // A control request: setup stage, then a data stage of at most setup.wLength bytes (written into data
    // for device-to-host requests); transferred gives the data-stage length.
    virtual EZarvoUsbResult ControlTransfer(const ZarvoUsbSetupPacket& setup, unsigned char* data,
                                           int& transferred) = 0;
    // A request to the bulk driver itself, carrying a 32-bit value.
    virtual EZarvoUsbResult DriverRequest(quint32 code, quint32 value) = 0;
    // Pipes are opened exclusively; false when the pipe does not exist or is already open.
    virtual bool OpenPipe(int pipe) = 0;
    virtual void ClosePipe(int pipe) = 0;
    // Takes a started transfer on an open pipe; the device completes it now or in a later Service().
    virtual EZarvoUsbResult SubmitBulk(int pipe, CZarvoUsbTransfer* transfer) = 0;
    // Completes the pipe's pending transfer as cancelled; afterwards the device no longer touches it.
    virtual void CancelBulk(int pipe) = 0;
    // Lets time-driven work progress; called whenever the host polls or waits.
    virtual void Service() {}
};
