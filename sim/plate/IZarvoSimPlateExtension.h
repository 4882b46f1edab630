// A part of the simulated plate instrument added on top of its command core (the tray controller, the
// raw-data stream).
#pragma once

#include <QByteArray>
#include <QtGlobal>

class CZarvoSimPlateDevice;

class IZarvoSimPlateExtension
{
public:
    virtual ~IZarvoSimPlateExtension() = default;
    // Offered each command packet before the device's own handling; true takes it over, and replyData
    // (at most 48 bytes) becomes the reply's data. False leaves it to the device (and the next extension).
    virtual bool HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray& data,
                               QByteArray& replyData) = 0;
    // Called whenever the host polls or waits, with the project clock's time.
    virtual void Service(CZarvoSimPlateDevice& device, qint64 nowMs)
    {
        Q_UNUSED(device);
        Q_UNUSED(nowMs);
    }
};
