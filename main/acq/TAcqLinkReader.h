// The companion's packets cut out of the byte stream of its socket: a 12-byte header ("ZRVQ", the 16-bit
// data length N, four bytes carried along, the 16-bit command number), then N data bytes; little-endian.
#pragma once

#include <QByteArray>

#include <cstdint>

class TAcqLinkReader
{
public:
    static constexpr int kHeaderSize = 12;
    static constexpr int kMaxDataSize = 1024;

    struct Packet
    {
        QByteArray header; // the 12 header bytes as they came
        QByteArray data;   // the N data bytes
        qint16 command = 0;
    };

    enum class Result
    {
        NeedMore,  // no complete packet is waiting
        Packet,    // a packet was taken
        BadHeader, // 12 bytes that do not start with "ZRVQ" were dropped
        BadLength, // a header with N below 0 or above 1024: nothing more can be read from this stream
    };

    void append(const char* bytes, qint64 size);
    // Takes the next packet from what has arrived. After BadLength every call answers BadLength until reset.
    Result next(Packet& packet);
    // The start of a new stream.
    void reset();
    // Bytes received and not taken yet.
    qint64 pending() const { return mBuffer.size() - mStart; }

private:
    QByteArray mBuffer;
    qint64 mStart = 0;
    bool mBroken = false;
};
