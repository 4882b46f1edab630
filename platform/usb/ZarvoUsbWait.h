// Waits of the USB layer on the project clock, honouring the time scale.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

#include <functional>

namespace ZarvoUsbWait
{
// Polls done() until it holds or timeoutMs of instrument time (time-scaled) have passed; false on time-out.
ZARVO_EXPORT bool Until(const std::function<bool()>& done, qint64 timeoutMs);
// An instrument-time pause (time-scaled).
ZARVO_EXPORT void Pause(qint64 ms);
// What a wait does while nothing happens. Empty: a real sleep of at most a millisecond. Tests on a manual
// clock pass a function that advances it, so that a five-second limit passes at once.
ZARVO_EXPORT void SetIdleFunction(std::function<void(qint64 ms)> idle);
} // namespace ZarvoUsbWait
