// The one USB link to the plate instrument: command packets over vendor control requests, bulk pipes.
#pragma once

#include "platform/ZarvoExport.h"
#include "platform/usb/CZarvoUsbTransfer.h"
#include "platform/usb/ZarvoUsbTypes.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CZarvoUsbHandle;

class ZARVO_EXPORT CZarvoUSBLink
{
public:
    static constexpr const char* kInterfaceId = ZarvoUsb::kPlateInterfaceId;
    static constexpr quint32 kPacketMagic = 0xAADAADAA;
    static constexpr int kPacketSize = 64;
    static constexpr int kHeaderSize = 16;
    static constexpr int kReplyDataSize = kPacketSize - kHeaderSize;
    static constexpr int kMaxCommandData = 47;
    static constexpr quint8 kVendorRequest = 0x20;
    static constexpr quint32 kDriverStartRequest = 0x220018;
    static constexpr qint64 kBulkTimeoutMs = 5000;
    // Longest a control request waits for an in-flight bulk read before cancelling it.
    static constexpr qint64 kBulkIdleWaitMs = 5000;

    CZarvoUSBLink(const CZarvoUSBLink&) = delete;
    CZarvoUSBLink& operator=(const CZarvoUSBLink&) = delete;

    static bool Acquire(CZarvoUSBLink*& link);
    void Release();
    bool Open();
    void Close();

    bool SendCommand(const void* data, short length, unsigned short command, void* replyData, long* replyLength);
    bool SendCommandNoReply(unsigned short command);

    bool StartBulkRead(void* buffer, unsigned long size, unsigned long* read);
    bool GetBulkReadResult(unsigned long* read, bool wait);
    int CancelBulkRead();
    bool ReadBulk(void* buffer, unsigned long size, long* read);
    bool WriteBulk(const void* buffer, unsigned long size);

    // The oldest library generation's names for the bulk operations.
    bool BeginRead(void* buffer, unsigned long size, unsigned long* read) { return StartBulkRead(buffer, size, read); }
    bool ReadWithTimeout(void* buffer, unsigned long size, long* read) { return ReadBulk(buffer, size, read); }
    bool GetOverlappedResult(unsigned long* read, bool wait) { return GetBulkReadResult(read, wait); }
    int CancelTransfers() { return CancelBulkRead(); }
    // The data check of a block read: whole 64-byte packets, at least one, none of them all zero.
    static bool IsDataValid(const void* data, unsigned long size);

    quint16 GetSequenceNumber() const { return m_sequence; }
    int GetReferenceCount() const { return m_refCount; }
    const QString& GetDevicePath() const { return m_devicePath; }
    bool IsBulkReadInFlight();
    // The link in the process-wide slot, or none.
    static CZarvoUSBLink* Current();

private:
    CZarvoUSBLink();
    ~CZarvoUSBLink();

    bool ControlRequest(const ZarvoUsbSetupPacket& setup, void* data, int expected);
    bool ReadDescriptor(quint16 value, void* data, quint16 length);
    bool FindInterface();
    void BuildRequest(unsigned short command, const void* data, int length);
    bool WaitForRead(qint64 timeoutMs);
    // Waits for the read in flight; true when it ended well.
    bool AwaitRead();

    // Transfers are declared before the handles so that the handles, which may point at them, go first.
    CZarvoUsbTransfer m_readTransfer;
    CZarvoUsbTransfer m_writeTransfer;
    std::unique_ptr<CZarvoUsbHandle> m_device;
    std::array<std::unique_ptr<CZarvoUsbHandle>, 32> m_pipes;
    QString m_devicePath;
    std::vector<unsigned char> m_configuration;
    int m_interfaceOffset = -1;
    int m_numEndpoints = 0;
    quint16 m_sequence = 0;
    std::array<unsigned char, kPacketSize> m_request{};
    std::array<unsigned char, kPacketSize> m_reply{};
    int m_refCount = 0;
};
