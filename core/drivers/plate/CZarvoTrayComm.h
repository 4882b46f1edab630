// The tray controller's text transport; the base sends nothing and answers every read with a dummy line.
#pragma once

#include "platform/ZarvoExport.h"

class ZARVO_EXPORT CZarvoTrayComm
{
public:
    // The line a transport without a controller answers (the simulated loader's).
    static constexpr const char* kDummyReply = "##XXXXXX\r\n";

    CZarvoTrayComm() = default;
    virtual ~CZarvoTrayComm() = default;
    CZarvoTrayComm(const CZarvoTrayComm&) = delete;
    CZarvoTrayComm& operator=(const CZarvoTrayComm&) = delete;

    virtual bool Open();
    virtual bool Close();
    // The number of characters the controller took.
    virtual int WriteString(const char* text);
    // Up to size bytes into buffer; the count, 0 when nothing could be asked, -1 when the read failed.
    virtual int ReadString(char* buffer, int size);
    virtual bool FlushReadBuffer();
    virtual bool FlushBuffers();
};
