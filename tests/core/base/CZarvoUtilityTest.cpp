#include "base/CZarvoUtility.h"

#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
    ZarvoClock::SetSource(nullptr);
}

// The augmented form: over data ending in two zero bytes it equals CRC-16/XMODEM of the bytes before them.
TEST(ZarvoUtility, Crc16MatchesXmodemOverAugmentedData)
{
    // Bitwise XMODEM (poly 0x1021, init 0, no reflection) written independently of the table.
    auto xmodem = [](const std::string& text) {
        unsigned crc = 0;
        for (unsigned char c : text)
        {
            crc ^= static_cast<unsigned>(c) << 8;
            for (int i = 0; i < 8; ++i)
                crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
        }
        return crc;
    };
    for (std::string text : {std::string("abc"), std::string("123456789"), std::string(300, '\xA5')})
    {
        std::string augmented = text + std::string(2, '\0');
        EXPECT_EQ(CZarvoUtility::ComputeCRC16(0, reinterpret_cast<const unsigned char*>(augmented.data()),
                                              static_cast<long>(augmented.size())),
                  xmodem(text))
            << text.size();
    }
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(CZarvoUtility::ComputeCRC16(0, abc, 3), 0x1EE4u);
    EXPECT_EQ(CZarvoUtility::ComputeCRC16(0x12345, abc, 0), 0x12345u);
    EXPECT_EQ(CZarvoUtility::ComputeCRC16(0x10000, abc, 3) >> 16, 1u);
}

TEST(ZarvoUtility, AccountLookUpOnTheLocalComputer)
{
    char domain[64] = "x";
    EXPECT_TRUE(CZarvoUtility::LookupAccountNameA(nullptr, "root", domain, sizeof domain));
    EXPECT_STRNE(domain, "x");
    EXPECT_FALSE(CZarvoUtility::LookupAccountNameA(nullptr, "no-such-account-zarvo", domain, sizeof domain));
    EXPECT_FALSE(CZarvoUtility::LookupAccountNameA("another-machine", "root", domain, sizeof domain));
}

TEST(ZarvoUtility, DeviceNotificationsRegisterTheWindow)
{
    EXPECT_EQ(CZarvoUtility::RegisterDvcNotification(42), -1);
}
