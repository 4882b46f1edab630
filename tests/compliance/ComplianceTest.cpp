/*
 * Runs the same compliance tests against each instrument backend, with a generated recording as
 * its sample stream. Set-up makes the backend named by the test parameter and starts it on the
 * recording for its channel count. A test then connects the instrument, starts the engine on it
 * and runs protocols, in that order, since each step uses what the one before made. Time moves
 * through the backend's test clock.
 */
#include "ComplianceTest.h"

#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QHash>

std::vector<ZarvoComplianceBackend> ComplianceBackends()
{
    return {{"Playback", &MakePlaybackBackend},
            {"PlateOverUsb", &MakePlateBackend},
            {"SingleTubeCard", &MakeCardBackend}};
}

std::string BackendName(const ::testing::TestParamInfo<ZarvoComplianceBackend>& info)
{
    return info.param.name;
}

namespace
{
// One recording per channel count for the whole program: generating it costs more than a test. Its cells
// stand at the given fraction of the demo populations' heights.
QString Recording(int channels, double heights)
{
    static QTemporaryDir folder;
    static QHash<int, QString> written;
    // The channel count alone is the key, so the heights take effect when a count is first
    // requested and later requests get the same file.
    if (!written.contains(channels))
    {
        ZarvoRawGenerator::Options generate;
        generate.channels = channels;
        generate.pulses = ComplianceTest::kRecordingPulses;
        generate.eventRate = ComplianceTest::kRecordingEventRate;
        for (ZarvoRawGenerator::Population& population : generate.populations)
            for (double& height : population.medianHeights)
                height *= heights;
        const QString path = folder.filePath(QStringLiteral("cells%1.RAW").arg(channels));
        QString error;
        if (!ZarvoRawGenerator::WriteFiles(generate, path, QString(), nullptr, &error))
        {
            // A failed write is not stored, so the next request tries again; the empty path
            // returned here stops SetUp at its assertion.
            ADD_FAILURE() << error.toStdString();
            return QString();
        }
        written.insert(channels, path);
    }
    return written.value(channels);
}
} // namespace

void ComplianceTest::SetUp()
{
    ASSERT_TRUE(root.isValid());
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    backend = GetParam().make();
    traits = backend->Traits();
    const QString recording = Recording(traits.channels, traits.recordingHeights);
    ASSERT_FALSE(recording.isEmpty());
    // A fatal assertion inside Start returns from Start alone; this wrapper makes it end SetUp
    // too.
    ASSERT_NO_FATAL_FAILURE(backend->Start(recording));
}

// Runs even when SetUp stopped half-way, hence the null checks. The assay goes first because it
// was initialised with the backend's instrument.
void ComplianceTest::TearDown()
{
    if (assay)
        assay->Shutdown();
    assay.reset();
    if (backend)
        backend->Stop();
    backend.reset();
    qunsetenv("ZARVO_ROOT");
}

void ComplianceTest::ConnectInstrument()
{
    ASSERT_EQ(backend->Instrument().Connect(), 0);
    ASSERT_EQ(backend->Instrument().Initialize(), 0);
    ASSERT_NE(backend->Instrument().GetRunDriver(), nullptr);
}

int ComplianceTest::ForwardScatter() const
{
    // Forward scatter is listed last: with GRN, RED, YEL, FSC the index is 3.
    return static_cast<int>(traits.engineChannels.size()) - 1;
}

CZarvoRunDriver& ComplianceTest::Run()
{
    return *backend->Instrument().GetRunDriver();
}

// Needs ConnectInstrument first, because Run() dereferences the run driver.
void ComplianceTest::StartEngine(long acquireMs)
{
    assay = std::make_unique<CZarvoDemoAssay>(traits.engineChannels, acquireMs);
    ASSERT_EQ(assay->Initialize(&backend->Instrument()), 0);
    emit Run().SignalSetLinearScale(10000);
    CZarvoEventDetection* detection = assay->GetEventDetectionEngine();
    detection->SetMasterChannel(ForwardScatter());
    detection->SetUpsamplingCutoffFrequency(1);
    detection->SetMasterThreshold(100);
}

bool ComplianceTest::RunProtocol(const QString& name)
{
    CZarvoProtocol* protocol = nullptr;
    EXPECT_EQ(assay->FindProtocol(name, protocol), 0);
    if (!protocol)
        return false;
    EXPECT_EQ(assay->GetProtocolEngine()->StartProtocol(protocol, 0), 0);
    bool ran = false;
    // Gives the protocol at most 100 steps of 100 ms, 10 s of test time, to become idle.
    // Acquisition is sampled after each step, and one sighting is enough for a true result.
    for (int i = 0; i < 100 && protocol->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
    {
        backend->Advance(100, assay->GetProtocolEngine());
        ran = ran || backend->IsAcquiring();
    }
    EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::ProtocolIdle);
    return ran;
}
