// The faults the simulated instruments can be switched to, and their names.
#pragma once

#include <QString>

enum class EZarvoSimFault
{
    // The plate instrument on USB.
    NoReply,       // a reply read is not answered
    StaleReply,    // a command leaves the previous reply in place
    ShortBulkRead, // a bulk-in transfer delivers half of what it could
    BadCrc,        // a settings image (or checksummed text) carries a wrong CRC
    DeviceRemoval, // the device goes away when a command packet arrives
    DoubledBlock,  // a data block (every 64th of an acquisition) is delivered twice
    DroppedBlock,  // a data block (every 64th of an acquisition) is lost
    // The single-tube instrument's card.
    PowerOff,             // the supply monitors read nothing
    StalledCallback,      // no call-backs until the acquisition is started again
    OversizeTransfer,     // a transfer claims more samples than the buffer holds
    EepromBusy,           // the settings memory stays busy after a write
    EepromWriteProtect,   // the settings memory ignores write enable
    HighVoltageInterface, // the high-voltage interface reads nothing back
};

namespace ZarvoSimFault
{
QString Name(EZarvoSimFault fault);
// Any case, blanks and hyphens alike; false for a name no simulated instrument knows.
bool FromName(const QString& name, EZarvoSimFault& fault);
} // namespace ZarvoSimFault
