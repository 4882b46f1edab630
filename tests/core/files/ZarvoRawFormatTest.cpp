/*
 * Checks the raw recording format from both sides: the header a writer builds, the rules by which
 * a reader finds the first sample, and whole files read back. The header tests compare
 * BuildHeader's output with bytes assembled here by other means. The layout tests need only the
 * first bytes of a file, its size and a channel count. The reader tests write files into a
 * temporary folder, mostly with headers from BuildHeader, and open them with CRawReader, so a
 * mismatch between writer and reader shows there.
 */
#include "files/ZarvoRawFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace ZarvoRawFormat;

namespace
{
// The explicit length matters: the names end in zero bytes, at which a copy made from the bare
// pointer would stop.
QByteArray Bytes(const Header& header)
{
    return QByteArray(header.data(), int(header.size()));
}

// The expected header, built the long way: fixed text, then one 16-byte slot per name.
QByteArray Expected(const char* fields, const QStringList& names)
{
    QByteArray bytes(kHeaderSize, ' ');
    bytes.replace(0, int(std::strlen(fields)), fields);
    for (int k = 0; k < names.size(); ++k)
    {
        // leftJustified pads but does not cut, so a name must have at most 15 characters here or
        // the slot outgrows its 16 bytes and shifts what follows.
        QByteArray slot = names[k].toLatin1().leftJustified(15, ' ');
        slot.append('\0');
        // The number fields take bytes 0 to 31. Name k starts at 32 + 16 * k, so a fourteenth name
        // (k = 13) starts at 240 and its zero byte is the header's last, 255.
        bytes.replace(32 + 16 * k, 16, slot);
    }
    return bytes;
}

// Samples are stored little-endian whatever the host's byte order, two bytes each, channel after
// channel within a frame.
QByteArray Frames(const std::vector<qint16>& samples)
{
    QByteArray bytes(int(samples.size() * 2), '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], bytes.data() + 2 * i);
    return bytes;
}
} // namespace

TEST(RawHeader, FourteenChannelsFillTheHeaderAndSamplesStartAt280)
{
    Header header;
    // The arguments behind the header are type, channels, sampling rate and speed. The result is
    // the number of padding bytes to write after the header, or -1 when the header is refused.
    const int padding = BuildHeader(header, 9, 14, 40000, 0);
    EXPECT_EQ(padding, 24);
    EXPECT_EQ(Bytes(header), Expected("RawD1001 256  14      25       0", ChannelNames(9)));
    EXPECT_EQ(header[255], '\0');
    EXPECT_EQ(std::memcmp(header.data() + 240, "FSC            ", 15), 0);
    // A frame of 14 channels is 28 bytes. 256 is nine frames and 4 bytes, so 24 more bring the
    // samples to 280, ten whole frames.
    EXPECT_EQ((kHeaderSize + padding) % (2 * 14), 0);
}

TEST(RawHeader, TypeOneWritesFourChannelsTheFirstUnused)
{
    Header header;
    // Three channels are passed in, but type 1 gets a placeholder in front and the header says 4.
    // Its four names end at 32 + 4 * 16 = 96.
    const int padding = BuildHeader(header, 1, 3, 40000, 12);
    EXPECT_EQ(padding, 0);
    EXPECT_EQ(Bytes(header), Expected("RawD1001 256   4      25      12", {"UNUSED", "RED", "YEL", "FSC"}));
    // Everything after the last name's zero byte is blank.
    EXPECT_EQ(Bytes(header).mid(96), QByteArray(kHeaderSize - 96, ' '));
    // Three channels of another type stay three.
    EXPECT_EQ(HeaderChannelCount(2, 3), 3);
}

TEST(RawHeader, IntervalIsWholeMicrosecondsRightAligned)
{
    const struct
    {
        // The interval is 1000000 / rate with the fraction dropped: 60000 gives 16.67 and is
        // written as 16. A rate of 0 is written as 0 and must not be divided by.
        int rate;
        const char* field;
    } cases[] = {{40000, "      25"}, {60000, "      16"}, {0, "       0"}, {1, " 1000000"}, {3, "  333333"}};
    for (const auto& c : cases)
    {
        Header header;
        ASSERT_EQ(BuildHeader(header, 7, 8, c.rate, 0), 0);
        EXPECT_EQ(QByteArray(header.data() + 16, 8), QByteArray(c.field)) << c.rate;
    }
}

// Writer and reader decide the padding independently (by type, by channel count); they must agree, and
// header plus padding must be whole frames.
TEST(RawHeader, PaddingPerTypeMatchesTheReadersRule)
{
    // Six channels make frames of 12 bytes: 256 leaves a rest of 4, so 8 bytes of padding reach
    // 264, 22 frames. Type 42 shows that an unknown type gets four channels and no padding.
    const struct
    {
        int type;
        int channels;
        int padding;
    } cases[] = {{9, 14, 24}, {7, 8, 0}, {6, 6, 8}, {5, 6, 8}, {4, 5, 4},
                 {1, 4, 0},   {2, 4, 0}, {0, 4, 0}, {42, 4, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ChannelNames(c.type).size(), c.channels) << c.type;
        EXPECT_EQ(WriterPadding(c.type), c.padding) << c.type;
        EXPECT_EQ(ReaderPadding(c.channels), c.padding) << c.type;
        EXPECT_EQ((kHeaderSize + c.padding) % (2 * c.channels), 0) << c.type;
        EXPECT_EQ(ChannelNames(c.type).last(), QStringLiteral("FSC")) << c.type;
    }
    EXPECT_EQ(ChannelNames(6)[4], QStringLiteral("UNUSED"));
}

TEST(RawHeader, LongerNumbersShiftLaterFields)
{
    Header header;
    // Field widths are minimums: five digits in the four columns of the channel count push the
    // interval from byte 16 to 17.
    ASSERT_TRUE(BuildHeaderWithNames(header, 12345, 40000, 7, {}));
    EXPECT_EQ(QByteArray(header.data(), 40),
              QByteArray("RawD1001 25612345      25       7").leftJustified(40, ' '));

    // Nine digits of speed reach into byte 32. That passes only because no names are given; with
    // names the same length is refused, as the next test shows.
    ASSERT_TRUE(BuildHeaderWithNames(header, 4, 40000, 123456789, {}));
    EXPECT_EQ(QByteArray(header.data(), 40),
              QByteArray("RawD1001 256   4      25123456789").leftJustified(40, ' '));
}

// The numbers have exactly the 20 bytes before the first name; a longer one would lose its digits under the
// name, so such a header is refused and the buffer left as it was.
TEST(RawHeader, NumbersRunningIntoTheNamesAreRefused)
{
    // The count, interval and speed have 4 + 8 + 8 columns. A minus sign takes one too, so
    // -9999999 still fits and -10000000 does not; a count of 12345 also makes 21.
    const struct
    {
        int channels;
        int speed;
        bool fits;
    } cases[] = {{14, 99999999, true},
                 {14, -9999999, true},
                 {14, 100000000, false},
                 {14, -10000000, false},
                 {12345, 0, false}};
    for (const auto& c : cases)
    {
        Header header;
        header.fill('x');
        const int padding = BuildHeader(header, 9, c.channels, 40000, c.speed);
        EXPECT_EQ(padding, c.fits ? 24 : -1) << c.speed;
        if (!c.fits)
        {
            EXPECT_EQ(Bytes(header), QByteArray(kHeaderSize, 'x'));
        }
    }
}

TEST(RawHeader, NameLimits)
{
    Header header;
    header.fill('x');
    // A slot of 16 bytes must keep one for the closing zero, so 15 characters are the most a name
    // can have.
    EXPECT_FALSE(BuildHeaderWithNames(header, 1, 40000, 0, {QStringLiteral("SIXTEEN_CHARS_XX")}));
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QStringLiteral("N%1").arg(i);
    // Fifteen names would end at 32 + 15 * 16 = 272, beyond the header; fourteen end exactly at
    // 256.
    EXPECT_FALSE(BuildHeaderWithNames(header, 15, 40000, 0, fifteen));
    EXPECT_EQ(Bytes(header), QByteArray(kHeaderSize, 'x'));

    ASSERT_TRUE(BuildHeaderWithNames(header, 1, 40000, 0, {QStringLiteral("FIFTEEN_CHARS_X")}));
    EXPECT_EQ(QByteArray(header.data() + 32, 16), QByteArray("FIFTEEN_CHARS_X\0", 16));
    fifteen.removeLast();
    ASSERT_TRUE(BuildHeaderWithNames(header, 14, 40000, 0, fifteen));
    EXPECT_EQ(header[255], '\0');
}

TEST(RawLayout, ReaderRules)
{
    // Only an exact "RawD" makes a file a recording; without it the samples start at byte 0. Once
    // it is there, a wrong version or size field is an error and not a headerless file. The offset
    // is the size field plus the padding for the channel count, and may lie beyond the file's end
    // (24 in 12 bytes). Blanks inside the size field are skipped: "2 56" reads as 256.
    const struct
    {
        QByteArray head;
        qint64 size;
        int channels;
        Kind kind;
        qint64 offset;
    } cases[] = {
        {"RawD1001 256", 300, 14, Kind::Recording, 280},
        {"RawD1001 256", 300, 6, Kind::Recording, 264},
        {"RawD1001 256", 300, 5, Kind::Recording, 260},
        {"RawD1001 256", 300, 8, Kind::Recording, 256},
        {"RawD1001 256", 256, 4, Kind::Recording, 256},
        {"RawD10012 56", 300, 4, Kind::Recording, 256},
        {"RawD1001 128", 300, 4, Kind::Recording, 128},
        {"RawD1001   0", 12, 14, Kind::Recording, 24},
        {"ABCD1001 256", 300, 14, Kind::Headerless, 0},
        {"rawd1001 256", 300, 14, Kind::Headerless, 0},
        {"Raw", 3, 14, Kind::Headerless, 0},
        {"", 0, 14, Kind::Headerless, 0},
        {"RawD1002 256", 300, 14, Kind::Invalid, 0},
        {"RawD1001 2x6", 300, 14, Kind::Invalid, 0},
        {"RawD1001    ", 300, 14, Kind::Invalid, 0},
        {"RawD1001  - ", 300, 14, Kind::Invalid, 0},
        {"RawD1001-256", 300, 14, Kind::Invalid, 0},
        {QByteArray("RawD1001\0\0\0\0", 12), 300, 14, Kind::Invalid, 0},
        {"RawD1001 256", 255, 14, Kind::Invalid, 0},
        {"RawD1001 25", 11, 14, Kind::Invalid, 0},
        {"RawD", 4, 14, Kind::Invalid, 0},
    };
    for (const auto& c : cases)
    {
        const Layout layout = InspectLayout(c.head, c.size, c.channels);
        EXPECT_EQ(layout.kind, c.kind) << c.head.constData();
        if (c.kind != Kind::Invalid)
        {
            EXPECT_EQ(layout.dataOffset, c.offset) << c.head.constData();
        }
        else
        {
            EXPECT_FALSE(layout.error.isEmpty()) << c.head.constData();
        }
    }
}

TEST(RawLayout, RateFromInterval)
{
    // Undoes the fraction the writer dropped: 16 would give 62500 and 17 gives 58824, yet both
    // return the nominal 60000. Other intervals are rounded, 15 to 66667, and zero or negative
    // ones give 0.
    const int cases[][2] = {{25, 40000}, {16, 60000},  {17, 60000}, {20, 50000},
                            {15, 66667}, {1000000, 1}, {0, 0},      {-25, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RateFromInterval(c[0]), c[1]) << c[0];
}

class RawReaderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The QFile closes as the function returns, so the bytes are on disk before a reader opens the
    // path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(RawReaderTest, ReadsFramesInBlocksAfterHeaderAndPadding)
{
    Header header;
    const int padding = BuildHeader(header, 4, 5, 60000, 0);
    std::vector<qint16> samples;
    // The values are distinct and change sign, so a swapped channel, a skipped frame or a lost
    // sign shows.
    for (int i = 0; i < 7 * 5; ++i)
        samples.push_back(qint16(i % 2 ? -32000 - i : 1000 + i));
    // A trailing partial frame is not a frame.
    const QByteArray bytes =
        Bytes(header) + QByteArray(padding, ' ') + Frames(samples) + QByteArray(6, '\x7f');
    CRawReader reader;
    ASSERT_TRUE(reader.Open(Write("five.RAW", bytes))) << reader.ErrorString().toStdString();
    EXPECT_TRUE(reader.HasHeader());
    EXPECT_EQ(reader.ChannelCount(), 5);
    EXPECT_EQ(reader.SampleInterval(), 16);
    EXPECT_EQ(reader.Rate(), 60000);
    EXPECT_EQ(reader.DataOffset(), 260);
    EXPECT_EQ(reader.FrameCount(), 7);

    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<qint16> all, block;
        qint64 frames;
        // Seven frames in blocks of three arrive as 3, 3, 1 and then 0. The count outlives the
        // loop because an error would end it as well, with -1.
        while ((frames = reader.ReadFrames(block, 3)) > 0)
        {
            EXPECT_EQ(block.size(), size_t(frames * 5));
            all.insert(all.end(), block.begin(), block.end());
        }
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(all, samples);
        // Rewind must return to the first sample at 260, not to byte 0, or the second pass would
        // read the header as samples.
        ASSERT_TRUE(reader.Rewind());
    }
}

TEST_F(RawReaderTest, HeaderlessFileIsSamplesFromByteZero)
{
    // In little-endian order the first two samples are the bytes "aRDw", the header's mark with
    // each pair swapped, and must not be taken for it.
    const std::vector<qint16> samples = {0x5261, 0x7744, -1, 2, 3, 4, 5, 6};
    const QString path = Write("plain.raw", Frames(samples));
    CRawReader reader;
    EXPECT_FALSE(reader.Open(path)); // no channel count to go by
    ASSERT_TRUE(reader.Open(path, 4, 40000));
    EXPECT_FALSE(reader.HasHeader());
    EXPECT_EQ(reader.Rate(), 40000);
    EXPECT_EQ(reader.SampleInterval(), 25);
    EXPECT_EQ(reader.FrameCount(), 2);
    std::vector<qint16> block;
    EXPECT_EQ(reader.ReadFrames(block, 100), 2);
    EXPECT_EQ(block, samples);
}

TEST_F(RawReaderTest, BadHeadersAreErrorsNotCrashes)
{
    Header header;
    BuildHeader(header, 9, 14, 40000, 0);
    const QByteArray good = Bytes(header);
    // Overwrites one field of a good header that has its 24 bytes of padding and three frames
    // behind it, so the changed field is the only reason to refuse the file.
    auto with = [&](int at, const QByteArray& text)
    {
        QByteArray bytes = good + QByteArray(24 + 28 * 3, '\0');
        bytes.replace(at, text.size(), text);
        return bytes;
    };
    const QByteArray cases[] = {
        with(8, "9999"),      // header longer than the file
        with(8, " x56"),      // not a number
        with(8, "-256"),      // negative
        with(12, "   0"),     // no channels
        with(12, "  99"),     // more channels than any instrument
        with(12, "  1a"),     // count not a number
        with(16, "     -25"), // negative interval
        good.left(20),        // fields cut off
        QByteArray("RawD1001"),
    };
    CRawReader reader;
    int i = 0;
    for (const QByteArray& bytes : cases)
    {
        // i is raised while the file name is built, so a failure message shows one more than the
        // number in the name: bad0.RAW reports 1.
        EXPECT_FALSE(reader.Open(Write(QStringLiteral("bad%1.RAW").arg(i++), bytes))) << i;
        EXPECT_FALSE(reader.ErrorString().isEmpty()) << i;
        std::vector<qint16> block;
        EXPECT_EQ(reader.ReadFrames(block, 10), -1) << i;
    }
}

TEST_F(RawReaderTest, HeaderWithoutPaddingIsAnEmptyRecording)
{
    Header header;
    BuildHeader(header, 9, 14, 40000, 0);
    CRawReader reader;
    // The samples would start at 280 but the file ends at 256; the count must come out as 0, not
    // negative, and the file still opens.
    ASSERT_TRUE(reader.Open(Write("empty.RAW", Bytes(header))));
    EXPECT_EQ(reader.FrameCount(), 0);
    std::vector<qint16> block;
    EXPECT_EQ(reader.ReadFrames(block, 10), 0);
    EXPECT_TRUE(block.empty());
}
