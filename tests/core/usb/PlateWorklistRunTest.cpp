// A worklist of wells run by the sequencer on the plate drivers over the simulated USB instrument: tray
// loads on the wire, acquisition from the raw stream through detection, and one data set per sample.
#include "PlateTestRig.h"

#include "demo/CZarvoDemoAssay.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoPersistenceEngine.h"
#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoSystem.h"
#include "protocols/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"
#include "sim/plate/CZarvoSimPlateGeneratorSource.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
struct Position
{
    int row;
    int column;
    QString sampleID;
    int replicates;
};

struct Sample
{
    QString position;
    QString sampleID;
    int events = 0;
    int appendResult = -1;
    QString plateID;
    QString runGuid;
    QString originalRunGuid;
};

class PlateWorklistTest;
PlateWorklistTest* g_run = nullptr;

class PlateWorklistTest : public PlateTest
{
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        // Late enough that a well never mixed counts as having stood for long.
        clock.Advance(qint64(1) << 30);
        tray.SetMotionMs(800);
        g_run = this;
    }

    void TearDown() override
    {
        if (session && assay)
        {
            assay->SetActiveFCSSession(nullptr);
            assay->GetPersistenceEngine()->CloseFCSSession(session, SessionFile().toUtf8().constData());
        }
        session = nullptr;
        if (assay)
            assay->Shutdown();
        assay.reset();
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        g_run = nullptr;
        PlateTest::TearDown();
        qunsetenv("ZARVO_ROOT");
    }

    QString SessionFile() const { return root.path() + "/plate.fcs"; }

    // The instrument, the demo assay on it and a worklist of the given wells, started.
    void Start(const std::vector<Position>& positions)
    {
        Connect();
        stream.SetSource(&generator);
        ASSERT_EQ(instrument->Initialize(), 0);
        ZarvoTivan96_RegisterLogWorklistMessageCallback(
            [](int, const char* text)
            {
                if (g_run)
                    g_run->lines << QString::fromLatin1(text).trimmed();
            });

        const int channels = run->GetSupportedNumChannels();
        ASSERT_GT(channels, 0);
        assay = std::make_unique<CZarvoDemoAssay>(ZarvoRawFormat::ChannelNames(channels == 14 ? 9 : 7), 1000);
        ASSERT_EQ(assay->Initialize(instrument.get()), 0);
        emit run->SignalSetLinearScale(10000);
        CZarvoEventDetection* detection = assay->GetEventDetectionEngine();
        detection->SetMasterChannel(channels - 1);
        detection->SetUpsamplingCutoffFrequency(1);
        detection->SetMasterThreshold(100);
        RegisterHost();

        auto owned = std::make_unique<CZarvoWorklist>();
        worklist = owned.get();
        assay->SetWorklist(owned.release());
        worklist->Create(CZarvoTray::ZarvoPlate96, 10);
        worklist->SetGeneralProperties(QStringLiteral("Plate"), 0, 1, true, false, 4, 0, 500, 1);
        CZarvoTray* plate = nullptr;
        worklist->GetTray(plate);
        ASSERT_NE(plate, nullptr);
        for (const Position& position : positions)
        {
            CZarvoSampleContainer* container = nullptr;
            ASSERT_EQ(plate->GetContainer(position.row, position.column, container), 0);
            ASSERT_NE(container, nullptr);
            container->SetAcquisitionState(true);
            container->SetSampleID(position.sampleID);
            container->SetNumReplicates(position.replicates);
        }
        adjustRow = positions.front().row;
        adjustColumn = positions.front().column;
        worklist->SetWorklistLoaded(true);
        worklist->StartLoadedWorklist(true);
        QObject::connect(assay->GetSequencer(), &CZarvoProtocol::EndOfProtocol,
                         [this](const QString&, const QString& text) { ends << text; });
        ASSERT_EQ(assay->GetProtocolEngine()->StartProtocol(assay->GetSequencer(), 0), 0);
    }

    // The host's answers: an operator who always goes on, a session opened on request, each sample appended.
    void RegisterHost()
    {
        assay->RegisterLoadSampleMsgCallback([](intptr_t) { return true; });
        assay->RegisterAdjustWellSelectionCallback(
            [](intptr_t, long& row, long& column)
            {
                row = g_run->adjustRow;
                column = g_run->adjustColumn;
                return true;
            });
        assay->RegisterStartNewSessionCallback(
            [](intptr_t, intptr_t& opened, intptr_t& csv)
            {
                CZarvoFCSSession* created = nullptr;
                if (g_run->assay->GetPersistenceEngine()->OpenFCSSession(
                        g_run->SessionFile().toUtf8().constData(), ZarvoCreate, created, false, false) != 0)
                    return false;
                g_run->session = created;
                opened = reinterpret_cast<intptr_t>(created);
                csv = 0;
                return true;
            });
        // The sample's number is the session's sample counter from here on, as in the main program.
        assay->RegisterSetSampleInfoCallback(
            [](intptr_t, long number, char* id, long, bool, float, float)
            {
                g_run->assay->SetSampleID(QString::fromLatin1(id));
                g_run->assay->SetSampleCounter(static_cast<int>(number));
            });
        assay->RegisterStartSamplingCallback([](intptr_t, intptr_t)
                                             { g_run->assay->GetActiveEventRepository()->ClearAllEvents(); });
        assay->RegisterSamplingRunCompleteCallback(
            [](intptr_t)
            {
                CZarvoDemoAssay* demo = g_run->assay.get();
                Sample sample;
                demo->GetCurrentWellNo(sample.position);
                demo->GetSampleID(sample.sampleID);
                sample.events = demo->GetActiveEventRepository()->GetNumEvents();
                sample.plateID = demo->GetPlateID();
                sample.runGuid = demo->GetRunGuid();
                sample.originalRunGuid = demo->GetOriginalRunGuid();
                sample.appendResult =
                    g_run->session ? demo->GetPersistenceEngine()->AppendFCSDataset(g_run->session, true) : 1;
                g_run->samples.push_back(sample);
            });
        assay->RegisterAbortProtocolCallback([](intptr_t) { ++g_run->abortCalls; });
        ZarvoDriverCallbacks::Instance().worklistAbort = [](intptr_t) { ++g_run->worklistAbortCalls; };
    }

    // Steps until the sequencer has ended, resuming its pauses; false after limitMs of instrument time.
    bool RunToEnd(qint64 limitMs)
    {
        CZarvoSequencerProtocol* sequencer = assay->GetSequencer();
        CZarvoProtocolEngine* protocols = assay->GetProtocolEngine();
        const qint64 start = clock.MonotonicMs();
        while (sequencer->GetStatus() != CZarvoProtocol::ProtocolIdle)
        {
            if (clock.MonotonicMs() - start > limitMs)
                return false;
            StepInstrument(*protocols);
            if (sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
                protocols->ResumeProtocol(sequencer);
        }
        return true;
    }

    QStringList EngineLog() const
    {
        QStringList entries;
        for (int i = 0; i < assay->GetNumLogEntries(); ++i)
        {
            int severity = 0;
            QString text;
            assay->GetLogEntry(i, severity, text);
            entries << text.mid(text.indexOf(" : ") + 3).trimmed();
        }
        return entries;
    }

    QTemporaryDir root;
    CZarvoSimPlateGeneratorSource generator{2000};
    std::unique_ptr<CZarvoDemoAssay> assay;
    CZarvoWorklist* worklist = nullptr; // owned by the assay
    CZarvoFCSSession* session = nullptr;
    long adjustRow = 1;
    long adjustColumn = 1;
    std::vector<Sample> samples;
    QStringList lines;
    QStringList ends;
    int abortCalls = 0;
    int worklistAbortCalls = 0;
};

