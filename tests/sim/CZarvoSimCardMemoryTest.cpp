// The simulated card as the single-tube hardware layer drives it bit by bit: the board codes, the counters
// of the motor clock and the settings memory's three-wire commands (read, write enable, write disable,
// write byte with its ready poll), with the memory's faults.
#include "sim/card/CZarvoSimCard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ZarvoTivanCard::kBoard;

class SimCardMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { card.Reset(); }
    void TearDown() override { card.Reset(); }

public:
    // Port 2 line 7 set, then cleared: the latch of port 1 into the addressed register.
    void Strobe()
    {
        card.DIGOutLine(kBoard, 2, 7, 1);
        card.DIGOutLine(kBoard, 2, 7, 0);
    }
    void Select(bool on)
    {
        card.DIGOutPort(kBoard, 2, 1);
        card.DIGOutPort(kBoard, 1, on ? 0x95 : 0);
        Strobe();
    }
    void ClockPulse()
    {
        card.DIGOutLine(kBoard, 1, 6, 1);
        Strobe();
        card.DIGOutLine(kBoard, 1, 6, 0);
        Strobe();
    }
    void BitOut(bool bit)
    {
        card.DIGOutLine(kBoard, 1, 5, bit ? 1 : 0);
        ClockPulse();
    }
    bool BitIn()
    {
        ClockPulse();
        int16_t state = 0;
        card.DIGInLine(kBoard, 0, 4, &state);
        return state != 0;
    }
    void Release()
    {
        Select(false);
        card.DIGOutLine(kBoard, 1, 5, 0);
        ClockPulse();
    }
    // Release, select, start bit, the two opcode bits and the nine address bits, most significant first.
    void Command(int opcode, int address)
    {
        Release();
        Select(true);
        BitOut(true);
        for (int bit = 1; bit >= 0; --bit)
            BitOut((opcode >> bit) & 1);
        for (int bit = 8; bit >= 0; --bit)
            BitOut((address >> bit) & 1);
    }
    void WriteEnable()
    {
        Command(0, 0x180);
        Release();
    }
    void WriteDisable()
    {
        Command(0, 0);
        Release();
    }
    // The byte, then the ready poll: true when the data-in line comes to read 1 within a few polls.
    bool WriteByte(int address, uint8_t value)
    {
        Command(1, address);
        for (int bit = 7; bit >= 0; --bit)
            BitOut((value >> bit) & 1);
        Release();
        Select(true);
        bool ready = false;
        for (int poll = 0; poll < 20 && !ready; ++poll)
        {
            int16_t state = 0;
            card.DIGInLine(kBoard, 0, 4, &state);
            ready = state != 0;
        }
        Release();
        return ready;
    }
    std::vector<uint8_t> ReadAll()
    {
        Command(2, 0);
        std::vector<uint8_t> bytes(CZarvoSimCard::kSettingsSize);
        for (uint8_t& byte : bytes)
            for (int bit = 0; bit < 8; ++bit)
                byte = static_cast<uint8_t>((byte << 1) | (BitIn() ? 1 : 0));
        Release();
        return bytes;
    }
    std::vector<uint8_t> Memory()
    {
        std::vector<uint8_t> bytes(CZarvoSimCard::kSettingsSize);
        card.GetSettingsMemory(bytes.data(), CZarvoSimCard::kSettingsSize);
        return bytes;
    }

    CZarvoSimCard& card = CZarvoSimCard::Instance();
};

// Init_DA_Brds reports the code the card is set to (the layer configures only 48 and 201) and knows only
// device 1.
TEST_F(SimCardMemoryTest, TheBoardReportsItsDeviceCodeOnDeviceOneOnly)
{
    for (const int16_t code : {int16_t(48), int16_t(201), int16_t(47), int16_t(0)})
    {
        card.SetDeviceCode(code);
        int16_t reported = -1;
        EXPECT_EQ(card.InitBoards(kBoard, &reported), 0);
        EXPECT_EQ(reported, code);
    }
    int16_t reported = -1;
    EXPECT_EQ(card.InitBoards(2, &reported), CZarvoSimCard::kErrBoard);
    EXPECT_EQ(card.InitBoards(kBoard, nullptr), CZarvoSimCard::kErrBoard);
}

