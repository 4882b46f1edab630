/*
 * Builds the 256-byte text header of a raw recording and reads recordings back as blocks of 16-bit
 * samples. For writing, BuildHeader turns an instrument type into a channel count, names and a
 * padding size, and BuildHeaderWithNames lays out the bytes. For reading, InspectLayout classifies
 * the first bytes, and CRawReader::Open takes the channel count and interval from them, or from
 * its arguments when there is no header. Open has to succeed before ReadFrames, which advances a
 * frame counter that Rewind resets. Writer and reader share no padding field, so their two padding
 * tables must agree.
 */
#include "files/ZarvoRawFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZarvoRawFormat
{
namespace
{
const char kMagic[] = "RawD";
const char kVersion[] = "1001";
const char kLengthText[] = " 256";
constexpr int kLengthOffset = 8;
constexpr int kCountOffset = 12;
constexpr int kIntervalOffset = 16;
constexpr int kFieldsEnd = 24;

// Decimal text with the blanks ignored, as the playback reads the header length. Fields are at most eight
// characters, so the value cannot overflow.
bool ParseDecimal(const char* text, int length, qint64& value)
{
    // Blanks are dropped wherever they stand, so "  14" gives 14 and "1 4" does too. An all-blank
    // field or a lone sign fails, and value is written only on success.
    QByteArray compact;
    for (int i = 0; i < length; ++i)
    {
        if (text[i] != ' ')
            compact.append(text[i]);
    }
    if (compact.isEmpty())
        return false;
    bool negative = false;
    int i = 0;
    if (compact[0] == '-' || compact[0] == '+')
    {
        negative = compact[0] == '-';
        i = 1;
    }
    if (i >= compact.size())
        return false;
    qint64 result = 0;
    for (; i < compact.size(); ++i)
    {
        const char c = compact[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = negative ? -result : result;
    return true;
}

// The size test comes first, so a short buffer gives false and memcmp never reads past its end.
bool StartsWith(const QByteArray& bytes, int offset, const char* text)
{
    const int length = int(std::strlen(text));
    return bytes.size() >= offset + length && std::memcmp(bytes.constData() + offset, text, length) == 0;
}
} // namespace

QStringList ChannelNames(int instrumentType)
{
    switch (instrumentType)
    {
    case 9:
        return {"BLUV", "UNUSED", "UNUSED", "REDV", "YELV", "GRNV", "NI2",
                "RD2",  "NIR",    "GRN",    "RED",  "YLW",  "SSC",  "FSC"};
    case 7:
        return {"NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
    case 6:
        return {"NIR", "GRN", "RED", "YEL", "UNUSED", "FSC"};
    case 5:
        return {"NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
    case 4:
        return {"GRN", "RED", "YEL", "SSC", "FSC"};
    case 1:
        return {"UNUSED", "RED", "YEL", "FSC"};
    default:
        return {"GRN", "RED", "YEL", "FSC"};
    }
}

// Not a full inverse of ChannelNames, because types share counts: 6 channels give type 5 although
// type 6 also has six names, and 4 give type 2 although type 1 also has four.
int InstrumentTypeOfChannels(int channels)
{
    switch (channels)
    {
    case 14:
        return 9;
    case 8:
        return 7;
    case 6:
        return 5;
    case 5:
        return 4;
    case 4:
        return 2;
    default:
        return 0;
    }
}

// Header and padding together make whole frames, so a reader can find the samples from the channel count.
int WriterPadding(int instrumentType)
{
    // With 2 bytes per sample, 14 channels make 28-byte frames and 256 + 24 = 280 is 10 frames; 6
    // channels give 264 = 22 x 12, and 5 give 260 = 26 x 10. Frames of 8 or 4 channels divide 256
    // already.
    switch (instrumentType)
    {
    case 9:
        return 24;
    case 6:
    case 5:
        return 8;
    case 4:
        return 4;
    default:
        return 0;
    }
}

// The type-1 instrument samples a fourth, unused channel that its driver does not count.
int HeaderChannelCount(int instrumentType, int driverChannels)
{
    return (instrumentType == 1 && driverChannels == 3) ? 4 : driverChannels;
}

// Keyed by channel count because the header holds no instrument type. A change here must match
// WriterPadding, or every sample is read from a shifted position.
int ReaderPadding(int channelCount)
{
    switch (channelCount)
    {
    case 5:
        return 4;
    case 6:
        return 8;
    case 14:
        return 24;
    default:
        return 0;
    }
}

// The division truncates: 30000 per second becomes 33, which RateFromInterval turns back into
// 30303. Rates above 1000000 give 0, the same as no rate.
int SampleInterval(int rate)
{
    return rate == 0 ? 0 : 1000000 / rate;
}

// The header keeps whole microseconds, so 60000 per second is written as 16 and cannot be recovered by
// division (62500); 16 and 17 are taken as the standard rate 60000. Others round to the nearest rate.
int RateFromInterval(int interval)
{
    if (interval <= 0)
        return 0;
    if (interval == 16 || interval == 17)
        return 60000;
    return int(std::lround(1e6 / interval));
}

// The three numbers have exactly the 20 bytes before the names. A longer number moves the later ones on,
// which is harmless only while no name is written over them: with names, such a header would silently
// lose digits and is refused instead.
bool BuildHeaderWithNames(Header& header, int channelCount, int rate, int capillaryRunSpeed,
                          const QStringList& names)
{
    if (names.size() > kMaxNames)
        return false;
    std::vector<QByteArray> latin;
    latin.reserve(names.size());
    for (const QString& name : names)
    {
        QByteArray bytes = name.toLatin1();
        if (bytes.size() > kMaxNameLength || bytes.contains('\0'))
            return false;
        latin.push_back(bytes);
    }
    // Field widths are minimums, so three ints of up to 11 characters each still fit with their
    // terminator.
    char numbers[40];
    const int length = std::snprintf(numbers, sizeof numbers, "%4d%8d%8d", channelCount, SampleInterval(rate),
                                     capillaryRunSpeed);
    if (length < 0 || length >= int(sizeof numbers))
        return false;
    // At normal widths 12 + 20 = 32 just reaches the names; a five-digit channel count makes it 33
    // and is refused.
    if (!latin.empty() && kCountOffset + length > kNamesOffset)
        return false;

    Header built;
    built.fill(' ');
    std::memcpy(built.data(), kMagic, 4);
    std::memcpy(built.data() + 4, kVersion, 4);
    std::memcpy(built.data() + kLengthOffset, kLengthText, 4);
    std::memcpy(built.data() + kCountOffset, numbers, length);
    for (size_t k = 0; k < latin.size(); ++k)
    {
        // Slot k starts at 32 + 16k, so the last, k = 13, ends exactly at byte 256. A short name
        // keeps the blanks of the fill up to its terminator in the slot's 16th byte.
        char* slot = built.data() + kNamesOffset + kNameSlot * k;
        std::memcpy(slot, latin[k].constData(), latin[k].size());
        slot[kMaxNameLength] = '\0';
    }
    header = built;
    return true;
}

int BuildHeader(Header& header, int instrumentType, int driverChannels, int rate, int capillaryRunSpeed)
{
    if (!BuildHeaderWithNames(header, HeaderChannelCount(instrumentType, driverChannels), rate,
                              capillaryRunSpeed, ChannelNames(instrumentType)))
        return -1;
    return WriterPadding(instrumentType);
}

Layout InspectLayout(const QByteArray& head, qint64 fileSize, int readerChannels)
{
    // kind starts as Invalid, so each early return below needs to set only the error text.
    Layout layout;
    if (!StartsWith(head, 0, kMagic))
    {
        layout.kind = Kind::Headerless;
        return layout;
    }
    // Tested before the version, so that a file cut off after the magic is reported as truncated
    // and the length field can be read.
    if (head.size() < kLengthOffset + 4)
    {
        layout.error = QStringLiteral("Truncated recording header");
        return layout;
    }
    if (!StartsWith(head, 4, kVersion))
    {
        layout.error = QStringLiteral("Unknown recording format version");
        return layout;
    }
    qint64 length = 0;
    if (!ParseDecimal(head.constData() + kLengthOffset, 4, length))
    {
        layout.error = QStringLiteral("Header length is not a number");
        return layout;
    }
    if (length < 0 || length > fileSize)
    {
        layout.error = QStringLiteral("Header length out of range");
        return layout;
    }
    layout.kind = Kind::Recording;
    layout.headerLength = int(length);
    layout.dataOffset = length + ReaderPadding(readerChannels);
    return layout;
}

bool CRawReader::Open(const QString& path, int headerlessChannels, int headerlessRate)
{
    Close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
    {
        m_error = m_file.errorString();
        return false;
    }
    const qint64 size = m_file.size();
    const QByteArray head = m_file.read(kHeaderSize);
    // The channel count is not known yet, so 0 is passed and the layout's dataOffset lacks the
    // padding; the real offset is computed further down.
    Layout layout = InspectLayout(head, size, 0);
    int channels = headerlessChannels;
    int interval = ZarvoRawFormat::SampleInterval(headerlessRate);
    int rate = headerlessRate;
    if (layout.kind == Kind::Invalid)
    {
        m_error = layout.error;
        Close();
        return false;
    }
    if (layout.kind == Kind::Recording)
    {
        qint64 count = 0;
        qint64 microseconds = 0;
        // The size test must stay first: it guards both field reads. An interval of 0 is accepted
        // and gives rate 0.
        if (head.size() < kFieldsEnd || !ParseDecimal(head.constData() + kCountOffset, 4, count) ||
            !ParseDecimal(head.constData() + kIntervalOffset, 8, microseconds) || microseconds < 0)
        {
            m_error = QStringLiteral("Bad channel count or sample interval in the header");
            Close();
            return false;
        }
        // An out-of-range count becomes 0, so the check below rejects it together with a
        // headerless file opened without a channel count.
        channels = count >= 1 && count <= kMaxChannels ? int(count) : 0;
        interval = int(microseconds);
        rate = RateFromInterval(interval);
    }
    if (channels < 1 || channels > kMaxChannels)
    {
        m_error = QStringLiteral("Unsupported channel count");
        Close();
        return false;
    }
    m_hasHeader = layout.kind == Kind::Recording;
    m_channels = channels;
    m_interval = interval;
    m_rate = rate;
    // Six channels after a 256-byte header start at 264; a 1000-byte file then holds 736 / 12 = 61
    // frames, and the 4 bytes left over are ignored.
    m_dataOffset = m_hasHeader ? layout.headerLength + ReaderPadding(channels) : 0;
    // A header without its padding is an empty recording, not an error.
    m_frames = size > m_dataOffset ? (size - m_dataOffset) / (2 * channels) : 0;
    m_nextFrame = 0;
    m_error.clear();
    return true;
}

// Leaves m_error alone, so the reason for a failed Open can still be read afterwards.
void CRawReader::Close()
{
    m_file.close();
    m_hasHeader = false;
    m_channels = 0;
    m_interval = 0;
    m_rate = 0;
    m_dataOffset = 0;
    m_frames = 0;
    m_nextFrame = 0;
}

qint64 CRawReader::ReadFrames(std::vector<qint16>& samples, qint64 maxFrames)
{
    samples.clear();
    if (!m_file.isOpen())
        return -1;
    const qint64 frames = std::min(std::max<qint64>(maxFrames, 0), m_frames - m_nextFrame);
    if (frames <= 0)
        return 0;
    const qint64 frameBytes = 2 * qint64(m_channels);
    // Seeking on each call makes m_nextFrame the only read position, which is why Rewind needs no
    // seek.
    if (!m_file.seek(m_dataOffset + m_nextFrame * frameBytes))
    {
        m_error = m_file.errorString();
        return -1;
    }
    m_bytes.resize(frames * frameBytes);
    const qint64 got = m_file.read(m_bytes.data(), m_bytes.size());
    if (got < 0)
    {
        m_error = m_file.errorString();
        return -1;
    }
    // The file may have shrunk since it was opened: keep the whole frames that arrived.
    const qint64 whole = got / frameBytes;
    samples.resize(size_t(whole * m_channels));
    const uchar* source = reinterpret_cast<const uchar*>(m_bytes.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(source + 2 * i);
    // A short read marks the recording as finished, so the next call returns 0.
    m_nextFrame = whole < frames ? m_frames : m_nextFrame + whole;
    return whole;
}

bool CRawReader::Rewind()
{
    m_nextFrame = 0;
    return m_file.isOpen();
}
} // namespace ZarvoRawFormat
