// The simulated plate instrument's tray controller and raw-data stream, seen by a bare host: text lines
// checked with a CRC-8 written here, stream blocks counted and read off the bulk-in pipe.
#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/CZarvoUsbHandle.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/CZarvoUsbTransfer.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "sim/common/CZarvoSimGeneratorSource.h"
#include "sim/common/CZarvoSimRecordingSource.h"
#include "sim/fixtures/CZarvoRampSampleSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// CRC-8 (x^8 + x^2 + x + 1, start 0) as a polynomial division over the message and eight zero bits.
QByteArray Checked(const QByteArray& text)
{
    // The message is fed in bit by bit, highest bit first. The remainder is kept below 0x100: when
    // a shift carries into bit 8, subtracting the nine-bit polynomial 0x107 clears it again. The
    // zero byte added to the text pushes the last message bits through the division.
    unsigned remainder = 0;
    for (const char c : text + QByteArray(1, '\0'))
        for (int bit = 7; bit >= 0; --bit)
        {
            remainder = (remainder << 1) | ((static_cast<unsigned char>(c) >> bit) & 1u);
            if (remainder & 0x100u)
                remainder ^= 0x107u;
        }
    // Two upper-case digits, padded with a zero, then the line end: an eight-character text such
    // as "@&RLZ00X" becomes a line of 12 bytes. Several tests cut lines at these offsets, with the
    // check digits right after the text.
    return text + QByteArray::number(remainder, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Holds one simulated device, its two extensions and the host's two handles. Tests that need
// several devices change config and then call TearDown(), SetUp() and Plug() themselves. This
// renews sim, handle and pipe, while clock, config, tray, stream and m_sequence are the same
// objects as before.
class SimExtensionTest : public ::testing::Test
{
protected:
    // The manual clock goes in before a device exists, so the times a test checks depend on its
    // Advance() calls and not on how fast the machine runs.
    void SetUp() override { ZarvoClock::SetSource(&clock); }

    void TearDown() override
    {
        // Takes down in the reverse order of Plug(): the host's handles first, then the
        // extensions, then the device.
        pipe.reset();
        handle.reset();
        // sim is null when a test calls this before its first Plug(), and again when the framework
        // calls it after a test that ended with TearDown() and SetUp().
        if (sim)
        {
            // tray and stream belong to the fixture and live on, so the device has to let go of
            // their addresses before it is destroyed.
            sim->RemoveExtension(&tray);
            sim->RemoveExtension(&stream);
        }
        sim.reset();
        // The clock is a member and dies with the fixture; the global source must not be left
        // pointing at it.
        ZarvoClock::SetSource(nullptr);
    }

    void Plug()
    {
        // The device is built from config here, so a test has to set the instrument type, version
        // words and firmware byte before calling Plug().
        sim = std::make_unique<CZarvoSimPlateDevice>(config);
        sim->AddExtension(&tray);
        sim->AddExtension(&stream);
        // A failed ASSERT in this helper only leaves the helper; the calling test goes on to its
        // next line.
        ASSERT_TRUE(sim->Plug());
        handle = CZarvoUsbRegistry::Instance().Open(config.path);
        pipe = CZarvoUsbRegistry::Instance().Open(config.path + "\\PIPE_0x01");
        ASSERT_NE(handle, nullptr);
        ASSERT_NE(pipe, nullptr);
    }

    // One command packet and its reply's data.
    QByteArray Command(quint16 code, const QByteArray& data = QByteArray())
    {
        // A packet is 64 bytes with a header of 16, which leaves room for at most 48 bytes of
        // data. The longest that the tests send is the 10 bytes of the acquisition parameters.
        QByteArray packet(64, '\0');
        const quint32 magic = 0xAADAADAA;
        // Incremented before use, so the first command of a test carries 1, and the count runs on
        // when the device is plugged anew.
        const quint32 sequence = ++m_sequence;
        // The length counts the header too: 10 bytes of data give 26. The fields are copied in the
        // host's byte order, which has to be little-endian to agree with the byte-wise readers
        // below.
        const quint16 length = static_cast<quint16>(16 + data.size());
        std::memcpy(packet.data(), &magic, 4);
        std::memcpy(packet.data() + 4, &sequence, 4);
        std::memcpy(packet.data() + 8, &code, 2);
        std::memcpy(packet.data() + 12, &length, 2);
        std::memcpy(packet.data() + 16, data.constData(), static_cast<size_t>(data.size()));
        ZarvoUsbSetupPacket setup;
        // The direction is bit 7 of the request type: 0x40 sends the command to the device, 0xC0
        // below fetches the reply with the other setup fields unchanged. The reply overwrites the
        // command in the same buffer.
        setup.bmRequestType = 0x40;
        setup.bRequest = 0x20;
        setup.wIndex = 1;
        setup.wLength = 64;
        if (handle->ControlTransfer(setup, packet.data()) != EZarvoUsbResult::Ok)
            return QByteArray();
        setup.bmRequestType = 0xC0;
        int n = 0;
        if (handle->ControlTransfer(setup, packet.data(), &n) != EZarvoUsbResult::Ok || n != 64)
            return QByteArray();
        // The reply's length sits at byte 12 and includes the header, so a length of 28 gives 12
        // bytes of data. Its low byte is enough, as a packet holds no more than 64. An empty
        // result can mean a failed transfer or a reply without data; callers can't tell the two
        // apart.
        return packet.mid(16, static_cast<quint8>(packet[12]) - 16);
    }

    void Write(const QByteArray& text) { Command(3, text); }

    QByteArray Read()
    {
        // Reading text takes two commands in this order; the reply to the first is ignored, and
        // the text is the data of the reply to the second. With no text waiting the result is
        // empty, which the tests use to end their read loops.
        Command(4);
        return Command(5);
    }

    // Acquisition parameters as the host sends them: byte a, mask, 32-bit rate and block size.
    void StartAcquisition(quint8 mask, quint32 rate)
    {
        // Layout of the ten bytes: 0 is the constant 1, 1 the mask, 2 to 5 the rate, 6 to 9 the
        // block size. The block size matches the buffer that ReadBlock() offers.
        QByteArray data(10, '\0');
        data[0] = 1;
        data[1] = static_cast<char>(mask);
        const quint32 block = 32768;
        std::memcpy(data.data() + 2, &rate, 4);
        std::memcpy(data.data() + 6, &block, 4);
        Command(18, data);
    }

    // The next block from the bulk-in pipe, or empty.
    QByteArray ReadBlock()
    {
        QByteArray block(32768, '\0');
        CZarvoUsbTransfer transfer;
        if (pipe->SubmitRead(transfer, block.data(), static_cast<int>(block.size())) != EZarvoUsbResult::Ok)
        {
            // The buffer and the transfer are locals of this method, so a read that did not
            // complete at once is cancelled before they go out of scope.
            pipe->Cancel();
            return QByteArray();
        }
        block.resize(transfer.Transferred());
        return block;
    }

    static int Sample(const QByteArray& block, int index)
    {
        // Both bytes go through quint8 first, otherwise a low byte of 0x80 or more would be
        // sign-extended and spoil the high byte. The last cast restores the sign: bytes FF FF read
        // as -1. Callers that want the raw word cast the result to quint16.
        return static_cast<qint16>(static_cast<quint8>(block[2 * index]) |
                                   (static_cast<quint8>(block[2 * index + 1]) << 8));
    }

    CZarvoManualClock clock;
    ZarvoSimPlateConfig config;
    CZarvoSimTrayController tray;
    CZarvoSimRawStream stream;
    // Declared after tray and stream, hence destroyed before them; the two handles below go before
    // the device in turn.
    std::unique_ptr<CZarvoSimPlateDevice> sim;
    std::unique_ptr<CZarvoUsbHandle> handle;
    std::unique_ptr<CZarvoUsbHandle> pipe;
    quint32 m_sequence = 0;
};
} // namespace

TEST_F(SimExtensionTest, MovementIsAcknowledgedAndCompletedAfterItsMotionTime)
{
    Plug();
    // The motion time is 1500 ms: the acknowledgement can be read at once, nothing more at 1499
    // ms, and the final reply at exactly 1500 ms.
    tray.SetMotionMs(1500);
    Write(Checked("@$HI"));
    EXPECT_EQ(Read(), Checked("@*HI"));
    clock.Advance(1499);
    EXPECT_EQ(Read(), QByteArray());
    clock.Advance(1);
    EXPECT_EQ(Read(), Checked("@&HI"));
    EXPECT_EQ(tray.Location(), "Z00X");
    // The list of commands holds the bare text, without check digits and line end.
    EXPECT_EQ(tray.Commands(), QList<QByteArray>{"@$HI"});
}

TEST_F(SimExtensionTest, RepliesOfTheTextProtocol)
{
    Plug();
    // Without motion time both the acknowledgement and the final reply are ready after the write,
    // with no need to advance the clock.
    tray.SetMotionMs(0);
    // The rows are one conversation and their order counts: each "@$RL" reports where the commands
    // before it left the tray. Loading at B03 gives "B03U", unloading there "B03D", ejecting
    // "X-1X". A refused command gets the single reply "@&EECNU" without an acknowledgement.
    const struct
    {
        QByteArray sent;
        QByteArray replies;
    } cases[] = {
        {Checked("@$FW"), Checked("@&FW0204")},
        {Checked("@$RL"), Checked("@&RLZ00X")},
        {Checked("@$LWB03"), Checked("@*LW") + Checked("@&LW")},
        {Checked("@$RL"), Checked("@&RLB03U")},
        {Checked("@$UW"), Checked("@*UW") + Checked("@&UW")},
        {Checked("@$RL"), Checked("@&RLB03D")},
        {Checked("@$LWT17"), Checked("@&EECNU")},
        {Checked("@$MWA0159"), Checked("@*MW") + Checked("@&MW")},
        {Checked("@$XX"), Checked("@&EECNU")},
        {"@$HI00\r\n", Checked("@&EECNU")},
        {Checked("@$EJ"), Checked("@*EJ") + Checked("@&EJ")},
        {Checked("@$RL"), Checked("@&RLX-1X")},
    };
    for (const auto& c : cases)
    {
        Write(c.sent);
        QByteArray got;
        // Pieces are joined until a read comes back empty, so the comparison doesn't depend on how
        // the replies are spread over reads.
        for (QByteArray piece = Read(); !piece.isEmpty(); piece = Read())
            got += piece;
        EXPECT_EQ(got, c.replies) << c.sent.constData();
    }
}

TEST_F(SimExtensionTest, WashAndMixReplyChecksumCoversItsFirstFourCharacters)
{
    Plug();
    tray.SetMotionMs(0);
    Write(Checked("@$WMT15"));
    const QByteArray replies = Read() + Read();
    // The first six characters of this line are "@&WM" and its two check digits. The expected
    // final reply carries the position T15 between them, with digits that leave the position out;
    // a host checking the whole text would reject it.
    const QByteArray final = Checked("@&WM").left(6);
    EXPECT_EQ(replies, Checked("@*WM") + "@&WMT15" + final.mid(4) + "\r\n");
}

TEST_F(SimExtensionTest, FaultsOfTheController)
{
    Plug();
    tray.SetMotionMs(1000);
    // Each of the three faults here is used up by one exchange: the command after it is answered
    // normally although the test clears nothing.
    sim->SetFault(EZarvoSimFault::BadCrc);
    Write(Checked("@$RL"));
    const QByteArray bad = Read();
    // The text itself is intact; the first eight characters are compared apart from the check
    // digits that follow them.
    EXPECT_EQ(bad.left(8), "@&RLZ00X");
    EXPECT_NE(bad, Checked("@&RLZ00X")) << "the checksum is spoilt";

    tray.SetErrorReply("INT");
    Write(Checked("@$LWA01"));
    EXPECT_EQ(Read(), Checked("@&EEINT"));

    tray.SetSilent();
    Write(Checked("@$HI"));
    clock.Advance(2000);
    EXPECT_EQ(Read(), QByteArray());

    // The first "@$HI" got no reply, yet this one is acknowledged and not refused, so no movement
    // is under way at this point. The "@$EJ" after it comes while the tray is still moving.
    Write(Checked("@$HI"));
    Write(Checked("@$EJ"));
    EXPECT_EQ(Read(), Checked("@*HI") + Checked("@&EECNE")) << "one movement at a time";
    Command(24);
    clock.Advance(2000);
    EXPECT_EQ(Read(), Checked("@&HI")) << "a flush drops what was waiting, not the movement";
}

TEST_F(SimExtensionTest, ReadsGiveAtMostOnePacketOfText)
{
    Plug();
    for (int i = 0; i < 6; ++i)
        Write(Checked("@$RL"));
    // A reply line is 12 bytes, 8 of text, 2 check digits and the line end. Six make 72: the first
    // read takes the 48 that fit a packet beside its 16-byte header, cutting between lines by
    // chance of size, and the second the remaining 24.
    EXPECT_EQ(Read().size(), 48);
    EXPECT_EQ(Read().size(), 6 * 12 - 48);
}

TEST_F(SimExtensionTest, StreamRateFollowsRateAndChannels)
{
    // The mask alone doesn't tell the number of channels: types 11 and 12 both get 0x63, with four
    // bits set, but stream 3 and 4 channels, and 0x0E stands with 14. The instrument type decides
    // between them.
    const struct
    {
        int type;
        quint32 dsp;
        quint8 mask;
        quint32 rate;
        int channels;
    } cases[] = {
        {17, 705, 0x0E, 40000, 14}, {15, 705, 0xFF, 60000, 8}, {13, 705, 0x67, 40000, 5},
        {14, 705, 0x6F, 40000, 6},  {11, 705, 0x63, 40000, 3}, {12, 705, 0x63, 40000, 4},
        {0, 618, 0x63, 40000, 3},
    };
    for (const auto& c : cases)
    {
        config.settings.instrumentType = c.type;
        config.versionWords[0] = c.dsp;
        // The first pass gets here before any Plug(), the later ones with the device of the case
        // before; TearDown() copes with both.
        TearDown();
        SetUp();
        Plug();
        CZarvoRampSampleSource ramp;
        stream.SetSource(&ramp);
        StartAcquisition(c.mask, c.rate);
        // Thirty steps of 100 ms make the 3 s of the formula below. Emptying the pipe at each step
        // keeps the queue short of its limit, so an overrun would be an error in the rate.
        for (int step = 0; step < 30; ++step)
        {
            clock.Advance(100);
            sim->Service();
            sim->ClearBulkIn(); // read by the host
        }
        EXPECT_EQ(stream.Channels(), c.channels) << c.type;
        // The division drops the unfinished block. For type 17 it is 3 x 40000 x 14 x 2 =
        // 3,360,000 bytes, or 102.5 blocks, so 102 are expected. The count starts again with each
        // case, although stream is the same object.
        EXPECT_EQ(stream.BlocksQueued(), 3LL * c.rate * c.channels * 2 / 32768) << c.type;
        EXPECT_EQ(stream.Overruns(), 0) << c.type;
        // The ramp is a local of this pass and stream outlives it, so it is detached before it
        // goes out of scope. The other tests do the same with their sources.
        stream.SetSource(nullptr);
    }
}

TEST_F(SimExtensionTest, BlocksCarryTrailingWordsForFiveSixAndFourteenChannels)
{
    for (const bool fourteen : {true, false})
    {
        config.settings.instrumentType = fourteen ? 17 : 15;
        TearDown();
        SetUp();
        Plug();
        CZarvoRampSampleSource ramp;
        stream.SetSource(&ramp);
        StartAcquisition(fourteen ? 0x0E : 0xFF, 40000);
        // Enough for the two blocks read below: 200 ms bring 224,000 bytes with fourteen channels
        // and 128,000 with eight.
        clock.Advance(200);
        sim->Service();
        // Fourteen channels don't divide 16384 words: 1170 whole frames take 16380, and the four
        // words left over form the trailer. Eight channels fill the block exactly with 2048
        // frames.
        const int samples = fourteen ? 16380 : 16384;
        for (int block = 0; block < 2; ++block)
        {
            const QByteArray data = ReadBlock();
            ASSERT_EQ(data.size(), 32768);
            // The ramp counts samples and starts again at 30000. The second block begins where the
            // first ended, at 16380 or 16384, so it also covers the step back to 0; trailing words
            // must not use up ramp values.
            for (int i = 0; i < samples; ++i)
                ASSERT_EQ(Sample(data, i), (block * samples + i) % 30000) << block << " " << i;
            if (fourteen)
            {
                // The trailer holds the block's number counted from 0, a zero, the number of
                // frames (1170) and the mark, which is compared unsigned because Sample() returns
                // a signed value.
                EXPECT_EQ(Sample(data, 16380), block);
                EXPECT_EQ(Sample(data, 16381), 0);
                EXPECT_EQ(Sample(data, 16382), 16380 / 14);
                EXPECT_EQ(static_cast<quint16>(Sample(data, 16383)), CZarvoSimRawStream::kTrailerMark);
            }
        }
        stream.SetSource(nullptr);
    }
}

TEST_F(SimExtensionTest, OldDspSendsTwelveBitSamplesInTheUpperBits)
{
    config.versionWords[0] = 620;
    Plug();
    CZarvoRampSampleSource ramp;
    stream.SetSource(&ramp);
    StartAcquisition(0x0E, 40000);
    // A block of fourteen channels at this rate takes 29.3 ms, so 50 ms give one complete block.
    clock.Advance(50);
    sim->Service();
    const QByteArray data = ReadBlock();
    ASSERT_EQ(data.size(), 32768);
    for (int i = 0; i < 16380; ++i)
    {
        const auto word = static_cast<quint16>(Sample(data, i));
        // The low three bits carry a constant 5 and the sample, divided by 8, sits above them: a
        // ramp value of 100 arrives as 12 x 8 + 5 = 101. The ramp's highest value gives 29999 / 8
        // = 3749, which fits in twelve bits.
        ASSERT_EQ(word & 7, 5) << i;
        ASSERT_EQ(word >> 3, (i % 30000) / 8) << i;
    }
    stream.SetSource(nullptr);
}

TEST_F(SimExtensionTest, StopEndsTheStreamAndAFullFifoCountsOverruns)
{
    Plug();
    StartAcquisition(0x0E, 40000);
    // A whole minute passes without a read. It makes 67,200,000 bytes, or 2050 complete blocks:
    // the queue takes kMaxQueuedBlocks of them and the rest are counted as overruns, so that the
    // two counts add up to 2050.
    clock.Advance(60000);
    sim->Service();
    EXPECT_EQ(stream.BlocksQueued(), CZarvoSimRawStream::kMaxQueuedBlocks);
    EXPECT_EQ(stream.BlocksQueued() + stream.Overruns(), 60LL * 40000 * 14 * 2 / 32768);
    Command(20);
    const qint64 queued = stream.BlocksQueued();
    clock.Advance(1000);
    sim->Service();
    EXPECT_EQ(stream.BlocksQueued(), queued);

    // A new start drops what the last acquisition left unread.
    StartAcquisition(0x0E, 40000);
    // No time has passed since the start, so the new acquisition has made nothing yet, and
    // anything found in the pipe would be left from the old one.
    sim->Service();
    EXPECT_EQ(sim->BulkInQueued(), 0);
}

// The harness's stream runs at the time scale; a host slower than that holds it back, nothing is lost, and
// no backlog bursts out once the host reads again. The real-time stream ignores the scale.
TEST_F(SimExtensionTest, AStreamFollowingTheTimeScaleRunsAtItAndWaitsForTheHost)
{
    struct ScaleGuard
    {
        // The time scale is global; the guard puts it back to 1 on each way out of the test, a
        // failed ASSERT included.
        ~ScaleGuard() { ZarvoClock::SetTimeScale(1.0); }
    } guard;
    ZarvoClock::SetTimeScale(200.0);
    config.settings.instrumentType = 15;
    Plug();
    // The same 30 ms are run twice. In real time they bring 19,200 bytes, less than one block. At
    // two hundred times they stand for 6 s, which is 3,840,000 bytes or 117.2 blocks.
    for (const bool follow : {false, true})
    {
        stream.SetFollowTimeScale(follow);
        StartAcquisition(0xFF, 40000);
        for (int step = 0; step < 30; ++step)
        {
            clock.Advance(1);
            sim->Service();
            sim->ClearBulkIn();
        }
        // 30 ms of 640,000 bytes a second, real or two hundred times faster.
        EXPECT_EQ(stream.BlocksQueued(), follow ? 117 : 0) << follow;
        EXPECT_EQ(stream.Overruns(), 0) << follow;
    }
    // The stream still follows the scale from the second pass. Nobody reads now, so it stops at a
    // full queue and counts no overrun, unlike the real-time stream of the test before.
    clock.Advance(60000);
    sim->Service();
    EXPECT_EQ(stream.BlocksQueued(), 117 + CZarvoSimRawStream::kMaxQueuedBlocks);
    EXPECT_EQ(stream.Overruns(), 0);
    sim->ClearBulkIn();
    // One millisecond stands for 200 ms, which is 128,000 bytes or 3.9 blocks: three more are
    // queued. A stream that caught up on the minute it waited would fill the queue again.
    clock.Advance(1);
    sim->Service();
    EXPECT_EQ(stream.BlocksQueued(), 117 + CZarvoSimRawStream::kMaxQueuedBlocks + 3);
    EXPECT_EQ(stream.Overruns(), 0);
}

// A clock kept to the stream's ceiling (as the harness and the module programs keep theirs) lets the FIFO
// fill while the host reads nothing, then stands: the pump and the steps wait with it, and nothing is lost.
// Each block the host takes lets the clock on by one block's time.
TEST_F(SimExtensionTest, AStreamHoldingTheClockLetsItOnlyAsFarAsTheDataItMade)
{
    config.settings.instrumentType = 15;
    Plug();
    stream.SetFollowTimeScale(true);
    stream.SetHoldsClock(true);
    StartAcquisition(0xFF, 40000); // 8 channels: 640,000 bytes a second, a block every 51.2 ms
    const double blockMs = 32768 * 1000.0 / 640000.0;
    // A negative ceiling means that the clock isn't held. It is so until the first Service() after
    // the start, and again after the stop at the end.
    EXPECT_LT(stream.DataCeilingMs(), 0.0);
    sim->Service();
    // With no block made yet the ceiling is one block's time after the stream's start; taking it
    // off gives the start, from which the later ceilings are reckoned.
    const double start = stream.DataCeilingMs() - blockMs; // the clock's reading at the stream's time 0
    EXPECT_NEAR(start, double(clock.MonotonicMs()), 1e-6);
    auto toCeiling = [&] {
        // The clock counts whole milliseconds, so the ceiling is rounded up: 51.2 ms after the
        // start becomes 52, late enough for the block to be due. The lower bound of 0 keeps the
        // clock from being turned back when it already stands past the ceiling.
        clock.Advance(std::max<qint64>(0, qint64(std::ceil(stream.DataCeilingMs())) - clock.MonotonicMs()));
        // Service() makes the block that has come due, and this moves the ceiling on; without it
        // the next call would find the same ceiling.
        sim->Service();
    };
    // Twice as many steps as the queue has places: the first half fills it, and in the second half
    // neither the clock nor the count may move.
    for (int i = 0; i < 2 * CZarvoSimRawStream::kMaxQueuedBlocks; ++i)
        toCeiling();
    EXPECT_EQ(stream.BlocksQueued(), CZarvoSimRawStream::kMaxQueuedBlocks);
    // The ceiling is one block's time past the data made, hence the one added to the full queue.
    // After three reads and three new blocks the same reckoning gives kMaxQueuedBlocks + 4.
    EXPECT_NEAR(stream.DataCeilingMs(), start + (CZarvoSimRawStream::kMaxQueuedBlocks + 1) * blockMs, 1.0);
    const qint64 held = clock.MonotonicMs();
    toCeiling();
    EXPECT_EQ(clock.MonotonicMs(), held);
    // The host takes three blocks: three more come, each at its own time.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ReadBlock().size(), 32768);
    // Six steps for three free places, so the test also shows that the stream stops again once the
    // queue is full.
    for (int i = 0; i < 6; ++i)
        toCeiling();
    EXPECT_EQ(stream.BlocksQueued(), CZarvoSimRawStream::kMaxQueuedBlocks + 3);
    EXPECT_NEAR(stream.DataCeilingMs(), start + (CZarvoSimRawStream::kMaxQueuedBlocks + 4) * blockMs, 1.0);
    EXPECT_EQ(stream.Overruns(), 0);
    // Stopped, the stream holds nothing back.
    Command(20);
    EXPECT_LT(stream.DataCeilingMs(), 0.0);
}

TEST_F(SimExtensionTest, RecordingIsPlayedWithoutTheUnusedChannelOnThreeChannelInstruments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("four.RAW");
    ZarvoRawGenerator::Options options;
    options.channels = 4;
    options.pulses = 200;
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, &error))
        << error.toStdString();
    ZarvoRawFormat::CRawReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<qint16> frames;
    // The file is read a second time on its own as the truth to compare with. A block of 16384
    // samples in three channels reaches into frame 5461, so 6000 frames are enough.
    ASSERT_EQ(reader.ReadFrames(frames, 6000), 6000);

    CZarvoSimRecordingSource recording;
    ASSERT_TRUE(recording.Open(path, &error)) << error.toStdString();
    config.settings.instrumentType = 11;
    Plug();
    stream.SetSource(&recording);
    StartAcquisition(0x63, 40000);
    clock.Advance(200);
    sim->Service();
    EXPECT_TRUE(stream.SourceError().isEmpty()) << stream.SourceError().toStdString();
    const QByteArray data = ReadBlock();
    ASSERT_EQ(data.size(), 32768);
    for (int i = 0; i < 16384; ++i)
    {
        // The recording has four channels and the stream leaves out channel 0. Sample 4 of the
        // block is frame 1, channel 2, which is value 6 of the file.
        const int frame = i / 3;
        const int channel = i % 3 + 1;
        ASSERT_EQ(Sample(data, i), frames[static_cast<size_t>(frame * 4 + channel)]) << i;
    }

    // A recording of another channel count is refused: the stream carries zeros and says why.
    Command(20);
    // Type 17 streams fourteen channels and the recording has four, more than the one unused
    // channel that can be left out.
    config.settings.instrumentType = 17;
    stream.SetSource(nullptr);
    TearDown();
    SetUp();
    Plug();
    stream.SetSource(&recording);
    StartAcquisition(0x0E, 40000);
    clock.Advance(100);
    sim->Service();
    EXPECT_FALSE(stream.SourceError().isEmpty());
    // Counted in bytes on the first block. Its number 0 and the zero word add no other bytes; the
    // four that aren't zero are the two of the frame count, 1170 = 0x0492, and the two of the
    // mark.
    EXPECT_EQ(ReadBlock().count('\0'), 32768 - 4) << "zeros but the trailing words";
    stream.SetSource(nullptr);
}

