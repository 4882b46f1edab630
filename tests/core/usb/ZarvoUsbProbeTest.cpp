// The probe against the simulated instrument: what it reports, and that a fault shows in its answer.
#include "UsbTestRig.h"

#include "ZarvoUsbProbe.h"

#include <QProcessEnvironment>

#include <utility>
#include <vector>

class ProbeTest : public UsbTest
{
protected:
    QString Run(const QStringList& args, int expected)
    {
        QString text;
        QTextStream out(&text);
        EXPECT_EQ(ZarvoUsbProbe::Run(args, out), expected) << qPrintable(text);
        return text;
    }
};

TEST_F(ProbeTest, ReportsNameFirmwareSerialAndChannels)
{
    const QString text = Run(
        {"--dsp", "705", "--firmware", "0x32", "--type", "15", "--option", "0", "--serial", "ZRV4242"}, 0);
    EXPECT_TRUE(text.contains("Connect: 0\nInitialize: 0\n"));
    EXPECT_TRUE(text.contains("Name: Zarvo Tivan-96\n"));
    EXPECT_TRUE(text.contains("Firmware: V 3.2 {DSP v7.0.5}\n"));
    EXPECT_TRUE(text.contains("Serial number: ZRV4242\n"));
    EXPECT_TRUE(text.contains("Channels: 8\n"));
    EXPECT_TRUE(text.contains("  command 27 #"));
}

// Two seconds at 40,000 samples per second of 14 channels are 2,240,000 bytes: 68 blocks of 32,768 bytes.
TEST_F(ProbeTest, AcquiresTheBuffersTheRateAndChannelsImply)
{
    const struct
    {
        QStringList args;
        const char* line;
    } cases[] = {
        {{},
         "Acquisition: 2000 ms at 40000 samples/s, 14 channels, 16 bits: 68 buffers of 32760 bytes filled "
         "(expected 68)\n"},
        {{"--type", "15", "--option", "0", "--firmware", "0x52", "--rate", "60000"},
         "Acquisition: 2000 ms at 60000 samples/s, 8 channels, 16 bits: 58 buffers of 32768 bytes filled "
         "(expected 58)\n"},
        {{"--dsp", "620", "--type", "13"},
         "Acquisition: 2000 ms at 40000 samples/s, 5 channels, 12 bits: 24 buffers of 32760 bytes filled "
         "(expected 24)\n"},
    };
    for (const auto& c : cases)
    {
        const QString text = Run(c.args, 0);
        EXPECT_TRUE(text.contains(c.line)) << qPrintable(text);
    }
}

TEST_F(ProbeTest, LoadsAWellAndATubeWithTheWireTexts)
{
    const QString text = Run({"--well", "B07", "--tube", "12"}, 0);
    // "@$LWB07" and its CRC-8, computed bit by bit here.
    auto crc = [](const QByteArray& data)
    {
        quint8 value = 0;
        for (const char c : data)
        {
            value ^= static_cast<quint8>(c);
            for (int bit = 0; bit < 8; ++bit)
                value = static_cast<quint8>((value & 0x80) ? (value << 1) ^ 0x07 : value << 1);
        }
        return QString::asprintf("%02X", value);
    };
    for (const char* line : {"@$LWB07", "@*LW", "@&LW", "@$LWT12"})
        EXPECT_TRUE(text.contains(QString("> %1%2\\r\\n").arg(line, crc(line)))) << line << "\n"
                                                                                 << qPrintable(text);
    EXPECT_TRUE(text.contains("(acknowledgement, CRC-8 of \"@*LW\" = " + crc("@*LW") + ")"));
    EXPECT_TRUE(text.contains("(reply, CRC-8 of \"@&LW\" = " + crc("@&LW") + ")"));
    EXPECT_TRUE(text.contains("Load well B07: 0\n"));
    EXPECT_TRUE(text.contains("  Location: B07U\n"));
    EXPECT_TRUE(text.contains("Load tube 12: 0\n"));
    EXPECT_TRUE(text.contains("  Location: T12U\n"));
}

// Old firmware passes only with the host's switch on the program's own command line, in any case.
TEST(ProbeProgram, IgnoreFirmwareVersionSwitch)
{
#ifdef ZARVO_USBPROBE
    for (const auto& [args, initialised] : std::vector<std::pair<QStringList, const char*>>{
             {{"--firmware", "0x21"}, "Initialize: 5"},
             {{"--firmware", "0x21", "-ignorefwver"}, "Initialize: 0"},
             {{"-IgnoreFWVer", "--firmware", "0x21"}, "Initialize: 0"}})
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZARVO_IPC_NAMESPACE", environment.value("ZARVO_IPC_NAMESPACE") + "-probe");
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(ZARVO_USBPROBE), args);
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString text = QString::fromLatin1(probe.readAllStandardOutput());
        EXPECT_TRUE(text.contains(initialised)) << qPrintable(args.join(' ')) << "\n" << qPrintable(text);
    }
#else
    GTEST_SKIP() << "the probe program's path is not known to this build";
#endif
}

TEST_F(ProbeTest, BadCrcImageFailsInitialisationAndTheSerialNumber)
{
    const QString text = Run({"--fault", "bad CRC"}, 1);
    EXPECT_TRUE(text.contains("Initialize: 1\n")) << qPrintable(text);
    // The bad image was not cached: the serial number read goes to the instrument again and succeeds.
    EXPECT_TRUE(text.contains("Serial number: ZRV0123456\n")) << qPrintable(text);
}

TEST_F(ProbeTest, OldFirmwareIsRefusedAndBadOptionsAreReported)
{
    EXPECT_TRUE(Run({"--firmware", "0x21"}, 1).contains("Initialize: 5\n"));
    EXPECT_TRUE(Run({"--fault", "gremlins"}, 2).contains("Bad option"));
    EXPECT_TRUE(Run({"--dsp"}, 2).contains("Missing value"));
}
