// The simulated plate instrument seen from the USB layer alone: descriptors, packets, registers, syringe,
// settings image, fault switches, command log and extension hooks.
#include "platform/ZarvoClock.h"
#include "platform/usb/CZarvoUsbHandle.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/CZarvoUsbTransfer.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimSettingsImage.h"
#include "sim/plate/IZarvoSimPlateExtension.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// A bare host: command packets written by hand, so that the simulator is checked against the wire format
// and not against the driver's own packet code.
class SimTest : public ::testing::Test
{
protected:
    // The manual clock goes in before the simulator is built, so that the simulator never sees
    // real time. Plug comes before Open because the registry finds the device by its path only
    // while it is plugged in.
    void SetUp() override
    {
        ZarvoClock::SetSource(&clock);
        sim = std::make_unique<CZarvoSimPlateDevice>(config);
        ASSERT_TRUE(sim->Plug());
        handle = CZarvoUsbRegistry::Instance().Open(config.path);
        ASSERT_NE(handle, nullptr);
    }

    // Takes things down in the reverse order: the handle before the device it talks to, the clock
    // source last. The source is global and points at a member of this fixture, so it must be
    // withdrawn before the fixture is destroyed.
    void TearDown() override
    {
        handle.reset();
        sim.reset();
        ZarvoClock::SetSource(nullptr);
    }

    // Builds the 64-byte packet by offset: magic at 0, sequence at 4, code at 8, length at 12,
    // data from 16. The length counts the 16 header bytes too, so six data bytes give 22. Data may
    // be at most 48 bytes long, or the last copy would run past the packet. Only the request is
    // sent; the reply stays with the device until Reply fetches it.
    EZarvoUsbResult Send(quint16 code, const QByteArray& data, quint32 sequence = 1)
    {
        QByteArray packet(64, '\0');
        const quint32 magic = 0xAADAADAA;
        std::memcpy(packet.data(), &magic, 4);
        std::memcpy(packet.data() + 4, &sequence, 4);
        std::memcpy(packet.data() + 8, &code, 2);
        const quint16 length = static_cast<quint16>(16 + data.size());
        std::memcpy(packet.data() + 12, &length, 2);
        std::memcpy(packet.data() + 16, data.constData(), static_cast<size_t>(data.size()));
        ZarvoUsbSetupPacket setup;
        // A vendor request to the device, host to device; Reply uses 0xC0, the same with the
        // direction bit set.
        setup.bmRequestType = 0x40;
        setup.bRequest = 0x20;
        setup.wIndex = 1;
        setup.wLength = 64;
        return handle->ControlTransfer(setup, packet.data());
    }

    // The reply packet, or empty when it could not be read.
    QByteArray Reply()
    {
        QByteArray packet(64, '\0');
        ZarvoUsbSetupPacket setup;
        setup.bmRequestType = 0xC0;
        setup.bRequest = 0x20;
        setup.wIndex = 1;
        setup.wLength = 64;
        int n = 0;
        return handle->ControlTransfer(setup, packet.data(), &n) == EZarvoUsbResult::Ok && n == 64 ? packet
                                                                                                 : QByteArray();
    }

    // Sends, fetches the reply and strips its header. The low length byte is enough because a
    // packet never exceeds 64 bytes: a length of 64 leaves 48 bytes of payload. A refused command
    // and an unreadable reply both give an empty array, so a caller that indexes the result relies
    // on the command having succeeded.
    QByteArray Command(quint16 code, const QByteArray& data = QByteArray(), quint32 sequence = 1)
    {
        if (Send(code, data, sequence) != EZarvoUsbResult::Ok)
            return QByteArray();
        const QByteArray reply = Reply();
        return reply.isEmpty() ? reply : reply.mid(16, reply[12] - 16);
    }

    // Packs each word low byte first, as the device expects: {1, 12, 0} becomes 01 00 0c 00 00 00.
    static QByteArray Words(std::initializer_list<quint16> words)
    {
        QByteArray data;
        for (quint16 w : words)
            data.append(static_cast<char>(w & 0xFF)).append(static_cast<char>(w >> 8));
        return data;
    }