// The frames a recording played are counted over its loops, so that a sample's cells can be told from the
// truth: acquisitions that go on count on, and one replayed from the first frame starts the next loop.
TEST(SimRecordingSource, FramesPlayedCountTheLoopsOfTheRecording)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("four.RAW");
    ZarvoRawGenerator::Options options;
    options.channels = 4;
    options.pulses = 50;
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, &error)) << error.toStdString();
    CZarvoSimRecordingSource recording;
    ASSERT_TRUE(recording.Open(path, &error)) << error.toStdString();
    const qint64 length = recording.FrameCount();
    ASSERT_GT(length, 1000);
    // Room for one whole loop of four channels. The largest Fill() below asks for length - 700
    // frames, which fits.
    std::vector<qint16> samples(static_cast<size_t>(length) * 4);
    ASSERT_TRUE(recording.Start(4, 40000, &error));
    EXPECT_EQ(recording.FramesPlayed(), 0);
    recording.Fill(samples.data(), 1000);
    ASSERT_TRUE(recording.Start(4, 40000, &error)); // the next acquisition goes on
    // Starts at frame 1000, plays the recording to its end and then 300 frames from its beginning,
    // so one call runs across the seam between two loops.
    recording.Fill(samples.data(), int(length) - 1000 + 300);
    EXPECT_EQ(recording.FramesPlayed(), length + 300) << "past the end into the second loop";

    recording.SetReplayEachAcquisition(true);
    ASSERT_TRUE(recording.Start(4, 40000, &error));
    // The count was length + 300, in the middle of the second loop. Starting over at frame 0 moves
    // it up to the next multiple of length, so the count modulo length is still the frame being
    // played.
    EXPECT_EQ(recording.FramesPlayed(), 2 * length) << "replayed from frame 0: the third loop";
    recording.Fill(samples.data(), 10);
    EXPECT_EQ(recording.FramesPlayed(), 2 * length + 10);
    ASSERT_TRUE(recording.Open(path, &error));
    EXPECT_EQ(recording.FramesPlayed(), 0);
}