// The values of a keyword in every data set of an FCS file, as its TEXT segments hold them.
QStringList KeywordValues(const QString& path, const QByteArray& keyword)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList values;
    for (qsizetype at = bytes.indexOf(keyword); at >= 0; at = bytes.indexOf(keyword, at + 1))
    {
        const qsizetype start = at + keyword.size();
        if (at == 0 || start >= bytes.size() || bytes[at - 1] != bytes[start])
            continue; // not a whole keyword between delimiters
        const qsizetype end = bytes.indexOf(bytes[start], start + 1);
        values << QString::fromLatin1(bytes.mid(start + 1, end - start - 1));
    }
    return values;
}

bool IsGuid(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    return form.match(text).hasMatch();
}
} // namespace

// A01 and B05 with two replicates: every well loaded on the tray controller, mixed, washed and sampled in
// order, three data sets with their sample names and the events of the raw stream.
TEST_F(PlateWorklistTest, WorklistOfWellsRunsIntoTheSession)
{
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "first", 1}, {2, 5, "second", 2}}));
    ASSERT_TRUE(RunToEnd(30 * 60 * 1000)) << lines.join("\n").toStdString();
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
    EXPECT_EQ(abortCalls, 0);

    EXPECT_EQ(lines.filter("Acquisition starting"),
              QStringList({"*** STATUS: Acquisition starting for well A1.",
                           "*** STATUS: Acquisition starting for well B5.",
                           "*** STATUS: Acquisition starting for well B5."}));
    EXPECT_EQ(lines.mid(lines.size() - 4),
              QStringList({"*** STATUS: Quick Clean Protocol started.",
                           "*** STATUS: Perform quick clean using tube T14.",
                           "*** STATUS: Quick Clean Protocol complete.", "*** STATUS: Worklist Complete."}));

    QStringList steps;
    for (const QString& entry : EngineLog())
        if (entry.contains("Begin") || entry.startsWith("Washing") || entry.startsWith("Mixing") ||
            entry.startsWith("Loading"))
            steps << entry;
    const QStringList expected = {
        "Washing capillary and mixer.",
        "Mixing Well A01, for 3 sec, Speed: high (2)",
        "Washing capillary and mixer.",
        "Begin Well A01",
        "Loading Well A01",
        "Washing capillary and mixer.",
        "Begin Well B05",
        "Mixing Well B05 ,for 3 sec, Speed: high (2) rpm",
        "Washing capillary and mixer.",
        "Loading Well B05",
        "Loading Well B05",
    };
    EXPECT_EQ(steps, expected);

    // The loads reached the tray controller itself: A01 for the adjust-settings look and its sample, B05
    // per replicate, the quick-clean tube at the end.
    QStringList loads;
    for (const QByteArray& command : tray.Commands())
        if (command.startsWith("@$LW"))
            loads << QString::fromLatin1(command);
    EXPECT_EQ(loads, QStringList({"@$LWA01", "@$LWA01", "@$LWB05", "@$LWB05", "@$LWT14"}));

    ASSERT_EQ(samples.size(), 3u);
    const QStringList names = {"first", "second-Rep 001", "second-Rep 002"};
    for (size_t i = 0; i < samples.size(); ++i)
    {
        EXPECT_EQ(samples[i].sampleID, names[int(i)]);
        EXPECT_EQ(samples[i].appendResult, 0);
        EXPECT_GT(samples[i].events, 100) << "sample " << i;
    }
    EXPECT_EQ(run->GetDataTimerId(), 0) << "no acquisition is left running";
    EXPECT_FALSE(device->IsAcquisitionRunning());
    assay->SetActiveFCSSession(nullptr);
    EXPECT_EQ(assay->GetPersistenceEngine()->CloseFCSSession(session, SessionFile().toUtf8().constData()), 0);
    session = nullptr;
}

