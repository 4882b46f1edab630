#include "gating/ZarvoStatsAccumulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Sums run in double over values shifted by the first one, so that a million events of similar size
// neither lose the small ones nor cancel the variance away.

ZarvoStatsAccumulator::ZarvoStatsAccumulator(bool keepValues, bool geometric)
    : m_bKeep(keepValues), m_bGeometric(geometric)
{
}

void ZarvoStatsAccumulator::Reserve(qint64 values)
{
    if (m_bKeep && values > 0)
        m_Values.reserve(static_cast<std::size_t>(values));
}

void ZarvoStatsAccumulator::Renormalise()
{
    const auto bits = std::bit_cast<std::uint64_t>(m_dMantissaProduct);
    m_nExponentSum += static_cast<qint64>(bits >> 52) - 1023;
    m_dMantissaProduct = std::bit_cast<double>((bits & kMantissaBits) | kOneBits);
}

double ZarvoStatsAccumulator::Mean() const
{
    return m_nValues ? m_dShift + m_dSum / static_cast<double>(m_nValues) : 0.0;
}

double ZarvoStatsAccumulator::CV() const
{
    if (m_nValues < 2)
        return 0.0;
    const double mean = Mean();
    if (mean == 0.0)
        return 0.0;
    const double n = static_cast<double>(m_nValues);
    const double variance = std::max(0.0, (m_dSquares - m_dSum * m_dSum / n) / (n - 1.0));
    return std::sqrt(variance) / mean * 100.0;
}

namespace
{
// Order statistics by the float bits: a finite float's bits, sign-folded, sort as its value does, so that
// ranks are found by counting instead of partitioning. -0 and +0 take one key and read back as +0.
std::uint32_t OrderKey(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

float FromOrderKey(std::uint32_t key)
{
    return std::bit_cast<float>((key & 0x80000000u) ? key & 0x7fffffffu : ~key);
}

// The values of ranks `lower` and `lower + 1` (or `lower` twice when `both` is false), 0-based, of finite
// values: a count of the keys' high halves (and of their top bytes, to find a bucket quickly) gives the
// bucket of each rank; a second pass takes the ranks from the few values of their buckets.
std::pair<float, float> SelectRanks(const std::vector<float>& values, std::size_t lower, bool both)
{
    std::vector<std::uint32_t> counts(std::size_t(1) << 16, 0);
    std::uint32_t coarse[256] = {};
    for (const float v : values)
    {
        const std::uint32_t key = OrderKey(v);
        ++counts[key >> 16];
        ++coarse[key >> 24];
    }
    // The bucket holding a rank, and the rank's place within it.
    auto locate = [&](std::size_t rank, std::size_t& within)
    {
        std::size_t before = 0;
        std::uint32_t top = 0;
        for (; before + coarse[top] <= rank; ++top)
            before += coarse[top];
        std::uint32_t bucket = top << 8;
        for (; before + counts[bucket] <= rank; ++bucket)
            before += counts[bucket];
        within = rank - before;
        return bucket;
    };
    std::size_t lowWithin = 0, highWithin = 0;
    const std::uint32_t lowBucket = locate(lower, lowWithin);
    const std::uint32_t highBucket = both ? locate(lower + 1, highWithin) : lowBucket;
    if (!both)
        highWithin = lowWithin;

    if (lowBucket != highBucket)
    {
        // The lower rank ends its bucket and the upper one begins the next bucket in use.
        std::uint32_t lowKey = 0, highKey = 0xffffffffu;
        for (const float v : values)
        {
            const std::uint32_t key = OrderKey(v);
            if (key >> 16 == lowBucket)
                lowKey = std::max(lowKey, key);
            else if (key >> 16 == highBucket)
                highKey = std::min(highKey, key);
        }
        return {FromOrderKey(lowKey), FromOrderKey(highKey)};
    }
    std::vector<std::uint32_t> bucket;
    bucket.reserve(counts[lowBucket]);
    for (const float v : values)
    {
        const std::uint32_t key = OrderKey(v);
        if (key >> 16 == lowBucket)
            bucket.push_back(key);
    }
    const auto low = bucket.begin() + static_cast<std::ptrdiff_t>(lowWithin);
    std::nth_element(bucket.begin(), low, bucket.end());
    const std::uint32_t lowKey = *low;
    const std::uint32_t highKey = highWithin == lowWithin ? lowKey : *std::min_element(low + 1, bucket.end());
    return {FromOrderKey(lowKey), FromOrderKey(highKey)};
}
} // namespace

double ZarvoStatsAccumulator::Median()
{
    const std::size_t n = m_Values.size();
    if (n == 0)
        return 0.0;
    const bool even = n % 2 == 0;
    // Below a few thousand values clearing the counts costs more than partitioning.
    if (n < 4096)
    {
        const auto middle = m_Values.begin() + static_cast<std::ptrdiff_t>(n / 2);
        std::nth_element(m_Values.begin(), middle, m_Values.end());
        const double upper = *middle + 0.0f;
        if (!even)
            return upper;
        const double lower = *std::max_element(m_Values.begin(), middle) + 0.0f;
        return (lower + upper) / 2.0;
    }
    const auto [lower, upper] = SelectRanks(m_Values, even ? n / 2 - 1 : n / 2, even);
    return even ? (double(lower) + double(upper)) / 2.0 : double(lower);
}

double ZarvoStatsAccumulator::GeometricMean() const
{
    if (!m_nPositive)
        return 0.0;
    // The product's rounding grows with the count, but its n-th root divides that error by n again.
    const double n = static_cast<double>(m_nPositive);
    const double exponents = static_cast<double>(m_nExponentSum);
    const double whole = std::floor(exponents / n);
    const double fraction = (exponents - whole * n + std::log2(m_dMantissaProduct)) / n;
    return std::ldexp(std::exp2(fraction), static_cast<int>(whole));
}