namespace
{
// Channels resting at 400 + 10 x channel, with a cell of height 1000 on every channel in frames 300 to 304 of
// every thousand.
class CCells : public IZarvoSimSampleSource
{
public:
    bool Start(int channels, int, QString*) override
    {
        m_channels = channels;
        // Starting at frame 0 puts a cell into the first block of each acquisition. A block of
        // fourteen channels holds 1170 frames, so it has the cell at 300 to 304 and not yet the
        // one at 1300.
        m_frame = 0;
        return true;
    }
    void Fill(qint16* samples, int frames) override
    {
        // m_frame runs on from call to call, so the cells lie at the same frames however the
        // stream divides its requests.
        for (int f = 0; f < frames; ++f, ++m_frame)
        {
            const bool cell = m_frame % 1000 >= 300 && m_frame % 1000 < 305;
            for (int c = 0; c < m_channels; ++c)
                samples[f * m_channels + c] = static_cast<qint16>(400 + 10 * c + (cell ? 1000 : 0));
        }
    }

private:
    int m_channels = 0;
    long m_frame = 0;
};

QByteArray Words(std::initializer_list<quint16> words)
{
    QByteArray data;
    // Low byte first, the order in which the device's commands and replies carry their words.
    for (quint16 word : words)
        data.append(static_cast<char>(word & 0xFF)).append(static_cast<char>(word >> 8));
    return data;
}

// The highest and the middle sample of a channel in a fourteen-channel block (trailing words left out).
std::pair<int, int> PeakAndMiddle(const QByteArray& block, int channel)
{
    std::vector<int> values;
    // Takes the channel's 1170 samples, one in every fourteen. With CCells only five of them
    // belong to a cell, so after sorting the middle one is the baseline and the last one the
    // cell's peak.
    for (int i = channel; i < 16380; i += 14)
        values.push_back(static_cast<qint16>(static_cast<quint8>(block[2 * i]) |
                                             (static_cast<quint8>(block[2 * i + 1]) << 8)));
    std::sort(values.begin(), values.end());
    return {values.back(), values[values.size() / 2]};
}
} // namespace

