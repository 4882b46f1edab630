#include "drivers/plate/CZarvoRunDriverUSB.h"

#include "drivers/plate/ZarvoTivan96Registers.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "usb/CZarvoUSBLink.h"

#include <cstring>

using namespace ZarvoTivan96;

namespace
{
constexpr int kReplySize = CZarvoUSBLink::kReplyDataSize;
constexpr qint64 kSettingsReadPauseMs = 2;

quint32 get32(const unsigned char* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}

void put32(unsigned char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

unsigned short get16(const unsigned char* p)
{
    return static_cast<unsigned short>(p[0] | (p[1] << 8));
}

// Both acquisition-parameter commands answer with the parameters in force, laid out as they are sent.
void GetAcquisitionReply(const unsigned char* reply, unsigned char& a, unsigned char& b, unsigned long& c,
                         unsigned long& d)
{
    a = reply[0];
    b = reply[1];
    c = get32(reply + 2);
    d = get32(reply + 6);
}
} // namespace

CZarvoRunDriverUSB::CZarvoRunDriverUSB() = default;

CZarvoRunDriverUSB::~CZarvoRunDriverUSB()
{
    if (m_pLink)
        m_pLink->Release();
}

bool CZarvoRunDriverUSB::Open()
{
    if (m_pLink)
        return true;
    return CZarvoUSBLink::Acquire(m_pLink);
}

// Request data words travel little-endian, one 16-bit word each.
bool CZarvoRunDriverUSB::Command(unsigned short command, const unsigned short* words, int count, unsigned char* reply)
{
    if (!m_pLink)
        return false;
    unsigned char data[CZarvoUSBLink::kMaxCommandData] = {};
    for (int i = 0; i < count; ++i)
    {
        data[2 * i] = static_cast<unsigned char>(words[i]);
        data[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    unsigned char scratch[kReplySize];
    return m_pLink->SendCommand(count > 0 ? data : nullptr, static_cast<short>(2 * count), command,
                                reply ? reply : scratch, nullptr);
}

bool CZarvoRunDriverUSB::WordQuery(unsigned short command, int first, unsigned short& value)
{
    const unsigned short words[2] = {static_cast<unsigned short>(first), 0};
    unsigned char reply[kReplySize];
    if (!Command(command, words, 2, reply))
        return false;
    value = get16(reply + 2);
    return true;
}

bool CZarvoRunDriverUSB::GetDeviceVersion(int index, unsigned long& version)
{
    unsigned char reply[kReplySize];
    if (!Command(kCmdGetDeviceVersion, nullptr, 0, reply))
        return false;
    if (index < 0 || index >= kNumVersionWords)
        index = 0;
    version = get32(reply + 4 * index);
    return true;
}

bool CZarvoRunDriverUSB::WriteRegister(unsigned char reg, unsigned char value)
{
    const unsigned short words[3] = {1, reg, value};
    return Command(kCmdWriteRegister, words, 3, nullptr);
}

bool CZarvoRunDriverUSB::ReadRegister(unsigned char reg, unsigned char& value)
{
    const unsigned short words[3] = {1, reg, 0};
    unsigned char reply[kReplySize];
    if (!Command(kCmdReadRegister, words, 3, reply))
        return false;
    value = reply[0];
    return true;
}

bool CZarvoRunDriverUSB::ReadStatusBit(unsigned char reg, int bit)
{
    unsigned char value = 0;
    if (bit < 0 || bit > 7 || !ReadRegister(reg, value))
        return false;
    return (value >> bit) & 1;
}

bool CZarvoRunDriverUSB::WriteRegisterBit(unsigned char reg, int bit, bool on)
{
    unsigned char value = 0;
    if (bit < 0 || bit > 7 || !ReadRegister(reg, value))
        return false;
    const unsigned char mask = static_cast<unsigned char>(1u << bit);
    value = on ? static_cast<unsigned char>(value | mask) : static_cast<unsigned char>(value & ~mask);
    return WriteRegister(reg, value);
}

bool CZarvoRunDriverUSB::SetHighVoltage(int channel, unsigned short code)
{
    const unsigned short words[2] = {static_cast<unsigned char>(channel), code};
    return Command(kCmdSetHighVoltage, words, 2, nullptr);
}

bool CZarvoRunDriverUSB::GetMeasuredHighVoltage(int channel, short& value)
{
    unsigned short word = 0;
    if (!WordQuery(kCmdGetMeasuredHighVoltage, channel, word))
        return false;
    value = static_cast<short>(word);
    return true;
}

bool CZarvoRunDriverUSB::ReadMonitor(int input, unsigned short& value)
{
    return WordQuery(kCmdReadMonitor, input, value);
}

bool CZarvoRunDriverUSB::SetPumpDivider(unsigned short divider)
{
    return Command(kCmdSetPumpDivider, &divider, 1, nullptr);
}

bool CZarvoRunDriverUSB::SetAcquisitionParameters(unsigned char& a, unsigned char& b, unsigned long& c,
                                                  unsigned long& d)
{
    if (!m_pLink)
        return false;
    unsigned char data[10];
    data[0] = a;
    data[1] = b;
    put32(data + 2, static_cast<quint32>(c));
    put32(data + 6, static_cast<quint32>(d));
    unsigned char reply[kReplySize];
    if (!m_pLink->SendCommand(data, sizeof data, kCmdSetAcquisitionParameters, reply, nullptr))
        return false;
    GetAcquisitionReply(reply, a, b, c, d);
    return true;
}

bool CZarvoRunDriverUSB::GetAcquisitionParameters(unsigned char& a, unsigned char& b, unsigned long& c,
                                                  unsigned long& d)
{
    unsigned char reply[kReplySize];
    if (!Command(kCmdGetAcquisitionParameters, nullptr, 0, reply))
        return false;
    GetAcquisitionReply(reply, a, b, c, d);
    return true;
}

bool CZarvoRunDriverUSB::StopAcquisition()
{
    return Command(kCmdStopAcquisition, nullptr, 0, nullptr);
}

bool CZarvoRunDriverUSB::RequestData()
{
    return m_pLink && m_pLink->SendCommandNoReply(kCmdRequestData);
}

bool CZarvoRunDriverUSB::StartSettingsRead()
{
    if (!Command(kCmdPrepareSettingsRead, nullptr, 0, nullptr))
        return false;
    ZarvoUsbWait::Pause(kSettingsReadPauseMs);
    return m_pLink->SendCommandNoReply(kCmdSendSettings);
}

bool CZarvoRunDriverUSB::WriteSettingsImage(const void* image, unsigned long size)
{
    if (!image || size == 0 || !Command(kCmdPrepareSettingsWrite, nullptr, 0, nullptr))
        return false;
    return m_pLink->WriteBulk(image, size);
}

bool CZarvoRunDriverUSB::SetGain(int detector, unsigned short divider)
{
    const unsigned short words[2] = {static_cast<unsigned short>(detector), divider};
    return Command(kCmdSetGain, words, 2, nullptr);
}

bool CZarvoRunDriverUSB::GetGain(int detector, unsigned short& divider)
{
    return WordQuery(kCmdGetGain, detector, divider);
}

bool CZarvoRunDriverUSB::SetGainOffset(int detector, unsigned short offset)
{
    const unsigned short words[2] = {static_cast<unsigned short>(detector), offset};
    return Command(kCmdSetGainOffset, words, 2, nullptr);
}

bool CZarvoRunDriverUSB::GetGainOffset(int detector, unsigned short& offset)
{
    return WordQuery(kCmdGetGainOffset, detector, offset);
}

bool CZarvoRunDriverUSB::StartDataRead(void* buffer, unsigned long size)
{
    return m_pLink && m_pLink->StartBulkRead(buffer, size, nullptr);
}

bool CZarvoRunDriverUSB::GetDataReadResult(unsigned long& read, bool wait)
{
    read = 0;
    return m_pLink && m_pLink->GetBulkReadResult(&read, wait);
}

bool CZarvoRunDriverUSB::CancelPendingIO()
{
    return m_pLink && m_pLink->CancelBulkRead() != 0;
}

bool CZarvoRunDriverUSB::ReadDataBlock(void* buffer, unsigned long size, long& read)
{
    read = 0;
    return m_pLink && m_pLink->ReadBulk(buffer, size, &read);
}
