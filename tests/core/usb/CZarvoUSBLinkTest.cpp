// The USB link against the simulated instrument: sharing, opening, packets, replies and bounded waits.
#include "UsbTestRig.h"

#include "platform/usb/CZarvoUsbRegistry.h"

#include <QElapsedTimer>
#include <QUuid>

#include <cstring>

#include <functional>

namespace
{
// Sits between the link and the simulated instrument and keeps every control transfer as it passed.
class CWireTap : public IZarvoUsbDevice
{
public:
    // One control transfer with its own copy of the bytes, so it stays valid after the link reuses
    // its buffer.
    struct Transfer
    {
        ZarvoUsbSetupPacket setup;
        QByteArray data;
    };

    // Only a reference is kept, so the simulated device must exist for as long as transfers pass
    // through the tap.
    explicit CWireTap(CZarvoSimPlateDevice& inner) : m_inner(inner) {}

    QList<Transfer> transfers;
    // Changes a reply in place before the link sees it; while empty, replies pass unaltered.
    std::function<void(unsigned char* reply)> patchReply;

    EZarvoUsbResult ControlTransfer(const ZarvoUsbSetupPacket& setup, unsigned char* data, int& transferred) override
    {
        const EZarvoUsbResult result = m_inner.ControlTransfer(setup, data, transferred);
        // Only successful reads of request 0x20 are patched, so other control traffic reaches the
        // link as the instrument sent it. The patch comes before the logging, so the log shows
        // what the link received.
        if (result == EZarvoUsbResult::Ok && setup.IsDeviceToHost() && setup.bRequest == 0x20 && patchReply)
            patchReply(data);
        // A read is logged with the bytes that arrived, which may be fewer than asked for; a write
        // is logged with the full wLength.
        const int n = setup.IsDeviceToHost() ? transferred : setup.wLength;
        transfers.append({setup, QByteArray(reinterpret_cast<const char*>(data), n)});
        return result;
    }
    // The remaining calls go straight through: bulk traffic is neither logged nor patched.
    EZarvoUsbResult DriverRequest(quint32 code, quint32 value) override { return m_inner.DriverRequest(code, value); }
    bool OpenPipe(int pipe) override { return m_inner.OpenPipe(pipe); }
    void ClosePipe(int pipe) override { m_inner.ClosePipe(pipe); }
    EZarvoUsbResult SubmitBulk(int pipe, CZarvoUsbTransfer* t) override { return m_inner.SubmitBulk(pipe, t); }
    void CancelBulk(int pipe) override { m_inner.CancelBulk(pipe); }
    void Service() override { m_inner.Service(); }

private:
    CZarvoSimPlateDevice& m_inner;
};

const QUuid kInterface(QString::fromLatin1(CZarvoUSBLink::kInterfaceId));

class LinkTest : public UsbTest
{
protected:
    void TearDown() override
    {
        // The registry was given a bare pointer, so the tap is detached while it still exists.
        // Tests that use Plug have no tap and skip this.
        if (tap)
            CZarvoUsbRegistry::Instance().Detach(QStringLiteral("tap:plate"));
        UsbTest::TearDown();
    }

    // The tap is found first, so the link talks to the instrument through it.
    CWireTap& PlugWithTap()
    {
        ZarvoSimPlateConfig config;
        config.path = QStringLiteral("sim:behind-tap");
        // The device comes first because the tap refers to it; the tap is then attached before the
        // device is plugged, which puts it ahead in the search.
        device = std::make_unique<CZarvoSimPlateDevice>(config);
        tap = std::make_unique<CWireTap>(*device);
        EXPECT_TRUE(CZarvoUsbRegistry::Instance().Attach(kInterface, QStringLiteral("tap:plate"), tap.get()));
        EXPECT_TRUE(device->Plug());
        return *tap;
    }

    std::unique_ptr<CWireTap> tap;
};

} // namespace

