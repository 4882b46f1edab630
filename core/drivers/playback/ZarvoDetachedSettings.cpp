/*
 * Builds, checks and edits a settings image held as raw bytes in a QByteArray, and converts it to
 * and from a line-based text. DefaultImage or ParseText supplies an image, and the other functions
 * take it as an argument, so no state is kept between calls. CRC work is handed to
 * CZarvoTivan96SettingsImage. SetFlowConstant and CalibrateLowVoltages change bytes without
 * renewing the CRC, so Seal has to follow the last edit before IsUsable can accept the result.
 */
#include "drivers/playback/ZarvoDetachedSettings.h"


#include <QList>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace ZarvoDetachedSettings
{
namespace
{
// Compared as a prefix: with 8 characters here and 19 allowed on the first line, up to 11 more may
// follow.
const char kTextMarker[] = "ZRV$EE02";
constexpr int kMaxValueChars = 4;
constexpr int kMaxSeparatorChars = 79;
constexpr int kMaxFirstLineChars = 19;

// Sixteen bytes placed at a byte offset. Stretches without a row, such as 144 to 159, stay zero in
// the built image.
struct Row
{
    // At most kImageSize - 16, as the copy in DefaultImage has no bounds check.
    int offset;
    unsigned char bytes[16];
};

// The simulated instrument as shipped: red and violet lasers, 14 channels, no loader, flow constant 0.118.
const Row kDefaultRows[] = {
    {0, {0x03, 0x00, 0x2D, 0x01, 0x2D, 0x01, 0x90, 0x01, 0x0E, 0x01, 0xAA, 0x00, 0xFB, 0x00, 0xFB, 0x00}},
    {16, {0xFB, 0x00, 0xFB, 0x00, 0xFB, 0x00, 0xFB, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0xFA, 0x00}},
    {32, {0xFA, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x01, 0xFA, 0x00, 0x90, 0x01, 0x00, 0x00}},
    {48, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00}},
    {64, {0xAA, 0x00, 0x90, 0x01, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x42}},
    {80, {0x03, 0x00, 0x2D, 0x01, 0x2D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x42}},
    {96, {0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42}},
    {112, {0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x90, 0x01, 0xFA, 0x00, 0x90, 0x01, 0x46, 0x00}},
    {128, {0x6F, 0x04, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFB, 0x00, 0xFA, 0x00}},
    {160, {0x46, 0x00, 0x46, 0x00, 0x46, 0x00, 0x46, 0x00, 0x46, 0x00, 0x46, 0x00, 0x00, 0x00, 0xC8, 0x42}},
    {176, {0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42}},
    {192, {0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {416, {0x04, 0x45, 0x45, 0x30, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {432, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0xAA, 0xF1, 0x3D, 0x00, 0x00, 0x00, 0x00}},
    {464, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x03, 0x4E, 0x2F}},
    {480, {0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {496, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBE, 0x96}},
};

// A value in C notation: decimal, "0x" hexadecimal or leading-zero octal, with an optional sign; the
// whole text must be the number.
bool ParseCValue(const QByteArray& text, int& value)
{
    // Four characters are enough for "0xFF", "0377" or "-128", but "-0x1" is the longest signed
    // hexadecimal form. The result lies between -999 and 9999.
    if (text.isEmpty() || text.size() > kMaxValueChars)
        return false;
    int i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+')
    {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size())
        return false;
    int base = 10;
    // A lone "0" stays decimal. With a second character the zero is a prefix, so "010" gives 8 and
    // "08" is refused, 8 being no octal digit.
    if (text[i] == '0' && i + 1 < text.size())
    {
        if (text[i + 1] == 'x' || text[i + 1] == 'X')
        {
            base = 16;
            i += 2;
            // A bare "0x" has no digits and is no number.
            if (i >= text.size())
                return false;
        }
        else
        {
            base = 8;
            i += 1;
        }
    }
    int result = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // One test refuses both foreign characters and digits too large for the base, such as "1A"
        // without its "0x".
        if (digit < 0 || digit >= base)
            return false;
        result = result * base + digit; // at most four characters: cannot overflow
    }
    // Written only on success; after a refusal the caller's value is unchanged.
    value = negative ? -result : result;
    return true;
}
} // namespace

// The rows are copied without calling Seal. The last two bytes of row 496 are the stored CRC, so a
// change to any row needs a matching change there.
QByteArray DefaultImage()
{
    QByteArray image(kImageSize, '\0');
    for (const Row& row : kDefaultRows)
        std::memcpy(image.data() + row.offset, row.bytes, sizeof row.bytes);
    return image;
}

quint16 ComputeCrc(const QByteArray& image)
{
    // Zero can also be a genuine CRC, so the result alone does not tell a caller that the image
    // was too short.
    if (image.size() < kImageSize)
        return 0;
    return static_cast<quint16>(
        CZarvoTivan96SettingsImage::ComputeCRC(reinterpret_cast<const unsigned char*>(image.constData())));
}

quint16 StoredCrc(const QByteArray& image)
{
    if (image.size() < kImageSize)
        return 0;
    // The CRC is stored high byte first, unlike the little-endian voltages and flow constant:
    // bytes 0xBE 0x96 read as 0xBE96.
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(image.constData()) + kCrcOffset);
}

void Seal(QByteArray& image)
{
    // A short image is left as it is, and the caller gets no sign of it.
    if (image.size() < kImageSize)
        return;
    CZarvoTivan96SettingsImage::StampCRC(reinterpret_cast<unsigned char*>(image.data()));
}

// Checked on a copy: the check stamps the computed CRC into the image it is given.
bool IsUsable(const QByteArray& image)
{
    if (image.size() < kImageSize)
        return false;
    // Bytes past kImageSize are dropped and do not affect the verdict. The non-const data() call
    // detaches the copy, so the caller's bytes are not written.
    QByteArray copy = image.left(kImageSize);
    return CZarvoTivan96SettingsImage::CheckImage(reinterpret_cast<unsigned char*>(copy.data()));
}

// Lines may end in LF or CR LF; a value line holds at most four characters, as the instrument's own
// files do.
bool ParseText(const QByteArray& text, QByteArray& image)
{
    if (text.size() > kMaxTextBytes)
        return false;
    QList<QByteArray> lines = text.split('\n');
    // A final line end leaves an empty piece behind, which is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Carriage returns go before the length checks, so that they do not count towards the 19 and
    // 79 character limits.
    for (QByteArray& line : lines)
    {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // One marker line plus 32 groups of 16 values and a separator: 1 + 32 * 17 = 545. Lines beyond
    // these are ignored.
    const qsizetype needed = 1 + qsizetype(kGroups) * (kValuesPerGroup + 1);
    if (lines.size() < needed)
        return false;
    if (lines[0].size() > kMaxFirstLineChars || !lines[0].startsWith(kTextMarker))
        return false;
    // Filled separately so that a bad line halfway leaves the caller's image whole. The CRC is not
    // checked here; that is left to IsUsable.
    QByteArray parsed(kImageSize, '\0');
    qsizetype at = 1;
    int byte = 0;
    for (int group = 0; group < kGroups; ++group)
    {
        for (int k = 0; k < kValuesPerGroup; ++k)
        {
            int value = 0;
            if (!ParseCValue(lines[at++].trimmed(), value))
                return false;
            // Only the low byte is kept: -1 becomes 0xFF, and 300 becomes 0x2C.
            parsed[byte++] = static_cast<char>(value & 0xFF);
        }
        // The separator must be present, but only its length is checked, not its text.
        if (lines[at++].size() > kMaxSeparatorChars)
            return false;
    }
    image = parsed;
    return true;
}

QByteArray FormatText(const QByteArray& image)
{
    QByteArray text = QByteArray(kTextMarker) + '\n';
    for (int group = 0; group < kGroups; ++group)
    {
        for (int k = 0; k < kValuesPerGroup; ++k)
        {
            const int index = group * kValuesPerGroup + k;
            // An image that is too short is padded with zeros in the text. The cast to unsigned
            // char prevents sign extension, which would print 0xFB as FFFFFFFB.
            const unsigned value = index < image.size() ? static_cast<unsigned char>(image[index]) : 0u;
            // Two padded digits make a four-character value, just within ParseCValue's limit; 10
            // is written as "0x0A".
            text += QByteArray("0x") + QByteArray::number(value, 16).toUpper().rightJustified(2, '0') + '\n';
        }
        text += "----\n";
    }
    return text;
}

float FlowConstant(const QByteArray& image)
{
    if (image.size() < kFlowConstantOffset + 4)
        return 0.0f;
    return CZarvoTivan96SettingsImage::FlowConstant(reinterpret_cast<const unsigned char*>(image.constData()));
}

void SetFlowConstant(QByteArray& image, float constant)
{
    if (image.size() < kFlowConstantOffset + 4)
        return;
    // The float's bit pattern is copied, not its value converted: 1.0f is 0x3F800000 and is stored
    // as 00 00 80 3F.
    quint32 bits = 0;
    std::memcpy(&bits, &constant, sizeof bits);
    qToLittleEndian<quint32>(bits, reinterpret_cast<uchar*>(image.data()) + kFlowConstantOffset);
}

// The instrument check measures its third replicate at the low voltages with ten times the gain; on a
// calibrated instrument that gives the heights of the first two.
void CalibrateLowVoltages(QByteArray& image)
{
    if (image.size() < kImageSize)
        return;
    // High and low word numbers. A word is two bytes, so word 70 starts at byte 140.
    static const int pairs[][2] = {{6, 12}, {7, 13}, {8, 14}, {9, 15}, {10, 16}, {11, 17}, {70, 71}};
    auto* bytes = reinterpret_cast<uchar*>(image.data());
    for (const auto& pair : pairs)
    {
        const qint16 high = qFromLittleEndian<qint16>(bytes + 2 * pair[0]);
        // A high voltage of zero or below gives nothing to scale, so its low word keeps its old
        // value.
        if (high <= 0)
            continue;
        // Gain follows voltage to the power 7.141, so a tenth of the gain needs about 0.724 of the
        // voltage: 251 becomes 182. The result is below the high value and fits a qint16.
        const double low = high * std::pow(0.1, 1.0 / kVoltageExponent);
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(low)), bytes + 2 * pair[1]);
    }
}
} // namespace ZarvoDetachedSettings
