/*
 * Renders log entries of the simulated instrument as one-line text and supplies the configuration
 * of its early model.
 */
#include "sim/plate/ZarvoSimPlateTypes.h"

QString ZarvoSimLogEntry::ToString() const
{
    // Only the Command case prints this; bytes 01 and ff give "01 ff".
    const QString hex = QString::fromLatin1(data.toHex(' '));
    switch (kind)
    {
    case Arrival: return QStringLiteral("arrival");
    case Removal: return QStringLiteral("removal");
    // The value is zero-padded to four hex digits: code 0x100 with 18 data bytes gives "descriptor
    // 0x0100 (18 bytes)".
    case Descriptor: return QStringLiteral("descriptor 0x%1 (%2 bytes)").arg(code, 4, 16, QLatin1Char('0')).arg(data.size());
    case DriverRequest: return QStringLiteral("driver 0x%1 value %2").arg(code, 0, 16).arg(sequence);
    case Command: return QStringLiteral("command %1 #%2 [%3]").arg(code).arg(sequence).arg(hex);
    case Reply: return QStringLiteral("reply %1 #%2").arg(code).arg(sequence);
    case BulkIn: return QStringLiteral("bulk in %1 bytes").arg(code);
    case BulkOut: return QStringLiteral("bulk out %1 bytes").arg(code);
    // Here and for Event, data holds Latin-1 text, not raw bytes.
    case Refused: return QStringLiteral("refused %1").arg(QString::fromLatin1(data));
    case Event: return QString::fromLatin1(data);
    }
    // Reached only when kind holds a value outside the enumeration.
    return QString();
}

ZarvoSimPlateConfig EarlyPlateConfig()
{
    // Fields not set below keep the struct's defaults, such as two endpoints.
    ZarvoSimPlateConfig config;
    config.versionWords[0] = 620; // below 688: 12-bit samples in the words' upper bits
    config.settings.instrumentType = 12;
    return config;
}
