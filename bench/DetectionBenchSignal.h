// One second of a noisy 16-bit stream of a few channels at 1600 counts with 5,000 evenly spaced Gaussian
// pulses of random heights and widths, for the detection benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Samples are interleaved: channel c of sample i is at i * channels + c. The same seed gives the
// same signal.
inline std::vector<short> MakeDetectionSecond(int channels, int rate, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_real_distribution<double> height(4000.0, 20000.0);
    std::uniform_real_distribution<double> sigma(0.8, 1.2);
    std::vector<double> v(static_cast<size_t>(rate) * channels, 1600.0);
    for (double& x : v)
        x += noise(random);
    // Heights are drawn anew for each channel and pulse, while centre and width are shared, so a
    // pulse peaks at the same sample in all channels.
    std::vector<double> heights(static_cast<size_t>(channels));
    for (int pulse = 0; pulse < 5000; ++pulse)
    {
        const double centre = 4.0 + pulse * (rate / 5000.0);
        const double s = sigma(random);
        for (double& h : heights)
            h = height(random);
        // Four sigmas out, a pulse is down to 0.03 % of its height. At a rate of 40000 the last
        // centre is 39996, so a wide pulse would reach sample 40000; i < rate stops it.
        for (long i = std::max(0L, static_cast<long>(centre - 4 * s)); i <= static_cast<long>(centre + 4 * s) && i < rate;
             ++i)
        {
            const double g = std::exp(-0.5 * (i - centre) * (i - centre) / (s * s));
            for (int c = 0; c < channels; ++c)
                v[static_cast<size_t>(i) * channels + c] += heights[static_cast<size_t>(c)] * g;
        }
    }
    std::vector<short> out(v.size());
    // Clamped before narrowing: a sum of 41600 is stored as 32767 and does not wrap to a negative
    // value.
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<short>(std::lround(std::clamp(v[i], -32768.0, 32767.0)));
    return out;
}
