#include "usb/CZarvoUSBLink.h"

#include "base/ZarvoLibrary.h"
#include "platform/usb/CZarvoUsbHandle.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/ZarvoUsbWait.h"

#include <QUuid>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace
{
// The process's one link lives in the library's context, shared by the run and load transports.
std::mutex& SlotLock()
{
    return CZarvoLibraryContext::Instance().UsbLinkLock();
}

CZarvoUSBLink*& Slot()
{
    return CZarvoLibraryContext::Instance().UsbLinkSlot();
}

constexpr quint8 kVendorOut = 0x40;
constexpr quint8 kVendorIn = 0xC0;
constexpr quint8 kStandardIn = 0x80;
constexpr int kDeviceDescriptorSize = 18;
constexpr int kConfigurationHeaderSize = 9;
constexpr int kInterfaceDescriptorSize = 9;
constexpr int kMaxDevicePath = 512;
constexpr int kReadPipe = 1;
constexpr int kWritePipe = 0;

quint16 get16(const unsigned char* p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 get32(const unsigned char* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}

void put16(unsigned char* p, quint16 v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

ZarvoUsbSetupPacket commandSetup(quint8 requestType)
{
    ZarvoUsbSetupPacket setup;
    setup.bmRequestType = requestType;
    setup.bRequest = CZarvoUSBLink::kVendorRequest;
    setup.wValue = 0;
    setup.wIndex = 1;
    setup.wLength = CZarvoUSBLink::kPacketSize;
    return setup;
}
} // namespace

CZarvoUSBLink::CZarvoUSBLink() = default;

CZarvoUSBLink::~CZarvoUSBLink()
{
    Close();
}

CZarvoUSBLink* CZarvoUSBLink::Current()
{
    std::lock_guard<std::mutex> lock(SlotLock());
    return Slot();
}

bool CZarvoUSBLink::Acquire(CZarvoUSBLink*& link)
{
    std::lock_guard<std::mutex> lock(SlotLock());
    CZarvoUSBLink*& slot = Slot();
    if (slot)
    {
        link = slot;
        ++slot->m_refCount;
        return true;
    }
    auto* created = new CZarvoUSBLink;
    link = created;
    slot = created;
    if (!created->Open())
    {
        created->Close();
        delete created;
        link = nullptr;
        slot = nullptr;
        return false;
    }
    created->m_refCount = 1;
    return true;
}

void CZarvoUSBLink::Release()
{
    std::lock_guard<std::mutex> lock(SlotLock());
    // A release without a reference would free the link under the other transport.
    if (m_refCount <= 0 || --m_refCount > 0)
        return;
    Close();
    if (Slot() == this)
        Slot() = nullptr;
    delete this;
}

bool CZarvoUSBLink::Open()
{
    if (m_device)
        return true;
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    const QStringList paths = registry.Enumerate(QUuid(QString::fromLatin1(kInterfaceId)));
    if (paths.isEmpty() || paths.first().size() >= kMaxDevicePath)
        return false;
    m_device = registry.Open(paths.first());
    if (!m_device)
        return false;
    m_devicePath = paths.first();

    unsigned char deviceDescriptor[kDeviceDescriptorSize];
    if (!ReadDescriptor(0x0100, deviceDescriptor, kDeviceDescriptorSize))
    {
        m_device.reset();
        return false;
    }
    unsigned char header[kConfigurationHeaderSize];
    if (!ReadDescriptor(0x0200, header, kConfigurationHeaderSize))
        return false;
    const quint16 total = get16(header + 2);
    if (total < kConfigurationHeaderSize)
        return false;
    m_configuration.assign(total, 0);
    if (!ReadDescriptor(0x0200, m_configuration.data(), total))
    {
        m_configuration.clear();
        return false;
    }
    if (!FindInterface())
        return false;

    for (int n = 0; n < m_numEndpoints; ++n)
    {
        m_pipes[n] = registry.Open(m_devicePath + QString::asprintf("\\PIPE_0x0%d", n));
        // A pipe that cannot be had leaves a link that fails its transfers later; refuse it now.
        if (!m_pipes[n])
            return false;
    }
    return m_device->DriverRequest(kDriverStartRequest, 1) == EZarvoUsbResult::Ok;
}

// The descriptor comes from the device: every length is checked against the buffer, and a zero length
// (which would step in place for ever) ends the search.
bool CZarvoUSBLink::FindInterface()
{
    const std::vector<unsigned char>& c = m_configuration;
    if (c.size() < kConfigurationHeaderSize || c[1] != ZarvoUsb::kDescriptorConfiguration)
        return false;
    size_t at = 0;
    for (;;)
    {
        const size_t length = c[at];
        if (length < 2 || at + length > c.size())
            return false;
        at += length;
        if (at + 2 > c.size())
            return false;
        if (c[at + 1] == ZarvoUsb::kDescriptorInterface)
            break;
    }
    if (at + kInterfaceDescriptorSize > c.size() || c[at] < kInterfaceDescriptorSize)
        return false;
    m_interfaceOffset = static_cast<int>(at);
    m_numEndpoints = std::min<int>(c[at + 4], ZarvoUsb::kMaxPipes);
    return m_numEndpoints > 0;
}

void CZarvoUSBLink::Close()
{
    m_configuration.clear();
    m_interfaceOffset = -1;
    m_numEndpoints = 0;
    if (m_pipes[kReadPipe])
        m_pipes[kReadPipe]->Cancel();
    for (auto& pipe : m_pipes)
        pipe.reset();
    m_device.reset();
    m_readTransfer.Reset();
    m_writeTransfer.Reset();
}

bool CZarvoUSBLink::IsBulkReadInFlight()
{
    if (!m_pipes[kReadPipe])
        return false;
    m_pipes[kReadPipe]->Poll();
    return m_readTransfer.IsPending();
}

bool CZarvoUSBLink::WaitForRead(qint64 timeoutMs)
{
    CZarvoUsbHandle* pipe = m_pipes[kReadPipe].get();
    if (!pipe)
        return true;
    return ZarvoUsbWait::Until(
        [&] {
            pipe->Poll();
            return !m_readTransfer.IsPending();
        },
        timeoutMs);
}

// Even a waiting caller is not held for ever by a device that stopped sending: the read is cancelled. A
// read that ended in failure (device gone, cancelled) is not a successful empty read.
bool CZarvoUSBLink::AwaitRead()
{
    if (!WaitForRead(kBulkTimeoutMs))
    {
        CancelBulkRead();
        return false;
    }
    return m_readTransfer.Result() == EZarvoUsbResult::Ok;
}

bool CZarvoUSBLink::ControlRequest(const ZarvoUsbSetupPacket& setup, void* data, int expected)
{
    if (!m_device)
        return false;
    // Commands share the device with the bulk read in flight and wait for it, but only for a bounded time:
    // a device that stopped sending would otherwise hang the caller. The read is then cancelled; its owner
    // sees it fail.
    if (IsBulkReadInFlight() && !WaitForRead(kBulkIdleWaitMs))
        CancelBulkRead();
    int transferred = 0;
    if (m_device->ControlTransfer(setup, data, &transferred) != EZarvoUsbResult::Ok)
        return false;
    return transferred >= expected;
}

bool CZarvoUSBLink::ReadDescriptor(quint16 value, void* data, quint16 length)
{
    ZarvoUsbSetupPacket setup;
    setup.bmRequestType = kStandardIn;
    setup.bRequest = ZarvoUsb::kRequestGetDescriptor;
    setup.wValue = value;
    setup.wIndex = 0;
    setup.wLength = length;
    return ControlRequest(setup, data, length);
}

void CZarvoUSBLink::BuildRequest(unsigned short command, const void* data, int length)
{
    // 65534 is followed by 0: the numbers run 1 to 65534, then 0, 1 and so on.
    m_sequence = static_cast<quint16>(m_sequence + 1);
    if (m_sequence == 65535)
        m_sequence = 0;
    m_request.fill(0);
    put32(m_request.data(), kPacketMagic);
    put32(m_request.data() + 4, m_sequence);
    put16(m_request.data() + 8, command);
    put16(m_request.data() + 12, static_cast<quint16>(kHeaderSize + length));
    if (data && length > 0)
        std::memcpy(m_request.data() + kHeaderSize, data, static_cast<size_t>(length));
}

bool CZarvoUSBLink::SendCommand(const void* data, short length, unsigned short command, void* replyData,
                                long* replyLength)
{
    const int dataLength = data ? length : 0;
    if (dataLength < 0 || dataLength > kMaxCommandData)
        return false;
    BuildRequest(command, data, dataLength);
    if (!ControlRequest(commandSetup(kVendorOut), m_request.data(), kPacketSize))
        return false;

    // A reply that cannot be read, or that answers another packet, fails the command: using the previous
    // reply would hand the caller an old register value as if it were new.
    std::array<unsigned char, kPacketSize> reply{};
    if (!ControlRequest(commandSetup(kVendorIn), reply.data(), kPacketSize))
        return false;
    if (get32(reply.data()) != kPacketMagic || get32(reply.data() + 4) != m_sequence)
        return false;
    m_reply = reply;

    // The length field is the device's word; the data never extends past the packet.
    if (replyLength)
        *replyLength = std::clamp<long>(static_cast<long>(get16(reply.data() + 12)) - kHeaderSize, 0, kReplyDataSize);
    if (replyData)
        std::memcpy(replyData, reply.data() + kHeaderSize, kReplyDataSize);
    return true;
}

bool CZarvoUSBLink::SendCommandNoReply(unsigned short command)
{
    BuildRequest(command, nullptr, 0);
    return ControlRequest(commandSetup(kVendorOut), m_request.data(), kPacketSize);
}

bool CZarvoUSBLink::StartBulkRead(void* buffer, unsigned long size, unsigned long* read)
{
    if (read)
        *read = 0;
    CZarvoUsbHandle* pipe = m_pipes[kReadPipe].get();
    if (!pipe || !buffer || size == 0 || size > static_cast<unsigned long>(INT_MAX))
        return false;
    // One record serves the read: starting a second one would orphan the first read's buffer.
    if (IsBulkReadInFlight())
        return false;
    const EZarvoUsbResult result = pipe->SubmitRead(m_readTransfer, buffer, static_cast<int>(size));
    if (result == EZarvoUsbResult::Ok)
    {
        if (read)
            *read = static_cast<unsigned long>(m_readTransfer.Transferred());
        return true;
    }
    return result == EZarvoUsbResult::Pending;
}

bool CZarvoUSBLink::GetBulkReadResult(unsigned long* read, bool wait)
{
    if (read)
        *read = 0;
    CZarvoUsbHandle* pipe = m_pipes[kReadPipe].get();
    if (!pipe || !m_readTransfer.IsStarted())
        return false;
    pipe->Poll();
    if (m_readTransfer.IsPending())
    {
        if (!wait || !AwaitRead())
            return false;
    }
    else if (m_readTransfer.Result() != EZarvoUsbResult::Ok)
        return false;
    if (read)
        *read = static_cast<unsigned long>(m_readTransfer.Transferred());
    return true;
}

int CZarvoUSBLink::CancelBulkRead()
{
    if (!m_pipes[kReadPipe])
        return 0;
    m_pipes[kReadPipe]->Cancel();
    return 1;
}

bool CZarvoUSBLink::IsDataValid(const void* data, unsigned long size)
{
    if (!data || size < kPacketSize || size % kPacketSize != 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (unsigned long at = 0; at < size; at += kPacketSize)
        if (std::all_of(bytes + at, bytes + at + kPacketSize, [](unsigned char b) { return b == 0; }))
            return false;
    return true;
}

bool CZarvoUSBLink::ReadBulk(void* buffer, unsigned long size, long* read)
{
    if (read)
        *read = 0;
    if (!StartBulkRead(buffer, size, nullptr) || !AwaitRead())
        return false;
    if (read)
        *read = m_readTransfer.Transferred();
    return true;
}

bool CZarvoUSBLink::WriteBulk(const void* buffer, unsigned long size)
{
    CZarvoUsbHandle* pipe = m_pipes[kWritePipe].get();
    if (!pipe || !buffer || size == 0 || size > static_cast<unsigned long>(INT_MAX))
        return false;
    const EZarvoUsbResult result = pipe->SubmitWrite(m_writeTransfer, buffer, static_cast<int>(size));
    if (result != EZarvoUsbResult::Ok && result != EZarvoUsbResult::Pending)
        return false;
    const bool done = ZarvoUsbWait::Until(
        [&] {
            pipe->Poll();
            return !m_writeTransfer.IsPending();
        },
        kBulkTimeoutMs);
    // Only the whole buffer counts: a partly written settings image is not a stored one.
    if (!done || m_writeTransfer.Result() != EZarvoUsbResult::Ok ||
        m_writeTransfer.Transferred() != static_cast<int>(size))
    {
        pipe->Cancel();
        return false;
    }
    return true;
}
