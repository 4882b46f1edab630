// The in-process USB layer: attaching, opening devices and pipes, removal, notifications and waits.
#include "UsbTestRig.h"

#include "platform/usb/CZarvoUsbHandle.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/CZarvoUsbTransfer.h"

#include <QSignalSpy>
#include <QUuid>

namespace
{
const QUuid kPlate(QString::fromLatin1(CZarvoSimPlateDevice::kInterfaceId));
// No test here attaches a device under this interface, so a path or a notification that turns up
// for it has leaked over from another interface.
const QUuid kOther(QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
} // namespace

// Adds nothing to the rig; it only gives these tests their own suite name. Plug, the device and
// the manual clock come from the base fixture.
class RegistryTest : public UsbTest
{
};

TEST_F(RegistryTest, EnumerationFollowsArrivalAndRemoval)
{
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    QList<std::tuple<QString, bool>> seen;
    // The callback writes into a local list by reference, so the subscription has to end before
    // that list goes out of scope. It filters by interface so that only plate events are recorded.
    const int id = registry.Subscribe([&](const QUuid& iface, const QString& path, bool arrived) {
        if (iface == kPlate)
            seen << std::make_tuple(path, arrived);
    });
    ZarvoSimPlateConfig a;
    a.path = QStringLiteral("sim:a");
    ZarvoSimPlateConfig b;
    b.path = QStringLiteral("sim:b");
    CZarvoSimPlateDevice first(a);
    CZarvoSimPlateDevice second(b);
    ASSERT_TRUE(first.Plug());
    ASSERT_TRUE(second.Plug());
    EXPECT_EQ(registry.Enumerate(kPlate), (QStringList{"sim:a", "sim:b"}));
    EXPECT_TRUE(registry.Enumerate(kOther).isEmpty());
    // The path decides, not the device object: sim:a is refused although the object offered for it
    // is a different one.
    EXPECT_FALSE(registry.Attach(kPlate, QStringLiteral("sim:a"), &second)) << "a path is present once";
    first.Unplug();
    EXPECT_EQ(registry.Enumerate(kPlate), QStringList{"sim:b"});
    // Unsubscribing before the second device leaves is what keeps the list at three entries; a
    // fourth, the removal of sim:b, would mean that the callback was still being called.
    registry.Unsubscribe(id);
    second.Unplug();
    EXPECT_EQ(seen, (QList<std::tuple<QString, bool>>{{"sim:a", true}, {"sim:b", true}, {"sim:a", false}}));
}

TEST_F(RegistryTest, RegisteredWindowsHearOfTheirInterfaceOnly)
{
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    QSignalSpy spy(&registry, &CZarvoUsbRegistry::WindowNotification);
    EXPECT_FALSE(registry.RegisterWindow(kPlate, 0));
    EXPECT_TRUE(registry.RegisterWindow(kPlate, 4711));
    // This window waits for the other interface. The expected count of two signals, one arrival
    // and one removal, leaves no room for a signal to it.
    EXPECT_TRUE(registry.RegisterWindow(kOther, 815));
    Plug();
    device->Unplug();
    registry.UnregisterWindow(4711);
    registry.UnregisterWindow(815);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toLongLong(), 4711);
    EXPECT_TRUE(spy[0][2].toBool());
    EXPECT_FALSE(spy[1][2].toBool());
}

TEST_F(RegistryTest, PipePathsAreParsedStrictly)
{
    Plug();
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    const QString path = device->Config().path;
    // The pipe column holds what Pipe() must return: -1 stands for the device itself, opened
    // without a suffix. A suffix needs exactly two hex digits. A lenient number conversion would
    // take 0-1 as -1 and so mistake it for the device handle.
    const struct
    {
        QString suffix;
        int pipe; // -2: refused
    } cases[] = {
        {"", -1},
        {"\\PIPE_0x00", 0},
        {"\\PIPE_0x01", 1},
        {"\\PIPE_0x02", -2}, // the instrument has two endpoints
        {"\\PIPE_0x0", -2},
        {"\\PIPE_0x0x1", -2},
        {"\\PIPE_0x0-1", -2},
        {"\\PIPE_0x032", -2},
        {"\\PIPE_0x01 ", -2},
    };
    for (const auto& c : cases)
    {
        auto handle = registry.Open(path + c.suffix);
        if (c.pipe == -2)
            EXPECT_EQ(handle, nullptr) << qPrintable(c.suffix);
        else
        {
            ASSERT_NE(handle, nullptr) << qPrintable(c.suffix);
            EXPECT_EQ(handle->Pipe(), c.pipe);
        }
    }
    EXPECT_EQ(registry.Open(QStringLiteral("sim:nothing")), nullptr);
}

