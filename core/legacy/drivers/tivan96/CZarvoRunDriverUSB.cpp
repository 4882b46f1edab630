/*
 * Each operation packs its arguments into a little-endian payload, sends it with a command code
 * through the shared link and, where an answer is wanted, decodes it from fixed offsets of the
 * reply. Open has to succeed first: without a link the operations do nothing and report failure.
 * Plain word commands go through Words, while the stream configuration builds its own mixed-width
 * payload and the bulk reads are forwarded to the link.
 */
#include "legacy/drivers/tivan96/CZarvoRunDriverUSB.h"

#include "platform/usb/ZarvoUsbWait.h"

#include <cstring>

namespace ZarvoLegacy
{
namespace
{
// The pause between the settings request and the request that sends them.
constexpr qint64 kSettingsPauseMs = 2;

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, as a byte of 0x80 or more shifted by 24 would
// run into the sign bit of an int. FE FF FF FF reads as -2.
int32_t Get32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void Put32(unsigned char* p, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}
} // namespace

// Gives back the one reference that Open took; other holders may still be using the link.
CZarvoRunDriverUSB::~CZarvoRunDriverUSB()
{
    if (m_pLink)
        m_pLink->Release();
}

bool CZarvoRunDriverUSB::Open()
{
    // A second Open keeps the reference already held: another one would not be matched by the
    // destructor's single Release.
    if (m_pLink)
        return true;
    return CZarvoUSBIO::Acquire(m_pLink);
}

// Sends up to 8 words, the most that data holds, low byte first: {1, 5, 0} goes out as 01 00 05 00
// 00 00. The words may be null when count is 0.
bool CZarvoRunDriverUSB::Words(unsigned short code, const uint16_t* words, int count, unsigned char* reply)
{
    if (!m_pLink)
        return false;
    unsigned char data[16] = {};
    for (int i = 0; i < count; ++i)
    {
        data[2 * i] = static_cast<unsigned char>(words[i]);
        data[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    unsigned char scratch[CZarvoUSBIO::kReplyDataSize];
    return m_pLink->SendCommand(data, static_cast<short>(2 * count), code, reply ? reply : scratch, nullptr);
}

bool CZarvoRunDriverUSB::ReadPort(int port, uint8_t& value)
{
    const uint16_t words[] = {1, static_cast<uint16_t>(port), 0};
    unsigned char reply[CZarvoUSBIO::kReplyDataSize] = {};
    if (!Words(kReadPort, words, 3, reply))
        return false;
    // The answer sits in the third word, where WritePort puts its value; only the low byte is
    // taken.
    value = reply[4];
    return true;
}

int CZarvoRunDriverUSB::ReadPortBit(int port, int bit)
{
    const uint16_t words[] = {1, static_cast<uint16_t>(port), 0};
    unsigned char reply[CZarvoUSBIO::kReplyDataSize] = {};
    if (!Words(kReadPort, words, 3, reply))
        return 0;
    // The whole 16-bit word is used here, so bits 8 to 15 can be asked for as well: 04 01 is
    // 0x0104, whose bit 8 gives 1.
    return (Get16(reply + 4) >> bit) & 1;
}

bool CZarvoRunDriverUSB::WritePort(int port, int value)
{
    const uint16_t words[] = {1, static_cast<uint16_t>(port), static_cast<uint16_t>(value)};
    return Words(kWritePort, words, 3, nullptr);
}

bool CZarvoRunDriverUSB::SetPortBit(int port, int bit, bool on)
{
    uint8_t value = 0;
    if (!ReadPort(port, value))
        return false;
    // With 0x05 read, setting bit 1 writes 0x07 and clearing bit 0 writes 0x04.
    const int mask = 1 << bit;
    return WritePort(port, on ? (value | mask) : (value & ~mask));
}

bool CZarvoRunDriverUSB::WriteHighVoltage(int channel, int value)
{
    const uint16_t words[] = {static_cast<uint16_t>(channel), static_cast<uint16_t>(value)};
    return Words(kWriteHighVoltage, words, 2, nullptr);
}

bool CZarvoRunDriverUSB::ReadHighVoltage(int channel, int16_t& value)
{
    const uint16_t words[] = {static_cast<uint16_t>(channel), 0};
    unsigned char reply[CZarvoUSBIO::kReplyDataSize] = {};
    if (!Words(kReadHighVoltage, words, 2, reply))
        return false;
    // The second word is taken as signed: FF FF gives -1.
    value = static_cast<int16_t>(Get16(reply + 2));
    return true;
}

namespace
{
// Decodes the 10 packed bytes field by field, as the struct in memory has padding before its
// 32-bit members.
void ReadConfiguration(const unsigned char* reply, CZarvoRunDriverUSB::StreamConfiguration& configuration)
{
    configuration.b1 = reply[0];
    configuration.b2 = reply[1];
    configuration.i1 = Get32(reply + 2);
    configuration.i2 = Get32(reply + 6);
}
} // namespace

// On success the caller's configuration is replaced by the one in the reply; on failure it keeps
// its values.
bool CZarvoRunDriverUSB::ConfigureStream(StreamConfiguration& configuration)
{
    if (!m_pLink)
        return false;
    unsigned char data[10] = {configuration.b1, configuration.b2};
    Put32(data + 2, configuration.i1);
    Put32(data + 6, configuration.i2);
    unsigned char reply[CZarvoUSBIO::kReplyDataSize] = {};
    if (!m_pLink->SendCommand(data, sizeof data, kConfigureStream, reply, nullptr))
        return false;
    ReadConfiguration(reply, configuration);
    return true;
}

bool CZarvoRunDriverUSB::GetStreamConfiguration(StreamConfiguration& configuration)
{
    unsigned char reply[CZarvoUSBIO::kReplyDataSize] = {};
    if (!Words(kGetStreamConfiguration, nullptr, 0, reply))
        return false;
    ReadConfiguration(reply, configuration);
    return true;
}

bool CZarvoRunDriverUSB::StopStream()
{
    return Words(kStopStream, nullptr, 0, nullptr);
}

bool CZarvoRunDriverUSB::ArmTransfer()
{
    return m_pLink && m_pLink->SendCommandNoReply(kArmTransfer);
}

bool CZarvoRunDriverUSB::RequestSettings()
{
    if (!Words(kRequestSettings, nullptr, 0, nullptr))
        return false;
    ZarvoUsbWait::Pause(kSettingsPauseMs);
    // Words has already failed if there is no link, so m_pLink needs no test of its own here.
    return m_pLink->SendCommandNoReply(kSendSettings);
}

bool CZarvoRunDriverUSB::SetMotorPeriod(int period)
{
    const uint16_t words[] = {static_cast<uint16_t>(period)};
    return Words(kSetMotorPeriod, words, 1, nullptr);
}

bool CZarvoRunDriverUSB::BeginRead(void* buffer, unsigned long size)
{
    // The count at the start is dropped; GetOverlappedResult asks for it later, and the buffer has
    // to stay valid until then.
    unsigned long read = 0;
    return m_pLink && m_pLink->BeginRead(buffer, size, &read);
}

bool CZarvoRunDriverUSB::ReadWithTimeout(void* buffer, unsigned long size, long& read)
{
    read = 0;
    return m_pLink && m_pLink->ReadWithTimeout(buffer, size, &read);
}

bool CZarvoRunDriverUSB::GetOverlappedResult(unsigned long& read)
{
    read = 0;
    return m_pLink && m_pLink->GetOverlappedResult(&read, false);
}

void CZarvoRunDriverUSB::CancelTransfers()
{
    if (m_pLink)
        m_pLink->CancelTransfers();
}
} // namespace ZarvoLegacy
