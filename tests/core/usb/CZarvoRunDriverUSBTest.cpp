// The plate command layer: what each operation puts on the wire and how it reads the instrument's reply.
#include "UsbTestRig.h"

#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/plate/ZarvoTivan96Registers.h"

#include <functional>

class CommandTest : public UsbTest
{
protected:
    // The log is cleared last, so that the commands sent while opening the link don't appear in
    // what a test compares.
    void SetUp() override
    {
        UsbTest::SetUp();
        Plug();
        ASSERT_TRUE(usb->Open());
        device->ClearLog();
    }

    void TearDown() override
    {
        // The transport's destructor releases the link; it goes before the rig's check.
        usb.reset();
        UsbTest::TearDown();
    }

    // Command codes and request data the device received, "code:hex" each.
    QStringList Wire() const
    {
        QStringList wire;
        for (const auto& entry : device->Log())
            if (entry.kind == ZarvoSimLogEntry::Command)
                wire << QStringLiteral("%1:%2").arg(entry.code).arg(QString::fromLatin1(entry.data.toHex()));
        return wire;
    }

    std::unique_ptr<CZarvoRunDriverUSB> usb = std::make_unique<CZarvoRunDriverUSB>();
};

TEST_F(CommandTest, RequestsCarryTheDocumentedWords)
{
    unsigned short u16 = 0;
    short s16 = 0;
    unsigned char byte = 0;
    // The expected data fixes width and byte order: 0x80CB goes out as cb80 and 0x1234 as 3412.
    // Channel 0x103 is cut to its low byte and becomes 3. The last case needs two commands, a read
    // and then a write with bit 5 added, 0x20, to the zero it found.
    const struct
    {
        const char* name;
        std::function<bool()> call;
        QStringList wire;
    } cases[] = {
        {"write register", [&] { return usb->WriteRegister(14, 3); }, {"6:01000e000300"}},
        {"read register", [&] { return usb->ReadRegister(12, byte); }, {"7:01000c000000"}},
        {"set high voltage", [&] { return usb->SetHighVoltage(3, 0x80CB); }, {"8:0300cb80"}},
        {"high voltage channel is a byte", [&] { return usb->SetHighVoltage(0x103, 1); }, {"8:03000100"}},
        {"measured high voltage", [&] { return usb->GetMeasuredHighVoltage(3, s16); }, {"9:03000000"}},
        {"monitor", [&] { return usb->ReadMonitor(9, u16); }, {"12:09000000"}},
        {"pump divider", [&] { return usb->SetPumpDivider(0x1234); }, {"17:3412"}},
        {"stop acquisition", [&] { return usb->StopAcquisition(); }, {"20:"}},
        {"request data", [&] { return usb->RequestData(); }, {"26:"}},
        {"set gain", [&] { return usb->SetGain(7, 0xFFFF); }, {"28:0700ffff"}},
        {"get gain", [&] { return usb->GetGain(7, u16); }, {"29:07000000"}},
        {"set gain offset", [&] { return usb->SetGainOffset(1, 200); }, {"30:0100c800"}},
        {"get gain offset", [&] { return usb->GetGainOffset(1, u16); }, {"31:01000000"}},
        {"read-modify-write", [&] { return usb->WriteRegisterBit(1, 5, true); }, {"7:010001000000", "6:010001002000"}},
    };
    for (const auto& c : cases)
    {
        // Each case is compared with the complete log, so commands of the case before it must be
        // gone.
        device->ClearLog();
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_EQ(Wire(), c.wire) << c.name;
    }
}

