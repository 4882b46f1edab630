#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

TEST(ZarvoClock, ManualSourceDrivesEveryReading)
{
    CZarvoManualClock clock(5000, 1'700'000'000);
    ZarvoClock::SetSource(&clock);
    EXPECT_EQ(ZarvoClock::MonotonicMs(), 5000);
    clock.Advance(2500);
    EXPECT_EQ(ZarvoClock::MonotonicMs(), 7500);
    EXPECT_EQ(ZarvoClock::WallSeconds(), 1'700'000'002);
    ZarvoClock::SetSource(nullptr);
    EXPECT_GT(ZarvoClock::MonotonicMs(), 0);
}

TEST(ZarvoClock, TickCountWrapsAt32Bits)
{
    CZarvoManualClock clock((qint64(1) << 32) + 17);
    ZarvoClock::SetSource(&clock);
    EXPECT_EQ(ZarvoClock::TickCount(), 17u);
    ZarvoClock::SetSource(nullptr);
}

TEST(ZarvoClock, TimeScaleShortensWaitsButNeverToZero)
{
    ZarvoClock::SetTimeScale(100.0);
    EXPECT_EQ(ZarvoClock::ScaledMs(60000), 600);
    EXPECT_EQ(ZarvoClock::ScaledMs(10), 1);
    EXPECT_EQ(ZarvoClock::ScaledMs(0), 0);
    ZarvoClock::SetTimeScale(-3);
    EXPECT_EQ(ZarvoClock::TimeScale(), 1.0);
}
