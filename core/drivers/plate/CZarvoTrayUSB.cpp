#include "drivers/plate/CZarvoTrayUSB.h"

#include "drivers/plate/ZarvoTivan96Registers.h"
#include "usb/CZarvoUSBLink.h"

#include <algorithm>
#include <cstring>

using namespace ZarvoTivan96;

// The link is shared with the run driver's command layer: only this transport's reference goes.
CZarvoTrayUSB::~CZarvoTrayUSB()
{
    Close();
}

bool CZarvoTrayUSB::Open()
{
    if (m_pLink)
        return true;
    return CZarvoUSBLink::Acquire(m_pLink);
}

bool CZarvoTrayUSB::Close()
{
    if (m_pLink)
        m_pLink->Release();
    m_pLink = nullptr;
    return true;
}

// The count is what the controller was really given: a text the link refused is not a text sent. A text
// longer than one packet's data goes in several packets, in order, and stops at the first refusal.
int CZarvoTrayUSB::WriteString(const char* text)
{
    if (!m_pLink || !text)
        return 0;
    const int length = static_cast<int>(std::strlen(text));
    int sent = 0;
    while (sent < length)
    {
        const int chunk = std::min(length - sent, CZarvoUSBLink::kMaxCommandData);
        unsigned char reply[CZarvoUSBLink::kReplyDataSize];
        if (!m_pLink->SendCommand(text + sent, static_cast<short>(chunk), kCmdTrayWrite, reply, nullptr))
            break;
        sent += chunk;
    }
    return sent;
}

// The reply's length comes from the device (already kept within the packet by the link) and is cut to the
// caller's buffer.
int CZarvoTrayUSB::ReadString(char* buffer, int size)
{
    if (!m_pLink || !buffer || size <= 0)
        return 0;
    unsigned char reply[CZarvoUSBLink::kReplyDataSize];
    if (!m_pLink->SendCommand(nullptr, 0, kCmdTrayPrepareRead, reply, nullptr))
        return 0;
    long length = 0;
    if (!m_pLink->SendCommand(nullptr, 0, kCmdTrayRead, reply, &length))
        return -1;
    const int count = std::clamp(static_cast<int>(length), 0, std::min(size, CZarvoUSBLink::kReplyDataSize));
    std::memcpy(buffer, reply, static_cast<size_t>(count));
    return count;
}

bool CZarvoTrayUSB::FlushReadBuffer()
{
    unsigned char reply[CZarvoUSBLink::kReplyDataSize];
    return m_pLink && m_pLink->SendCommand(nullptr, 0, kCmdTrayFlush, reply, nullptr);
}

bool CZarvoTrayUSB::FlushBuffers()
{
    return FlushReadBuffer();
}
