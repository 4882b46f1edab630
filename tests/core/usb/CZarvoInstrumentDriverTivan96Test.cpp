// The plate instrument driver: its drivers' order, name, firmware text, serial number and the settings
// image over the simulated instrument.
#include "UsbTestRig.h"

#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "sim/plate/CZarvoSimSettingsImage.h"

#include <QSignalSpy>

#include <cstring>
#include <functional>

namespace
{
// Drivers that record the calls the instrument driver makes and answer with set results.
class COrderRunDriver : public CTestRunDriver
{
public:
    explicit COrderRunDriver(QStringList& trace) : m_trace(trace) {}
    int result = 0;
    bool canConnect = true;
    void SetVimo2(bool on) { m_bConnectedToVimo2 = on; }
    bool CanConnect() override { return canConnect; }
    int Connect() override { return Record("run Connect"); }
    int Disconnect() override { return Record("run Disconnect"); }
    int Initialize() override { return Record("run Initialize"); }
    int Shutdown() override { return Record("run Shutdown"); }

private:
    int Record(const char* call)
    {
        m_trace << call;
        return result;
    }
    QStringList& m_trace;
};

class COrderLoadDriver : public CTestLoadDriver
{
public:
    explicit COrderLoadDriver(QStringList& trace) : m_trace(trace) {}
    int result = 0;
    bool canConnect = true;
    bool CanConnect() override { return canConnect; }
    int Connect() override { return Record("load Connect"); }
    int Disconnect() override { return Record("load Disconnect"); }
    int Initialize() override { return Record("load Initialize"); }
    int Shutdown() override { return Record("load Shutdown"); }

private:
    int Record(const char* call)
    {
        m_trace << call;
        return result;
    }
    QStringList& m_trace;
};

using Driver = CZarvoInstrumentDriverTivan96;
} // namespace

TEST(PlateInstrumentDriver, DriversAreCalledInOrderAndARunFailureStopsBeforeTheLoader)
{
    const struct
    {
        const char* operation;
        std::function<int(Driver&)> call;
        int runResult;
        bool vimo2;
        int expected;
        QStringList trace;
    } cases[] = {
        {"connect", [](Driver& d) { return d.Connect(); }, 0, false, 7, {"run Connect", "load Connect"}},
        {"connect fails", [](Driver& d) { return d.Connect(); }, 3, false, 3, {"run Connect"}},
        {"disconnect", [](Driver& d) { return d.Disconnect(); }, 0, false, 7, {"run Disconnect", "load Disconnect"}},
        {"disconnect fails", [](Driver& d) { return d.Disconnect(); }, 1, false, 1, {"run Disconnect"}},
        {"initialize", [](Driver& d) { return d.Initialize(); }, 0, false, 7, {"run Initialize", "load Initialize"}},
        {"initialize Vimo2", [](Driver& d) { return d.Initialize(); }, 0, true, 0, {"run Initialize"}},
        {"initialize fails", [](Driver& d) { return d.Initialize(); }, 5, false, 5, {"run Initialize"}},
        {"shutdown", [](Driver& d) { return d.Shutdown(); }, 0, false, 7, {"run Shutdown", "load Shutdown"}},
        {"shutdown fails", [](Driver& d) { return d.Shutdown(); }, 1, false, 1, {"run Shutdown"}},
    };
    for (const auto& c : cases)
    {
        QStringList trace;
        auto* run = new COrderRunDriver(trace);
        auto* load = new COrderLoadDriver(trace);
        run->result = c.runResult;
        run->SetVimo2(c.vimo2);
        load->result = 7;
        Driver driver(run, load);
        EXPECT_EQ(c.call(driver), c.expected) << c.operation;
        EXPECT_EQ(trace, c.trace) << c.operation;
    }
}

