#include "gating/ZarvoStatsAccumulator.h"

#include <algorithm>
#include <cmath>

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

double ZarvoStatsAccumulator::Median()
{
    const std::size_t n = m_Values.size();
    if (n == 0)
        return 0.0;
    const auto middle = m_Values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(m_Values.begin(), middle, m_Values.end());
    const double upper = *middle;
    if (n % 2 == 1)
        return upper;
    const double lower = *std::max_element(m_Values.begin(), middle);
    return (lower + upper) / 2.0;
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
