// Builds the simulated instrument's 512-byte persistent-settings image, with its own CRC-16.
#pragma once

#include "sim/plate/ZarvoSimPlateTypes.h"

#include <QByteArray>

class CZarvoSimSettingsImage
{
public:
    static constexpr int kSize = 512;
    // Photomultiplier calibration voltages: 251 x 0.1 ^ (1 / 7.141) is 182.
    static constexpr int kHighCalibrationVoltage = 251;
    static constexpr int kLowCalibrationVoltage = 182;

    static QByteArray Build(const ZarvoSimInstrumentSettings& settings);
    // CRC-16/XMODEM, bit by bit.
    static quint16 Crc16(const QByteArray& data);
    // Writes the CRC of bytes 0 to 509 into bytes 510 (high) and 511.
    static void Stamp(QByteArray& image);
};