TEST(PlateInstrumentDriver, MissingDriversGiveOne)
{
    QStringList trace;
    Driver none(nullptr, nullptr);
    EXPECT_EQ(none.Connect(), 1);
    EXPECT_EQ(none.Initialize(), 1);
    EXPECT_EQ(none.Shutdown(), 1);
    EXPECT_EQ(none.Disconnect(), 1);
    EXPECT_FALSE(none.CanConnect());
    char buffer[64];
    long length = 0;
    EXPECT_EQ(none.GetFirmwareVersion(buffer, sizeof buffer), 1);
    EXPECT_EQ(none.RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 1);
    EXPECT_EQ(none.SendNextPersistentSettingsPacket(buffer, sizeof buffer), 1);
    QString serial = "x";
    EXPECT_EQ(none.GetSerialNumber(serial), 1);
    EXPECT_TRUE(serial.isEmpty());

    Driver runOnly(new COrderRunDriver(trace), nullptr);
    EXPECT_EQ(runOnly.Connect(), 1) << "the loader's part fails without a load driver";
    EXPECT_EQ(trace, QStringList{"run Connect"});
    EXPECT_FALSE(runOnly.CanConnect());
    EXPECT_EQ(runOnly.GetFirmwareVersion(buffer, sizeof buffer), 1) << "a run driver without the plate operations";
}

TEST(PlateInstrumentDriver, CanConnectAsksRunThenLoadDriver)
{
    QStringList trace;
    const struct
    {
        bool run;
        bool load;
        bool expected;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases)
    {
        auto* run = new COrderRunDriver(trace);
        auto* load = new COrderLoadDriver(trace);
        run->canConnect = c.run;
        load->canConnect = c.load;
        Driver driver(run, load);
        EXPECT_EQ(driver.CanConnect(), c.expected);
    }
}

TEST(PlateInstrumentDriver, CopiesShareTheDrivers)
{
    QStringList trace;
    auto* original = new Driver(new COrderRunDriver(trace), new COrderLoadDriver(trace));
    Driver copy(*original);
    EXPECT_EQ(copy.GetRunDriver(), original->GetRunDriver());
    EXPECT_EQ(copy.GetLoadDriver(), original->GetLoadDriver());
    Driver assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetRunDriver(), original->GetRunDriver());
    delete original;
    EXPECT_EQ(copy.Connect(), 0) << "the drivers live on with the copies";
}

TEST(PlateInstrumentDriver, InstrumentNameNeedsRoomForTheTerminator)
{
    Driver driver;
    const int needed = static_cast<int>(std::strlen(Driver::kInstrumentName)) + 1;
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    driver.GetInstrumentName(buffer, needed);
    EXPECT_STREQ(buffer, "Zarvo Tivan-96");
    std::memset(buffer, 'x', sizeof buffer);
    driver.GetInstrumentName(buffer, needed - 1);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(needed - 1)), std::string(static_cast<size_t>(needed - 1), '\0'));
    EXPECT_EQ(buffer[needed - 1], 'x') << "nothing written past the buffer";
    driver.GetInstrumentName(buffer, 0);
    driver.GetInstrumentName(nullptr, 10);
}

TEST(PlateInstrumentDriver, DspVersionIsFormattedFromTheNumber)
{
    const struct
    {
        int version;
        const char* text;
    } cases[] = {{705, "7.0.5"}, {688, "6.8.8"}, {1000, "1.0.0"}, {1234, "1.2.3"},
                 {42, "0.4.2"},  {7, "0.0.7"},   {0, "0.0.0"},    {-5, "0.0.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Driver::FormatDSPVersion(c.version), c.text) << c.version;
}

TEST(PlateInstrumentDriver, RegistersItsWindowForTheInstrumentInterface)
{
    Driver driver;
    QSignalSpy spy(&CZarvoUsbRegistry::Instance(), &CZarvoUsbRegistry::WindowNotification);
    EXPECT_EQ(driver.RegisterDvcNotification(0), 0);
    EXPECT_EQ(driver.RegisterDvcNotification(1234), -1);
    {
        CZarvoSimPlateDevice sim;
        ASSERT_TRUE(sim.Plug());
    }
    CZarvoUsbRegistry::Instance().UnregisterWindow(1234);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toLongLong(), 1234);
}

// ---- over the simulated instrument --------------------------------------------------------------------

class PlateDriverTest : public UsbTest
{
protected:
    void Connect(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        Plug(config);
        driver = std::make_unique<Driver>(run = new CZarvoRunDriverTivan96, new CTestLoadDriver);
        ASSERT_EQ(driver->Connect(), 0);
        device->ClearLog();
    }

    void TearDown() override
    {
        driver.reset();
        UsbTest::TearDown();
    }

    int SettingsReads() const { return device->CommandCodes().count(27); }

    std::unique_ptr<Driver> driver;
    CZarvoRunDriverTivan96* run = nullptr;
};

// As the library's factory builds it: its own plate run and load drivers, which reach the instrument and its
// tray controller over the one USB link.
TEST_F(PlateDriverTest, DefaultDriverOwnsThePlateDriversAndConnects)
{
    ZarvoSimPlateConfig config;
    config.settings.serialNumber = "ZRV0424242";
    Plug(config);
    driver = std::make_unique<Driver>();
    ASSERT_NE(dynamic_cast<CZarvoRunDriverTivan96*>(driver->GetRunDriver()), nullptr);
    auto* load = dynamic_cast<CZarvoLoadDriverTivan96*>(driver->GetLoadDriver());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(device->StartCount(), 0) << "constructing talks to nothing";

    EXPECT_TRUE(driver->CanConnect());
    ASSERT_EQ(driver->Connect(), 0);
    EXPECT_NE(load->GetTransport(), nullptr);
    EXPECT_NE(CZarvoUSBLink::Current(), nullptr);
    ASSERT_EQ(driver->Initialize(), 0);
    QString serial;
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "ZRV0424242");
    EXPECT_NE(load->GetControllerTimerId(), 0) << "the tray controller was started";
    EXPECT_EQ(driver->Shutdown(), 0);
    EXPECT_EQ(driver->Disconnect(), 0);
    driver.reset();
}