TEST_F(LinkTest, SecondAcquireSharesTheOpenLinkAndTheLastReleaseClosesIt)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* run = nullptr;
    CZarvoUSBLink* tray = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(run));
    ASSERT_TRUE(CZarvoUSBLink::Acquire(tray));
    EXPECT_EQ(run, tray);
    EXPECT_EQ(run->GetReferenceCount(), 2);
    EXPECT_EQ(sim.StartCount(), 1) << "the device is opened once";
    EXPECT_EQ(sim.OpenPipeCount(), 2);

    // The count drops from 2 to 1. Both pointers name the same link, so the other holder goes on
    // with the pipes untouched.
    run->Release();
    EXPECT_EQ(CZarvoUSBLink::Current(), tray);
    EXPECT_EQ(sim.OpenPipeCount(), 2) << "still held by the tray transport";
    EXPECT_TRUE(tray->SendCommand(nullptr, 0, 2, nullptr, nullptr));
    // The last reference goes, which closes both pipes and clears Current(). The pointer must not
    // be used after this.
    tray->Release();
    EXPECT_EQ(CZarvoUSBLink::Current(), nullptr);
    EXPECT_EQ(sim.OpenPipeCount(), 0);

    CZarvoUSBLink* again = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(again));
    EXPECT_EQ(sim.StartCount(), 2) << "opened anew after both released it";
    again->Release();
}

TEST_F(LinkTest, AcquireFailsWithoutDeviceAndLeavesNothingBehind)
{
    // A non-null marker that is never dereferenced: it proves that a failed Acquire sets the
    // pointer to null rather than leaving it as it was.
    CZarvoUSBLink* link = reinterpret_cast<CZarvoUSBLink*>(0x1);
    EXPECT_FALSE(CZarvoUSBLink::Acquire(link));
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(CZarvoUSBLink::Current(), nullptr);
}

