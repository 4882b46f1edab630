#include "gating/ZarvoStatsAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// 10 to the mean of log10, summed in long double: the definition, free of the accumulator's product form.
double referenceGeometricMean(const std::vector<float>& values)
{
    long double sum = 0;
    long n = 0;
    for (const float v : values)
    {
        if (std::isfinite(v) && v > 0)
        {
            sum += std::log10(static_cast<long double>(v));
            ++n;
        }
    }
    return n ? static_cast<double>(std::pow(10.0L, sum / n)) : 0.0;
}

std::vector<float> spread(int count, float low, float high, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(std::log10(low), std::log10(high));
    std::vector<float> values(static_cast<std::size_t>(count));
    for (float& v : values)
        v = static_cast<float>(std::pow(10.0, exponent(random)));
    return values;
}
} // namespace

// Products of many large or many tiny values leave the range of a double long before the count ends, and
// subnormal floats have no leading one: the mean stays that of the logarithms.
TEST(ZarvoStatsAccumulatorTest, GeometricMeanMatchesTheMeanOfLogarithms)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"one value", {42.5f}},
        {"a thousand near the top", std::vector<float>(1000, huge)},
        {"a thousand subnormals", std::vector<float>(1000, tiny)},
        {"both ends", {tiny, huge, tiny, huge, 1.0f, 3.0e-40f}},
        {"with zeros, negatives and NaN", {0.0f, -5.0f, 8.0f, std::nanf(""), 2.0f, -0.0f}},
        {"a million over every decade", spread(1000000, 1.0e-30f, 1.0e30f, 3)},
        {"a million of one population", spread(1000000, 200.0f, 900.0f, 4)},
    };
    for (const Case& c : cases)
    {
        ZarvoStatsAccumulator accumulator(false, true);
        for (const float v : c.values)
            accumulator.Add(v);
        const double expected = referenceGeometricMean(c.values);
        EXPECT_NEAR(accumulator.GeometricMean(), expected, 1e-12 * expected) << c.name;
    }
}

TEST(ZarvoStatsAccumulatorTest, GeometricMeanIsZeroWithoutAPositiveValue)
{
    ZarvoStatsAccumulator accumulator(false, true);
    EXPECT_EQ(accumulator.GeometricMean(), 0.0);
    for (const float v : {0.0f, -1.0f, std::numeric_limits<float>::infinity()})
        accumulator.Add(v);
    EXPECT_EQ(accumulator.GeometricMean(), 0.0);
}