    // The position is a byte offset, so 2 means the second word. The casts to quint8 keep a byte
    // of 0x80 or more from being sign-extended: C1 02 gives 193 + 512 = 705.
    static int Word(const QByteArray& reply, int at)
    {
        return static_cast<quint8>(reply[at]) | (static_cast<quint8>(reply[at + 1]) << 8);
    }

    quint8 ReadRegister(int reg) { return static_cast<quint8>(Command(7, Words({1, static_cast<quint16>(reg), 0}))[0]); }

    CZarvoManualClock clock;
    ZarvoSimPlateConfig config;
    std::unique_ptr<CZarvoSimPlateDevice> sim;
    std::unique_ptr<CZarvoUsbHandle> handle;
};
} // namespace

TEST_F(SimTest, DescriptorsDescribeTwoBulkPipes)
{
    ZarvoUsbSetupPacket setup;
    setup.bmRequestType = 0x80;
    setup.bRequest = 6;
    // The high byte of wValue selects the descriptor type: 1 for the device, 2 for the
    // configuration further down.
    setup.wValue = 0x0100;
    setup.wLength = 18;
    unsigned char device[18];
    int n = 0;
    ASSERT_EQ(handle->ControlTransfer(setup, device, &n), EZarvoUsbResult::Ok);
    EXPECT_EQ(n, 18);
    EXPECT_EQ(device[0], 18);
    EXPECT_EQ(device[1], 1);

    unsigned char configuration[64];
    setup.wValue = 0x0200;
    setup.wLength = sizeof configuration;
    ASSERT_EQ(handle->ControlTransfer(setup, configuration, &n), EZarvoUsbResult::Ok);
    // The configuration (9 bytes), the interface (9) and two endpoints (7 each) come in one block
    // of 32 bytes although 64 were asked for. The interface therefore starts at 9 and the
    // endpoints at 18 and 25.
    EXPECT_EQ(n, 9 + 9 + 2 * 7);
    EXPECT_EQ(configuration[2], n);
    EXPECT_EQ(configuration[9 + 1], 4);
    EXPECT_EQ(configuration[9 + 4], 2) << "two endpoints";
    // Offset 2 of an endpoint descriptor is its address, whose top bit gives the direction: clear
    // for out, set for in.
    EXPECT_EQ(configuration[18 + 2], 0x02) << "pipe 0 is bulk out";
    EXPECT_EQ(configuration[25 + 2] & 0x80, 0x80) << "pipe 1 is bulk in";
}

TEST_F(SimTest, ReplyEchoesTheRequest)
{
    ASSERT_EQ(Send(2, QByteArray(), 0x1234), EZarvoUsbResult::Ok);
    const QByteArray reply = Reply();
    ASSERT_EQ(reply.size(), 64);
    // The magic 0xAADAADAA as it lies on the wire, low byte first.
    EXPECT_EQ(reply.left(4).toHex(), "aaaddaaa");
    EXPECT_EQ(reply.mid(4, 4).toHex(), "34120000");
    EXPECT_EQ(Word(reply, 8), 2);
    EXPECT_EQ(Word(reply, 12), 16 + 48);
    EXPECT_EQ(Word(reply, 16), 705) << "version word 0: the DSP version";
}

TEST_F(SimTest, MalformedPacketsAndUnknownCommandsStall)
{
    // The setup is the one Send uses, so the stall comes from the zeroed packet and not from the
    // request around it.
    QByteArray packet(64, '\0');
    ZarvoUsbSetupPacket setup;
    setup.bmRequestType = 0x40;
    setup.bRequest = 0x20;
    setup.wIndex = 1;
    setup.wLength = 64;
    EXPECT_EQ(handle->ControlTransfer(setup, packet.data()), EZarvoUsbResult::Stalled) << "no magic";
    EXPECT_EQ(Send(99, QByteArray()), EZarvoUsbResult::Stalled);
    EXPECT_EQ(Send(3, "@$HI"), EZarvoUsbResult::Stalled) << "no tray controller attached";
    EXPECT_TRUE(sim->LogLines().contains("refused unknown command 99"));
}

