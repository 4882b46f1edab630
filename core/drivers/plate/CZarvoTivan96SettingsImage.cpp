/*
 * Builds, checks and transfers the 512-byte settings block and decodes fields from it. Retrieve
 * answers from the cache when it can; otherwise it asks the device for the block, requires all of
 * it, and passes it through CheckImage before caching and returning it. On a failed transfer or
 * check the caller gets FillDefault's block together with an error code, and nothing is cached.
 * Store works the other way: it stamps the CRC, drops the cache and writes. The decoding functions
 * are static and read a caller's buffer, so they work equally on a read block and a default one.
 */
#include "drivers/plate/CZarvoTivan96SettingsImage.h"

#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "base/CZarvoUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
const unsigned char kTag[4] = {4, 'E', 'E', '0'};
} // namespace

unsigned CZarvoTivan96SettingsImage::ComputeCRC(const unsigned char* image)
{
    // The augmented table CRC over the image with its CRC bytes zeroed equals the CRC of bytes 0 to 509.
    unsigned char copy[kImageSize];
    std::memcpy(copy, image, kImageSize);
    copy[kOffsetCrc] = 0;
    copy[kOffsetCrc + 1] = 0;
    return CZarvoUtility::ComputeCRC16(0, copy, kImageSize) & 0xFFFF;
}

void CZarvoTivan96SettingsImage::StampCRC(unsigned char* image)
{
    // The CRC is stored high byte first, unlike the low-byte-first fields that Word and
    // FlowConstant read: 0x1234 becomes 0x12 at 510 and 0x34 at 511.
    const unsigned crc = ComputeCRC(image);
    image[kOffsetCrc] = static_cast<unsigned char>(crc >> 8);
    image[kOffsetCrc + 1] = static_cast<unsigned char>(crc);
}

bool CZarvoTivan96SettingsImage::CheckImage(unsigned char* image)
{
    // The stored value must be picked up before StampCRC overwrites those two bytes; afterwards
    // the comparison would always succeed.
    const unsigned stored = (static_cast<unsigned>(image[kOffsetCrc]) << 8) | image[kOffsetCrc + 1];
    StampCRC(image);
    const unsigned computed = (static_cast<unsigned>(image[kOffsetCrc]) << 8) | image[kOffsetCrc + 1];
    return stored == computed && std::memcmp(image + kOffsetTag, kTag, sizeof kTag) == 0;
}

// Only a filler for a failed read: callers use the buffer only when the read succeeded.
void CZarvoTivan96SettingsImage::FillDefault(unsigned char* image)
{
    std::memset(image, 0, kImageSize);
    // Calibration block: unit factors (1.0 as float) for the detector slots the engine reads.
    const float unit = 1.0f;
    // Fourteen floats at offsets 0 to 52. The loop ends at byte 56, short of the laser flag at 58,
    // which stays zero.
    for (int offset = 0; offset + 4 <= 56; offset += 4)
        std::memcpy(image + offset, &unit, sizeof unit);
    std::memcpy(image + kOffsetTag, kTag, sizeof kTag);
    // CheckImage compares only the four bytes of kTag, so this fifth character does not affect
    // whether an image is accepted.
    image[kOffsetTag + 4] = '2';
    const float flowConstant = 0.118f;
    std::memcpy(image + kOffsetFlowConstant, &flowConstant, sizeof flowConstant);
    // Type 17 decodes to 14 channels and vimo2 false without looking at the option byte or the DSP
    // version.
    image[kOffsetInstrumentType] = 17;
    const char serial[] = "ZRV0100000";
    image[kOffsetSerialLength] = static_cast<unsigned char>(sizeof serial - 1);
    std::memcpy(image + kOffsetSerial, serial, sizeof serial - 1);
    // Must come last, because the CRC covers every byte set above.
    StampCRC(image);
}

QString CZarvoTivan96SettingsImage::SerialNumber(const unsigned char* image, long length)
{
    // The length byte can say up to 255: the serial field holds 12 characters and the image ends at 512.
    long count = std::min<long>(image[kOffsetSerialLength], kMaxSerialLength);
    // A short buffer cuts the text further: with length 480 at most 2 characters are read, and
    // below 478 the result is empty.
    count = std::min<long>(count, std::max<long>(length - kOffsetSerial, 0));
    return QString::fromLatin1(reinterpret_cast<const char*>(image + kOffsetSerial), count);
}