// Each acquisition brings cells of its own, and so does each stretch after the last is used up, over the same
// baseline; the same seed gives the same cells again.
TEST_F(SimExtensionTest, GeneratorDrawsNewCellsForEveryAcquisitionAndStretch)
{
    CZarvoSimGeneratorSource generator(20, 7);
    CZarvoSimGeneratorSource twin(20, 7);
    ASSERT_TRUE(generator.Start(14, 40000, nullptr));
    ASSERT_TRUE(twin.Start(14, 40000, nullptr));
    const size_t frames = generator.FrameCount();
    // The comparison at the end of the test looks at 4000 frames, so a stretch has to be longer
    // than that.
    ASSERT_GT(frames, 4000u);
    std::vector<qint16> first(frames * 14), second(frames * 14), again(frames * 14);
    generator.Fill(first.data(), static_cast<int>(frames));
    // The first Fill() used up the stretch exactly, so this one has to begin with a new one.
    generator.Fill(second.data(), static_cast<int>(frames));
    EXPECT_EQ(generator.Stretches(), 2u);
    EXPECT_NE(first, second);
    // The baseline stays where it is from stretch to stretch.
    auto median = [](const std::vector<qint16>& samples, int channel)
    {
        std::vector<qint16> values;
        for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += 14)
            values.push_back(samples[i]);
        // The cells take up the smaller part of the samples, so the median gives the baseline
        // without having to find them; it may differ by one between stretches.
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    for (int channel = 0; channel < 14; ++channel)
        EXPECT_NEAR(median(first, channel), median(second, channel), 1) << channel;
    twin.Fill(again.data(), static_cast<int>(frames));
    EXPECT_EQ(first, again);

    ASSERT_TRUE(twin.Start(14, 40000, nullptr));
    // The new stretch may differ in length from the first, and the buffer was sized for the first;
    // the smaller of the two keeps Fill() within it.
    twin.Fill(again.data(), static_cast<int>(std::min(frames, twin.FrameCount())));
    EXPECT_NE(std::vector<qint16>(first.begin(), first.begin() + 4000 * 14),
              std::vector<qint16>(again.begin(), again.begin() + 4000 * 14))
        << "a new acquisition starts on new cells";
}

