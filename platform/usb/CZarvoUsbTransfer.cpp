#include "platform/usb/CZarvoUsbTransfer.h"

#include "platform/usb/CZarvoUsbHandle.h"

void CZarvoUsbTransfer::Start(int pipe, bool in, void* buffer, int size)
{
    m_pipe = pipe;
    m_in = in;
    m_buffer = static_cast<unsigned char*>(buffer);
    m_size = size < 0 ? 0 : size;
    m_started = true;
    m_result = EZarvoUsbResult::Pending;
    m_transferred = 0;
}

void CZarvoUsbTransfer::Reset()
{
    m_pipe = -1;
    m_buffer = nullptr;
    m_size = 0;
    m_started = false;
    m_result = EZarvoUsbResult::Ok;
    m_transferred = 0;
}

void CZarvoUsbTransfer::Complete(EZarvoUsbResult result, int transferred)
{
    // Only a pending transfer completes, and never with more bytes than its buffer holds: a device
    // that answers twice or overstates its count cannot corrupt the host's view.
    if (!IsPending() || result == EZarvoUsbResult::Pending)
        return;
    m_result = result;
    m_transferred = transferred < 0 ? 0 : (transferred > m_size ? m_size : transferred);
    // The buffer belongs to the host again: the device must not keep it.
    m_buffer = nullptr;
}

CZarvoUsbTransfer::~CZarvoUsbTransfer()
{
    if (m_handle)
        m_handle->ForgetTransfer(this);
}