TEST_F(RegistryTest, PipesOpenExclusivelyAndCloseWithTheirHandle)
{
    Plug();
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    const QString pipe1 = device->Config().path + QStringLiteral("\\PIPE_0x01");
    auto handle = registry.Open(pipe1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(registry.Open(pipe1), nullptr);
    // Destroying the handle is the only release of the pipe here, so the next open succeeds only
    // if the destructor gives the pipe back.
    handle.reset();
    EXPECT_NE(registry.Open(pipe1), nullptr);
}

TEST_F(RegistryTest, RemovedDeviceFailsHandlesAndCompletesTheirTransfers)
{
    Plug();
    CZarvoUsbRegistry& registry = CZarvoUsbRegistry::Instance();
    auto deviceHandle = registry.Open(device->Config().path);
    auto pipe = registry.Open(device->Config().path + QStringLiteral("\\PIPE_0x01"));
    ASSERT_TRUE(deviceHandle && pipe);
    CZarvoUsbTransfer transfer;
    QByteArray buffer(16, '\0');
    EXPECT_EQ(pipe->SubmitRead(transfer, buffer.data(), buffer.size()), EZarvoUsbResult::Pending);
    // A transfer can be under way only once. The refused second submit must not disturb the first,
    // which is still pending and later ends with NoDevice.
    EXPECT_EQ(pipe->SubmitRead(transfer, buffer.data(), buffer.size()), EZarvoUsbResult::Busy);

    device.reset(); // gone without a word to the host
    // The read is checked after a poll of its handle. It has to end with a result, since a caller
    // waiting for a transfer that stays pending would wait for nothing.
    pipe->Poll();
    EXPECT_FALSE(transfer.IsPending());
    EXPECT_EQ(transfer.Result(), EZarvoUsbResult::NoDevice);
    EXPECT_FALSE(deviceHandle->IsDevicePresent());
    ZarvoUsbSetupPacket setup;
    // Both handles outlive the device, so each request must come back with a result and not reach
    // into the destroyed object.
    EXPECT_EQ(deviceHandle->ControlTransfer(setup, nullptr), EZarvoUsbResult::NoDevice);
    EXPECT_EQ(deviceHandle->DriverRequest(0x220018, 1), EZarvoUsbResult::NoDevice);
    // The same transfer object is submitted again after its completion: the answer is NoDevice and
    // no longer Busy.
    EXPECT_EQ(pipe->SubmitRead(transfer, buffer.data(), buffer.size()), EZarvoUsbResult::NoDevice);
}

TEST_F(RegistryTest, TransferNeverReportsMoreThanItsBuffer)
{
    CZarvoUsbTransfer transfer;
    QByteArray buffer(8, '\0');
    transfer.Start(1, true, buffer.data(), buffer.size());
    // The claimed 4096 bytes are cut to the 8 that the buffer holds, so a reader that trusts the
    // count stays inside its memory.
    transfer.Complete(EZarvoUsbResult::Ok, 4096);
    EXPECT_EQ(transfer.Transferred(), 8);
    transfer.Complete(EZarvoUsbResult::Cancelled, 0);
    EXPECT_EQ(transfer.Result(), EZarvoUsbResult::Ok) << "a completed transfer stays completed";
}

TEST_F(RegistryTest, WaitsRunOnTheProjectClockAndTheTimeScale)
{
    qint64 before = clock.MonotonicMs();
    EXPECT_FALSE(ZarvoUsbWait::Until([] { return false; }, 5000));
    // Exactly 5000 ms must pass on the project clock: the wait neither gives up early nor runs
    // over its limit.
    EXPECT_EQ(clock.MonotonicMs() - before, 5000);

    // The scale divides waiting times, so a pause of 2000 ms takes 2000 / 100 = 20 ms on the
    // clock.
    ZarvoClock::SetTimeScale(100.0);
    before = clock.MonotonicMs();
    ZarvoUsbWait::Pause(2000);
    EXPECT_EQ(clock.MonotonicMs() - before, 20);

    // The condition holds at the third poll, so the wait has to end before its scaled limit of
    // 5000 / 100 = 50 ms.
    int polls = 0;
    before = clock.MonotonicMs();
    EXPECT_TRUE(ZarvoUsbWait::Until([&] { return ++polls == 3; }, 5000));
    EXPECT_LT(clock.MonotonicMs() - before, 5000 / 100);
}

TEST_F(RegistryTest, WaitOnAStoppedManualClockStillEnds)
{
    // Without an idle function nothing in this test moves the manual clock, and a limit measured
    // on that clock alone would not be reached. The bound is therefore checked in real time, with
    // QElapsedTimer.
    ZarvoUsbWait::SetIdleFunction(nullptr);
    ZarvoClock::SetTimeScale(1000.0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ZarvoUsbWait::Until([] { return false; }, 5000));
    EXPECT_LT(timer.elapsed(), 2000);
}
