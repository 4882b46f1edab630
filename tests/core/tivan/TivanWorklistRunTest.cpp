// A tube worklist on the single-tube instrument over the simulated card. The instrument takes its tube by
// hand and has no loader, so the sequencer refuses the worklist at its first tick without touching the
// card; the per-tube sampling protocol it would start runs on the card by itself.
#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriverTivan.h"
#include "drivers/CZarvoRunDriverTivan.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoPersistenceEngine.h"
#include "engine/ZarvoLibrary.h"
#include "protocols/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"
#include "tivan/TivanTestRig.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
int g_sampleInfoCalls = 0;
int g_samplingStarts = 0;
int g_samplesComplete = 0;
QStringList g_worklistLines;

class TivanWorklistTest : public TivanTest
{
protected:
    void SetUp() override
    {
        TivanTest::SetUp();
        g_sampleInfoCalls = g_samplingStarts = g_samplesComplete = 0;
        g_worklistLines.clear();
        ZarvoTivan96_RegisterLogWorklistMessageCallback(
            [](int, const char* text) { g_worklistLines << QString::fromLatin1(text).trimmed(); });
        instrument = std::make_unique<CZarvoInstrumentDriverTivan>();
        ASSERT_EQ(instrument->Connect(), 0);
        ASSERT_EQ(instrument->Initialize(), 0);
        run = dynamic_cast<CZarvoRunDriverTivan*>(instrument->GetRunDriver());
        ASSERT_NE(run, nullptr);
        const int channels = run->GetSupportedNumChannels();
        ASSERT_EQ(channels, 3);
        assay = std::make_unique<CZarvoDemoAssay>(QStringList({"GRN", "RED", "FSC"}), 1000);
        ASSERT_EQ(assay->Initialize(instrument.get()), 0);
        emit run->SignalSetLinearScale(10000);
        CZarvoEventDetection* detection = assay->GetEventDetectionEngine();
        detection->SetMasterChannel(channels - 1);
        detection->SetUpsamplingCutoffFrequency(1);
        detection->SetMasterThreshold(100);
        assay->RegisterLoadSampleMsgCallback([](intptr_t) { return true; });
        assay->RegisterSetSampleInfoCallback([](intptr_t, long, char*, long, bool, float, float)
                                             { ++g_sampleInfoCalls; });
        assay->RegisterStartSamplingCallback([](intptr_t, intptr_t) { ++g_samplingStarts; });
        assay->RegisterSamplingRunCompleteCallback([](intptr_t) { ++g_samplesComplete; });
        sim.ClearCommandLog();
    }

    void TearDown() override
    {
        if (assay)
            assay->Shutdown();
        assay.reset();
        instrument.reset();
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        TivanTest::TearDown();
    }

    // A worklist of tubes 1 and 3, loaded and started as the host does.
    void LoadTubeWorklist()
    {
        auto owned = std::make_unique<CZarvoWorklist>();
        CZarvoWorklist* worklist = owned.get();
        assay->SetWorklist(owned.release());
        worklist->Create(CZarvoTray::ZarvoPlate96, 10);
        worklist->SetGeneralProperties(QStringLiteral("Tubes"), 0, 1, true, false, 4, 0, 500, 1);
        CZarvoTray* tray = nullptr;
        worklist->GetTray(tray);
        ASSERT_NE(tray, nullptr);
        for (int tube : {1, 3})
        {
            CZarvoSampleContainer* container = nullptr;
            ASSERT_EQ(tray->GetContainer(0, tube, container), 0);
            ASSERT_NE(container, nullptr);
            container->SetAcquisitionState(true);
            container->SetSampleID(QStringLiteral("tube %1").arg(tube));
        }
        worklist->SetWorklistLoaded(true);
        worklist->StartLoadedWorklist(true);
    }

    // 100 ms of instrument time: two half buffers from the card (its rate is eight per second), the
    // driver's data tick and the protocol engine's tick.
    void Step()
    {
        clock.Advance(CZarvoRunDriverTivan::kDataTimerMs);
        if (run->IsAcquiring())
            sim.Deliver(1);
        if (run->GetDataTimerId() != 0)
        {
            QTimerEvent event(run->GetDataTimerId());
            QCoreApplication::sendEvent(run, &event);
        }
        assay->GetProtocolEngine()->ServiceTick();
    }

