// The tray link over a serial port: 19200 baud, 8 data bits, no parity, 2 stop bits, reads that return at
// once with whatever has arrived. Nothing in the library creates it (the loader's link is the USB one); the
// port is a device path of the host's, "COM1"'s stand-in.
#pragma once

#include "drivers/plate/CZarvoTrayComm.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoTraySerialCOM : public CZarvoTrayComm
{
public:
    static constexpr const char* kDefaultDevice = "/dev/ttyS0";

    explicit CZarvoTraySerialCOM(std::string device = kDefaultDevice) : m_device(std::move(device)) {}
    // The port stays as it is (Close closes it).
    ~CZarvoTraySerialCOM() override = default;

    bool Open() override;
    // True when no port is open; otherwise whether closing it succeeded.
    bool Close() override;
    // The bytes written; -1 without a port, for an empty text or a failed write.
    int WriteString(const char* text) override;
    // One read that does not wait: the bytes read, -1 without a port or buffer, for a size below 1 or a
    // failed read.
    int ReadString(char* buffer, int size) override;
    bool FlushReadBuffer() override;
    // The transmit side.
    bool FlushBuffers() override { return FlushWriteBuffer(); }
    bool FlushWriteBuffer();
    bool IsOpen() const { return m_handle >= 0; }

private:
    std::string m_device;
    int m_handle = -1;
};
} // namespace ZarvoLegacy
