// The last steps from an event's peak heights to its values, shared by the early builds and the legacy
// library: the colour correction and the dithered logarithm. Header only, so each generation compiles
// its own copy.
#pragma once

#include <algorithm>
#include <cmath>

namespace ZarvoPeakValues
{
// corrected[i] = sum over j of (long long)(heights[j] x element(i, j)), at least floorValue.
template <typename Element>
void CorrectHeights(const long long* heights, long long* corrected, int channels, long long floorValue,
                    Element element)
{
    for (int i = 0; i < channels; ++i)
    {
        long long sum = 0;
        for (int j = 0; j < channels; ++j)
            sum += (long long)(double(heights[j]) * double(element(i, j)));
        corrected[i] = std::max(sum, floorValue);
    }
}

// log10 of a height in sample units: 16-bit heights are brought to 12 bits (at most 4095 when
// up-sampled); small 12-bit heights get a random hundredth (below 10) or tenth (below 100) so that their
// logarithms spread; never below 0. next() is the build's dither generator.
template <typename Generator> float DitheredLog10(double value, bool sixteenBits, bool upsampled, Generator& next)
{
    double v = value;
    if (sixteenBits)
    {
        v *= 0.125;
        if (upsampled)
            v = std::min(v, 4095.0);
    }
    else if (v < 10.0)
        v += double(next() % 100) * 0.01;
    else if (v < 100.0)
        v += double(next() % 10) * 0.1;
    const double l = v > 0.0 ? std::log10(v) : 0.0;
    return float(l < 0.0 ? 0.0 : l);
}
} // namespace ZarvoPeakValues