TEST_F(SimTest, RegistersReportInputsAndKeepTheFirmwareByte)
{
    EXPECT_EQ(ReadRegister(12), config.firmwareByte);
    // Command 6 writes a register and takes the value as its third word; command 7 reads one with
    // the same layout. The write to register 12 is accepted but has no effect, whereas register 14
    // below keeps what it is given.
    Command(6, Words({1, 12, 0x99}));
    EXPECT_EQ(ReadRegister(12), config.firmwareByte) << "read-only";
    const quint8 pump = ReadRegister(0);
    EXPECT_EQ(pump & 0x80, 0) << "the syringe starts at the waste end";
    EXPECT_EQ(pump & 0x20, 0) << "autoloader present: switch bit clear";
    sim->SetAutoloaderPresent(false);
    EXPECT_EQ(ReadRegister(0) & 0x20, 0x20);
    Command(6, Words({1, 14, 0x03}));
    EXPECT_EQ(ReadRegister(14), 0x03);
}

// Divider 164 gives about 100 steps per second; half steps halve, microsteps quarter the travel.
TEST_F(SimTest, SyringeMovesAtTheDividerRateUntilStopped)
{
    Command(17, Words({164}));
    Command(6, Words({1, 1, 0x80}));             // pump enable
    Command(6, Words({1, 0, 0x04}));             // direction 1 (home), running
    clock.Advance(2000);
    // 16384 / 164 is about 99.9 steps a second, so 2000 ms make about 199.8 steps.
    EXPECT_NEAR(sim->PumpPosition(), 2 * 16384.0 / 164, 0.01);
    EXPECT_EQ(ReadRegister(0) & 0x80, 0x80) << "away from the waste end";
    Command(6, Words({1, 0, 0x04 | 0x10}));      // half steps
    // Taken after the switch to half steps. The manual clock stands still between the commands, so
    // no travel falls between the two rates.
    const double before = sim->PumpPosition();
    clock.Advance(1000);
    EXPECT_NEAR(sim->PumpPosition() - before, 16384.0 / 164 / 2, 0.01);
    Command(6, Words({1, 0, 0x01}));             // stop, direction 0
    const double stopped = sim->PumpPosition();
    clock.Advance(5000);
    EXPECT_DOUBLE_EQ(sim->PumpPosition(), stopped);
    Command(6, Words({1, 0, 0x00}));             // back to the waste end
    // Ten seconds at the full rate would be about 999 steps, far more than the roughly 250
    // travelled so far, so the position must stop at 0 and not go negative.
    clock.Advance(10000);
    EXPECT_DOUBLE_EQ(sim->PumpPosition(), 0.0);
    EXPECT_EQ(ReadRegister(0) & 0x80, 0);
}

// Instrument time: at time scale 50 one clock second moves the syringe as fifty seconds would.
TEST_F(SimTest, SyringeStrokesHonourTheTimeScaleAndAreLoggedAsEvents)
{
    ZarvoClock::SetTimeScale(50.0);
    Command(17, Words({164}));
    Command(6, Words({1, 1, 0x80}));             // pump enable
    Command(6, Words({1, 0, 0x04}));             // direction 1 (home), running
    // 20 ms on the clock are 1000 ms of instrument time, about 99.9 steps, which the event list
    // shows rounded to 100.
    clock.Advance(20);
    EXPECT_NEAR(sim->PumpPosition(), 16384.0 / 164, 0.01);
    Command(6, Words({1, 0, 0x01}));             // stop
    Command(6, Words({1, 24, 0x01}));            // laser line 0 on
    Command(6, Words({1, 24, 0x00}));            // and off
    // The time scale is global and TearDown resets only the clock source, so it has to be put back
    // here or later tests would run at 50.
    ZarvoClock::SetTimeScale(1.0);
    // The list is compared whole: setting the divider and enabling the pump leave no event of
    // their own, only the stroke's start and stop and the laser line's changes do.
    EXPECT_EQ(sim->Events(), (QStringList{"pump stroke up divider 164 from 0", "pump stroke stop at 100",
                                          "laser line 0 on", "laser line 0 off"}));
}

