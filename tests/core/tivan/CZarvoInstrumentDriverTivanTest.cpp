/*
 * Checks the tube instrument driver's identity, settings memory and fixed answers against the
 * simulated card. The fixture creates a new driver once the base rig has loaded and reset the
 * card, and a test connects it before calls that need the hardware. Settings travel through the
 * driver in one direction and are compared with the card's memory read or written directly through
 * the simulation, so both sides are checked separately.
 */
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"

#include "drivers/tube/CZarvoRunDriverTivan.h"
#include "tivan/TivanTestRig.h"

#include <cstring>
#include <memory>

namespace
{
class TivanInstrumentDriverTest : public TivanTest
{
protected:
    void SetUp() override
    {
        TivanTest::SetUp();
        driver = std::make_unique<CZarvoInstrumentDriverTivan>();
    }
    void TearDown() override
    {
        // The driver goes first, while the hardware layer it was used with is still in place; the
        // base TearDown then resets that layer.
        driver.reset();
        TivanTest::TearDown();
    }
    std::unique_ptr<CZarvoInstrumentDriverTivan> driver;
};
} // namespace

TEST_F(TivanInstrumentDriverTest, NameIsWrittenOnlyWhenItFits)
{
    // The name has 11 characters, so 12 bytes is the smallest size that holds it with its
    // terminator. At 11 the result is an empty string, not a shortened name.
    const struct
    {
        int size;
        const char* expected;
    } cases[] = {{9, ""}, {10, ""}, {11, ""}, {12, "Zarvo Tivan"}, {64, "Zarvo Tivan"}};
    for (const auto& c : cases)
    {
        char buffer[80];
        std::memset(buffer, 'x', sizeof(buffer));
        driver->GetInstrumentName(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        // The byte just past the stated size must still hold the filler, which shows that nothing
        // is written beyond it.
        EXPECT_EQ(buffer[c.size], 'x') << c.size;
    }
    char untouched[4] = {'x', 'x', 'x', '\0'};
    driver->GetInstrumentName(untouched, 0);
    EXPECT_STREQ(untouched, "xxx");
}

TEST_F(TivanInstrumentDriverTest, FirmwareVersionFromTheRegisterNibbles)
{
    char buffer[16] = {};
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, sizeof(buffer)), 1); // not connected
    ASSERT_EQ(driver->Connect(), 0);
    // High nibble 2 and low nibble 11 give "V 2.11". That is 6 characters, so a size of 6 is
    // refused and 7 is enough.
    sim.SetFirmware(0x2B);
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "V 2.11");
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, 6), 1);
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, 7), 0);
    EXPECT_EQ(driver->GetFirmwareVersion(nullptr, 7), 1);
}

TEST_F(TivanInstrumentDriverTest, SettingsPacketsRoundTripSealedWithTheCrc)
{
    CSteppingClock stepping;
    ZarvoClock::SetSource(&stepping);
    ASSERT_EQ(driver->Connect(), 0);
    ASSERT_EQ(driver->Initialize(), 0);
    EXPECT_TRUE(driver->HasPersistentSettings());
    EXPECT_EQ(driver->GetMaxPersistentSettingsPacketSize(), 512);

    char packet[512];
    for (int i = 0; i < 512; ++i)
        packet[i] = static_cast<char>(i * 7);
    // The CRC goes into the card's memory in place of the last two bytes, while the caller's
    // packet must come back unchanged.
    const std::string original(packet, 512);
    EXPECT_EQ(driver->SendNextPersistentSettingsPacket(packet, 511), 1);
    EXPECT_EQ(driver->SendNextPersistentSettingsPacket(nullptr, 512), 1);
    ASSERT_EQ(driver->SendNextPersistentSettingsPacket(packet, 512), 0);
    EXPECT_EQ(std::string(packet, 512), original);

    unsigned char memory[512];
    sim.GetSettingsMemory(memory, 512);
    // The CRC covers bytes 0 to 509 and is stored high byte first in 510 and 511.
    const unsigned crc = IndependentCrc16(memory, 510);
    EXPECT_EQ(memory[510] << 8 | memory[511], static_cast<int>(crc));
    EXPECT_EQ(std::memcmp(memory, packet, 510), 0);

    char back[512] = {};
    long length = 0;
    // A buffer that is too small is refused, but the needed length of 512 is still reported.
    EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(back, 511, length), 1);
    EXPECT_EQ(length, 512);
    ASSERT_EQ(driver->RetrieveNextPersistentSettingsPacket(back, 512, length), 0);
    EXPECT_EQ(std::memcmp(back, memory, 512), 0);
}

TEST_F(TivanInstrumentDriverTest, SerialNumberComesFromTheImageWithinItsField)
{
    ASSERT_EQ(driver->Connect(), 0);
    unsigned char memory[512] = {};
    // The length byte claims 200 characters and 20 are present, yet 12 come back: the field's
    // width limits the result. The CRC is computed after the damage so that the image itself is
    // accepted.
    memory[477] = 200; // a damaged length byte
    std::memcpy(memory + 478, "ZRV0100042XYZWVUTSRQ", 20);
    const unsigned crc = IndependentCrc16(memory, 510);
    memory[510] = static_cast<unsigned char>(crc >> 8);
    memory[511] = static_cast<unsigned char>(crc & 0xFF);
    sim.SetSettingsMemory(memory, 512);
    QString serial;
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, QStringLiteral("ZRV0100042XY"));

    // Neither change is followed by a new CRC, so the image no longer matches its seal and the
    // read fails. A serial number set through the driver is returned afterwards.
    memory[477] = 5;
    memory[511] ^= 1;
    sim.SetSettingsMemory(memory, 512);
    EXPECT_EQ(driver->GetSerialNumber(serial), 1);
    driver->SetSerialNumber(QStringLiteral("KEPT"));
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, QStringLiteral("KEPT"));
}

TEST_F(TivanInstrumentDriverTest, OneRunDriverNoLoaderAndThreeChannels)
{
    ASSERT_NE(driver->GetRunDriver(), nullptr);
    EXPECT_NE(dynamic_cast<CZarvoRunDriverTivan*>(driver->GetRunDriver()), nullptr);
    EXPECT_EQ(driver->GetLoadDriver(), nullptr);
    EXPECT_EQ(driver->GetSupportedNumChannels(), 3);
    EXPECT_FALSE(driver->CanDownloadFirmware());
    EXPECT_EQ(driver->BeginFirmwareDownload(), 0);
    EXPECT_TRUE(driver->CanConnect());
    EXPECT_EQ(driver->Connect(), 0);
    EXPECT_EQ(driver->Initialize(), 0);
    EXPECT_EQ(driver->Shutdown(), 0);
    EXPECT_EQ(driver->Disconnect(), 0);
}