// The device scales each channel's excursion above its baseline by its detector's gain (65535 / divider, or
// 2 ^ (index / 16) in the gain register of boards before version 4) and, for a photomultiplier, by its supply
// voltage to the power 7.141 from the reference voltage; the baseline stays, the other channels keep theirs.
TEST_F(SimExtensionTest, GainsAndHighVoltagesScaleTheirChannels)
{
    // Turns a code into volts and then into a factor: code 121 is 122 x 5000 / 2048 = 297.9 V. The
    // 0x8000 in the table's words switches the supply on; the row without it expects no change.
    auto volts = [](int code) {
        return std::pow((code + 1) * 5000.0 / 2048.0 / CZarvoSimRawStream::kReferenceVoltage, 7.141);
    };
    const struct
    {
        const char* name;
        quint8 firmware;
        quint16 command;
        std::vector<quint16> words;
        double factor;
        std::vector<int> channels; // raw channels of the fourteen that change
    } cases[] = {
        {"SSC gain divider", 0x42, 28, {1, 32768}, 65535.0 / 32768.0, {12}},
        {"FSC gain divider", 0x42, 28, {0, 16384}, 65535.0 / 16384.0, {13}},
        {"YEL line voltage", 0x42, 8, {1, 0x8000 | 121}, volts(121), {11, 4}},
        {"SSC line voltage", 0x42, 8, {4, 0x8000 | 90}, volts(90), {12}},
        {"supply off", 0x42, 8, {4, 121}, 1.0, {}},
        {"SSC gain register", 0x32, 6, {1, 17, 32}, 4.0, {12}},
    };
    for (const auto& c : cases)
    {
        // Each case plugs a new device, so a gain left over from the case before would show up in
        // channels that its row doesn't list.
        SCOPED_TRACE(c.name);
        config.firmwareByte = c.firmware;
        TearDown();
        SetUp();
        Plug();
        CCells cells;
        stream.SetSource(&cells);
        QByteArray data;
        // Words() takes a braced list and the table holds vectors, so the words are added one at a
        // time.
        for (quint16 word : c.words)
            data += Words({word});
        Command(c.command, data);
        StartAcquisition(0x0E, 40000);
        clock.Advance(50);
        sim->Service();
        const QByteArray block = ReadBlock();
        ASSERT_EQ(block.size(), 32768);
        for (int channel = 0; channel < 14; ++channel)
        {
            const bool changes = std::find(c.channels.begin(), c.channels.end(), channel) != c.channels.end();
            const int baseline = 400 + 10 * channel;
            const auto [peak, middle] = PeakAndMiddle(block, channel);
            EXPECT_EQ(middle, baseline) << channel;
            // The factor applies to the height alone. For the first row, 1000 x 65535 / 32768 =
            // 1999.97 is rounded to 2000, so channel 12 peaks at 520 + 2000 while its middle stays
            // at 520.
            EXPECT_EQ(peak - baseline, changes ? std::lround(1000.0 * c.factor) : 1000) << channel;
        }
        stream.SetSource(nullptr);
    }
}