TEST_F(SimTest, HighVoltageGainsAndAcquisitionState)
{
    Command(8, Words({2, 0x8000 | 203}));
    // The reading comes back without the top bit of the written word and one above the 203 that
    // was set.
    EXPECT_EQ(Word(Command(9, Words({2, 0})), 2), 204);
    EXPECT_EQ(Word(Command(9, Words({5, 0})), 2), 0) << "never set";
    Command(28, Words({3, 4000}));
    EXPECT_EQ(Word(Command(29, Words({3, 0})), 2), 4000);
    EXPECT_EQ(Word(Command(29, Words({0, 0})), 2), 65535) << "unit gain at power-up";
    Command(30, Words({7, 99}));
    EXPECT_EQ(Word(Command(31, Words({7, 0})), 2), 99);
    EXPECT_EQ(Word(Command(12, Words({9, 0})), 2), 2048);

    // Bytes 2 to 5 hold the rate, low byte first: 40 9c 00 00 is 0x9C40, or 40000. Command 18
    // starts the acquisition and echoes the block, 19 reports it again and 20 stops it.
    const QByteArray parameters = QByteArray::fromHex("0163409c000000800000");
    EXPECT_EQ(Command(18, parameters), parameters);
    EXPECT_TRUE(sim->IsAcquisitionRunning());
    EXPECT_EQ(sim->Acquisition().rate, 40000u);
    EXPECT_EQ(Command(19), parameters);
    Command(20);
    EXPECT_FALSE(sim->IsAcquisitionRunning());
    Send(26, QByteArray());
    EXPECT_EQ(sim->DataRequestCount(), 1);
}

TEST_F(SimTest, SettingsImageTravelsOnTheBulkPipes)
{
    auto pipeIn = CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x01");
    auto pipeOut = CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x00");
    ASSERT_TRUE(pipeIn && pipeOut);

    const QByteArray image = sim->SettingsImage();
    ASSERT_EQ(image.size(), 512);
    // The string is stored behind its length byte. The literal is split because \x would otherwise
    // take the following E, E, 0 and 3 as further hex digits.
    EXPECT_EQ(image.mid(416, 5), QByteArray("\x04" "EE03", 5));
    EXPECT_EQ(static_cast<quint8>(image[476]), 17);
    EXPECT_EQ(image.mid(477, 11), QByteArray("\x0a" "ZRV0123456"));
    const quint16 crc = static_cast<quint16>((static_cast<quint8>(image[510]) << 8) | static_cast<quint8>(image[511]));
#ifdef ZARVO_PYTHON
    QProcess python;
    // Python's CRC is computed independently of the simulator's code. The check is compiled in
    // only when ZARVO_PYTHON is defined.
    python.start(QStringLiteral(ZARVO_PYTHON),
                 {"-c", "import sys, binascii; print(binascii.crc_hqx(sys.stdin.buffer.read(), 0))"});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(image.left(510));
    // The script reads its input to the end, so without this close it would wait for more and
    // never finish.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toInt(), crc);
#endif

    Command(10);
    Send(27, QByteArray());
    QByteArray buffer(512, '\0');
    CZarvoUsbTransfer read;
    // The image is already queued by command 27, so the read completes at once with Ok instead of
    // staying pending.
    EXPECT_EQ(pipeIn->SubmitRead(read, buffer.data(), 512), EZarvoUsbResult::Ok);
    EXPECT_EQ(read.Transferred(), 512);
    EXPECT_EQ(buffer, image);

    sim->SetFault(EZarvoSimFault::BadCrc);
    Send(27, QByteArray());
    // The transfer object still carries the finished read and is reset before it is used again.
    read.Reset();
    EXPECT_EQ(pipeIn->SubmitRead(read, buffer.data(), 512), EZarvoUsbResult::Ok);
    // The fault spoils only the last byte, the low half of the CRC; the settings themselves arrive
    // intact.
    EXPECT_EQ(buffer.left(511), image.left(511));
    EXPECT_NE(buffer[511], image[511]);

    QByteArray changed = image;
    // Changes the first character of the string at 477 and leaves the stored CRC as it was. The
    // device keeps the image byte for byte, so it does not check the CRC on a write.
    changed[478] = 'Q';
    Command(11);
    CZarvoUsbTransfer write;
    EXPECT_EQ(pipeOut->SubmitWrite(write, changed.constData(), 512), EZarvoUsbResult::Ok);
    EXPECT_EQ(sim->SettingsImage(), changed);
    // Without command 11 first, bulk-out data is not taken as the image.
    EXPECT_EQ(pipeOut->SubmitWrite(write, image.constData(), 512), EZarvoUsbResult::Ok);
    // Command 11 covers one image: the write above used it up, so the second write is completed
    // with Ok but leaves the settings alone.
    EXPECT_EQ(sim->SettingsImage(), changed);
}

