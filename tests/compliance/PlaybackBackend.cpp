// The simulated playback instrument as a compliance backend: the recording copied into its "Samples"
// folder, and a tray link that keeps what was written to it.
#include "ComplianceBackend.h"

#include "demo/CZarvoSimulatedTimers.h"
#include "detached/DetachedTestRig.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoLoadDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/plate/CZarvoTrayComm.h"
#include "files/ZarvoRawFormat.h"
#include "runner/CZarvoProtocolEngine.h"

namespace
{
// The link without hardware, keeping every command line the loader sent, and its opening.
class CRecordingTrayComm : public CZarvoTrayComm
{
public:
    explicit CRecordingTrayComm(QStringList& written) : m_written(written) {}
    bool Open() override
    {
        m_written << QStringLiteral("(open)");
        return CZarvoTrayComm::Open();
    }
    int WriteString(const char* text) override
    {
        m_written << QString::fromLatin1(text);
        return CZarvoTrayComm::WriteString(text);
    }

private:
    QStringList& m_written;
};

// Built on its family's test rig, whose set-up and tear-down start and stop the simulator; it is never run
// as a test of its own.
class PlaybackBackend : public IComplianceBackend, private DetachedTest
{
public:
    void TestBody() override {}

    ZarvoComplianceTraits Traits() const override
    {
        ZarvoComplianceTraits traits;
        traits.settableLaserState = false;
        traits.microstepping = false;
        traits.pausesForNextRecording = true;
        traits.engineChannels = ZarvoRawFormat::ChannelNames(9);
        return traits;
    }

    void Start(const QString& recording) override
    {
        DetachedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::copy(recording, Samples("cells.RAW")));
        m_instrument = std::make_unique<CZarvoInstrumentDriverDetached>();
        m_instrument->GetDetachedLoadDriver()->SetTransport(new CRecordingTrayComm(m_written));
        m_instrument->GetDetachedRunDriver()->SetPlaybackPath(Samples("cells.RAW"));
    }

    void Stop() override
    {
        m_instrument.reset();
        DetachedTest::TearDown();
    }

    CZarvoInstrumentDriver& Instrument() override { return *m_instrument; }
    CZarvoManualClock& Clock() override { return clock; }

    void Advance(qint64 ms, CZarvoProtocolEngine* protocols) override
    {
        for (qint64 done = 0; done < ms; done += kStepMs)
        {
            clock.Advance(kStepMs);
            m_timers.RunDue(*m_instrument, protocols ? *protocols : m_idle, clock.MonotonicMs());
        }
    }

    bool IsAcquiring() override { return m_instrument->GetDetachedRunDriver()->GetDataTimerId() != 0; }

    bool SimulatorTouched() override
    {
        return !m_written.isEmpty() || m_instrument->GetDetachedRunDriver()->IsPlaybackFileOpen();
    }

    QStringList LoadedPositions() override
    {
        QStringList positions;
        for (const QString& line : std::as_const(m_written))
            if (line.startsWith(QLatin1String("@$LW")))
                positions << line.mid(4, 3);
        return positions;
    }

private:
    static constexpr int kStepMs = 10;
    std::unique_ptr<CZarvoInstrumentDriverDetached> m_instrument;
    QStringList m_written;
    CZarvoSimulatedTimers m_timers;
    CZarvoProtocolEngine m_idle;
};
} // namespace

std::unique_ptr<IComplianceBackend> MakePlaybackBackend()
{
    return std::make_unique<PlaybackBackend>();
}
