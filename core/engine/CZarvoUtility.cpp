#include "engine/CZarvoUtility.h"

#include "platform/ZarvoClock.h"

#include <cmath>

unsigned long CZarvoUtility::GetTickCount()
{
    return ZarvoClock::TickCount();
}

float CZarvoUtility::GetGainFromIndex(int index)
{
    return static_cast<float>(std::pow(2.0, index / 16.0));
}

int CZarvoUtility::GetIndexFromGain(float gain)
{
    // A half step rounds down, anything above it up. Gains at or below zero have no index: they are
    // clamped to the smallest representable gain instead of producing -inf.
    const double g = gain > 0.0f ? static_cast<double>(gain) : 1e-6;
    const double x = 16.0 * std::log10(g) / std::log10(2.0);
    const double fraction = x - std::floor(x);
    return static_cast<int>(fraction <= 0.5 ? std::floor(x) : std::ceil(x));
}
