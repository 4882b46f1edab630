/*
 * Carries the tray controller's text over the shared USB link, one command packet per text.
 * WriteString sends the characters without their terminating zero, and ReadString has the board
 * prepare its text before fetching it. Neither exchanges anything until the base class has a link.
 */
#include "legacy/drivers/tivan96/CZarvoTrayUSB.h"

#include "drivers/plate/ZarvoTivan96Registers.h"
#include "usb/CZarvoUSBLink.h"

#include "legacy/events/ZarvoLegacyForms.h"

#include <algorithm>
#include <cstring>

namespace ZarvoLegacy
{
int CZarvoTrayUSB::WriteString(const char* text)
{
    CZarvoUSBLink* link = GetLink();
    if (!link || !text)
        return -1;
    const size_t length = std::strlen(text);
    // Tested before the cast to short; a text too long is refused whole, not cut.
    if (length > static_cast<size_t>(CZarvoUSBLink::kMaxCommandData))
        return -1;
    unsigned char reply[CZarvoUSBLink::kReplyDataSize];
    if (!link->SendCommand(text, static_cast<short>(length), ZarvoTivan96::kCmdTrayWrite, reply, nullptr))
        return -1;
    return static_cast<int>(length);
}

int CZarvoTrayUSB::ReadString(char* buffer, int size)
{
    if (CZarvoLegacyClasses::Current().Traits().trayReadCountsReceived)
        return ::CZarvoTrayUSB::ReadString(buffer, size);
    CZarvoUSBLink* link = GetLink();
    if (!link || !buffer || size <= 0)
        return 0;
    unsigned char reply[CZarvoUSBLink::kReplyDataSize] = {};
    if (!link->SendCommand(nullptr, 0, ZarvoTivan96::kCmdTrayPrepareRead, reply, nullptr))
        return 0;
    // A failed read copies nothing: the caller's cleared buffer stays empty.
    if (!link->SendCommand(nullptr, 0, ZarvoTivan96::kCmdTrayRead, reply, nullptr))
        return 0;
    // The smaller size bounds the copy, so neither the caller's buffer nor the reply is overrun.
    std::memcpy(buffer, reply, static_cast<size_t>(std::min(size, CZarvoUSBLink::kReplyDataSize)));
    return size;
}
} // namespace ZarvoLegacy
