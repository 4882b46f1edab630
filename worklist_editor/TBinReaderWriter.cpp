/*
 * Writes and reads a binary stream of little-endian numbers and counted Latin-1 strings behind a
 * fixed 8-byte header. Each object owns its stream, and its constructor handles the header, so a
 * reader exists only for a stream that began correctly. The stream holds no type marks: reads must
 * follow the order and types of the writes. Failures are thrown as exceptions.
 */
#include "TBinReaderWriter.h"

#include <QtEndian>

#include <cstring>

// Exactly 8 characters without a closing zero, so sizeof is the length in the stream.
const char BinWorklistHeader[8] = {'Z', 'B', 'i', 'n', '0', '.', '9', '3'};

namespace
{
template <typename T> T FromLittle(const char* raw)
{
    return qFromLittleEndian<T>(raw);
}
} // namespace

TBinWriter::TBinWriter(std::unique_ptr<QIODevice> stream) : mStream(std::move(stream))
{
    WriteHeader();
}

TBinWriter::~TBinWriter() = default;

void TBinWriter::WriteHeader()
{
    WriteBuffer(BinWorklistHeader, sizeof BinWorklistHeader);
}

void TBinWriter::WriteBuffer(const void* buffer, int64_t count)
{
    // An empty string reaches this with 0 bytes, leaving just its count in the stream.
    if (count <= 0)
        return;
    if (mStream->write(static_cast<const char*>(buffer), count) != count)
        throw EBinWriterError(QStringLiteral("Write error"));
}

void TBinWriter::WriteBoolean(bool value)
{
    // Takes two bytes, not one; the reader accepts any nonzero value as true.
    WriteSmallInt(value ? 1 : 0);
}

void TBinWriter::WriteInteger(int32_t value)
{
    char raw[4];
    qToLittleEndian<int32_t>(value, raw);
    WriteBuffer(raw, 4);
}

void TBinWriter::WriteSmallInt(int16_t value)
{
    char raw[2];
    qToLittleEndian<int16_t>(value, raw);
    WriteBuffer(raw, 2);
}

void TBinWriter::WriteDouble(double value)
{
    uint64_t bits = 0;
    // Copies the bit pattern, so the value is not converted and returns exactly.
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToLittleEndian<uint64_t>(bits, raw);
    WriteBuffer(raw, 8);
}

void TBinWriter::WriteString(const QString& value)
{
    // Latin-1 has one byte per character, and characters outside it do not survive. "AB" becomes
    // 02 00 00 00 41 42.
    const QByteArray bytes = value.toLatin1();
    WriteInteger(static_cast<int32_t>(bytes.size()));
    WriteBuffer(bytes.constData(), bytes.size());
}

TBinReader::TBinReader(std::unique_ptr<QIODevice> stream) : mStream(std::move(stream))
{
    ReadHeader();
}

TBinReader::~TBinReader() = default;

void TBinReader::ReadHeader()
{
    char header[sizeof BinWorklistHeader];
    // Tested first so that a stream too short for a header reports a wrong version, not an
    // unexpected end.
    if (BytesLeft() < static_cast<int64_t>(sizeof header))
        throw EBinReaderError(QStringLiteral("Wrong version"));
    ReadBuffer(header, sizeof header);
    if (std::memcmp(header, BinWorklistHeader, sizeof header) != 0)
        throw EBinReaderError(QStringLiteral("Wrong version"));
}

int64_t TBinReader::BytesLeft() const
{
    // A sequential device has no usable size or position, so only the bytes that have already
    // arrived count.
    if (mStream->isSequential())
        return mStream->bytesAvailable();
    return mStream->size() - mStream->pos();
}

void TBinReader::ReadBuffer(void* buffer, int64_t count)
{
    // Refuses the whole read before any byte is taken.
    if (count < 0 || count > BytesLeft())
        throw EBinReaderError(QStringLiteral("Unexpected end of file"));
    if (count == 0)
        return;
    if (mStream->read(static_cast<char*>(buffer), count) != count)
        throw EBinReaderError(QStringLiteral("Read error"));
}

bool TBinReader::ReadBoolean()
{
    return ReadSmallInt() != 0;
}

int32_t TBinReader::ReadInteger()
{
    char raw[4];
    ReadBuffer(raw, 4);
    return FromLittle<int32_t>(raw);
}

int16_t TBinReader::ReadSmallInt()
{
    char raw[2];
    ReadBuffer(raw, 2);
    return FromLittle<int16_t>(raw);
}

double TBinReader::ReadDouble()
{
    char raw[8];
    ReadBuffer(raw, 8);
    const uint64_t bits = FromLittle<uint64_t>(raw);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString TBinReader::ReadString()
{
    const int32_t count = ReadInteger();
    // Checked before anything is allocated: a damaged count must not ask for gigabytes.
    if (count < 0 || count > MaxStringBytes || count > BytesLeft())
        throw EBinReaderError(QStringLiteral("Invalid string length %1").arg(count));
    QByteArray bytes(count, Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return QString::fromLatin1(bytes);
}

// For values stored in four bytes that must fit in one: 255 passes, while 256 and -1 throw, with
// what naming the value in the message.
uint8_t TBinReader::ReadByteInteger(const char* what)
{
    const int32_t value = ReadInteger();
    if (value < 0 || value > 255)
        throw EBinReaderError(QStringLiteral("Invalid %1 %2").arg(QLatin1String(what)).arg(value));
    return static_cast<uint8_t>(value);
}