// Configuration descriptors a device might send: none of them may open the link, hang or read past the buffer.
TEST_F(LinkTest, UnusableConfigurationDescriptorsFailTheOpen)
{
    // Taking ints lets the rows write values such as 0x80 and 0xFF without a cast each.
    auto descriptor = [](std::initializer_list<int> bytes) {
        QByteArray d;
        for (int b : bytes)
            d.append(static_cast<char>(b));
        return d;
    };
    const struct
    {
        const char* name;
        // Bytes 2 and 3 are the total length, low byte first, and the interface descriptor starts
        // at byte 9. Some rows lie about size: one claims 200 bytes but has 18, another has 5
        // bytes of a 9-byte interface. A descriptor length of 0 would keep a parser that steps by
        // it on the same spot for ever.
        QByteArray descriptor;
    } cases[] = {
        {"no endpoints", descriptor({9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 0xFF, 0, 0, 0})},
        {"zero descriptor length", descriptor({9, 2, 20, 0, 1, 1, 0, 0x80, 50, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"no interface", descriptor({9, 2, 16, 0, 1, 1, 0, 0x80, 50, 7, 5, 0x02, 2, 0, 2, 0})},
        {"interface cut short", descriptor({9, 2, 14, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 2})},
        {"total length below the header", descriptor({9, 2, 4, 0, 1, 1, 0, 0x80, 50})},
        {"not a configuration", descriptor({9, 3, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0})},
        {"total length beyond what is sent", descriptor({9, 2, 200, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0})},
        {"more endpoints than pipes", descriptor({9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 40, 0xFF, 0, 0, 0})},
    };
    for (const auto& c : cases)
    {
        ZarvoSimPlateConfig config;
        config.configurationDescriptor = c.descriptor;
        CZarvoSimPlateDevice& sim = Plug(config);
        CZarvoUSBLink* link = nullptr;
        EXPECT_FALSE(CZarvoUSBLink::Acquire(link)) << c.name;
        EXPECT_EQ(link, nullptr) << c.name;
        EXPECT_EQ(sim.OpenPipeCount(), 0) << c.name;
        // The descriptor must be refused before the device is started, not cleaned up after a
        // start.
        EXPECT_EQ(sim.StartCount(), 0) << c.name;
        // Each case plugs an instrument of its own, so this one is dropped before the next pass.
        device.reset();
    }
}

TEST_F(LinkTest, CommandPacketLayoutAndControlRequests)
{
    CWireTap& wire = PlugWithTap();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    // Drops whatever opening the link sent, so that entry 0 below is the command and entry 1 its
    // reply.
    wire.transfers.clear();

    const unsigned char data[6] = {1, 0, 12, 0, 0, 0};
    // A packet is 64 bytes with a 16-byte header, which leaves at most 48 bytes of reply data.
    unsigned char reply[48];
    long replyLength = -1;
    ASSERT_TRUE(link->SendCommand(data, sizeof data, 7, reply, &replyLength));

    ASSERT_EQ(wire.transfers.size(), 2);
    // The header holds the magic, then sequence number, command code and length at offsets 4, 8
    // and 12, low byte first. The length counts the header too: 16 + 6 = 22, or 0x16. The data
    // follows, and zeros fill the remaining 42 bytes.
    const auto& out = wire.transfers[0];
    EXPECT_EQ(out.setup.bmRequestType, 0x40);
    EXPECT_EQ(out.setup.bRequest, 0x20);
    EXPECT_EQ(out.setup.wValue, 0);
    EXPECT_EQ(out.setup.wIndex, 1);
    EXPECT_EQ(out.setup.wLength, 64);
    ASSERT_EQ(out.data.size(), 64);
    EXPECT_EQ(Hex(out.data.left(16)), "aa ad da aa 01 00 00 00 07 00 00 00 16 00 00 00");
    EXPECT_EQ(Hex(out.data.mid(16, 6)), "01 00 0c 00 00 00");
    EXPECT_EQ(out.data.mid(22), QByteArray(42, '\0'));

    const auto& in = wire.transfers[1];
    // The top bit of the request type gives the direction: 0x40 goes to the device, 0xC0 comes
    // from it. Request, index and length are the same both ways.
    EXPECT_EQ(in.setup.bmRequestType, 0xC0);
    EXPECT_EQ(in.setup.bRequest, 0x20);
    EXPECT_EQ(in.setup.wIndex, 1);
    EXPECT_EQ(in.setup.wLength, 64);
    EXPECT_EQ(replyLength, 1);
    EXPECT_EQ(reply[0], device->Config().firmwareByte);

    wire.transfers.clear();
    // The sequence number moves on to 2 here as well. The code 26 appears as 0x1a, and without
    // data the length is the header's 16, or 0x10.
    ASSERT_TRUE(link->SendCommandNoReply(26));
    ASSERT_EQ(wire.transfers.size(), 1) << "no reply is read";
    EXPECT_EQ(Hex(wire.transfers[0].data.left(16)), "aa ad da aa 02 00 00 00 1a 00 00 00 10 00 00 00");
    link->Release();
}

TEST_F(LinkTest, SequenceNumbersRunTo65534ThenZero)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    // Commands without a reply advance the counter too. The first packet after opening has number
    // 1, so 65533 of them end at 65533.
    for (int i = 0; i < 65533; ++i)
        ASSERT_TRUE(link->SendCommandNoReply(26));
    EXPECT_EQ(link->GetSequenceNumber(), 65533);
    ASSERT_TRUE(link->SendCommand(nullptr, 0, 19, nullptr, nullptr)); // packet 65534
    EXPECT_EQ(link->GetSequenceNumber(), 65534);
    // Clearing here leaves just the two packets after the wrap in the log: 65535 is never sent,
    // the number after 65534 is 0.
    sim.ClearLog();
    ASSERT_TRUE(link->SendCommand(nullptr, 0, 19, nullptr, nullptr)); // packet 65535
    ASSERT_TRUE(link->SendCommand(nullptr, 0, 19, nullptr, nullptr));
    QList<quint32> sequences;
    // The log also holds replies, so only the command entries are collected.
    for (const auto& entry : sim.Log())
        if (entry.kind == ZarvoSimLogEntry::Command)
            sequences << entry.sequence;
    EXPECT_EQ(sequences, (QList<quint32>{0, 1}));
    link->Release();
}

TEST_F(LinkTest, CommandDataLimits)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    const QByteArray data(48, '\x11');
    sim.ClearLog();
    // 48 bytes would fill the packet exactly, 16 + 48 = 64, yet the limit is 47. A negative length
    // is refused too.
    EXPECT_FALSE(link->SendCommand(data.constData(), 48, 2, nullptr, nullptr));
    EXPECT_FALSE(link->SendCommand(data.constData(), -1, 2, nullptr, nullptr));
    EXPECT_TRUE(sim.CommandCodes().isEmpty()) << "refused before anything is sent";
    EXPECT_TRUE(link->SendCommand(data.constData(), 47, 2, nullptr, nullptr));
    ASSERT_EQ(sim.CommandCodes().size(), 1);
    // A reply as the last entry shows that the 47-byte command made the whole exchange.
    EXPECT_EQ(sim.Log().last().kind, ZarvoSimLogEntry::Reply);
    link->Release();
}

