#include "sim/plate/CZarvoSimSettingsImage.h"

#include <algorithm>
#include <cstring>

quint16 CZarvoSimSettingsImage::Crc16(const QByteArray& data)
{
    quint16 crc = 0;
    for (const char c : data)
    {
        crc ^= static_cast<quint16>(static_cast<quint8>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

void CZarvoSimSettingsImage::Stamp(QByteArray& image)
{
    if (image.size() < kSize)
        image.resize(kSize, '\0');
    const quint16 crc = Crc16(image.left(510));
    image[510] = static_cast<char>(crc >> 8);
    image[511] = static_cast<char>(crc & 0xFF);
}

QByteArray CZarvoSimSettingsImage::Build(const ZarvoSimInstrumentSettings& s)
{
    QByteArray image(kSize, '\0');
    // Calibration block: a recognisable ramp, so that a shifted read shows.
    for (int i = 0; i < 56; ++i)
        image[i] = static_cast<char>(0x10 + i);
    auto putWord = [&](int offset, int value) {
        image[offset] = static_cast<char>(value & 0xFF);
        image[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    // The calibration voltages are a calibrated instrument's: at the low ones (words 12 to 17 and 71) the
    // photomultipliers give a tenth of what they give at the high ones (words 6 to 11 and 70), at which the
    // raw stream's samples stand at their own heights.
    for (int word = 6; word <= 11; ++word)
        putWord(2 * word, kHighCalibrationVoltage);
    for (int word = 12; word <= 17; ++word)
        putWord(2 * word, kLowCalibrationVoltage);
    putWord(140, kHighCalibrationVoltage);
    putWord(142, kLowCalibrationVoltage);
    putWord(58, s.redLaserAbsent ? 1 : 0);
    putWord(136, s.violetLaserAbsent ? 1 : 0);
    image[416] = 4;
    image[417] = 'E';
    image[418] = 'E';
    image[419] = '0';
    image[420] = s.formatDigit;
    quint32 bits;
    std::memcpy(&bits, &s.flowConstant, sizeof bits);
    for (int i = 0; i < 4; ++i)
        image[440 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    image[474] = static_cast<char>(s.channelOption);
    image[475] = static_cast<char>(s.sideScatterAbsent ? 1 : 0);
    image[476] = static_cast<char>(s.instrumentType);
    const int length = std::min<int>(static_cast<int>(s.serialNumber.size()), 12);
    image[477] = static_cast<char>(length);
    for (int i = 0; i < length; ++i)
        image[478 + i] = s.serialNumber[i];
    for (const auto& [offset, value] : s.words)
        if (offset >= 0 && offset + 1 < 510)
            putWord(offset, value);
    Stamp(image);
    return image;
}
