/*
 * Copies the first three values of the rows, then treats one column at a time: row numbers are
 * sorted by value, runs of equal values are found, and the inner runs are spread in the copy.
 * Sorting and comparing read the untouched input, so a spread value never shifts its neighbours'
 * limits. The input must hold no NaN, which would break the order the sort relies on.
 */
#include "ClusterCountSteps.h"

#include "ClusterModule.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ferrowin {

namespace {
// Multiples of this fraction, taken mod 1, fill the interval evenly however many rows share the
// value.
constexpr double kGoldenFraction = 0.6180339887498949;
} // namespace

std::vector<float> SpreadCountSteps(const float* const* rows, std::size_t m)
{
    Trace("Enter SpreadCountSteps()");
    std::vector<float> spread(m * kDimensions);
    for (std::size_t r = 0; r < m; ++r) {
        for (int d = 0; d < kDimensions; ++d)
            spread[r * kDimensions + d] = rows[r][d];
    }
    std::vector<std::size_t> order(m);
    for (int d = 0; d < kDimensions; ++d) {
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Rows of one value stay in row order, so the j-th row holding a value is the j-th in the run.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return rows[a][d] < rows[b][d]; });
        std::size_t begin = 0;
        double below = NAN;
        while (begin < m) {
            const float value = rows[order[begin]][d];
            std::size_t end = begin + 1;
            while (end < m && rows[order[end]][d] == value)
                ++end;
            const double linear = std::pow(10.0, static_cast<double>(value));
            const double above = end < m ? std::pow(10.0, static_cast<double>(rows[order[end]][d])) : NAN;
            // With linear values 10, 20 and 30, the run at 20 spreads from 15 to 25: its first
            // three rows go to 20, about 16.2 and about 22.4.
            const double low = 0.5 * (below + linear);
            const double high = 0.5 * (linear + above);
            // Steps beyond the range of doubles (no detector's) are left as they are.
            if (end - begin > 1 && begin > 0 && end < m && low > 0.0 && std::isfinite(high)) {
                for (std::size_t j = 0; j < end - begin; ++j) {
                    const double fraction = std::fmod(static_cast<double>(j) * kGoldenFraction + 0.5, 1.0);
                    spread[order[begin + j] * kDimensions + d] =
                        static_cast<float>(std::log10(low + fraction * (high - low)));
                }
            }
            below = linear;
            begin = end;
        }
    }
    Trace("Exit SpreadCountSteps()");
    return spread;
}

} // namespace ferrowin
