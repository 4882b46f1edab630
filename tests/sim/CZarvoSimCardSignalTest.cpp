// The simulated card's signal: new cells for every acquisition, and the photodiode gain and the
// photomultiplier voltages scaling their channels as the instrument's electronics would.
#include "sim/card/CZarvoSimCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using ZarvoTivanCard::kBoard;
constexpr uint32_t kHalfScans = 15000;

class SimCardSignalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card.Reset();
        card.SetPacing(true, 1.0);
    }
    void TearDown() override { card.Reset(); }

public:
    // Latches value into a board register through the ports, as the card layer does.
    void WriteRegister(int reg, int value)
    {
        card.DIGOutPort(kBoard, 2, static_cast<int16_t>(reg));
        card.DIGOutPort(kBoard, 1, static_cast<int16_t>(value));
        card.DIGOutPort(kBoard, 2, static_cast<int16_t>(0x80 | reg));
        card.DIGOutPort(kBoard, 2, static_cast<int16_t>(reg));
    }

    // One half buffer of four channels.
    std::vector<int16_t> AcquireHalf()
    {
        std::vector<int16_t> buffer(2 * 4 * kHalfScans);
        EXPECT_EQ(card.DAQDBConfig(kBoard, 1), 0);
        EXPECT_EQ(card.LabISCANStart(kBoard, 4, 1, buffer.data(), static_cast<uint32_t>(buffer.size()), 1, 25, 0),
                  0);
        card.DeliverHalfBuffers(1, 5000);
        std::vector<int16_t> half(4 * kHalfScans);
        uint32_t points = 0;
        int16_t stopped = 0;
        EXPECT_EQ(card.DAQDBTransfer(kBoard, half.data(), static_cast<uint32_t>(half.size()), &points, &stopped), 0);
        EXPECT_EQ(points, half.size());
        card.DAQClear(kBoard);
        return half;
    }

    CZarvoSimCard& card = CZarvoSimCard::Instance();
};

int Median(const std::vector<int16_t>& samples, int channel)
{
    std::vector<int16_t> values;
    for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += 4)
        values.push_back(samples[i]);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

// Every acquisition brings cells of its own; after a reset the card repeats its first one.
TEST_F(SimCardSignalTest, EveryAcquisitionDrawsNewCells)
{
    const std::vector<int16_t> first = AcquireHalf();
    const std::vector<int16_t> second = AcquireHalf();
    EXPECT_NE(first, second);
    card.Reset();
    card.SetPacing(true, 1.0);
    EXPECT_EQ(AcquireHalf(), first);
}