// The reply's length field is the device's word: it never yields more than the packet holds, nor less than 0.
TEST_F(LinkTest, ReplyLengthIsClampedToThePacket)
{
    CWireTap& wire = PlugWithTap();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    const struct
    {
        int field;
        // The expected length is the field minus the 16-byte header, held between 0 and 48: 17
        // gives 1, 200 gives 184 and is cut to 48, and 5 gives -11 and is raised to 0.
        long expected;
    } cases[] = {{16, 0}, {17, 1}, {64, 48}, {200, 48}, {0xFFFF, 48}, {5, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        wire.patchReply = [&](unsigned char* reply) {
            // The low byte goes to offset 12 and the high byte to 13, so 200 is written as 0xC8
            // and 0.
            reply[12] = static_cast<unsigned char>(c.field);
            reply[13] = static_cast<unsigned char>(c.field >> 8);
        };
        // No row expects -1, so a length that was never written would fail the comparison.
        long length = -1;
        unsigned char reply[48];
        ASSERT_TRUE(link->SendCommand(nullptr, 0, 2, reply, &length));
        EXPECT_EQ(length, c.expected) << "length field " << c.field;
    }
    link->Release();
}

// A reply that is missing, old or not a reply packet fails the command and leaves the caller's buffer alone.
TEST_F(LinkTest, MissingOrStaleRepliesFailTheCommand)
{
    CWireTap& wire = PlugWithTap();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    const struct
    {
        const char* name;
        // Run after the good command of its pass, so that the fault or patch hits only the read
        // that follows.
        std::function<void()> arm;
    } cases[] = {
        {"no reply", [&] { device->SetFault(EZarvoSimFault::NoReply); }},
        {"stale reply", [&] { device->SetFault(EZarvoSimFault::StaleReply); }},
        {"bad magic", [&] { wire.patchReply = [](unsigned char* r) { r[0] = 0; }; }},
        {"other sequence number", [&] { wire.patchReply = [](unsigned char* r) { r[4] ^= 1; }; }},
    };
    for (const auto& c : cases)
    {
        // A good command first, so that a stale reply would carry a real register value.
        wire.patchReply = nullptr;
        const unsigned char readFirmware[6] = {1, 0, 12, 0, 0, 0};
        unsigned char reply[48];
        ASSERT_TRUE(link->SendCommand(readFirmware, 6, 7, reply, nullptr)) << c.name;
        c.arm();
        // The 0xEE fill and the length of -7 are markers: finding them unchanged proves that a
        // failed command wrote to neither.
        std::memset(reply, 0xEE, sizeof reply);
        long length = -7;
        // Asks for register 0 where the good command asked for 12, so a leftover reply would
        // answer the wrong question.
        const unsigned char readPump[6] = {1, 0, 0, 0, 0, 0};
        EXPECT_FALSE(link->SendCommand(readPump, 6, 7, reply, &length)) << c.name;
        EXPECT_EQ(reply[0], 0xEE) << c.name;
        EXPECT_EQ(length, -7) << c.name;
    }
    wire.patchReply = nullptr;
    EXPECT_TRUE(link->SendCommand(nullptr, 0, 2, nullptr, nullptr)) << "the link recovers";
    link->Release();
}

// A command issued while a bulk read waits for data that never comes waits a bounded time, cancels the
// read and goes through.
TEST_F(LinkTest, CommandDuringStalledBulkReadWaitsBoundedAndCancelsTheRead)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray buffer(32768, '\0');
    // Starts at 99 to show that StartBulkRead sets the count to 0 while nothing has arrived.
    unsigned long read = 99;
    ASSERT_TRUE(link->StartBulkRead(buffer.data(), buffer.size(), &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(link->IsBulkReadInFlight());

    // Time is taken from the fixture's clock, the one the link's waits run on. The extra 100 ms in
    // the upper bound leaves room for the last wait step.
    const qint64 before = clock.MonotonicMs();
    EXPECT_TRUE(link->SendCommand(nullptr, 0, 20, nullptr, nullptr));
    const qint64 waited = clock.MonotonicMs() - before;
    EXPECT_GE(waited, CZarvoUSBLink::kBulkIdleWaitMs);
    EXPECT_LT(waited, CZarvoUSBLink::kBulkIdleWaitMs + 100);
    EXPECT_FALSE(link->IsBulkReadInFlight());
    EXPECT_FALSE(link->GetBulkReadResult(&read, false)) << "the cancelled read reports failure";

    // Data queued later does not land in the abandoned buffer.
    sim.QueueBulkIn(QByteArray(100, '\x7F'));
    EXPECT_EQ(buffer.count('\x7F'), 0);
    link->Release();
}

TEST_F(LinkTest, CommandWaitsForAReadThatCompletes)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray buffer(64, '\0');
    // The count pointer may be null; the number of bytes is fetched later with GetBulkReadResult.
    ASSERT_TRUE(link->StartBulkRead(buffer.data(), buffer.size(), nullptr));
    // The data is there before the command is sent, so the pending read can finish without the
    // clock moving.
    sim.QueueBulkIn(QByteArray(64, '\x05'));
    const qint64 before = clock.MonotonicMs();
    EXPECT_TRUE(link->SendCommand(nullptr, 0, 2, nullptr, nullptr));
    EXPECT_EQ(clock.MonotonicMs(), before);
    unsigned long read = 0;
    // The command does not use up the result of the finished read: count and data can still be
    // fetched after it.
    EXPECT_TRUE(link->GetBulkReadResult(&read, false));
    EXPECT_EQ(read, 64u);
    EXPECT_EQ(buffer, QByteArray(64, '\x05'));
    link->Release();
}

TEST_F(LinkTest, DeviceRemovalEndsEveryWaitAtOnce)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray buffer(32768, '\0');
    ASSERT_TRUE(link->StartBulkRead(buffer.data(), buffer.size(), nullptr));
    // The read is still pending when the device goes, so the waiting call below has something to
    // give up on.
    sim.Unplug();

    const qint64 before = clock.MonotonicMs();
    unsigned long read = 1;
    // Passing true asks to wait for the read. It must return at once, with the count set from 1 to
    // 0.
    EXPECT_FALSE(link->GetBulkReadResult(&read, true));
    EXPECT_EQ(read, 0u);
    EXPECT_FALSE(link->SendCommand(nullptr, 0, 2, nullptr, nullptr));
    long got = 0;
    EXPECT_FALSE(link->ReadBulk(buffer.data(), 512, &got));
    EXPECT_FALSE(link->WriteBulk(buffer.constData(), 512));
    EXPECT_EQ(clock.MonotonicMs(), before) << "nothing waited for a device that is gone";
    // The reference still has to be given back, although the device has gone.
    link->Release();
}

