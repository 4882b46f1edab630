#include "gating/ZarvoStatsAccumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace
{
// The median by its definition: the middle of a sorted copy, the two middle values averaged in double.
double referenceMedian(std::vector<float> values)
{
    std::erase_if(values, [](float v) { return !std::isfinite(v); });
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double upper = values[n / 2];
    return n % 2 ? upper : (double(values[n / 2 - 1]) + upper) / 2.0;
}
} // namespace

// Both ways of selecting (partitioning a few values, counting the bits of many) give the exact middle:
// ties, negative values, both zeros, one narrow population, the two middle values in different or the same
// high bits, subnormals beside the largest floats.
TEST(ZarvoStatsAccumulatorTest, MedianIsTheExactMiddleOfTheFiniteValues)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    std::mt19937 random(11);
    auto normal = [&random](int count, float mean, float sd)
    {
        std::normal_distribution<float> d(mean, sd);
        std::vector<float> values(static_cast<std::size_t>(count));
        for (float& v : values)
            v = d(random);
        return values;
    };
    auto repeat = [](std::vector<float> pattern, int times)
    {
        std::vector<float> values;
        for (int i = 0; i < times; ++i)
            values.insert(values.end(), pattern.begin(), pattern.end());
        return values;
    };
    struct Case
    {
        const char* name;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"one value", {3.5f}},
        {"two values", {2.0f, 7.0f}},
        {"few with NaN and infinity", {5.0f, std::nanf(""), 1.0f, std::numeric_limits<float>::infinity(), 3.0f}},
        {"a population, odd", normal(250001, 3500.0f, 700.0f)},
        {"a population, even", normal(250000, 2.7f, 0.2f)},
        {"around zero", normal(100000, 0.0f, 1.0f)},
        {"negative only", normal(9999, -40.0f, 3.0f)},
        {"just over the partitioning size", normal(4096, 100.0f, 1.0f)},
        {"ties of one value", std::vector<float>(50000, 12.25f)},
        {"two values half each", repeat({1.0f, 2.0f}, 30000)},
        {"middle pair far apart", repeat({-1.0e30f, 1.0e30f}, 5000)},
        {"middle pair one step apart", repeat({1.0f, std::nextafter(1.0f, 2.0f)}, 4000)},
        {"both ends of the float range", repeat({tiny, huge, -huge, -tiny, 0.0f}, 2001)},
        {"a million over every decade", spread(1000000, 1.0e-30f, 1.0e30f, 5)},
    };
    for (const Case& c : cases)
    {
        ZarvoStatsAccumulator accumulator(true, false);
        for (const float v : c.values)
            accumulator.Add(v);
        EXPECT_EQ(accumulator.Median(), referenceMedian(c.values)) << c.name;
    }
}

// A middle of zeros of either sign reads "0", never "-0", however the values lie.
TEST(ZarvoStatsAccumulatorTest, AMedianOfZerosIsPositive)
{
    for (const int count : {3, 4, 5001, 5002})
    {
        ZarvoStatsAccumulator accumulator(true, false);
        for (int i = 0; i < count; ++i)
            accumulator.Add(i % 2 ? 0.0f : -0.0f);
        const double median = accumulator.Median();
        EXPECT_EQ(median, 0.0) << count;
        EXPECT_FALSE(std::signbit(median)) << count;
    }
}
