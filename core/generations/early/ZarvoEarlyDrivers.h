// The early run drivers' small rules: the plate instrument's photodiode register (control register 6:
// bits 0-2 photodiode 0's gain index, bits 3-5 photodiode 1's, bit 6 and 7 the photodiodes on) and the
// simulated instrument's playback interval.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoEarlyDrivers
{
constexpr int kPhotodiodeRegister = 6;
constexpr int kDataTimerMs = 50;
constexpr long kPlaybackBlockBytes = 32768;
constexpr int kMaxPlaybackIntervalMs = 500;

// Gains 1 to 8 are indices 0 to 7; any other gain index 4.
ZARVO_EXPORT int PDGainIndex(int gain);
// The register with the photodiode's (0 or 1) three gain bits replaced; other photodiodes change nothing.
ZARVO_EXPORT unsigned char WithPDGainIndex(unsigned char reg, int photodiode, int index);
// 32768 x 1000 / (rate x 8) milliseconds for a positive rate (0 otherwise); the interval used is at most
// 500 ms.
ZARVO_EXPORT int PlaybackInterval(long rate);
ZARVO_EXPORT int UsedPlaybackInterval(long rate);
} // namespace ZarvoEarlyDrivers