TEST_F(SimTest, VersionWordsFollowTheConfiguration)
{
    const struct
    {
        quint32 dsp;
    } cases[] = {{620}, {687}, {688}, {705}, {1002}};
    for (const auto& c : cases)
    {
        // The word is changed while the device is plugged in and open, and the next command 2
        // already reports it.
        sim->SetVersionWord(0, c.dsp);
        EXPECT_EQ(static_cast<quint32>(Word(Command(2), 0)), c.dsp);
    }
}

TEST_F(SimTest, FaultSwitchesActOnTheirOccurrencesOnly)
{
    // The count falls with each attempt to read the reply, not with each command: one Send is
    // followed by two failed reads, and the third still gets the reply that was held back.
    sim->SetFault(EZarvoSimFault::NoReply, 2);
    EXPECT_EQ(Send(2, QByteArray()), EZarvoUsbResult::Ok);
    EXPECT_TRUE(Reply().isEmpty());
    EXPECT_TRUE(Reply().isEmpty());
    EXPECT_FALSE(Reply().isEmpty());

    // Leaves a reply with sequence 5 behind, which the stale fault then returns in place of the
    // one for sequence 6.
    Command(7, Words({1, 12, 0}), 5);
    sim->SetFault(EZarvoSimFault::StaleReply);
    ASSERT_EQ(Send(2, QByteArray(), 6), EZarvoUsbResult::Ok);
    EXPECT_EQ(Word(Reply(), 4), 5) << "the previous reply";
    ASSERT_EQ(Send(2, QByteArray(), 7), EZarvoUsbResult::Ok);
    EXPECT_EQ(Word(Reply(), 4), 7);

    auto pipeIn = CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x01");
    QByteArray buffer(100, '\0');
    sim->SetFault(EZarvoSimFault::ShortBulkRead);
    sim->QueueBulkIn(QByteArray(100, 'a'));
    CZarvoUsbTransfer read;
    pipeIn->SubmitRead(read, buffer.data(), 100);
    // The fault halves one read, 100 bytes to 50, and loses nothing: the remaining 50 stay queued
    // for the next.
    EXPECT_EQ(read.Transferred(), 50);
    read.Reset();
    pipeIn->SubmitRead(read, buffer.data(), 100);
    EXPECT_EQ(read.Transferred(), 50) << "the rest follows in the next read";

    pipeIn.reset();
    sim->SetFault(EZarvoSimFault::DeviceRemoval);
    // The removal takes effect when the next command arrives, which is why the device is still
    // plugged in until this call.
    EXPECT_EQ(Send(2, QByteArray()), EZarvoUsbResult::NoDevice);
    EXPECT_FALSE(sim->IsPlugged());
    EXPECT_TRUE(CZarvoUsbRegistry::Instance().Enumerate(QUuid(QString::fromLatin1(CZarvoSimPlateDevice::kInterfaceId)))
                    .isEmpty());
}

