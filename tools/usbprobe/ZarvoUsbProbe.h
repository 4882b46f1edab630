// The USB probe: plugs a simulated plate instrument, connects and initialises the plate instrument driver,
// reports what it says about the instrument, acquires raw data and loads a well and a tube.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace ZarvoUsbProbe
{
// Options: --dsp N, --firmware N (0x.. allowed), --type N, --option N, --serial TEXT, --fault NAME
// (repeatable: "no reply", "stale reply", "short bulk read", "bad CRC", "device removal"), --rate N,
// --recording FILE (a ".RAW" recording as the sample source instead of the generator), --well NAME ("A01"),
// --tube N (1 to 16), -IgnoreFWVer (the host's switch: firmware below version 3 is accepted). The probe runs
// on its own instrument clock: two seconds of acquisition take no more real time than the work they need. 0
// when every step succeeded, 1 when one failed, 2 for bad options.
int Run(const QStringList& arguments, QTextStream& out);
} // namespace ZarvoUsbProbe