TEST_F(CommandTest, RepliesAreDecodedFromTheInstrument)
{
    device->SetRegister(14, 0x02);
    unsigned char value = 0;
    ASSERT_TRUE(usb->ReadRegister(14, value));
    EXPECT_EQ(value, 0x02);
    ASSERT_TRUE(usb->ReadRegister(ZarvoTivan96::kRegFirmware, value));
    EXPECT_EQ(value, device->Config().firmwareByte);
    EXPECT_TRUE(usb->ReadStatusBit(14, 1));
    EXPECT_FALSE(usb->ReadStatusBit(14, 0));

    // Setting bit 0 turns 0x02 into 0x03, and clearing bit 1 leaves 0x01. The neighbouring bit has
    // to survive both times, which is why the register is read before it is written.
    ASSERT_TRUE(usb->WriteRegisterBit(14, 0, true));
    EXPECT_EQ(device->Register(14), 0x03);
    ASSERT_TRUE(usb->WriteRegisterBit(14, 1, false));
    EXPECT_EQ(device->Register(14), 0x01);

    ASSERT_TRUE(usb->SetHighVoltage(2, 0x8000 | 203));
    EXPECT_EQ(device->HighVoltageCode(2), 0x8000 | 203);
    short measured = 0;
    ASSERT_TRUE(usb->GetMeasuredHighVoltage(2, measured));
    // The reading is one above the code without its top bit. This matches the conversion in the
    // run driver, which takes one off: 500 * 2048 / 5000 is 204, sent as 203.
    EXPECT_EQ(measured, 204);

    unsigned short word = 0;
    device->SetMonitorValue(9, 0x0ABC);
    ASSERT_TRUE(usb->ReadMonitor(9, word));
    EXPECT_EQ(word, 0x0ABC);
    ASSERT_TRUE(usb->SetGain(4, 32768));
    ASSERT_TRUE(usb->GetGain(4, word));
    // 32768 needs all 16 bits unsigned; read as a signed word it would come back negative.
    EXPECT_EQ(word, 32768);
    ASSERT_TRUE(usb->SetGainOffset(8, 77));
    ASSERT_TRUE(usb->GetGainOffset(8, word));
    EXPECT_EQ(word, 77);
}

TEST_F(CommandTest, DeviceVersionWordsByIndex)
{
    // The step changes all four bytes from word to word, so a word read from the wrong place, or
    // with its bytes in the wrong order, can't match by chance.
    for (int i = 0; i < 12; ++i)
        device->SetVersionWord(i, 1000u + static_cast<quint32>(i) * 0x01010101u);
    const struct
    {
        int index;
        int word;
    } cases[] = {{0, 0}, {1, 1}, {11, 11}, {12, 0}, {-1, 0}, {1000, 0}};
    // An index outside 0 to 11 answers with word 0 and still succeeds, so callers get no sign that
    // the index was wrong.
    for (const auto& c : cases)
    {
        unsigned long version = 0;
        ASSERT_TRUE(usb->GetDeviceVersion(c.index, version));
        EXPECT_EQ(version, 1000u + static_cast<quint32>(c.word) * 0x01010101u) << c.index;
    }
}

TEST_F(CommandTest, AcquisitionParametersRoundTrip)
{
    unsigned char a = 1, mask = 0x67;
    unsigned long rate = 40000, block = 32768;
    ASSERT_TRUE(usb->SetAcquisitionParameters(a, mask, rate, block));
    // Two single bytes and two 32-bit numbers, low byte first and without padding: 01, 67, then
    // 40000 as 409c0000 and 32768 as 00800000.
    EXPECT_EQ(Wire(), QStringList{"18:0167409c000000800000"});
    const auto acquisition = device->Acquisition();
    EXPECT_EQ(acquisition.channelMask, 0x67);
    EXPECT_EQ(acquisition.rate, 40000u);
    EXPECT_EQ(acquisition.blockSize, 32768u);
    // Set to zero so that the values checked below must come from the instrument's reply.
    a = mask = 0;
    rate = block = 0;
    ASSERT_TRUE(usb->GetAcquisitionParameters(a, mask, rate, block));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(mask, 0x67);
    EXPECT_EQ(rate, 40000u);
    EXPECT_EQ(block, 32768u);
    ASSERT_TRUE(usb->StopAcquisition());
    EXPECT_FALSE(device->IsAcquisitionRunning());
}

TEST_F(CommandTest, FailedReadWritesNothing)
{
    // The fault meets the first command, which is the read. Without the old register value a write
    // would overwrite the other bits with a guess, so command 6 must not follow. The fault is used
    // up by one command and is set again for the second call.
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_FALSE(usb->WriteRegisterBit(1, 5, true));
    EXPECT_EQ(device->CommandCodes(), QList<quint16>{7});
    EXPECT_EQ(device->Register(1), 0);
    device->SetFault(EZarvoSimFault::NoReply);
    // A failed read gives the same false as a bit that is clear, so the caller can't tell the two
    // apart.
    EXPECT_FALSE(usb->ReadStatusBit(1, 0));
}

