// The plate instrument's 512-byte persistent-settings image: layout, CRC, the built-in default, and its
// cached transfer to and from the instrument.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class CZarvoRunDriverUSB;

class ZARVO_EXPORT CZarvoTivan96SettingsImage
{
public:
    static constexpr long kImageSize = 512;
    static constexpr long kCacheSize = 1024;
    static constexpr int kOffsetRedLaserAbsent = 58;
    static constexpr int kOffsetVioletLaserAbsent = 136;
    static constexpr int kOffsetTag = 416;
    static constexpr int kOffsetFlowConstant = 440;
    static constexpr int kOffsetChannelOption = 474;
    static constexpr int kOffsetSideScatterAbsent = 475;
    static constexpr int kOffsetInstrumentType = 476;
    static constexpr int kOffsetSerialLength = 477;
    static constexpr int kOffsetSerial = 478;
    static constexpr int kMaxSerialLength = 12;
    static constexpr int kOffsetCrc = 510;
    // Fewer bytes than this cannot hold a serial number.
    static constexpr long kMinSerialImageLength = kOffsetSerial + kMaxSerialLength;

    // 0 and the image (from the cache when there is one); 1 and the default image when the read failed
    // or the image is bad.
    int Retrieve(CZarvoRunDriverUSB* usb, char* buffer, long size, long& length);
    // Stamps the CRC into the image, empties the cache and writes the image; 0 or 1.
    int Store(CZarvoRunDriverUSB* usb, char* image, long size);
    void ClearCache() { m_cacheLength = 0; }
    bool IsCached() const { return m_cacheLength > 0; }

    // CRC-16/XMODEM of bytes 0 to 509.
    static unsigned ComputeCRC(const unsigned char* image);
    static void StampCRC(unsigned char* image);
    // Good when the stored CRC (high byte first) matches and the tag is there; the computed CRC is
    // written into bytes 510 and 511 either way.
    static bool CheckImage(unsigned char* image);
    static void FillDefault(unsigned char* image);

    static QString SerialNumber(const unsigned char* image, long length);
    static float FlowConstant(const unsigned char* image);
    static int Word(const unsigned char* image, int offset);
    // Channel count and small-tube model (Vimo2) by instrument type; cases the image does not decide
    // leave the values as given.
    static void ChannelsAndModel(const unsigned char* image, int dspVersion, int& channels, bool& vimo2);
    // The same for the types of 8 and 14 channels (15 to 18) alone; false for any other type.
    static bool ChannelsAndModelOfLargeTypes(const unsigned char* image, int& channels, bool& vimo2);

private:
    unsigned char m_cache[kCacheSize] = {};
    long m_cacheLength = 0;
};
