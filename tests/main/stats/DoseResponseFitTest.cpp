/*
 * Pins the dose-response functions to hand-computed values and then runs whole fits on generated
 * data. The early tests cover the pure pieces: effect-level conversions, the curve value and the
 * start values. The later ones go through the fit itself, which begins from those start values and
 * overwrites the three parameters passed by reference. The last test closes the loop, as
 * ic50CurveValue generates the noisy points that fitIC50Curve must explain.
 */
#include "model/FitIC50Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double kMax = std::numeric_limits<double>::max();
}

TEST(DoseResponseFit, ConversionsFromTheMidpoint)
{
    struct Case
    {
        double level, ic, ec;
    };
    const double c = 1e-6;
    // The expected values follow from a squared dose ratio: 20 % inhibition lies at c * sqrt(20 /
    // 80) or its inverse, here 2c for ic and c / 2 for ec.
    for (const Case& k : {Case {20, 2e-6, 5e-7}, Case {50, c, c}, Case {80, 5e-7, 2e-6}, Case {0, kMax, 0},
                          Case {100, 0, kMax}})
    {
        SCOPED_TRACE(k.level);
        // The absolute 1e-20 keeps a tolerance when the expected value is 0; the relative part
        // serves the others.
        EXPECT_NEAR(icXXConcentration(c, k.level), k.ic, 1e-20 + k.ic * 1e-14);
        EXPECT_NEAR(ecXXConcentration(c, k.level), k.ec, 1e-20 + k.ec * 1e-14);
    }
    EXPECT_EQ(icXXConcentration(c, -5), kMax);
    EXPECT_EQ(ecXXConcentration(c, 120), kMax);
}

TEST(DoseResponseFit, CurveIsZeroAtAndBelowNoDose)
{
    EXPECT_EQ(ic50CurveValue(0.0, 90, 10, 1e-6), 0.0);
    EXPECT_EQ(ic50CurveValue(-1.0, 90, 10, 1e-6), 0.0);
    EXPECT_DOUBLE_EQ(ic50CurveValue(1e-6, 90, 10, 1e-6), 50.0);
    // At twice the midpoint the curve is 100 + (0 - 100) * 4 / 5 = 20, so the second argument is
    // the low-dose plateau.
    EXPECT_DOUBLE_EQ(ic50CurveValue(2e-6, 100, 0, 1e-6), 20.0);
}

TEST(DoseResponseFit, StartValuesOfFourPoints)
{
    const double x[] = {1e-8, 1e-7, 1e-6, 1e-5}, y[] = {90, 80, 30, 10};
    double b = 0, t = 0, c = 0;
    ic50StartValues(x, y, 4, b, t, c);
    EXPECT_EQ(b, 10.0);
    EXPECT_EQ(t, 90.0);
    // The exponents -8, -7, -6 and -5 average to -6.5.
    EXPECT_NEAR(c, std::pow(10.0, -6.5), 1e-20);
}

// Three points are refused whatever their values, and leave the start values; so do concentrations <= 0 start at 1.
TEST(DoseResponseFit, FewerThanFourPointsKeepTheStartValues)
{
    const double x[] = {1e-7, 1e-6, 1e-5}, y[] = {95, 50, 5};
    double b = -1, t = -1, c = -1;
    EXPECT_EQ(fitIC50CurveStatus(x, y, 3, b, t, c), 0);
    EXPECT_FALSE(fitIC50Curve(x, y, 3, b, t, c));
    EXPECT_EQ(b, 5.0);
    EXPECT_EQ(t, 95.0);
    EXPECT_NEAR(c, 1e-6, 1e-18);

    const double none[] = {0, -1, -2}, r[] = {1, 2, 3};
    EXPECT_FALSE(fitIC50Curve(none, r, 3, b, t, c));
    EXPECT_EQ(c, 1.0);
    EXPECT_FALSE(fitIC50Curve(nullptr, nullptr, 0, b, t, c));
    EXPECT_EQ(c, 1.0);
}

TEST(DoseResponseFit, FlatResponseFailsOnOrthogonality)
{
    const double x[] = {1, 2, 4, 8, 16, 32}, y[] = {42, 42, 42, 42, 42, 42};
    double b = 0, t = 0, c = 0;
    // A nonzero status is not enough for success: 4 comes back here while the bool form reports
    // false.
    EXPECT_EQ(fitIC50CurveStatus(x, y, 6, b, t, c), 4);
    EXPECT_FALSE(fitIC50Curve(x, y, 6, b, t, c));
}

// Noisy falling and rising sets give back their generating parameters, the midpoint always positive.
TEST(DoseResponseFit, NoisySetsFindTheGeneratingCurve)
{
    struct Case
    {
        double bottom, top, ic50;
    };
    std::mt19937 random(7);
    for (const Case& k : {Case {100, 5, 3e-7}, Case {2, 98, 40.0}, Case {700, 150, 0.02}})
    {
        SCOPED_TRACE(k.ic50);
        std::normal_distribution<double> noise(0.0, 0.01 * std::fabs(k.top - k.bottom));
        std::vector<double> x, y;
        for (int i = 0; i < 24; ++i)
        {
            // The doses span four decades evenly in the logarithm, from ic50 / 100 at i = 0 to 100
            // * ic50 at i = 23.
            x.push_back(k.ic50 * std::pow(10.0, -2.0 + 4.0 * i / 23.0));
            y.push_back(ic50CurveValue(x.back(), k.bottom, k.top, k.ic50) + noise(random));
        }
        double b = 0, t = 0, c = 0;
        ASSERT_TRUE(fitIC50Curve(x.data(), y.data(), int(x.size()), b, t, c));
        const double span = std::fabs(k.top - k.bottom);
        // For a falling set b must end near the higher plateau, although the start values put the
        // smallest response there.
        EXPECT_NEAR(b, k.bottom, 0.03 * span);
        EXPECT_NEAR(t, k.top, 0.03 * span);
        EXPECT_NEAR(c, k.ic50, 0.1 * k.ic50);
    }
}
