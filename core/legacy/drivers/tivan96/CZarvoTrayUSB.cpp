#include "legacy/drivers/tivan96/CZarvoTrayUSB.h"

#include "drivers/plate/ZarvoTivan96Registers.h"
#include "usb/CZarvoUSBLink.h"

#include <cstring>

namespace ZarvoLegacy
{
int CZarvoTrayUSB::WriteString(const char* text)
{
    CZarvoUSBLink* link = GetLink();
    if (!link || !text)
        return -1;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(CZarvoUSBLink::kMaxCommandData))
        return -1;
    unsigned char reply[CZarvoUSBLink::kReplyDataSize];
    if (!link->SendCommand(text, static_cast<short>(length), ZarvoTivan96::kCmdTrayWrite, reply, nullptr))
        return -1;
    return static_cast<int>(length);
}
} // namespace ZarvoLegacy
