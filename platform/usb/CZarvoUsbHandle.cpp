/*
 * Carries one opened path to a USB device, either for control and driver requests (a negative
 * pipe) or for bulk transfers on one pipe. A bulk transfer goes through Submit, which keeps at
 * most one in flight, and is later let go by Poll, Cancel or ForgetTransfer. Handle and transfer
 * point at each other while linked, and SetPending keeps both ends in step. The device is reached
 * through the shared attachment, whose pointer is null once the device is gone, so it is tested
 * before use.
 */
#include "platform/usb/CZarvoUsbHandle.h"

#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/CZarvoUsbTransfer.h"
#include "platform/usb/IZarvoUsbDevice.h"

#include <limits>

CZarvoUsbHandle::CZarvoUsbHandle(std::shared_ptr<ZarvoUsbAttachment> attachment, const QString& path, int pipe)
    : m_attachment(std::move(attachment)), m_path(path), m_pipe(pipe)
{
    // Pipe 0 is a real pipe; only negative numbers mean none. The destructor closes the pipe,
    // while nothing here opens it.
    m_pipeOpen = pipe >= 0;
}

// Closing never waits: a pending transfer is cancelled, which the device does at once.
CZarvoUsbHandle::~CZarvoUsbHandle()
{
    Cancel();
    SetPending(nullptr);
    if (m_pipeOpen && m_attachment->device)
        m_attachment->device->ClosePipe(m_pipe);
}

bool CZarvoUsbHandle::IsDevicePresent() const
{
    return m_attachment->device != nullptr;
}

EZarvoUsbResult CZarvoUsbHandle::ControlTransfer(const ZarvoUsbSetupPacket& setup, void* data, int* transferred)
{
    // Set first, so that each early return below reports 0 bytes.
    if (transferred)
        *transferred = 0;
    if (m_pipe >= 0 || (setup.wLength > 0 && !data))
        return EZarvoUsbResult::InvalidArgument;
    IZarvoUsbDevice* device = m_attachment->device;
    if (!device)
        return EZarvoUsbResult::NoDevice;
    int count = 0;
    const EZarvoUsbResult result = device->ControlTransfer(setup, static_cast<unsigned char*>(data), count);
    // The device's count is held to 0..wLength: with a wLength of 8, a count of 12 is reported as
    // 8 and -1 as 0.
    if (transferred)
        *transferred = count < 0 ? 0 : (count > setup.wLength ? setup.wLength : count);
    return result;
}

EZarvoUsbResult CZarvoUsbHandle::DriverRequest(quint32 code, quint32 value)
{
    if (m_pipe >= 0)
        return EZarvoUsbResult::InvalidArgument;
    IZarvoUsbDevice* device = m_attachment->device;
    return device ? device->DriverRequest(code, value) : EZarvoUsbResult::NoDevice;
}

EZarvoUsbResult CZarvoUsbHandle::SubmitRead(CZarvoUsbTransfer& transfer, void* buffer, int size)
{
    return Submit(transfer, true, buffer, size);
}

EZarvoUsbResult CZarvoUsbHandle::SubmitWrite(CZarvoUsbTransfer& transfer, const void* buffer, int size)
{
    // The device only reads from an outgoing transfer's buffer.
    return Submit(transfer, false, const_cast<void*>(buffer), size);
}

EZarvoUsbResult CZarvoUsbHandle::Submit(CZarvoUsbTransfer& transfer, bool in, void* buffer, int size)
{
    if (m_pipe < 0 || !buffer || size <= 0)
        return EZarvoUsbResult::InvalidArgument;
    // Lets go of a transfer that has finished since the last call, which would otherwise still be
    // linked when the new one starts.
    Poll();
    if (m_pending && m_pending->IsPending())
        return EZarvoUsbResult::Busy;
    IZarvoUsbDevice* device = m_attachment->device;
    if (!device)
        return EZarvoUsbResult::NoDevice;
    transfer.Start(m_pipe, in, buffer, size);
    // Linked before the device sees it, because the device may complete the transfer within
    // SubmitBulk.
    SetPending(&transfer);
    const EZarvoUsbResult result = device->SubmitBulk(m_pipe, &transfer);
    if (result != EZarvoUsbResult::Ok && result != EZarvoUsbResult::Pending)
    {
        // A refused transfer must not stay pending: it ends with the device's error and 0 bytes,
        // and the handle is free for the next one.
        transfer.Complete(result, 0);
        SetPending(nullptr);
        return result;
    }
    // The transfer's own state decides here, not the returned code, so one finished within the
    // call gives its final result even if the device said Pending.
    if (!transfer.IsPending())
    {
        SetPending(nullptr); // completed at once: nothing of it stays in flight
        return transfer.Result();
    }
    return EZarvoUsbResult::Pending;
}

void CZarvoUsbHandle::Cancel()
{
    if (!m_pending)
        return;
    if (m_pending->IsPending() && m_attachment->device)
        m_attachment->device->CancelBulk(m_pipe);
    // Whatever the device did, the host's record is no longer in flight.
    m_pending->Complete(EZarvoUsbResult::Cancelled, 0);
    SetPending(nullptr);
}

void CZarvoUsbHandle::Poll()
{
    if (IZarvoUsbDevice* device = m_attachment->device)
        device->Service();
    // The device is read again after Service; if it is gone, nothing else would end the transfer,
    // so it completes here with NoDevice.
    if (m_pending && m_pending->IsPending() && !m_attachment->device)
        m_pending->Complete(EZarvoUsbResult::NoDevice, 0);
    if (m_pending && !m_pending->IsPending())
        SetPending(nullptr);
}

// Unlinks the old transfer before linking the new one, so no transfer keeps pointing at a handle
// that has dropped it. Null just unlinks.
void CZarvoUsbHandle::SetPending(CZarvoUsbTransfer* transfer)
{
    if (m_pending)
        m_pending->m_handle = nullptr;
    m_pending = transfer;
    if (m_pending)
        m_pending->m_handle = this;
}

// Must be called while the transfer still exists, since its state is read and its link cleared. A
// transfer that is not the pending one is ignored.
void CZarvoUsbHandle::ForgetTransfer(CZarvoUsbTransfer* transfer)
{
    if (m_pending == transfer)
    {
        // Still in flight at the device: take it back there first, it is about to go away.
        if (transfer->IsPending() && m_attachment->device)
            m_attachment->device->CancelBulk(m_pipe);
        SetPending(nullptr);
    }
}