TEST_F(SimTest, RemovalCompletesAPendingReadAndReplugWorks)
{
    auto pipeIn = CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x01");
    QByteArray buffer(64, '\0');
    CZarvoUsbTransfer read;
    // Nothing is queued, so the read stays pending. The buffer and the transfer must live until it
    // completes.
    ASSERT_EQ(pipeIn->SubmitRead(read, buffer.data(), 64), EZarvoUsbResult::Pending);
    sim->Unplug();
    // Unplug completes the read itself, so the result is there without a poll. The pipe no longer
    // counts as open either, though its handle object still exists; after the replug a new handle
    // is opened.
    EXPECT_EQ(read.Result(), EZarvoUsbResult::NoDevice);
    EXPECT_EQ(sim->OpenPipeCount(), 0);
    ASSERT_TRUE(sim->Plug());
    EXPECT_NE(CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x01"), nullptr);
}

// The plate instrument has the USB faults of the shared names, not the card's.
TEST_F(SimTest, OnlyThePlatesOwnFaultsCanBeSwitchedOn)
{
    const CZarvoSimFaultSwitches faults = CZarvoSimPlateDevice::FaultSwitches();
    for (EZarvoSimFault fault : {EZarvoSimFault::NoReply, EZarvoSimFault::StaleReply, EZarvoSimFault::ShortBulkRead,
                                 EZarvoSimFault::BadCrc, EZarvoSimFault::DeviceRemoval})
        EXPECT_TRUE(faults.Has(fault)) << ZarvoSimFault::Name(fault).toStdString();
    EXPECT_FALSE(faults.Has(EZarvoSimFault::PowerOff));
    EXPECT_FALSE(faults.Has(EZarvoSimFault::StalledCallback));
}

TEST_F(SimTest, LogRecordsEveryCommandInOrder)
{
    sim->ClearLog();
    Command(7, Words({1, 12, 0}), 1);
    Send(26, QByteArray(), 2);
    sim->SetFault(EZarvoSimFault::NoReply);
    Command(19, QByteArray(), 3);
    // Command 26 was only sent and its reply never fetched, so it has no reply line: a reply is
    // logged when it is read. The withheld one is logged as refused instead.
    EXPECT_EQ(sim->LogLines(), (QStringList{"command 7 #1 [01 00 0c 00 00 00]", "reply 7 #1", "command 26 #2 []",
                                            "command 19 #3 []", "refused reply withheld"}));
    EXPECT_EQ(sim->CommandCodes(), (QList<quint16>{7, 26, 19}));
}

namespace
{
// What the tray controller and the raw stream will be: extensions offered the commands first.
class CEchoExtension : public IZarvoSimPlateExtension
{
public:
    QList<qint64> serviced;
    bool HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray& data, QByteArray& reply) override
    {
        if (code == 26)
        {
            // Queueing data does not depend on the return value: the bytes are in the bulk pipe
            // even though the command is then left to the device.
            device.QueueBulkIn(QByteArray(8, '\x0d'));
            return false; // the device still counts the request
        }
        if (code != 3)
            return false;
        // Only the payload is given here; the device puts the packet header around it, which
        // Command strips off again.
        reply = "echo:" + data;
        return true;
    }
    void Service(CZarvoSimPlateDevice&, qint64 nowMs) override { serviced << nowMs; }
};
} // namespace

TEST_F(SimTest, ExtensionsTakeCommandsAndFeedTheBulkPipe)
{
    CEchoExtension extension;
    // The simulator holds a plain pointer to this local object and outlives it until TearDown, so
    // the extension must be removed before the test returns.
    sim->AddExtension(&extension);
    EXPECT_EQ(Command(3, "@$RL"), "echo:@$RL");
    Send(26, QByteArray());
    EXPECT_EQ(sim->DataRequestCount(), 1);
    EXPECT_EQ(sim->BulkInQueued(), 8);
    clock.Advance(10);
    handle->Poll();
    // Exactly one entry: neither the commands above nor advancing the clock calls Service, only
    // the poll does, and it passes the time after the advance.
    EXPECT_EQ(extension.serviced, QList<qint64>{clock.MonotonicMs()});
    sim->RemoveExtension(&extension);
    EXPECT_EQ(Send(3, "@$RL"), EZarvoUsbResult::Stalled);
}