TEST_F(PlateDriverTest, FirmwareVersionText)
{
    ZarvoSimPlateConfig config;
    config.firmwareByte = 0x32;
    config.versionWords[0] = 705;
    Connect(config);
    char buffer[64];
    ASSERT_EQ(driver->GetFirmwareVersion(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "V 3.2 {DSP v7.0.5}");
    const int length = static_cast<int>(std::strlen(buffer));
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, length), 1) << "no room for the terminator";
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, length + 1), 0);

    device->SetVersionWord(0, 42);
    driver->Disconnect(); // drops the cached DSP version
    ASSERT_EQ(driver->Connect(), 0);
    ASSERT_EQ(driver->GetFirmwareVersion(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "V 3.2 {DSP v0.4.2}");
}

TEST_F(PlateDriverTest, FirmwareByteZeroOrUnreadableGivesTwo)
{
    ZarvoSimPlateConfig config;
    config.firmwareByte = 0;
    Connect(config);
    char buffer[64];
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, sizeof buffer), 2);
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_EQ(driver->GetFirmwareVersion(buffer, sizeof buffer), 2);
}

TEST_F(PlateDriverTest, SerialNumberFromTheCheckedImage)
{
    ZarvoSimPlateConfig config;
    config.settings.serialNumber = "ZRV7770001";
    Connect(config);
    QString serial;
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "ZRV7770001");
    EXPECT_EQ(SettingsReads(), 1);

    // A stored serial number answers without asking the instrument; once emptied, the image is read.
    device->ClearLog();
    driver->SetSerialNumber("STORED");
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "STORED");
    driver->SetSerialNumber(QString());
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "ZRV7770001");
    EXPECT_TRUE(device->CommandCodes().isEmpty()) << "the image was cached";
}

TEST_F(PlateDriverTest, OverlongSerialLengthIsCapped)
{
    Connect();
    QByteArray image = device->SettingsImage();
    image[477] = static_cast<char>(255);
    std::memcpy(image.data() + 478, "SERIALNUMBER-AND-MORE", 21);
    CZarvoSimSettingsImage::Stamp(image);
    device->SetSettingsImage(image);
    QString serial;
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "SERIALNUMBER");
}

