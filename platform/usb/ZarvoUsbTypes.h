// Plain types of the USB layer: transfer results, the setup packet and the descriptor codes.
#pragma once

#include <QtGlobal>

enum class EZarvoUsbResult
{
    Ok,
    Pending,
    TimedOut,
    Cancelled,
    Stalled,
    NoDevice,
    InvalidArgument,
    Busy,
};

struct ZarvoUsbSetupPacket
{
    quint8 bmRequestType = 0;
    quint8 bRequest = 0;
    quint16 wValue = 0;
    quint16 wIndex = 0;
    quint16 wLength = 0;

    bool IsDeviceToHost() const { return (bmRequestType & 0x80) != 0; }
};

namespace ZarvoUsb
{
constexpr quint8 kRequestGetDescriptor = 6;
constexpr quint8 kDescriptorDevice = 1;
constexpr quint8 kDescriptorConfiguration = 2;
constexpr quint8 kDescriptorInterface = 4;
constexpr quint8 kDescriptorEndpoint = 5;
constexpr int kMaxPipes = 32;
// The device interface the plate instrument announces.
constexpr const char* kPlateInterfaceId = "{5DA666E0-A683-11D4-BE1A-000398237A08}";
} // namespace ZarvoUsb