// Three wells with raw recording on: every sample has its own recording, the first included, and every data
// set its own run GUID under the session's one plate GUID, whatever the engine held before.
TEST_F(PlateWorklistTest, EverySampleIsRecordedAndCarriesItsOwnRunGuid)
{
    EnableRAWDataFileGeneration(true);
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "first", 1}, {1, 2, "second", 1}, {1, 3, "third", 1}}));
    ASSERT_TRUE(RunToEnd(30 * 60 * 1000)) << lines.join("\n").toStdString();
    EnableRAWDataFileGeneration(false);
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
    ASSERT_EQ(samples.size(), 3u);
    assay->SetActiveFCSSession(nullptr);
    ASSERT_EQ(assay->GetPersistenceEngine()->CloseFCSSession(session, SessionFile().toUtf8().constData()), 0);
    session = nullptr;

    // Sample n is recorded as plate_000n; the adjust-settings look before the first sample, at counter 0,
    // has plate_0000. Each sample's second of acquisition fills some 34 blocks, the look a quarter of that.
    const QStringList recordings = QDir(root.path()).entryList({"plate_*.RAW"}, QDir::Files, QDir::Name);
    EXPECT_EQ(recordings,
              QStringList({"plate_0000.RAW", "plate_0001.RAW", "plate_0002.RAW", "plate_0003.RAW"}));
    for (const QString& name : recordings.mid(1))
    {
        QFile recording(root.filePath(name));
        ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
        EXPECT_TRUE(recording.read(4) == "RawD") << name.toStdString();
        EXPECT_GT(recording.size(), 25 * CZarvoRunDriverTivan96::kBlockBytes) << name.toStdString();
    }

    QStringList runs;
    for (const Sample& sample : samples)
    {
        EXPECT_TRUE(IsGuid(sample.plateID)) << sample.plateID.toStdString();
        EXPECT_TRUE(IsGuid(sample.runGuid)) << sample.runGuid.toStdString();
        EXPECT_EQ(sample.originalRunGuid, sample.runGuid);
        EXPECT_EQ(sample.plateID, samples.front().plateID);
        runs << sample.runGuid;
    }
    runs.removeDuplicates();
    EXPECT_EQ(runs.size(), 3);
    EXPECT_EQ(KeywordValues(SessionFile(), "ZRV$RUNGUID"),
              QStringList({samples[0].runGuid, samples[1].runGuid, samples[2].runGuid}));
    EXPECT_EQ(KeywordValues(SessionFile(), "ZRV$ORIGINALRUNGUID"),
              QStringList({samples[0].runGuid, samples[1].runGuid, samples[2].runGuid}));
    EXPECT_EQ(KeywordValues(SessionFile(), "$PLATEID"), QStringList(3, samples[0].plateID));
}

