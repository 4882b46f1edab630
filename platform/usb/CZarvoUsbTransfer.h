// One asynchronous bulk transfer as the host keeps it (its "overlapped" record): buffer, state, count.
#pragma once

#include "platform/ZarvoExport.h"
#include "platform/usb/ZarvoUsbTypes.h"

class CZarvoUsbHandle;

class ZARVO_EXPORT CZarvoUsbTransfer
{
public:
    CZarvoUsbTransfer() = default;
    // A handle that still records this transfer as its current one forgets it.
    ~CZarvoUsbTransfer();
    CZarvoUsbTransfer(const CZarvoUsbTransfer&) = delete;
    CZarvoUsbTransfer& operator=(const CZarvoUsbTransfer&) = delete;

    // Host side: set up before submitting; a started transfer is pending until the device completes it.
    void Start(int pipe, bool in, void* buffer, int size);
    bool IsStarted() const { return m_started; }
    bool IsPending() const { return m_started && m_result == EZarvoUsbResult::Pending; }
    EZarvoUsbResult Result() const { return m_result; }
    int Transferred() const { return m_transferred; }
    void Reset();

    // Device side.
    int Pipe() const { return m_pipe; }
    bool IsIn() const { return m_in; }
    unsigned char* Buffer() const { return m_buffer; }
    int Size() const { return m_size; }
    void Complete(EZarvoUsbResult result, int transferred);

private:
    friend class CZarvoUsbHandle;
    CZarvoUsbHandle* m_handle = nullptr; // the handle whose current transfer this is
    int m_pipe = -1;
    bool m_in = true;
    unsigned char* m_buffer = nullptr;
    int m_size = 0;
    bool m_started = false;
    EZarvoUsbResult m_result = EZarvoUsbResult::Ok;
    int m_transferred = 0;
};
