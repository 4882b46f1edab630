// The probe against the simulated instrument: what it reports, and that a fault shows in its answer.
#include "UsbTestRig.h"

#include "ZarvoUsbProbe.h"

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
    const QString text = Run({"--dsp", "705", "--firmware", "0x32", "--type", "15", "--option", "0",
                              "--serial", "ZRV4242"},
                             0);
    EXPECT_TRUE(text.contains("Connect: 0\nInitialize: 0\n"));
    EXPECT_TRUE(text.contains("Name: Zarvo Tivan-96\n"));
    EXPECT_TRUE(text.contains("Firmware: V 3.2 {DSP v7.0.5}\n"));
    EXPECT_TRUE(text.contains("Serial number: ZRV4242\n"));
    EXPECT_TRUE(text.contains("Channels: 8\n"));
    EXPECT_TRUE(text.contains("  command 27 #"));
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
