#include "acq/TAcqLinkReader.h"

#include <cstring>

namespace
{
qint16 readInt16(const char* bytes)
{
    return qint16(quint16(quint8(bytes[0])) | quint16(quint16(quint8(bytes[1])) << 8));
}
} // namespace

void TAcqLinkReader::append(const char* bytes, qint64 size)
{
    if (mBroken || size <= 0)
        return;
    // What was taken already is dropped before the buffer grows, so that it holds at most one packet more
    // than the newest bytes.
    if (mStart > 0)
    {
        mBuffer.remove(0, mStart);
        mStart = 0;
    }
    mBuffer.append(bytes, size);
}

// Every complete packet is taken in turn, so that packets written together are all answered at once. A bad
// start drops the 12 bytes taken as the header and reads on; a length the channel has no room for ends the
// stream, since its data cannot be told from the next header.
TAcqLinkReader::Result TAcqLinkReader::next(Packet& packet)
{
    if (mBroken)
        return Result::BadLength;
    if (pending() < kHeaderSize)
        return Result::NeedMore;
    const char* header = mBuffer.constData() + mStart;
    if (std::memcmp(header, "ZRVQ", 4) != 0)
    {
        mStart += kHeaderSize;
        return Result::BadHeader;
    }
    const int length = readInt16(header + 4);
    if (length < 0 || length > kMaxDataSize)
    {
        mBroken = true;
        mBuffer.clear();
        mStart = 0;
        return Result::BadLength;
    }
    if (pending() < kHeaderSize + length)
        return Result::NeedMore;
    packet.header = QByteArray(header, kHeaderSize);
    packet.data = QByteArray(header + kHeaderSize, length);
    packet.command = readInt16(header + 10);
    mStart += kHeaderSize + length;
    if (mStart == mBuffer.size())
    {
        mBuffer.clear();
        mStart = 0;
    }
    return Result::Packet;
}

void TAcqLinkReader::reset()
{
    mBuffer.clear();
    mStart = 0;
    mBroken = false;
}
