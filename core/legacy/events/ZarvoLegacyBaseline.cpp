/*
 * Sums all samples of one channel, then subtracts each stretch around a peak, so the mean comes
 * from the quiet samples alone.
 */
#include "legacy/events/ZarvoLegacyBaseline.h"

#include <algorithm>
#include <cstddef>

namespace ZarvoLegacy
{
long long BaselineOutsideSpans(const short* samples, int n, int C, int c, long long rough)
{
    const auto x = [&](int i) { return (long long)samples[size_t(i) * size_t(C) + size_t(c)]; };
    long long all = 0;
    for (int i = 0; i < n; ++i)
        all += x(i);
    // The stretches [start, end] around the samples above the rough level are left out of the mean.
    long long inside = 0;
    long long insideCount = 0;
    int previousEnd = -1;
    int i = 0;
    while (i < n)
    {
        if (x(i) <= rough)
        {
            ++i;
            continue;
        }
        // Starting after the previous stretch keeps a sample from being subtracted twice.
        const int start = std::max({i - kBaselineSpanMargin, 0, previousEnd + 1});
        int j = i;
        int end;
        for (;;)
        {
            while (j < n && x(j) > rough)
                ++j;
            if (j >= n)
            {
                end = n - 1;
                break;
            }
            end = std::min(n - 1, j + kBaselineSpanMargin);
            // A stretch whose margin ends at or above the level goes on from there; end > j stops
            // the loop at the last sample. With samples 20 to 22 high, start is 14, j 23 and end
            // 29.
            if (end > j && x(end) >= rough)
            {
                j = end;
                continue;
            }
            break;
        }
        for (int k = start; k <= end; ++k)
            inside += x(k);
        insideCount += end - start + 1;
        previousEnd = end;
        i = end + 1;
    }
    const long long count = n - insideCount;
    return count > 0 ? (all - inside) / count : 0;
}
} // namespace ZarvoLegacy