// The monitor input reads the side-scatter channel's baseline while the signal flows, unless a value was set.
TEST_F(SimExtensionTest, MonitorReadsTheSideScatterBaseline)
{
    Plug();
    CCells cells;
    stream.SetSource(&cells);
    auto monitor = [&]
    {
        const QByteArray reply = Command(12, Words({9}));
        // The reply holds two words and the value is the second. A failed command gives -1, which
        // is no possible reading.
        return reply.size() < 4 ? -1 : static_cast<quint8>(reply[2]) | (static_cast<quint8>(reply[3]) << 8);
    };
    EXPECT_EQ(monitor(), 2048);
    StartAcquisition(0x0E, 40000);
    clock.Advance(50);
    sim->Service();
    EXPECT_EQ(monitor(), CZarvoSimRawStream::MonitorReading(400 + 10 * 12));
    // The same expectation in plain numbers: the signed sample is shifted up to 0 to 65535 and cut
    // to twelve bits, 33288 / 16 = 2080. A sample of 0 gives 2048, the reading before the
    // acquisition.
    EXPECT_EQ(monitor(), (400 + 120 + 32768) >> 4);
    sim->SetMonitorValue(9, 0x0123);
    // More signal flows after the value was set, to show that the stream doesn't write over it.
    clock.Advance(50);
    sim->Service();
    EXPECT_EQ(monitor(), 0x0123);
    stream.SetSource(nullptr);
}