// The motor clock: counters 0 and 2 in mode 3 (plain counting), reset to stop; counters and modes the
// board lacks are refused.
TEST_F(SimCardMemoryTest, TheCountersTakeTheMotorClocksModesAndRefuseOthers)
{
    const struct
    {
        int16_t counter, mode;
        uint16_t count;
        int16_t result;
    } cases[] = {
        {0, 3, 200, 0}, {2, 3, 2, 0}, {2, 3, 10000, 0}, {3, 3, 2, CZarvoSimCard::kErrParameter},
        {-1, 3, 2, CZarvoSimCard::kErrParameter}, {2, 6, 2, CZarvoSimCard::kErrParameter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(card.ICTRSetup(kBoard, c.counter, c.mode, c.count, 1), c.result) << c.counter << " " << c.mode;
    EXPECT_EQ(card.ICTRReset(kBoard, 0, 0), 0);
    EXPECT_EQ(card.ICTRReset(kBoard, 2, 0), 0);
    EXPECT_EQ(card.ICTRReset(kBoard, 3, 0), CZarvoSimCard::kErrParameter);
    EXPECT_EQ(card.ICTRSetup(2, 2, 3, 2, 1), CZarvoSimCard::kErrBoard);
    EXPECT_NE(card.GetCommandLog().find("ICTR_Setup 1 2 3 2 1"), std::string::npos) << card.GetCommandLog();
}

// The settings memory's commands as the layer clocks them: a read from address 0 gives the 512 bytes; a
// byte is written only between write enable and write disable, and its ready poll reads 1 only once it
// is written; a write-protected memory ignores write enable; a busy one never comes ready.
TEST_F(SimCardMemoryTest, TheSettingsMemoryAnswersTheThreeWireCommands)
{
    struct Case
    {
        const char* name;
        const char* fault; // armed before the commands (empty: none)
        std::function<void(SimCardMemoryTest&)> before;
        bool ready;   // the write's ready poll
        bool written; // byte 5 holds the value afterwards
    };
    const Case cases[] = {
        {"enabled", "", [](SimCardMemoryTest& t) { t.WriteEnable(); }, true, true},
        {"never enabled", "", [](SimCardMemoryTest&) {}, false, false},
        {"enabled then disabled", "", [](SimCardMemoryTest& t) { t.WriteEnable(); t.WriteDisable(); }, false, false},
        {"write-protected", "eeprom-write-protect", [](SimCardMemoryTest& t) { t.WriteEnable(); }, false, false},
        {"busy", "eeprom-busy", [](SimCardMemoryTest& t) { t.WriteEnable(); }, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        card.Reset();
        if (*c.fault) {
            ASSERT_TRUE(card.SetFault(c.fault, true));
        }
        const std::vector<uint8_t> image = Memory();
        EXPECT_EQ(ReadAll(), image);
        const uint8_t value = static_cast<uint8_t>(image[5] ^ 0xA5);
        c.before(*this);
        EXPECT_EQ(WriteByte(5, value), c.ready);
        std::vector<uint8_t> expected = image;
        if (c.written)
            expected[5] = value;
        EXPECT_EQ(Memory(), expected);
        if (!*c.fault) {
            EXPECT_EQ(ReadAll(), expected);
        }
    }
}

// The layer's check form: each byte shifted into the low end of the register, the bit falling out of the
// high end folding in 0x1021 (the table-driven form, bit by bit).
uint16_t ShiftedInCrc(const std::vector<uint8_t>& bytes)
{
    unsigned crc = 0;
    for (const uint8_t byte : bytes)
        for (int bit = 7; bit >= 0; --bit)
        {
            const bool out = (crc & 0x8000) != 0;
            crc = ((crc << 1) | ((byte >> bit) & 1u)) & 0xFFFF;
            if (out)
                crc ^= 0x1021;
        }
    return static_cast<uint16_t>(crc);
}

// Bytes 510-511 hold the CRC-16 of bytes 0-509 high byte first, as the layer checks it: the shifted-in form
// over the 512 bytes with those two taken as 0 gives the stored value, for the factory image and for one
// the host stored.
TEST_F(SimCardMemoryTest, TheStoredCrcIsTheLayersCheckValue)
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(CZarvoSimCard::SettingsCrc(check, 9), 0x31C3);
    std::vector<uint8_t> zeros(std::begin(check), std::end(check));
    zeros.insert(zeros.end(), {0, 0});
    EXPECT_EQ(ShiftedInCrc(zeros), 0x31C3);
    for (const bool stored : {false, true})
    {
        SCOPED_TRACE(stored ? "stored" : "factory");
        if (stored)
        {
            std::vector<uint8_t> image(CZarvoSimCard::kSettingsSize);
            for (size_t i = 0; i < image.size(); ++i)
                image[i] = static_cast<uint8_t>(i * 7 + 3);
            const uint16_t crc = CZarvoSimCard::SettingsCrc(image.data(), 510);
            image[510] = static_cast<uint8_t>(crc >> 8);
            image[511] = static_cast<uint8_t>(crc & 0xFF);
            card.SetSettingsMemory(image.data(), CZarvoSimCard::kSettingsSize);
        }
        std::vector<uint8_t> image = ReadAll();
        const uint16_t value = static_cast<uint16_t>(image[510] << 8 | image[511]);
        image[510] = image[511] = 0;
        EXPECT_EQ(ShiftedInCrc(image), value);
    }
}
} // namespace
