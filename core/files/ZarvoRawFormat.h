// Layout of ".RAW" raw-data recordings: header, channel names, padding, and a block reader of their samples.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace ZarvoRawFormat
{
constexpr int kHeaderSize = 256;
constexpr int kNamesOffset = 32;
constexpr int kNameSlot = 16;
constexpr int kMaxNameLength = kNameSlot - 1;
constexpr int kMaxNames = (kHeaderSize - kNamesOffset) / kNameSlot;
// The largest instrument has 14 channels; a header claiming more is not one of ours.
constexpr int kMaxChannels = 14;

using Header = std::array<char, kHeaderSize>;

ZARVO_EXPORT QStringList ChannelNames(int instrumentType);
// The instrument type whose recordings carry this many channels (14, 8, 6, 5 or 4); 0 for any other count,
// whose channel names are those of the four-channel instruments.
ZARVO_EXPORT int InstrumentTypeOfChannels(int channels);
ZARVO_EXPORT int WriterPadding(int instrumentType);
ZARVO_EXPORT int HeaderChannelCount(int instrumentType, int driverChannels);
ZARVO_EXPORT int ReaderPadding(int channelCount);
ZARVO_EXPORT int SampleInterval(int rate);
ZARVO_EXPORT int RateFromInterval(int interval);

// False (header left untouched) when a name is longer than 15 characters, there are more than 14 names,
// or the numbers would run into the names.
ZARVO_EXPORT bool BuildHeaderWithNames(Header& header, int channelCount, int rate, int capillaryRunSpeed,
                                       const QStringList& names);
// The recorder's form: names by instrument type. Returns the padding, or -1 when no header can be built.
ZARVO_EXPORT int BuildHeader(Header& header, int instrumentType, int driverChannels, int rate,
                             int capillaryRunSpeed);

enum class Kind
{
    Headerless,
    Recording,
    Invalid
};

struct Layout
{
    Kind kind = Kind::Invalid;
    int headerLength = 0;
    qint64 dataOffset = 0;
    QString error;
};

// head: the file's first bytes (up to 256); readerChannels decides the padding skipped after the header.
ZARVO_EXPORT Layout InspectLayout(const QByteArray& head, qint64 fileSize, int readerChannels);

// Reads frames of interleaved little-endian 16-bit samples from a recording, block by block.
class ZARVO_EXPORT CRawReader
{
public:
    // A headerless file takes its channel count and rate from the arguments.
    bool Open(const QString& path, int headerlessChannels = 0, int headerlessRate = 0);
    void Close();
    const QString& ErrorString() const { return m_error; }

    bool HasHeader() const { return m_hasHeader; }
    int ChannelCount() const { return m_channels; }
    int SampleInterval() const { return m_interval; }
    int Rate() const { return m_rate; }
    qint64 DataOffset() const { return m_dataOffset; }
    qint64 FrameCount() const { return m_frames; }

    // Up to maxFrames whole frames into samples (resized to frames x channels); 0 at the end, -1 on error.
    qint64 ReadFrames(std::vector<qint16>& samples, qint64 maxFrames);
    bool Rewind();

private:
    QFile m_file;
    QString m_error;
    QByteArray m_bytes;
    bool m_hasHeader = false;
    int m_channels = 0;
    int m_interval = 0;
    int m_rate = 0;
    qint64 m_dataOffset = 0;
    qint64 m_frames = 0;
    qint64 m_nextFrame = 0;
};
} // namespace ZarvoRawFormat
