// The simulated card's syringe: where it stands at power-on, how its motor register and counters move it
// in instrument time, and the home switch it reaches.
#include "sim/card/CZarvoSimCard.h"

#include <gtest/gtest.h>

namespace
{
using ZarvoTivanCard::kBoard;

long long g_nowMs = 0;
long long TestClock()
{
    return g_nowMs;
}

class SimCardSyringeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card.Reset();
        g_nowMs = 5000;
        card.SetClock(&TestClock);
    }
    void TearDown() override { card.Reset(); }

    // The register bus as the layers drive it: address on port 2, data on port 1, a strobe on line 7.
    void WriteRegister(int reg, int value)
    {
        card.DIGOutPort(kBoard, 2, static_cast<int16_t>(reg));
        card.DIGOutPort(kBoard, 1, static_cast<int16_t>(value));
        card.DIGOutLine(kBoard, 2, 7, 1);
        card.DIGOutLine(kBoard, 2, 7, 0);
    }
    // Register 0 bit 4 reads clear while the syringe stands on its home switch.
    bool AtHome()
    {
        card.DIGOutPort(kBoard, 2, 0);
        int16_t pattern = 0;
        card.DIGInPort(kBoard, 0, &pattern);
        return (pattern & 0x10) == 0;
    }
    // Counter 0 divides the clock by 200, counter 2 by the period: 10000 / period steps a second.
    void Run(int period, bool towardsHome, bool halfStep)
    {
        card.ICTRSetup(kBoard, 0, 3, 200, 1);
        card.ICTRSetup(kBoard, 2, 3, static_cast<uint16_t>(period), 1);
        WriteRegister(0, 0x81 | (towardsHome ? 0x02 : 0) | (halfStep ? 0x04 : 0));
    }

    CZarvoSimCard& card = CZarvoSimCard::Instance();
};

// At power-on the syringe stands where the last run left it, off its home switch; a reset stroke at 250
// steps a second (period 40) brings it home in 2000 instrument ms, where it stays while the motor runs on.
TEST_F(SimCardSyringeTest, APowerOnResetStrokeTravelsHomeInInstrumentTime)
{
    EXPECT_EQ(card.GetSyringePosition(), CZarvoSimCard::kSyringePowerOnSteps);
    EXPECT_FALSE(AtHome());
    Run(40, true, false);
    EXPECT_FALSE(AtHome()); // no instrument time has passed
    g_nowMs += 1000;
    EXPECT_DOUBLE_EQ(card.GetSyringePosition(), 250.0);
    EXPECT_FALSE(AtHome());
    g_nowMs += 999;
    EXPECT_FALSE(AtHome());
    g_nowMs += 1;
    EXPECT_TRUE(AtHome());
    g_nowMs += 3000;
    EXPECT_TRUE(AtHome());
    EXPECT_EQ(card.GetSyringePosition(), 0.0);
    // Driven away again it leaves the switch at once.
    Run(40, false, false);
    g_nowMs += 4;
    EXPECT_FALSE(AtHome());
    EXPECT_DOUBLE_EQ(card.GetSyringePosition(), 1.0);
}

// From mid-travel (500 steps), one second of each motion: its rate is 10000 / period, halved by half
// steps, its sign the direction bit; it ends at the far end of the travel, and without both run bits or
// either counter it does not move.
TEST_F(SimCardSyringeTest, TheMotorRegisterAndCountersSetTheTravel)
{
    const struct
    {
        const char* name;
        int period;
        int motor; // register 0
        bool resetCounter2;
        double position;
    } cases[] = {
        {"away", 40, 0x81, false, 750.0},
        {"away, half steps", 40, 0x85, false, 625.0},
        {"home, half steps at period 20", 20, 0x87, false, 250.0},
        {"away at 5000 a second, stopped by the far end", 2, 0x81, false, 1000.0},
        {"home at 5000 a second, stopped at home", 2, 0x83, false, 0.0},
        {"run bit 7 only", 40, 0x80, false, 500.0},
        {"run bit 0 only", 40, 0x01, false, 500.0},
        {"counter 2 reset", 40, 0x81, true, 500.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        card.SetHomeSensor(false);
        ASSERT_EQ(card.GetSyringePosition(), 500.0);
        card.ICTRSetup(kBoard, 0, 3, 200, 1);
        card.ICTRSetup(kBoard, 2, 3, static_cast<uint16_t>(c.period), 1);
        if (c.resetCounter2)
            card.ICTRReset(kBoard, 2, 0);
        WriteRegister(0, c.motor);
        g_nowMs += 1000;
        EXPECT_DOUBLE_EQ(card.GetSyringePosition(), c.position);
        EXPECT_EQ(AtHome(), c.position == 0.0);
        WriteRegister(0, 0);
    }
}

// A stroke stopped half-way stays where it stopped and goes on from there; the travel before a change
// of clock counts in the old clock's time.
TEST_F(SimCardSyringeTest, AStoppedStrokeStaysAndResumesFromWhereItStopped)
{
    Run(40, true, false);
    g_nowMs += 800; // 200 steps
    WriteRegister(0, 0x02);
    g_nowMs += 5000;
    EXPECT_DOUBLE_EQ(card.GetSyringePosition(), 300.0);
    Run(40, true, false);
    g_nowMs += 400;
    EXPECT_DOUBLE_EQ(card.GetSyringePosition(), 200.0);
    Run(10000, true, false); // a step a second
    g_nowMs += 2000;          // two steps the card has not seen yet
    card.SetClock(nullptr);
    g_nowMs += 100000; // no longer the card's clock, whose own barely moves in the calls that follow
    EXPECT_NEAR(card.GetSyringePosition(), 198.0, 0.5);
}

// A test can put the syringe on its switch or back at mid-travel; a reset of the card is power-on again.
TEST_F(SimCardSyringeTest, TheHomeSwitchCanBeSetAndAResetIsPowerOnAgain)
{
    card.SetHomeSensor(true);
    EXPECT_TRUE(AtHome());
    EXPECT_EQ(card.GetSyringePosition(), 0.0);
    card.SetHomeSensor(false);
    EXPECT_FALSE(AtHome());
    card.SetHomeSensor(true);
    card.Reset();
    EXPECT_FALSE(AtHome());
    EXPECT_EQ(card.GetSyringePosition(), CZarvoSimCard::kSyringePowerOnSteps);
}
} // namespace
