// The single-tube instrument over the simulated card as a compliance backend: the card plays the
// recording and delivers one half buffer per data tick while it acquires.
#include "ComplianceBackend.h"

#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "drivers/tube/CZarvoRunDriverTivan.h"
#include "drivers/tube/CZarvoTivanInternalTimer.h"
#include "runner/CZarvoProtocolEngine.h"
#include "tivan/TivanTestRig.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace
{
// Built on its family's test rig, whose set-up and tear-down start and stop the simulator; it is never run
// as a test of its own.
class CardBackend : public IComplianceBackend, private TivanTest
{
public:
    void TestBody() override {}

    // A tube held by hand under the capillary, fixed valves, a three-channel card playing four-channel
    // recordings without their first channel.
    ZarvoComplianceTraits Traits() const override
    {
        ZarvoComplianceTraits traits;
        traits.loader = false;
        traits.settableValves = false;
        traits.microstepping = false;
        traits.channels = 4;
        traits.instrumentChannels = 3;
        traits.recordingHeights = 0.25; // room in its twelve bits for a higher gain
        traits.pdGainIndex = 2;         // its photodiode takes indices 1 to 6, each doubling the gain
        traits.pdGainLowIndex = 1;
        traits.engineChannels = QStringList({"GRN", "RED", "YEL", "FSC"}); // the card scans four
        return traits;
    }

    void Start(const QString& recording) override
    {
        TivanTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(sim.SetSampleSource(recording.toLocal8Bit().constData()), 0);
        // The contract starts from a syringe at one end of its travel; the card's stands between them at
        // power-on, where a session's first pump reset finds it, so it starts at home as after that reset.
        sim.SetHomeSensor(1);
        m_instrument = std::make_unique<CZarvoInstrumentDriverTivan>();
    }

    void Stop() override
    {
        m_instrument.reset();
        if (sim.SetSampleSource)
            sim.SetSampleSource(nullptr);
        TivanTest::TearDown();
    }

    CZarvoInstrumentDriver& Instrument() override { return *m_instrument; }
    CZarvoManualClock& Clock() override { return clock; }

    void Advance(qint64 ms, CZarvoProtocolEngine* protocols) override
    {
        for (qint64 done = 0; done < ms; done += CZarvoRunDriverTivan::kDataTimerMs)
        {
            clock.Advance(CZarvoRunDriverTivan::kDataTimerMs);
            CZarvoRunDriverTivan* run = Run();
            if (run && run->IsAcquiring())
                sim.Deliver(1);
            if (run && run->GetDataTimerId() != 0)
                Fire(run, run->GetDataTimerId());
            if (TivanPositionTimerId() != 0)
                Fire(TivanPositionTimer(), TivanPositionTimerId());
            if (protocols)
                protocols->ServiceTick();
        }
    }

    bool IsAcquiring() override { return Run() && (Run()->IsAcquiring() || Run()->GetDataTimerId() != 0); }

    bool SimulatorTouched() override { return !sim.Log().empty(); }

    // No loader: nothing is ever loaded.
    QStringList LoadedPositions() override { return {}; }

private:
    static void Fire(QObject* target, int timerId)
    {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(target, &event);
    }

    CZarvoRunDriverTivan* Run() const
    {
        return m_instrument ? static_cast<CZarvoRunDriverTivan*>(m_instrument->GetRunDriver()) : nullptr;
    }

    std::unique_ptr<CZarvoInstrumentDriverTivan> m_instrument;
};
} // namespace

std::unique_ptr<IComplianceBackend> MakeCardBackend()
{
    return std::make_unique<CardBackend>();
}