TEST_F(LinkTest, RemovalFaultOnACommandFailsItAndLaterCommands)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    // The device vanishes during the command, unlike in the test above, where it is gone before
    // the command starts.
    sim.SetFault(EZarvoSimFault::DeviceRemoval);
    EXPECT_FALSE(link->SendCommand(nullptr, 0, 2, nullptr, nullptr));
    EXPECT_FALSE(sim.IsPlugged());
    EXPECT_FALSE(link->SendCommandNoReply(26));
    // Releasing the dead link first makes the next Acquire look for a device instead of sharing
    // this one.
    link->Release();
    CZarvoUSBLink* again = nullptr;
    EXPECT_FALSE(CZarvoUSBLink::Acquire(again));
    ASSERT_TRUE(sim.Plug());
    ASSERT_TRUE(CZarvoUSBLink::Acquire(again)) << "a replugged device opens again";
    again->Release();
}

TEST_F(LinkTest, SynchronousBulkTransfers)
{
    CZarvoSimPlateDevice& sim = Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray buffer(512, '\0');
    long read = -1;

    // Nothing arrives: the read gives up after five seconds of instrument time and leaves nothing in flight.
    qint64 before = clock.MonotonicMs();
    // The buffer and count are reused below, which works because a timed-out read is cancelled;
    // one left in flight would make the next ReadBulk fail.
    EXPECT_FALSE(link->ReadBulk(buffer.data(), 512, &read));
    EXPECT_GE(clock.MonotonicMs() - before, CZarvoUSBLink::kBulkTimeoutMs);
    EXPECT_FALSE(link->IsBulkReadInFlight());

    sim.QueueBulkIn(QByteArray(512, '\x3C'));
    EXPECT_TRUE(link->ReadBulk(buffer.data(), 512, &read));
    EXPECT_EQ(read, 512);
    EXPECT_EQ(buffer, QByteArray(512, '\x3C'));

    sim.SetFault(EZarvoSimFault::ShortBulkRead);
    sim.QueueBulkIn(QByteArray(512, '\x01'));
    // A short read still returns true, so callers must look at the count: here 256 of the 512
    // bytes asked for.
    EXPECT_TRUE(link->ReadBulk(buffer.data(), 512, &read));
    EXPECT_EQ(read, 256) << "a short read reports what it got";

    const QByteArray image(512, '\x42');
    sim.ClearLog();
    EXPECT_TRUE(link->WriteBulk(image.constData(), image.size()));
    ASSERT_FALSE(sim.Log().isEmpty());
    EXPECT_EQ(sim.Log().last().ToString(), "bulk out 512 bytes");
    link->Release();
}