// A recording goes on from acquisition to acquisition, so that each sample brings cells of its own; a
// recording opened anew starts at its first sample.
TEST_F(SimExtensionTest, RecordingGoesOnWhereTheLastAcquisitionStopped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("cells.RAW");
    ZarvoRawGenerator::Options options;
    options.pulses = 200;
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, &error)) << error.toStdString();
    ZarvoRawFormat::CRawReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<qint16> frames;
    ASSERT_EQ(reader.ReadFrames(frames, 2 * 1170), 2 * 1170);

    CZarvoSimRecordingSource recording;
    ASSERT_TRUE(recording.Open(path, &error)) << error.toStdString();
    Plug();
    stream.SetSource(&recording);
    // The first block of an acquisition: 1170 frames of fourteen channels.
    auto firstBlock = [&]
    {
        StartAcquisition(0x0E, 40000);
        // 30 ms are 1200 frames, one block and 30 frames more. The next acquisition is expected to
        // go on at frame 1170, so the frames of an unfinished block must not be taken from the
        // recording.
        clock.Advance(30);
        sim->Service();
        const QByteArray block = ReadBlock();
        Command(20);
        std::vector<qint16> samples;
        // A short or missing block gives an empty list, which then fails the comparison without
        // reading past the end.
        for (int i = 0; i < 16380 && block.size() == 32768; ++i)
            samples.push_back(static_cast<qint16>(Sample(block, i)));
        return samples;
    };
    const std::vector<qint16> start(frames.begin(), frames.begin() + 16380);
    const std::vector<qint16> next(frames.begin() + 16380, frames.end());
    EXPECT_EQ(firstBlock(), start);
    EXPECT_EQ(firstBlock(), next);
    ASSERT_TRUE(recording.Open(path, &error));
    EXPECT_EQ(firstBlock(), start);
    stream.SetSource(nullptr);
}

// The legacy firmware form, on both plate kinds: register reads at byte 4, plain high-voltage codes, the gain
// code in register 6, echoed acquisition parameters, the settings image's flow constant and serial, and one
// transfer of the headerless recording shifted left by 3 per data request.
TEST_F(SimExtensionTest, LegacyFirmwareFormOfBothPlateKinds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("legacy.raw");
    constexpr int kFrames = 20000;
    std::vector<qint16> recorded(static_cast<size_t>(kFrames) * 4);
    // The pattern stays below 4096, so a sample shifted left by 3 is at most 32760 and still fits
    // in a signed word.
    for (size_t i = 0; i < recorded.size(); ++i)
        recorded[i] = static_cast<qint16>((i * 7 + (i % 4) * 1000) % 4096);
    {
        // The inner block closes the file, which writes out what is buffered, before the recording
        // opens it by its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(recorded.data()), static_cast<qint64>(recorded.size() * 2));
    }

    for (const bool early : {false, true})
    {
        SCOPED_TRACE(early ? "early-plate" : "plate");
        config = early ? EarlyPlateConfig() : ZarvoSimPlateConfig();
        config.settings.instrumentType = 12;
        config.versionWords[0] = 620;
        config.legacyFirmware = true;
        CZarvoSimRecordingSource recording;
        QString error;
        // The file has no header to say how its samples are arranged, so the channel count of 4 is
        // passed in; it matches instrument type 12.
        ASSERT_TRUE(recording.Open(path, &error, 4, 19240)) << error.toStdString();
        Plug();
        stream.SetTwelveBitSource(true);
        stream.SetSource(&recording);

        sim->SetRegister(3, 0xA7);
        // The expected bytes contain zeros, so their number is given; without it the text would
        // end at the first one.
        EXPECT_EQ(Command(7, Words({1, 3, 0})), QByteArray("\0\0\0\0\xA7", 5));
        Command(8, Words({15, 1023}));
        // Here the code is sent without the 0x8000 that the newer form needs, and 1023 stands for
        // the full 5000 V.
        EXPECT_EQ(sim->HighVoltageCode(15), 1023);
        EXPECT_DOUBLE_EQ(sim->HighVoltageVolts(15), 5000.0);
        EXPECT_EQ(Command(9, Words({15})), Words({15, 1023}));
        Command(6, Words({1, 6, 0xFD}));
        // The gain code is in the low bits of the register: 0xFD ends in 101, which is 5.
        EXPECT_EQ(sim->GainCode(), 5);

        const QByteArray image = sim->SettingsImage();
        float flow = 0;
        std::memcpy(&flow, image.constData() + 440, 4);
        EXPECT_FLOAT_EQ(flow, config.settings.flowConstant);
        // The serial number is stored as a length byte at 477 followed by its characters.
        EXPECT_EQ(image.mid(478, static_cast<quint8>(image[477])), config.settings.serialNumber);

        QByteArray parameters(10, '\0');
        const quint32 rate = 20000;
        const quint32 block = 32768;
        parameters[0] = 1;
        parameters[1] = 99;
        std::memcpy(parameters.data() + 2, &rate, 4);
        std::memcpy(parameters.data() + 6, &block, 4);
        EXPECT_EQ(Command(18, parameters), parameters);
        EXPECT_EQ(Command(19), parameters);

        // A full second goes by without a data request to show that time alone doesn't bring any
        // data in this form.
        clock.Advance(1000);
        sim->Service();
        EXPECT_EQ(sim->BulkInQueued(), 0) << "no transfer before a data request";
        for (int transfer = 0; transfer < 2; ++transfer)
        {
            Command(26);
            // One millisecond is enough, though the block would take 204.8 ms at this rate: the
            // requests set the pace.
            clock.Advance(1);
            sim->Service();
            EXPECT_EQ(sim->BulkInQueued(), 32768) << "one transfer per request";
            const QByteArray data = ReadBlock();
            ASSERT_EQ(data.size(), 32768);
            for (int i = 0; i < 16384; ++i)
            {
                const auto word = static_cast<quint16>(Sample(data, i));
                // The second transfer goes on at sample 16384, and the whole block is samples,
                // with no trailing words.
                ASSERT_EQ(word, recorded[static_cast<size_t>(transfer * 16384 + i)] << 3) << transfer << " " << i;
            }
        }
        Command(20);
        stream.SetSource(nullptr);
        TearDown();
        SetUp();
    }
}