TEST_F(CommandTest, SettingsImageReadAndWrite)
{
    QByteArray image(512, '\0');
    long read = 0;
    const qint64 before = clock.MonotonicMs();
    ASSERT_TRUE(usb->StartSettingsRead());
    EXPECT_GE(clock.MonotonicMs() - before, 2) << "the pause between the two commands";
    // The first call sends the two commands 10 and 27, and the image is then fetched as a data
    // block. Their order matters, and the log below checks it.
    ASSERT_TRUE(usb->ReadDataBlock(image.data(), 512, read));
    EXPECT_EQ(read, 512);
    EXPECT_EQ(image, device->SettingsImage());
    EXPECT_EQ(device->CommandCodes(), (QList<quint16>{10, 27}));

    QByteArray changed = image;
    // One changed byte is enough to show that the new image replaced the old one. The whole image
    // goes out with the single command 11.
    changed[100] = 'x';
    device->ClearLog();
    ASSERT_TRUE(usb->WriteSettingsImage(changed.constData(), 512));
    EXPECT_EQ(device->CommandCodes(), QList<quint16>{11});
    EXPECT_EQ(device->SettingsImage(), changed);
}

TEST_F(CommandTest, BulkDataReadThroughTheCommandLayer)
{
    QByteArray block(32768, '\0');
    ASSERT_TRUE(usb->StartDataRead(block.data(), block.size()));
    // Starts at 1 to show that a result asked for too early sets the count to 0 and doesn't leave
    // the old value standing.
    unsigned long read = 1;
    EXPECT_FALSE(usb->GetDataReadResult(read, false));
    EXPECT_EQ(read, 0u);
    // The data arrives after the read was started, so this completes a pending read instead of
    // serving one from a full pipe.
    device->QueueBulkIn(QByteArray(32768, '\x21'));
    EXPECT_TRUE(usb->GetDataReadResult(read, false));
    EXPECT_EQ(read, 32768u);
    ASSERT_TRUE(usb->StartDataRead(block.data(), block.size()));
    EXPECT_TRUE(usb->CancelPendingIO());
    // Asked with waiting allowed: after the cancel the call has to come back with a failure, not
    // wait for data that won't arrive.
    EXPECT_FALSE(usb->GetDataReadResult(read, true));
}

TEST(CommandLayer, EveryOperationFailsWithoutALink)
{
    // Built without the fixture, so there is no device and no call to Open. Each operation has to
    // answer false by itself, including the result call that may wait.
    CZarvoRunDriverUSB usb;
    unsigned char byte = 0;
    unsigned short word = 0;
    unsigned long ul = 0;
    long l = 0;
    short s = 0;
    unsigned char a = 0, b = 0;
    unsigned long c = 0, d = 0;
    char buffer[16];
    EXPECT_FALSE(usb.IsOpen());
    EXPECT_FALSE(usb.GetDeviceVersion(0, ul));
    EXPECT_FALSE(usb.WriteRegister(1, 1));
    EXPECT_FALSE(usb.ReadRegister(1, byte));
    EXPECT_FALSE(usb.WriteRegisterBit(1, 1, true));
    EXPECT_FALSE(usb.SetHighVoltage(1, 1));
    EXPECT_FALSE(usb.GetMeasuredHighVoltage(1, s));
    EXPECT_FALSE(usb.ReadMonitor(9, word));
    EXPECT_FALSE(usb.SetPumpDivider(1));
    EXPECT_FALSE(usb.SetAcquisitionParameters(a, b, c, d));
    EXPECT_FALSE(usb.GetAcquisitionParameters(a, b, c, d));
    EXPECT_FALSE(usb.StopAcquisition());
    EXPECT_FALSE(usb.RequestData());
    EXPECT_FALSE(usb.StartSettingsRead());
    EXPECT_FALSE(usb.WriteSettingsImage(buffer, sizeof buffer));
    EXPECT_FALSE(usb.SetGain(0, 1));
    EXPECT_FALSE(usb.GetGain(0, word));
    EXPECT_FALSE(usb.StartDataRead(buffer, sizeof buffer));
    EXPECT_FALSE(usb.GetDataReadResult(ul, true));
    EXPECT_FALSE(usb.CancelPendingIO());
    EXPECT_FALSE(usb.ReadDataBlock(buffer, sizeof buffer, l));
}
