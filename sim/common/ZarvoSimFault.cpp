/*
 * Translates between fault values and their text names through one constant table, searched
 * linearly in both directions; a new fault needs a row here, or it has no name and cannot be
 * selected by one.
 */
#include "sim/common/ZarvoSimFault.h"

#include <iterator>

namespace
{
struct FaultName
{
    EZarvoSimFault fault;
    const char* name;
};
// The names tests, tools and the card's control entry point use.
constexpr FaultName kFaultNames[] = {
    {EZarvoSimFault::NoReply, "no reply"},
    {EZarvoSimFault::StaleReply, "stale reply"},
    {EZarvoSimFault::ShortBulkRead, "short bulk read"},
    {EZarvoSimFault::BadCrc, "bad CRC"},
    {EZarvoSimFault::DeviceRemoval, "device removal"},
    {EZarvoSimFault::DoubledBlock, "doubled block"},
    {EZarvoSimFault::DroppedBlock, "dropped block"},
    {EZarvoSimFault::PowerOff, "power-off"},
    {EZarvoSimFault::StalledCallback, "stalled-callback"},
    {EZarvoSimFault::OversizeTransfer, "oversize-transfer"},
    {EZarvoSimFault::EepromBusy, "eeprom-busy"},
    {EZarvoSimFault::EepromWriteProtect, "eeprom-write-protect"},
    {EZarvoSimFault::HighVoltageInterface, "high-voltage-interface"},
};

// Names of both styles compare alike: "no-reply" is "no reply", "power off" is "power-off".
QString Folded(const QString& name)
{
    // Blanks are neither trimmed nor merged, so "no  reply" with two blanks matches nothing.
    return name.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
}
} // namespace

QString ZarvoSimFault::Name(EZarvoSimFault fault)
{
    for (const FaultName& f : kFaultNames)
        if (f.fault == fault)
            return QString::fromLatin1(f.name);
    // A value without a row gives a null string.
    return QString();
}

bool ZarvoSimFault::FromName(const QString& name, EZarvoSimFault& fault)
{
    const QString folded = Folded(name);
    // The table's side is folded too, since its names hold capitals and hyphens: "Bad-CRC" and
    // "bad CRC" both become "bad crc".
    for (const FaultName& f : kFaultNames)
        if (folded == Folded(QString::fromLatin1(f.name)))
        {
            fault = f.fault;
            return true;
        }
    // The caller's fault keeps its earlier value here.
    return false;
}
