// A simulated plate instrument plugged into the USB registry, on a manual clock that the USB waits advance.
#pragma once

#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "usb/CZarvoUSBLink.h"

#include <QByteArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

class UsbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoClock::SetSource(&clock);
        ZarvoUsbWait::SetIdleFunction([this](qint64 ms) { clock.Advance(ms > 0 ? ms : 1); });
    }

    void TearDown() override
    {
        // Every test gives its references back: the process-wide link must be gone.
        EXPECT_EQ(CZarvoUSBLink::Current(), nullptr);
        device.reset();
        ZarvoUsbWait::SetIdleFunction(nullptr);
        ZarvoClock::SetSource(nullptr);
        ZarvoClock::SetTimeScale(1.0);
    }

    CZarvoSimPlateDevice& Plug(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        device = std::make_unique<CZarvoSimPlateDevice>(config);
        EXPECT_TRUE(device->Plug());
        return *device;
    }

    CZarvoManualClock clock;
    std::unique_ptr<CZarvoSimPlateDevice> device;
};

// Bytes as the device saw them, in hex.
inline QByteArray Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ');
}

// CRC-16 by Python's binascii.crc_hqx (start 0) of each chunk of the bytes; empty without Python.
inline QList<int> PythonCrcHqxEach(const QByteArray& bytes, int chunk)
{
    QList<int> crcs;
#ifdef ZARVO_PYTHON
    QProcess python;
    python.start(QStringLiteral(ZARVO_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, binascii\n"
                                 "d = sys.stdin.buffer.read(); n = int(sys.argv[1])\n"
                                 "print(' '.join(str(binascii.crc_hqx(d[i:i + n], 0)) for i in range(0, len(d), n)))"),
                  QString::number(chunk)});
    if (!python.waitForStarted(10000))
        return crcs;
    python.write(bytes);
    python.closeWriteChannel();
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return crcs;
    for (const QByteArray& word : python.readAllStandardOutput().simplified().split(' '))
        crcs << word.toInt();
#else
    Q_UNUSED(bytes);
    Q_UNUSED(chunk);
#endif
    return crcs;
}

// CRC-16 by Python's binascii.crc_hqx of the bytes, or -1 without Python.
inline int PythonCrcHqx(const QByteArray& bytes)
{
    const QList<int> crcs = PythonCrcHqxEach(bytes, static_cast<int>(bytes.size()));
    return crcs.size() == 1 ? crcs.first() : -1;
}
