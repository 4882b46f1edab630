/*
 * Checks the conversion between linear gain and an index scale of sixteen steps per doubling, in
 * both directions, and the tick count read through a replaceable clock.
 */
#include "engine/CZarvoUtility.h"

#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZarvoUtility, GainFromIndexIsTwoToTheIndexOverSixteen)
{
    EXPECT_FLOAT_EQ(CZarvoUtility::GetGainFromIndex(0), 1.0f);
    EXPECT_FLOAT_EQ(CZarvoUtility::GetGainFromIndex(16), 2.0f);
    EXPECT_FLOAT_EQ(CZarvoUtility::GetGainFromIndex(-16), 0.5f);
    EXPECT_NEAR(CZarvoUtility::GetGainFromIndex(8), std::sqrt(2.0), 1e-6);
}

TEST(ZarvoUtility, IndexFromGainRoundsToTheNearestIndex)
{
    struct Case
    {
        double x; // 16 log2(gain)
        int index;
    } cases[] = {{0, 0}, {16, 16}, {3.4, 3}, {3.6, 4}, {-2.6, -3}, {-2.4, -2}, {160, 160}};
    // The cases at 3.4 and 3.6 pin rounding to the nearest index, and -2.6 giving -3 shows that it
    // holds below zero too, where truncation would give -2.
    for (const Case& c : cases)
    {
        const float gain = static_cast<float>(std::pow(2.0, c.x / 16.0));
        EXPECT_EQ(CZarvoUtility::GetIndexFromGain(gain), c.index) << c.x;
    }
    // Every index survives the round trip.
    for (int index = -32; index <= 176; ++index)
        EXPECT_EQ(CZarvoUtility::GetIndexFromGain(CZarvoUtility::GetGainFromIndex(index)), index);
}

TEST(ZarvoUtility, IndexOfNonPositiveGainIsFinite)
{
    EXPECT_LT(CZarvoUtility::GetIndexFromGain(0.0f), -300);
    EXPECT_EQ(CZarvoUtility::GetIndexFromGain(-1.0f), CZarvoUtility::GetIndexFromGain(0.0f));
}

TEST(ZarvoUtility, TickCountFollowsTheClock)
{
    CZarvoManualClock clock(123456);
    ZarvoClock::SetSource(&clock);
    EXPECT_EQ(CZarvoUtility::GetTickCount(), 123456u);
    // The clock is a local of this test, so the source has to be cleared before it goes out of
    // scope.
    ZarvoClock::SetSource(nullptr);
}
