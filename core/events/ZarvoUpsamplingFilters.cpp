#include "events/ZarvoUpsamplingFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Design of the filter sets.
//
// Each up-sampling filter is a windowed-sinc interpolator by P over 65 taps centred on tap 32:
//     h[n] = fc * sinc(fc * (n - 32) / P) * kaiser(n; beta)
// fc is the cut-off as a fraction of the input Nyquist frequency. The taps that serve one output phase
// (n mod P) are scaled so that the phase sums to 16384 and rounded to integers; the rounding residue goes
// to the taps nearest the centre in symmetric pairs, so the filter stays exactly symmetric and every
// phase keeps a gain of exactly 16384 (Q14). The factor-4 filters therefore sum to 65536, the factor-2
// filters to 32768.
//
// Cells pass the laser in a fixed time, so a 60 kHz stream carries the same pulse over more samples than
// a 40 kHz one: the 60 kHz versions use a lower fc. Narrower presets (higher numbers) smooth more and
// allow a lower steepness.
//
// The derivative kernels are derivatives of a Gaussian of width sigmaD (in up-sampled points) over 17 taps,
// normalised so that a ramp of slope 1 per up-sampled point gives exactly 1.

namespace ZarvoUpsamplingFilters
{
namespace
{
struct Design
{
    int factor;
    float steepnessLimit;
    double cutoff;
    double kaiserBeta;
    double sigmaD;
};

// Sets A..E; index 0 the version for rates other than 60000, index 1 the 60 kHz version.
constexpr Design kSetA[2] = {{4, 0.32f, 0.90, 5.0, 0.8}, {4, 0.32f, 0.75, 5.0, 0.8}};
constexpr Design kSetB[2] = {{4, 0.16f, 0.80, 5.0, 1.0}, {4, 0.16f, 0.62, 5.0, 1.0}};
constexpr Design kSetC[1] = {{4, 0.16f, 0.65, 5.0, 1.2}};
constexpr Design kSetD[2] = {{2, 0.08f, 0.60, 5.0, 0.8}, {2, 0.08f, 0.48, 5.0, 0.8}};
constexpr Design kSetE[2] = {{2, 0.04f, 0.45, 5.0, 1.0}, {2, 0.04f, 0.36, 5.0, 1.0}};
// The older generation's factor-8 filters; their kernels are twice as wide in up-sampled points.
constexpr Design kSetF[2] = {{8, 0.32f, 0.90, 5.0, 1.6}, {8, 0.16f, 0.80, 5.0, 2.0}};

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-12 * sum)
            break;
    }
    return sum;
}

FilterSet build(const Design& d)
{
    FilterSet set{};
    set.factor = d.factor;
    set.steepnessLimit = d.steepnessLimit;
    const int P = d.factor;
    const int centre = kTaps / 2;

    double h[kTaps];
    for (int n = 0; n < kTaps; ++n)
    {
        const double t = d.cutoff * (n - centre) / P;
        const double sinc = t == 0.0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
        const double r = (n - centre) / static_cast<double>(centre);
        const double window = besselI0(d.kaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(d.kaiserBeta);
        h[n] = d.cutoff * sinc * window;
    }

    // Round each phase to integers summing to 16384, symmetric about the centre tap. Taps n and 64 - n
    // mirror each other; for P = 4 phase groups 1 and 3 are mirror images and share one design.
    long taps[kTaps] = {};
    for (int group = 0; group < P; ++group)
    {
        const int mirror = (P - group) % P;
        if (mirror < group)
            continue; // filled as the mirror of an earlier group
        double sum = 0.0;
        for (int n = group; n < kTaps; n += P)
            sum += h[n];
        const double scale = 16384.0 / sum;
        long total = 0;
        for (int n = group; n < kTaps; n += P)
        {
            taps[n] = std::lround(h[n] * scale);
            total += taps[n];
        }
        long residue = 16384 - total;
        if (mirror == group)
        {
            if (group % P == centre % P)
            {
                taps[centre] += residue; // the centre tap stands alone
            }
            else
            {
                // No centre tap in this group: its taps pair up, so the residue is even.
                const int inner = centre - ((centre - group) % P == 0 ? P : (centre - group) % P);
                taps[inner] += residue / 2;
                taps[kTaps - 1 - inner] += residue / 2;
            }
        }
        else
        {
            int largest = group;
            for (int n = group; n < kTaps; n += P)
                if (std::labs(taps[n]) > std::labs(taps[largest]))
                    largest = n;
            taps[largest] += residue;
        }
        for (int n = group; n < kTaps; n += P)
            taps[kTaps - 1 - n] = taps[n];
    }
    for (int n = 0; n < kTaps; ++n)
        set.taps[n] = static_cast<float>(taps[n]);

    const int kc = kKernelTaps / 2;
    double kernel[kKernelTaps];
    double slope = 0.0;
    for (int t = 0; t < kKernelTaps; ++t)
    {
        const double x = t - kc;
        kernel[t] = x * std::exp(-x * x / (2.0 * d.sigmaD * d.sigmaD));
        slope += kernel[t] * x;
    }
    for (int t = 0; t < kKernelTaps; ++t)
        set.kernel[t] = static_cast<float>(kernel[t] / slope);
    set.kernel[kc] = 0.0f;
    return set;
}

struct Table
{
    FilterSet a[2], b[2], c, d[2], e[2], f[2];
    // Preset 2 at 60 kHz: set D's filter and kernel, but its own (wider) steepness limit.
    FilterSet preset2At60k;
    Table()
        : a{build(kSetA[0]), build(kSetA[1])}, b{build(kSetB[0]), build(kSetB[1])}, c(build(kSetC[0])),
          d{build(kSetD[0]), build(kSetD[1])}, e{build(kSetE[0]), build(kSetE[1])},
          f{build(kSetF[0]), build(kSetF[1])}, preset2At60k(d[1])
    {
        preset2At60k.steepnessLimit = 0.16f;
    }
};
} // namespace

static const Table& Filters()
{
    static const Table table;
    return table;
}

const FilterSet& ForPreset(int preset, bool rate60k)
{
    const Table& table = Filters();
    const int r = rate60k ? 1 : 0;
    switch (preset)
    {
    case 0:
        return table.a[r];
    case 2:
        return rate60k ? table.preset2At60k : table.c;
    case 3:
        return table.d[r];
    case 4:
        return table.e[r];
    default: // 1 and 5
        return table.b[r];
    }
}

const FilterSet& ForOlderPosition(int position)
{
    const Table& table = Filters();
    switch (position)
    {
    case 0:
        return table.f[0];
    case 2:
        return table.c;
    case 3:
        return table.d[0];
    case 4:
        return table.e[0];
    case 5:
        return table.f[1];
    default: // 1
        return table.b[0];
    }
}
} // namespace ZarvoUpsamplingFilters