TEST_F(PlateDriverTest, BadImagesGiveTheDefaultAndAreNotCached)
{
    Connect();
    const struct
    {
        const char* name;
        std::function<void()> arm;
    } cases[] = {
        {"bad CRC", [&] { device->SetFault(EZarvoSimFault::BadCrc); }},
        {"short bulk read", [&] { device->SetFault(EZarvoSimFault::ShortBulkRead); }},
        {"no reply to the read request", [&] { device->SetFault(EZarvoSimFault::NoReply); }},
        {"no tag", [&] {
             QByteArray image = device->SettingsImage();
             image[417] = 'X';
             CZarvoSimSettingsImage::Stamp(image);
             device->SetSettingsImage(image);
         }},
    };
    const QByteArray good = device->SettingsImage();
    for (const auto& c : cases)
    {
        device->SetSettingsImage(good);
        c.arm();
        char buffer[600];
        long length = 0;
        EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 1) << c.name;
        EXPECT_EQ(length, 512) << c.name;
        EXPECT_EQ(QByteArray(buffer + 416, 5), QByteArray("\x04" "EE02", 5)) << c.name << ": the default image";
        QString serial;
        device->SetFault(EZarvoSimFault::BadCrc);
        EXPECT_EQ(driver->GetSerialNumber(serial), 1) << c.name;
        EXPECT_TRUE(serial.isEmpty()) << c.name;
        device->ClearFaults();
        device->SetSettingsImage(good);
        device->ClearLog();
        EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 0) << c.name;
        EXPECT_EQ(SettingsReads(), 1) << c.name << ": read from the instrument again";
        EXPECT_EQ(QByteArray(buffer, 512), good) << c.name;
        // Reconnecting the run driver empties its cache for the next case.
        run->Disconnect();
        ASSERT_EQ(run->Connect(), 0);
    }
}

TEST_F(PlateDriverTest, RetrieveNeedsRoomForTheImage)
{
    Connect();
    char buffer[511];
    long length = -1;
    EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(buffer, sizeof buffer, length), 1);
    EXPECT_EQ(driver->RetrieveNextPersistentSettingsPacket(nullptr, 512, length), 1);
    EXPECT_EQ(length, -1);
    EXPECT_TRUE(device->CommandCodes().isEmpty());
}

TEST_F(PlateDriverTest, StoreStampsTheCrcAndTheNextReadGoesToTheInstrument)
{
    Connect();
    char image[512];
    long length = 0;
    ASSERT_EQ(driver->RetrieveNextPersistentSettingsPacket(image, sizeof image, length), 0);
    image[477] = 4;
    std::memcpy(image + 478, "NEW1", 4);
    image[510] = image[511] = 0x77; // the driver computes the CRC
    const QByteArray sent(image, 512);

    device->ClearLog();
    ASSERT_EQ(driver->SendNextPersistentSettingsPacket(image, 512), 0);
    EXPECT_EQ(QByteArray(image, 512), sent) << "the caller's image is left as it was";
    const QByteArray stored = device->SettingsImage();
    EXPECT_EQ(stored.left(510), sent.left(510));
    const int crc = PythonCrcHqx(stored.left(510));
    if (crc < 0)
        ADD_FAILURE() << "Python's binascii is needed for the independent CRC";
    else
        EXPECT_EQ((static_cast<quint8>(stored[510]) << 8) | static_cast<quint8>(stored[511]), crc);

    QString serial;
    EXPECT_EQ(driver->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "NEW1");
    EXPECT_EQ(device->CommandCodes(), (QList<quint16>{11, 10, 27}));
}

TEST_F(PlateDriverTest, StoreRefusesAnyOtherSizeAndSendsNothing)
{
    Connect();
    QByteArray image(600, '\0');
    for (const long size : {0L, 511L, 513L, 600L})
        EXPECT_EQ(driver->SendNextPersistentSettingsPacket(image.constData(), size), 1) << size;
    EXPECT_EQ(driver->SendNextPersistentSettingsPacket(nullptr, 512), 1);
    EXPECT_TRUE(device->CommandCodes().isEmpty());
}

TEST_F(PlateDriverTest, FailedStoreStillEmptiesTheCache)
{
    Connect();
    char image[512];
    long length = 0;
    ASSERT_EQ(driver->RetrieveNextPersistentSettingsPacket(image, sizeof image, length), 0);
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_EQ(driver->SendNextPersistentSettingsPacket(image, 512), 1);
    device->ClearLog();
    ASSERT_EQ(driver->RetrieveNextPersistentSettingsPacket(image, sizeof image, length), 0);
    EXPECT_EQ(SettingsReads(), 1);
}

TEST_F(PlateDriverTest, InitializeConfiguresTheRunDriverFromTheImage)
{
    ZarvoSimPlateConfig config;
    config.settings.instrumentType = 16;
    config.settings.channelOption = 1;
    config.versionWords[0] = 620;
    Connect(config);
    EXPECT_EQ(driver->Initialize(), 0);
    EXPECT_EQ(driver->GetSupportedNumChannels(), 14);
    EXPECT_TRUE(run->IsConnectedToVimo2Instrument());
    EXPECT_EQ(run->GetNumBitsPerSample(), 12) << "DSP version below 688";
}
