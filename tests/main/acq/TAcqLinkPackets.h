// Packets of the companion channel as the tests write them, byte by byte, apart from the code that reads them.
#pragma once

#include <QByteArray>

#include <limits>

namespace TAcqLinkPackets
{
// The length field says how many data bytes follow, unless a test gives another.
constexpr int kDataSize = std::numeric_limits<int>::min();

inline QByteArray int16(int value)
{
    const quint16 bits = quint16(qint16(value));
    const char bytes[2] = {char(bits & 0xff), char(bits >> 8)};
    return QByteArray(bytes, 2);
}

inline QByteArray packet(int command, const QByteArray& data = {}, int length = kDataSize,
                         const QByteArray& spare = QByteArray("abcd"))
{
    return QByteArray("ZRVQ") + int16(length == kDataSize ? int(data.size()) : length) + spare + int16(command) +
           data;
}
} // namespace TAcqLinkPackets
