/*
 * Packs photodiode gains into a register byte and turns a data rate into a capped timer interval.
 */
#include "generations/early/ZarvoEarlyDrivers.h"

#include <algorithm>

namespace ZarvoEarlyDrivers
{
int PDGainIndex(int gain)
{
    return gain >= 1 && gain <= 8 ? gain - 1 : 4;
}

unsigned char WithPDGainIndex(unsigned char reg, int photodiode, int index)
{
    if (photodiode < 0 || photodiode > 1)
        return reg;
    // For photodiode 1 the shift is 3: register 0xC1 with index 5 becomes 0xE9, the other five
    // bits unchanged.
    const int shift = 3 * photodiode;
    return static_cast<unsigned char>((reg & ~(0x7 << shift)) | ((index & 0x7) << shift));
}

int PlaybackInterval(long rate)
{
    return rate > 0 ? int(kPlaybackBlockBytes * 1000 / (rate * 8)) : 0;
}

int UsedPlaybackInterval(long rate)
{
    // A rate of 10000 gives 409 ms; a rate of 1000 gives 4096 and is cut to 500.
    return std::min(PlaybackInterval(rate), kMaxPlaybackIntervalMs);
}
} // namespace ZarvoEarlyDrivers