// The legacy tray: a wash with a digit and a bare wash-and-mix, each reply fault as the wire log shows it,
// late replies only after their delay, a split line over two reads, the error reports and a start at "X-1D".
TEST_F(SimExtensionTest, LegacyTrayCommandsAndReplyFaults)
{
    using F = CZarvoSimTrayController::EFault;
    auto wire = [](const QByteArray& line)
    {
        return "tray> " + QString::fromLatin1(line).replace("\r", "\\r").replace("\n", "\\n");
    };
    QByteArray wrong = Checked("@&FW0204");
    // Changes the second check digit to another one that is still a valid digit, so the line looks
    // well formed and only the check fails.
    wrong[9] = wrong[9] == '0' ? '1' : '0';
    const struct
    {
        const char* name;
        std::optional<F> fault;
        QByteArray sent;
        QByteArray readInMotionTime; // what the host has read once the motion time is over
        QStringList wire;            // the tray's lines once everything has come
    } cases[] = {
        {"wash with a digit", {}, Checked("@$WC1"), Checked("@*WC") + Checked("@&WC1"),
         {wire(Checked("@*WC")), wire(Checked("@&WC1"))}},
        {"bare wash and mix", {}, Checked("@$WM"), Checked("@*WM") + Checked("@&WM"),
         {wire(Checked("@*WM")), wire(Checked("@&WM"))}},
        {"wash at a position", {}, Checked("@$WCA01"), Checked("@&EECNU"), {wire(Checked("@&EECNU"))}},
        {"wash and mix at a position", {}, Checked("@$WMT15"), Checked("@&EECNU"), {wire(Checked("@&EECNU"))}},
        {"late acknowledgement", F::LateAcknowledgement, Checked("@$HI"), QByteArray(),
         {wire(Checked("@*HI")), wire(Checked("@&HI"))}},
        {"late final reply", F::LateFinalReply, Checked("@$HI"), Checked("@*HI"),
         {wire(Checked("@*HI")), wire(Checked("@&HI"))}},
        {"wrong check digits", F::WrongCrc, Checked("@$FW"), wrong, {wire(wrong)}},
        {"lower-case check digits", F::LowerCaseCrc, Checked("@$RL"), "@&RLZ00Xa2\r\n", {wire("@&RLZ00Xa2\r\n")}},
        {"wash-and-mix quirk", F::WmQuirk, Checked("@$WM"), Checked("@*WM") + "@&WMZ00" + Checked("@&WM").mid(4),
         {wire(Checked("@*WM")), wire("@&WMZ00" + Checked("@&WM").mid(4))}},
        {"bytes before @", F::BytesBeforeAt, Checked("@$FW"), "~~" + Checked("@&FW0204"),
         {wire("~~" + Checked("@&FW0204"))}},
        {"no line end", F::NoLineEnd, Checked("@$FW"), "@&FW020409", {wire("@&FW020409")}},
        {"split line", F::SplitLine, Checked("@$FW"), Checked("@&FW0204"),
         {wire(Checked("@&FW0204").left(6)), wire(Checked("@&FW0204").mid(6))}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with a new controller, so no fault, location or logged line comes over
        // from the one before. It is assigned while no device holds the tray, and its address
        // stays the same for Plug().
        tray = CZarvoSimTrayController();
        tray.SetLegacy(true);
        tray.SetMotionMs(1000);
        Plug();
        if (c.fault)
            tray.SetFault(*c.fault);
        Write(c.sent);
        // Exactly the motion time: a normal movement has completed by now. A late acknowledgement
        // leaves nothing to read yet, a late final reply leaves the acknowledgement alone.
        clock.Advance(1000);
        QByteArray got;
        QList<int> reads;
        for (QByteArray piece = Read(); !piece.isEmpty(); piece = Read())
        {
            got += piece;
            reads << static_cast<int>(piece.size());
        }
        EXPECT_EQ(got, c.readInMotionTime);
        if (c.fault == F::SplitLine) {
            // The line has 12 bytes and is cut in the middle of its text, so a host has to join
            // reads before it checks a line.
            EXPECT_EQ(reads, (QList<int>{6, 6})) << "the line comes over two reads";
        }
        // Long enough for the delayed replies to come due; the loop then reads them all, so that
        // the wire log is complete before it is compared.
        clock.Advance(30000);
        while (!Read().isEmpty())
        {
        }
        QStringList trayLines;
        // The log holds other lines as well; only those the tray sent are compared.
        for (const QString& line : tray.WireLines())
            if (line.startsWith("tray> "))
                trayLines << line;
        EXPECT_EQ(trayLines, c.wire);
        TearDown();
        SetUp();
    }

    // The error reports of the controller, and a tray that starts ejected with its mixer down.
    Plug();
    tray.SetLegacy(true);
    for (const QByteArray code : {"INT", "CNU", "CNE", "MIX", "HOM", "SEN", "TRN"})
    {
        tray.SetErrorReply(code);
        Write(Checked("@$HI"));
        // The error comes at once, although the motion time is still 1000 ms, and starts no
        // movement; otherwise the next "@$HI" would be refused for coming during one.
        EXPECT_EQ(Read(), Checked("@&EE" + code));
        EXPECT_EQ(tray.WireLines().last(), wire(Checked("@&EE" + code)));
    }
    tray.SetLocation("X-1D");
    Write(Checked("@$RL"));
    EXPECT_EQ(Read(), Checked("@&RLX-1D"));
}
