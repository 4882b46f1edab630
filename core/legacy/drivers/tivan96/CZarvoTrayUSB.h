// The tray controller's text transports: the core's base (no hardware, "##XXXXXX\r\n" to every read) and
// its USB tray link over the shared plate link, with this generation's one-packet write.
#pragma once

#include "drivers/plate/CZarvoTrayComm.h"
#include "drivers/plate/CZarvoTrayUSB.h"

namespace ZarvoLegacy
{
using CZarvoTrayComm = ::CZarvoTrayComm;

class ZARVO_EXPORT CZarvoTrayUSB : public ::CZarvoTrayUSB
{
public:
    // One command packet: the characters sent, or -1 when nothing went (no link, a text longer than one
    // packet's 47 bytes, a failed exchange), so that the tray controller never waits for an answer to a
    // text the board never got.
    int WriteString(const char* text) override;
    // The 2.5 builds copy the whole reply packet and answer the length asked for (the reader keeps only
    // the characters that are not 0); Zarvo30 answers the bytes the link says it received.
    int ReadString(char* buffer, int size) override;
    bool FlushWriteBuffer() { return FlushBuffers(); }
};
} // namespace ZarvoLegacy
