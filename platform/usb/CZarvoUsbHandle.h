// An opened device interface or one of its pipes, as the host holds it (the stand-in for a driver handle).
#pragma once

#include "platform/ZarvoExport.h"
#include "platform/usb/ZarvoUsbTypes.h"

#include <QString>

#include <memory>

class CZarvoUsbTransfer;
struct ZarvoUsbAttachment;

class ZARVO_EXPORT CZarvoUsbHandle
{
public:
    ~CZarvoUsbHandle();
    CZarvoUsbHandle(const CZarvoUsbHandle&) = delete;
    CZarvoUsbHandle& operator=(const CZarvoUsbHandle&) = delete;

    const QString& Path() const { return m_path; }
    // -1 for the device itself, else the pipe number.
    int Pipe() const { return m_pipe; }
    bool IsDevicePresent() const;

    // Device handle only.
    EZarvoUsbResult ControlTransfer(const ZarvoUsbSetupPacket& setup, void* data, int* transferred = nullptr);
    EZarvoUsbResult DriverRequest(quint32 code, quint32 value);

    // Pipe handle only; one transfer at a time. Ok: completed at once; Pending: completes later.
    EZarvoUsbResult SubmitRead(CZarvoUsbTransfer& transfer, void* buffer, int size);
    EZarvoUsbResult SubmitWrite(CZarvoUsbTransfer& transfer, const void* buffer, int size);
    // Afterwards the device no longer touches the pending transfer's buffer.
    void Cancel();
    // Lets the device progress; a transfer left pending by a device that went away completes as NoDevice.
    void Poll();

private:
    friend class CZarvoUsbRegistry;
    friend class CZarvoUsbTransfer;
    // The current transfer; a transfer that ends its life while it is current is forgotten, so the handle
    // never reaches a record its owner has already destroyed.
    void SetPending(CZarvoUsbTransfer* transfer);
    void ForgetTransfer(CZarvoUsbTransfer* transfer);
    CZarvoUsbHandle(std::shared_ptr<ZarvoUsbAttachment> attachment, const QString& path, int pipe);
    EZarvoUsbResult Submit(CZarvoUsbTransfer& transfer, bool in, void* buffer, int size);

    std::shared_ptr<ZarvoUsbAttachment> m_attachment;
    QString m_path;
    int m_pipe;
    bool m_pipeOpen = false;
    CZarvoUsbTransfer* m_pending = nullptr;
};
