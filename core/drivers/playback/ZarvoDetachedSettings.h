// The simulated instrument's persistent-settings image, laid out as the plate instrument's: its built-in
// default, the CRC seal, and the text form of "EEPROM.txt" (read by the simulated run driver, written by the
// zarvo_eeprom tool).
#pragma once

#include "drivers/plate/CZarvoTivan96SettingsImage.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

namespace ZarvoDetachedSettings
{
constexpr int kImageSize = static_cast<int>(CZarvoTivan96SettingsImage::kImageSize);
constexpr int kCrcOffset = CZarvoTivan96SettingsImage::kOffsetCrc;
constexpr int kMarkerOffset = CZarvoTivan96SettingsImage::kOffsetTag;
constexpr int kRedLaserOffset = CZarvoTivan96SettingsImage::kOffsetRedLaserAbsent;
constexpr int kVioletLaserOffset = CZarvoTivan96SettingsImage::kOffsetVioletLaserAbsent;
constexpr int kFlowConstantOffset = CZarvoTivan96SettingsImage::kOffsetFlowConstant;
constexpr int kChannelsOffset = CZarvoTivan96SettingsImage::kOffsetChannelOption;
constexpr int kInstrumentTypeOffset = CZarvoTivan96SettingsImage::kOffsetInstrumentType;
constexpr int kGroups = 32;
constexpr int kValuesPerGroup = 16;
// Larger files are not settings files; they are refused before anything is read.
constexpr qint64 kMaxTextBytes = 64 * 1024;

ZARVO_EXPORT QByteArray DefaultImage();
// CRC-16/XMODEM of bytes 0 to 509.
ZARVO_EXPORT quint16 ComputeCrc(const QByteArray& image);
ZARVO_EXPORT quint16 StoredCrc(const QByteArray& image);
// Writes the CRC of bytes 0 to 509 big-endian into bytes 510 and 511.
ZARVO_EXPORT void Seal(QByteArray& image);
// Marker 4 "EE0" at 416 and a CRC that matches the contents.
ZARVO_EXPORT bool IsUsable(const QByteArray& image);

// The 512 bytes of an "EEPROM.txt" text; false (image untouched) when any line is missing or unreadable.
ZARVO_EXPORT bool ParseText(const QByteArray& text, QByteArray& image);
ZARVO_EXPORT QByteArray FormatText(const QByteArray& image);

// A photomultiplier's gain grows as its high voltage to this power.
constexpr double kVoltageExponent = 7.141;
// Sets each low calibration voltage (words 12 to 17 and 71) to where the photomultiplier gives a tenth of
// what it gives at its high one (words 6 to 11 and 70), as a calibrated instrument has them; not sealed.
ZARVO_EXPORT void CalibrateLowVoltages(QByteArray& image);

ZARVO_EXPORT float FlowConstant(const QByteArray& image);
ZARVO_EXPORT void SetFlowConstant(QByteArray& image, float constant);
} // namespace ZarvoDetachedSettings
