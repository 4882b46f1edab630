// The USB probe: plugs a simulated plate instrument, connects and initialises the plate instrument driver
// and reports what it says about the instrument.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace ZarvoUsbProbe
{
// Options: --dsp N, --firmware N (0x.. allowed), --type N, --option N, --serial TEXT, --fault NAME
// (repeatable: "no reply", "stale reply", "short bulk read", "bad CRC", "device removal").
// 0 when every step succeeded, 1 when one failed, 2 for bad options.
int Run(const QStringList& arguments, QTextStream& out);
} // namespace ZarvoUsbProbe
