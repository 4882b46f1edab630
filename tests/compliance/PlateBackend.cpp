// The simulated plate instrument over USB as a compliance backend: the recording on its raw stream, the
// tray controller's moves taking instrument time.
#include "ComplianceBackend.h"

#include "files/ZarvoRawFormat.h"
#include "sim/common/CZarvoSimRecordingSource.h"
#include "usb/PlateTestRig.h"

namespace
{
// Built on its family's test rig, whose set-up and tear-down start and stop the simulator; it is never run
// as a test of its own.
class PlateBackend : public IComplianceBackend, private PlateTest
{
public:
    void TestBody() override {}

    ZarvoComplianceTraits Traits() const override
    {
        ZarvoComplianceTraits traits;
        traits.engineChannels = ZarvoRawFormat::ChannelNames(9);
        return traits;
    }

    void Start(const QString& recording) override
    {
        PlateTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(m_recording.Open(recording, &error)) << error.toStdString();
        stream.SetSource(&m_recording);
        tray.SetMotionMs(800);
        PlugWithDrivers();
    }

    void Stop() override { PlateTest::TearDown(); }

    CZarvoInstrumentDriver& Instrument() override { return *instrument; }
    CZarvoManualClock& Clock() override { return clock; }

    void Advance(qint64 ms, CZarvoProtocolEngine* protocols) override
    {
        // The rig's step is 10 ms.
        for (qint64 done = 0; done < ms; done += 10)
            StepInstrument(protocols ? *protocols : m_idle);
    }

    bool IsAcquiring() override
    {
        return (device && device->IsAcquisitionRunning()) || (run && run->GetDataTimerId() != 0);
    }

    // The device's arrival on the bus is not the driver's doing.
    bool SimulatorTouched() override
    {
        for (const ZarvoSimLogEntry& entry : device->Log())
            if (entry.kind != ZarvoSimLogEntry::Arrival)
                return true;
        return !tray.Commands().isEmpty();
    }

    QStringList LoadedPositions() override
    {
        QStringList positions;
        for (const QByteArray& command : tray.Commands())
            if (command.startsWith("@$LW"))
                positions << QString::fromLatin1(command.mid(4));
        return positions;
    }

private:
    CZarvoSimRecordingSource m_recording;
    CZarvoProtocolEngine m_idle;
};
} // namespace

std::unique_ptr<IComplianceBackend> MakePlateBackend()
{
    return std::make_unique<PlateBackend>();
}