    static int CountOf(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<CZarvoInstrumentDriverTivan> instrument;
    CZarvoRunDriverTivan* run = nullptr;
    std::unique_ptr<CZarvoDemoAssay> assay;
};
} // namespace

// No loader to put a tube under the capillary: the sequencer ends at once, before any sample, and the
// card never starts acquiring.
TEST_F(TivanWorklistTest, SequencerRefusesATubeWorklistWithoutALoader)
{
    ASSERT_EQ(instrument->GetLoadDriver(), nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadTubeWorklist());
    CZarvoSequencerProtocol* sequencer = assay->GetSequencer();
    CZarvoProtocolEngine* protocols = assay->GetProtocolEngine();
    ASSERT_EQ(protocols->StartProtocol(sequencer, 0), 0);
    for (int i = 0; i < 50 && sequencer->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
        Step();
    EXPECT_EQ(sequencer->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_EQ(protocols->GetServicedProtocolCount(), 0);
    EXPECT_EQ(g_sampleInfoCalls, 0);
    EXPECT_EQ(g_samplingStarts, 0);
    EXPECT_EQ(g_samplesComplete, 0);
    EXPECT_TRUE(g_worklistLines.filter("Acquisition starting").isEmpty())
        << g_worklistLines.join("\n").toStdString();
    EXPECT_FALSE(run->IsAcquiring());
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 0);
}

// What the sequencer starts for each tube: the sampling protocol acquires from the card through detection
// into events, and stops the card at its end.
TEST_F(TivanWorklistTest, SamplingProtocolOfATubeAcquiresFromTheCard)
{
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(assay->FindProtocol(QStringLiteral("Sampling Protocol"), sampling), 0);
    ASSERT_NE(sampling, nullptr);
    CZarvoProtocolEngine* protocols = assay->GetProtocolEngine();
    ASSERT_EQ(protocols->StartProtocol(sampling, 0), 0);
    bool acquired = false;
    for (int i = 0; i < 100 && sampling->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
    {
        Step();
        acquired = acquired || run->IsAcquiring();
    }
    EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
    EXPECT_TRUE(acquired);
    EXPECT_FALSE(run->IsAcquiring());
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 1);
    EXPECT_GT(assay->GetActiveEventRepository()->GetNumEvents(), 10);
}

// Three tubes acquired one after the other into a session with raw recording on, the host numbering and
// appending each: each sample has its own recording, the first one included.
TEST_F(TivanWorklistTest, EverySampleOfASessionIsRecorded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EnableRAWDataFileGeneration(true);
    CZarvoPersistenceEngine* persistence = assay->GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    const QByteArray name = folder.filePath("tubes.fcs").toUtf8();
    ASSERT_EQ(persistence->OpenFCSSession(name.constData(), ZarvoCreate, session, false, false), 0);
    assay->SetActiveFCSSession(session);
    CZarvoProtocol* sampling = nullptr;
    ASSERT_EQ(assay->FindProtocol(QStringLiteral("Sampling Protocol"), sampling), 0);
    ASSERT_NE(sampling, nullptr);
    for (int sample = 0; sample < 3; ++sample)
    {
        assay->GetActiveEventRepository()->ClearAllEvents();
        assay->SetSampleCounter(sample + 1);
        ASSERT_EQ(assay->GetProtocolEngine()->StartProtocol(sampling, 0), 0);
        for (int i = 0; i < 100 && sampling->GetStatus() != CZarvoProtocol::ProtocolIdle; ++i)
            Step();
        ASSERT_EQ(sampling->GetStatus(), CZarvoProtocol::ProtocolIdle);
        EXPECT_EQ(persistence->AppendFCSDataset(session, true), 0);
    }
    EnableRAWDataFileGeneration(false);
    assay->SetActiveFCSSession(nullptr);
    EXPECT_EQ(persistence->CloseFCSSession(session, name.constData()), 0);

    const QStringList recordings = QDir(folder.path()).entryList({"tubes_*.RAW"}, QDir::Files, QDir::Name);
    EXPECT_EQ(recordings, QStringList({"tubes_0001.RAW", "tubes_0002.RAW", "tubes_0003.RAW"}));
    for (const QString& recording : recordings)
    {
        QFile file(folder.filePath(recording));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4) == "RawD") << recording.toStdString();
        EXPECT_GT(file.size(), 1024) << recording.toStdString();
    }
}