// Forward scatter grows by 2 ^ (gain - 1) with the photodiode gain in register 4; yellow and red by
// (V / 0.4 V) ^ 7.141 with the voltage on analog outputs 0 and 1 while the supply is on. Each channel's
// excursion above its baseline scales, the baseline stays, and the converter clips at 4095.
TEST_F(SimCardSignalTest, GainAndVoltagesScaleTheirChannels)
{
    const std::vector<int16_t> plain = AcquireHalf();
    const struct
    {
        const char* name;
        std::function<void(SimCardSignalTest&)> set;
        double factors[4];
    } cases[] = {
        {"photodiode gain 3", [](SimCardSignalTest& t) { t.WriteRegister(4, 0x08 | 3); }, {1, 1, 1, 4}},
        {"gain 1 is the lowest", [](SimCardSignalTest& t) { t.WriteRegister(4, 0x08 | 1); }, {1, 1, 1, 1}},
        {"yellow at 0.5 V",
         [](SimCardSignalTest& t)
         {
             t.WriteRegister(2, 0x04);
             t.card.AOVWrite(kBoard, 0, 0.5);
         },
         {1, 1, std::pow(0.5 / 0.4, 7.141), 1}},
        {"red at 0.35 V",
         [](SimCardSignalTest& t)
         {
             t.WriteRegister(2, 0x04);
             t.card.AOVWrite(kBoard, 1, 0.35);
         },
         {1, std::pow(0.35 / 0.4, 7.141), 1, 1}},
        {"supply off", [](SimCardSignalTest& t) { t.card.AOVWrite(kBoard, 0, 0.6); }, {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        card.Reset();
        card.SetPacing(true, 1.0);
        c.set(*this);
        const std::vector<int16_t> scaled = AcquireHalf();
        ASSERT_EQ(scaled.size(), plain.size());
        for (int channel = 0; channel < 4; ++channel)
        {
            const int baseline = Median(plain, channel);
            for (size_t i = static_cast<size_t>(channel); i < plain.size(); i += 4)
            {
                const long expected =
                    std::clamp(std::lround(baseline + (plain[i] - baseline) * c.factors[channel]), 0L, 4095L);
                ASSERT_EQ(scaled[i], expected) << "channel " << channel << " scan " << i / 4;
            }
        }
    }
    // The cells reach well above the baseline, so the factors are seen.
    EXPECT_GT(*std::max_element(plain.begin(), plain.end()), 1000);
}

// The card answers to the shared fault names, but only for faults a card can have.
// A supply at a power window's bound: V(12) 7.0 fails 2 < V < 7 at its exclusive bound, V(13) 2.6 passes
// 2.5 < V < 10, so the instrument counts as powered; a reset brings the healthy readings back.
TEST_F(SimCardSignalTest, SupplyMonitorsReadWhatATestSetsThroughTheMultiplexer)
{
    auto read = [this](int channel) {
        WriteRegister(3, channel);
        double volts = -1.0;
        EXPECT_EQ(card.AIVRead(kBoard, 7, 1, &volts), 0);
        return volts;
    };
    card.SetSupplyVoltage(12, 7.0);
    card.SetSupplyVoltage(13, 2.6);
    card.SetSupplyVoltage(16, 9.0); // no monitor there: nothing changes
    EXPECT_DOUBLE_EQ(read(12), 7.0);
    EXPECT_DOUBLE_EQ(read(13), 2.6);
    EXPECT_DOUBLE_EQ(read(14), 6.0);
    EXPECT_DOUBLE_EQ(read(11), 0.0);
    card.SetSupplyVoltage(13, -1.0);
    EXPECT_DOUBLE_EQ(read(13), 6.0);
    card.Reset();
    EXPECT_DOUBLE_EQ(read(12), 5.0);
}

// The check value of the settings memory's CRC-16 (the XMODEM parameters), and the factory image's CRC
// high byte first in bytes 510-511.
TEST_F(SimCardSignalTest, TheSettingsCrcIsTheXmodemCrc)
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(CZarvoSimCard::SettingsCrc(check, 9), 0x31C3);
    EXPECT_EQ(CZarvoSimCard::SettingsCrc(check, 0), 0);
    uint8_t image[CZarvoSimCard::kSettingsSize];
    card.GetSettingsMemory(image, CZarvoSimCard::kSettingsSize);
    const uint16_t crc = CZarvoSimCard::SettingsCrc(image, 510);
    EXPECT_EQ(image[510], crc >> 8);
    EXPECT_EQ(image[511], crc & 0xFF);
}

TEST_F(SimCardSignalTest, TheCardKnowsItsOwnFaultsByTheSharedNames)
{
    EXPECT_TRUE(card.SetFault("power-off", true));
    EXPECT_TRUE(card.SetFault("Power Off", false));
    EXPECT_FALSE(card.SetFault("no reply", true));
    EXPECT_FALSE(card.SetFault("gremlins", true));
}

// A reset brings the generated samples back to their first acquisition's.
TEST_F(SimCardSignalTest, AResetReplaysTheFirstAcquisition)
{
    const std::vector<int16_t> first = AcquireHalf();
    EXPECT_NE(AcquireHalf(), first);
    card.Reset();
    card.SetPacing(true, 1.0);
    EXPECT_EQ(AcquireHalf(), first);
}
