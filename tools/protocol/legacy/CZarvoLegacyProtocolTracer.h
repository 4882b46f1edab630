// Runs one legacy step protocol from its registry name on the legacy test engine, a stand-in instrument and
// the manual clock, and gives the trace: a line for each tick on which something happened or the step moved.
#pragma once

#include "CZarvoProtocolScript.h"

#include <QStringList>

namespace CZarvoLegacyProtocolTracer
{
// The registry's short names, in the order listed.
QStringList Names();
QStringList Run(const CZarvoProtocolScript& script);
} // namespace CZarvoLegacyProtocolTracer