TEST_F(LinkTest, OneReadInFlightAtATime)
{
    Plug();
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray first(64, '\0');
    QByteArray second(64, '\0');
    ASSERT_TRUE(link->StartBulkRead(first.data(), 64, nullptr));
    EXPECT_FALSE(link->StartBulkRead(second.data(), 64, nullptr));
    long read = 0;
    // The blocking read is refused as well while another is pending, so both kinds share the one
    // slot.
    EXPECT_FALSE(link->ReadBulk(second.data(), 64, &read));
    // Returns 1 and frees the slot, so the read that was refused above can now start.
    EXPECT_EQ(link->CancelBulkRead(), 1);
    EXPECT_TRUE(link->StartBulkRead(second.data(), 64, nullptr));
    link->Release();
}

TEST_F(LinkTest, TimeScaleShortensBulkTimeOutsOnTheSystemClock)
{
    Plug();
    // Without the fixture's idle function and clock source the waits run in real time. This is set
    // before Acquire so that the link works under it from the start.
    ZarvoUsbWait::SetIdleFunction(nullptr);
    ZarvoClock::SetSource(nullptr);
    // At this scale the five-second bulk timeout takes about 5000 / 1000 = 5 ms. The limit of 1000
    // ms below leaves ample room for a slow machine, yet would catch an unscaled wait.
    ZarvoClock::SetTimeScale(1000.0);
    CZarvoUSBLink* link = nullptr;
    ASSERT_TRUE(CZarvoUSBLink::Acquire(link));
    QByteArray buffer(512, '\0');
    long read = 0;
    // Measures real time independently of ZarvoClock, whose scaled time could not show that the
    // wait got shorter.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link->ReadBulk(buffer.data(), 512, &read));
    EXPECT_LT(timer.elapsed(), 1000);
    link->Release();
}