// The disk fills after the first sample: the run stops before the next one, the host hears why at once
// (engine log, worklist log, worklist-abort call-back) and the run ends stopped, never complete.
TEST_F(PlateWorklistTest, TooLittleDiskSpaceStopsTheRunAndSaysWhy)
{
    ZarvoSystem::Services services;
    services.freeBytes = [this](const QString&) -> qint64
    { return samples.empty() ? qint64(1) << 40 : qint64(9) << 20; };
    ZarvoSystem::SetServices(services);
    Start({{1, 1, "first", 1}, {1, 2, "second", 1}, {1, 3, "third", 1}});
    const bool ended = RunToEnd(30 * 60 * 1000);
    ZarvoSystem::ResetServices();
    ASSERT_TRUE(ended) << lines.join("\n").toStdString();

    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(ends, QStringList({"Worklist Stopped"}));
    EXPECT_EQ(worklistAbortCalls, 1);
    const QString reason = "Only 9 MB of free disk space left. System requires minimum of 10 MB free space to "
                           "append dataset. Quitting worklist.";
    EXPECT_EQ(assay->GetSequencer()->GetStopReason(), reason);
    EXPECT_TRUE(EngineLog().contains(reason));
    EXPECT_TRUE(lines.contains(reason));
    EXPECT_TRUE(lines.filter("Worklist Complete").isEmpty()) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.last(), "*** STATUS: Worklist Stopped.");
    EXPECT_EQ(lines.filter("Acquisition starting").size(), 1);
}
