// Running statistics of one axis: mean, CV, median and geometric mean in double precision.
#pragma once

#include <QtGlobal>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

class ZarvoStatsAccumulator
{
public:
    // Values are kept only when a median is wanted; logarithms are summed only for the geometric mean.
    ZarvoStatsAccumulator(bool keepValues, bool geometric);

    void Reserve(qint64 values);
    void Add(float value)
    {
        // Values that are not finite would poison the sums and break the median's ordering.
        if (!std::isfinite(value))
            return;
        const double v = value;
        if (m_nValues == 0)
            m_dShift = v;
        ++m_nValues;
        const double d = v - m_dShift;
        m_dSum += d;
        m_dSquares += d * d;
        if (m_bKeep)
            m_Values.push_back(value);
        if (m_bGeometric && value > 0.0f)
            AddFactor(v);
    }

    qint64 ValueCount() const { return m_nValues; }
    double Mean() const;
    // Percent; 0 for fewer than two values or a zero mean.
    double CV() const;
    // Average of the two middle values for an even count; 0 without kept values. Reorders them.
    double Median();
    // 10 to the mean of log10 over the positive values; 0 when there is none.
    double GeometricMean() const;

private:
    // The geometric mean keeps the product of the values as a power of two times a product of mantissas in
    // [1, 2): a float is a normal double, so both come from its bits, and no logarithm is taken per value.
    void AddFactor(double value)
    {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        m_nExponentSum += static_cast<qint64>(bits >> 52) - 1023;
        m_dMantissaProduct *= std::bit_cast<double>((bits & kMantissaBits) | kOneBits);
        // 512 factors below 2 stay below 2^512: renormalised well before a double could overflow.
        if ((++m_nPositive & 511) == 0)
            Renormalise();
    }
    void Renormalise();

    static constexpr std::uint64_t kMantissaBits = 0x000fffffffffffffULL;
    static constexpr std::uint64_t kOneBits = 0x3ff0000000000000ULL;

    bool m_bKeep;
    bool m_bGeometric;
    qint64 m_nValues = 0;
    double m_dShift = 0.0;
    double m_dSum = 0.0;
    double m_dSquares = 0.0;
    qint64 m_nPositive = 0;
    qint64 m_nExponentSum = 0;
    double m_dMantissaProduct = 1.0;
    std::vector<float> m_Values;
};