float CZarvoTivan96SettingsImage::FlowConstant(const unsigned char* image)
{
    // Assembling the bytes by shifts fixes the stored order as low byte first whatever the host's
    // own order is.
    const quint32 bits = static_cast<quint32>(image[kOffsetFlowConstant]) |
                         (static_cast<quint32>(image[kOffsetFlowConstant + 1]) << 8) |
                         (static_cast<quint32>(image[kOffsetFlowConstant + 2]) << 16) |
                         (static_cast<quint32>(image[kOffsetFlowConstant + 3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int CZarvoTivan96SettingsImage::Word(const unsigned char* image, int offset)
{
    // The last accepted offset is 510; anything outside gives 0, which a caller cannot tell from a
    // stored zero.
    if (offset < 0 || offset + 2 > kImageSize)
        return 0;
    return image[offset] | (image[offset + 1] << 8);
}

bool CZarvoTivan96SettingsImage::ChannelsAndModelOfLargeTypes(const unsigned char* image, int& channels,
                                                              bool& vimo2)
{
    const int option = image[kOffsetChannelOption];
    switch (image[kOffsetInstrumentType])
    {
    case 15: channels = option == 0 ? 8 : 14; vimo2 = false; return true;
    case 16: channels = option == 0 ? 8 : 14; vimo2 = true; return true;
    case 17: channels = 14; vimo2 = false; return true;
    case 18: channels = 14; vimo2 = true; return true;
    default: return false;
    }
}

void CZarvoTivan96SettingsImage::ChannelsAndModel(const unsigned char* image, int dspVersion, int& channels,
                                                  bool& vimo2)
{
    // Types 15 to 18 are settled here. Every path below leaves vimo2 as the caller set it.
    if (ChannelsAndModelOfLargeTypes(image, channels, vimo2))
        return;
    switch (image[kOffsetInstrumentType])
    {
    case 11: channels = 3; break;
    case 12: channels = 4; break;
    case 13: channels = 5; break;
    case 14: channels = 6; break;
    // Unknown types fall back to the DSP version. Versions between the listed ones, such as 619 or
    // 700, match no branch and keep the caller's channel count.
    default:
        if (dspVersion <= 618)
            channels = 3;
        else if (dspVersion == 620)
            channels = 4;
        else if (dspVersion == 698)
            channels = 6;
        else if (dspVersion >= 705)
            channels = 8;
        break;
    }
}

int CZarvoTivan96SettingsImage::Retrieve(CZarvoRunDriverUSB* usb, char* buffer, long size, long& length)
{
    // Unlike a failed read, this refusal leaves both buffer and length untouched.
    if (!usb || !buffer || size < kImageSize)
        return 1;
    if (m_cacheLength > 0)
    {
        length = std::min(m_cacheLength, size);
        std::memcpy(buffer, m_cache, static_cast<size_t>(length));
        return 0;
    }
    unsigned char image[kImageSize];
    long read = 0;
    // Anything but the whole image is a failed read: a short block would be checked against stale bytes.
    bool good = usb->StartSettingsRead() && usb->ReadDataBlock(image, kImageSize, read) && read == kImageSize;
    // The short circuit keeps CheckImage away from the local array when the transfer did not fill
    // it.
    good = good && CheckImage(image);
    if (!good)
    {
        // The cache stays empty, so the next call tries the instrument again.
        FillDefault(reinterpret_cast<unsigned char*>(buffer));
        length = kImageSize;
        return 1;
    }
    std::memcpy(m_cache, image, kImageSize);
    m_cacheLength = kImageSize;
    std::memcpy(buffer, image, kImageSize);
    length = kImageSize;
    return 0;
}

int CZarvoTivan96SettingsImage::Store(CZarvoRunDriverUSB* usb, char* image, long size)
{
    if (!usb || !image || size != kImageSize)
        return 1;
    StampCRC(reinterpret_cast<unsigned char*>(image));
    // The next read goes to the instrument, even when this write fails.
    ClearCache();
    return usb->WriteSettingsImage(image, kImageSize) ? 0 : 1;
}
