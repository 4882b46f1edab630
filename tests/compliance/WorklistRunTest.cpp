// The same worklist runs on every backend: positions loaded, mixed, washed and sampled in order into one
// session file, raw recordings and run GUIDs per sample, a full disk, pause, resume and abort, clogs in
// automation mode. An instrument without a loader refuses the worklist before any sample; its per-sample
// sampling protocol runs on every backend by itself.
#include "ComplianceTest.h"

#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

namespace
{
struct Position
{
    int row; // 0: a tube
    int column;
    QString sampleID;
    int replicates;
};

struct Sample
{
    QString position;
    QString sampleID;
    long events = 0;
    int appendResult = -1;
    QString plateID;
    QString runGuid;
    QString originalRunGuid;
};

struct WorklistOptions
{
    // Automation mode: the worklist is active from the start, and its clog handling applies.
    bool automation = false;
    int clogOperation = 0;
    double clogThreshold = 1.0;
};

class WorklistRunTest;
WorklistRunTest* g_run = nullptr;

class WorklistRunTest : public ComplianceTest
{
protected:
    void SetUp() override
    {
        ComplianceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Late enough that a position never mixed counts as having stood for long.
        backend->Clock().Advance(qint64(1) << 30);
        g_run = this;
    }

    void TearDown() override
    {
        EnableRAWDataFileGeneration(false);
        CloseSession();
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        ZarvoDriverCallbacks::Instance().worklistAbort = nullptr;
        g_run = nullptr;
        ComplianceTest::TearDown();
    }

    QString SessionFile() const { return root.path() + "/plate.fcs"; }
    CZarvoSequencerProtocol* Sequencer() const { return assay->GetSequencer(); }
    CZarvoProtocolEngine* Protocols() const { return assay->GetProtocolEngine(); }

    // The instrument, the demo engine on it with the host's answers, and a worklist of the positions,
    // started as the host starts it.
    void Start(const std::vector<Position>& positions, const WorklistOptions& options = WorklistOptions())
    {
        ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        ZarvoTivan96_RegisterLogWorklistMessageCallback(
            [](int, const char* text)
            {
                if (g_run)
                    g_run->lines << QString::fromLatin1(text).trimmed();
            });
        RegisterHost();

        auto owned = std::make_unique<CZarvoWorklist>();
        worklist = owned.get();
        assay->SetWorklist(owned.release());
        worklist->Create(CZarvoTray::ZarvoPlate96, 10);
        worklist->SetGeneralProperties(QStringLiteral("Plate"), 0, 1, true, false, 4, 0, 500, 1);
        CZarvoTray* tray = nullptr;
        worklist->GetTray(tray);
        ASSERT_NE(tray, nullptr);
        for (const Position& position : positions)
        {
            CZarvoSampleContainer* container = nullptr;
            ASSERT_EQ(tray->GetContainer(position.row, position.column, container), 0);
            ASSERT_NE(container, nullptr);
            container->SetAcquisitionState(true);
            container->SetSampleID(position.sampleID);
            container->SetNumReplicates(position.replicates);
        }
        adjustRow = positions.front().row;
        adjustColumn = positions.front().column;
        worklist->SetWorklistLoaded(true);
        worklist->StartLoadedWorklist(true);
        worklist->SetAutomaticClogDetection(
            static_cast<CZarvoWorklist::ZarvoAutomaticClog>(options.clogOperation));
        worklist->SetClogThreshold(options.clogThreshold);
        assay->SetAutomationMode(options.automation);
        if (options.automation)
            assay->SetActiveWorklist(worklist);
        QObject::connect(Sequencer(), &CZarvoProtocol::EndOfProtocol,
                         [this](const QString&, const QString& text) { ends << text; });
        ASSERT_EQ(Protocols()->StartProtocol(Sequencer(), 0), 0);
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
                ++g_run->sampleInfoCalls;
                g_run->assay->SetSampleID(QString::fromLatin1(id));
                g_run->assay->SetSampleCounter(static_cast<int>(number));
            });
        assay->RegisterStartSamplingCallback(
            [](intptr_t, intptr_t)
            {
                ++g_run->samplingStarts;
                g_run->assay->GetActiveEventRepository()->ClearAllEvents();
            });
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

    // Steps until the sequencer has ended, resuming its pauses unless told not to; false after limitMs of
    // instrument time. onStep runs after every step.
    bool RunToEnd(qint64 limitMs, const std::function<void()>& onStep = {}, bool autoResume = true)
    {
        const qint64 start = backend->Clock().MonotonicMs();
        while (Sequencer()->GetStatus() != CZarvoProtocol::ProtocolIdle)
        {
            if (backend->Clock().MonotonicMs() - start > limitMs)
                return false;
            backend->Advance(10, Protocols());
            acquired = acquired || backend->IsAcquiring();
            if (autoResume && Sequencer()->GetStatus() == CZarvoProtocol::ProtocolSuspended)
                Protocols()->ResumeProtocol(Sequencer());
            if (onStep)
                onStep();
        }
        return true;
    }

    // What an instrument without a loader answers to a worklist: the sequencer ends at once, before any
    // sample, and the instrument never starts acquiring.
    void ExpectRefused()
    {
        ASSERT_FALSE(traits.loader);
        EXPECT_EQ(backend->Instrument().GetLoadDriver(), nullptr);
        EXPECT_TRUE(RunToEnd(5000));
        EXPECT_EQ(Sequencer()->GetStatus(), CZarvoProtocol::ProtocolIdle);
        EXPECT_EQ(Protocols()->GetServicedProtocolCount(), 0);
        EXPECT_EQ(sampleInfoCalls, 0);
        EXPECT_EQ(samplingStarts, 0);
        EXPECT_TRUE(samples.empty());
        EXPECT_TRUE(lines.filter("Acquisition starting").isEmpty()) << lines.join("\n").toStdString();
        EXPECT_FALSE(acquired);
        EXPECT_TRUE(backend->LoadedPositions().isEmpty());
    }

    // The engine's log texts without their time and type.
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

    int CloseSession()
    {
        if (!session || !assay)
            return 0;
        assay->SetActiveFCSSession(nullptr);
        const int result =
            assay->GetPersistenceEngine()->CloseFCSSession(session, SessionFile().toUtf8().constData());
        session = nullptr;
        return result;
    }

    CZarvoWorklist* worklist = nullptr; // owned by the engine
    CZarvoFCSSession* session = nullptr;
    long adjustRow = 1;
    long adjustColumn = 1;
    std::vector<Sample> samples;
    QStringList lines;
    QStringList ends;
    int abortCalls = 0;
    int worklistAbortCalls = 0;
    int sampleInfoCalls = 0;
    int samplingStarts = 0;
    bool acquired = false;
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

// The session file as the independent reader sees it; empty without Python.
QJsonObject ReadSession(const QString& path)
{
#ifdef ZARVO_PYTHON3
    QProcess process;
    process.start(QStringLiteral(ZARVO_PYTHON3), {QStringLiteral(ZARVO_FCS_READER), path,
                                                  QStringLiteral("--json"), QStringLiteral("--values")});
    if (!process.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
#else
    (void)path;
    return {};
#endif
}
} // namespace

// Tube T03, A01 and B05 with two replicates: the tube first, every position loaded on the loader, mixed,
// washed and sampled in order, the quick clean at the end, four data sets with their sample names and the
// events of the recording, as the independent reader finds them in the session file.
TEST_P(WorklistRunTest, WorklistRunsIntoTheSessionFile)
{
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "first", 1}, {2, 5, "second", 2}, {0, 3, "tube", 1}}));
    if (!traits.loader)
        return ExpectRefused();
    ASSERT_TRUE(RunToEnd(30 * 60 * 1000)) << lines.join("\n").toStdString();
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
    EXPECT_EQ(abortCalls, 0);

    EXPECT_EQ(lines.filter("Acquisition starting"),
              QStringList({"*** STATUS: Acquisition starting for tube T3.",
                           "*** STATUS: Acquisition starting for well A1.",
                           "*** STATUS: Acquisition starting for well B5.",
                           "*** STATUS: Acquisition starting for well B5."}));
    EXPECT_EQ(lines.mid(lines.size() - 4),
              QStringList({"*** STATUS: Quick Clean Protocol started.",
                           "*** STATUS: Perform quick clean using tube T14.",
                           "*** STATUS: Quick Clean Protocol complete.", "*** STATUS: Worklist Complete."}));

    // The adjust-settings preparation washes and mixes A01; then per position: wash, begin, mix when it
    // has stood too long (A01 has not), wash again after a mix, load; a replicate is only loaded again.
    QStringList steps;
    for (const QString& entry : EngineLog())
        if (entry.contains("Begin") || entry.startsWith("Washing") || entry.startsWith("Mixing") ||
            entry.startsWith("Loading"))
            steps << entry;
    const QStringList expected = {
        "Washing capillary and mixer.",
        "Mixing Well A01, for 3 sec, Speed: high (2)",
        "Washing capillary and mixer.",
        "Begin Tube T03",
        "Mixing Tube T03, Time: 3, Speed: high (2)",
        "Washing capillary and mixer.",
        "Loading Tube T03",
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
    // The loads reached the loader's link: A01 for the adjust-settings look, each position, B05 per
    // replicate, the quick-clean tube at the end.
    EXPECT_EQ(backend->LoadedPositions(), QStringList({"A01", "T03", "A01", "B05", "B05", "T14"}));

    ASSERT_EQ(samples.size(), 4u);
    const QStringList names = {"tube", "first", "second-Rep 001", "second-Rep 002"};
    for (size_t i = 0; i < samples.size(); ++i)
    {
        EXPECT_EQ(samples[i].sampleID, names[int(i)]);
        EXPECT_EQ(samples[i].appendResult, 0);
        EXPECT_GT(samples[i].events, 100) << "sample " << i;
    }
    EXPECT_FALSE(backend->IsAcquiring()) << "no acquisition is left running";
    EXPECT_FALSE(Run().IsEventDetectionOn());
    ASSERT_EQ(CloseSession(), 0);

#ifdef ZARVO_PYTHON3
    const QJsonObject file = ReadSession(SessionFile());
    ASSERT_TRUE(file.value("valid").toBool())
        << QJsonDocument(file.value("errors").toArray()).toJson().toStdString();
    const QJsonArray datasets = file.value("datasets").toArray();
    ASSERT_EQ(datasets.size(), 4);
    std::vector<double> fscMeans;
    for (int i = 0; i < 4; ++i)
    {
        const QJsonObject dataset = datasets[i].toObject();
        EXPECT_EQ(dataset.value("keywords").toObject().value("ZRV$SAMPLEID").toString(), names[i]);
        EXPECT_EQ(dataset.value("tot").toInt(), samples[size_t(i)].events);
        EXPECT_TRUE(dataset.value("data_length_ok").toBool());
        double sum = 0.0;
        const QJsonArray values = dataset.value("values").toArray();
        for (const QJsonValue& event : values)
            sum += event.toArray().at(13).toDouble(); // FSC height
        fscMeans.push_back(values.isEmpty() ? 0.0 : sum / values.size());
    }
    // Every sample draws cells of its own from the recording: the mean forward scatter differs from sample to
    // sample, and stays between the medians of the smallest and the largest population.
    EXPECT_NE(fscMeans[1], fscMeans[2]);
    EXPECT_NE(fscMeans[2], fscMeans[3]);
    // Heights are on the linear scale of 10000 for 4096 units of eight raw counts.
    const double unit = 10000.0 / 4096.0 / 8.0;
    for (double mean : fscMeans)
    {
        EXPECT_GT(mean, 4000 * unit);
        EXPECT_LT(mean, 11000 * unit);
    }
#else
    GTEST_SKIP() << "Python 3 is not installed: the session file was not checked by the independent reader";
#endif
}

// Three wells with raw recording on: every sample has its own recording, the first included, and every data
// set its own run GUID under the session's one plate GUID.
TEST_P(WorklistRunTest, EverySampleIsRecordedAndCarriesItsOwnRunGuid)
{
    EnableRAWDataFileGeneration(true);
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "first", 1}, {1, 2, "second", 1}, {1, 3, "third", 1}}));
    if (!traits.loader)
        return ExpectRefused();
    ASSERT_TRUE(RunToEnd(30 * 60 * 1000)) << lines.join("\n").toStdString();
    EnableRAWDataFileGeneration(false);
    EXPECT_EQ(ends, QStringList({"Worklist Complete"}));
    ASSERT_EQ(samples.size(), 3u);
    ASSERT_EQ(CloseSession(), 0);

    // Sample n is recorded as plate_000n; the adjust-settings look before the first sample, at counter 0,
    // has plate_0000. Each sample's second of acquisition fills some 34 blocks of 32 KiB, the look a quarter.
    const QStringList recordings = QDir(root.path()).entryList({"plate_*.RAW"}, QDir::Files, QDir::Name);
    EXPECT_EQ(recordings,
              QStringList({"plate_0000.RAW", "plate_0001.RAW", "plate_0002.RAW", "plate_0003.RAW"}));
    for (const QString& name : recordings.mid(1))
    {
        QFile recording(root.filePath(name));
        ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
        EXPECT_TRUE(recording.read(4) == "RawD") << name.toStdString();
        EXPECT_GT(recording.size(), 25 * 32768) << name.toStdString();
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
TEST_P(WorklistRunTest, TooLittleDiskSpaceStopsTheRunAndSaysWhy)
{
    ZarvoSystem::Services services;
    services.freeBytes = [this](const QString&) -> qint64
    { return samples.empty() ? qint64(1) << 40 : qint64(9) << 20; };
    ZarvoSystem::SetServices(services);
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "first", 1}, {1, 2, "second", 1}, {1, 3, "third", 1}}));
    if (!traits.loader)
    {
        ExpectRefused();
        ZarvoSystem::ResetServices();
        return;
    }
    const bool ended = RunToEnd(30 * 60 * 1000);
    ZarvoSystem::ResetServices();
    ASSERT_TRUE(ended) << lines.join("\n").toStdString();

    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(ends, QStringList({"Worklist Stopped"}));
    EXPECT_EQ(worklistAbortCalls, 1);
    const QString reason =
        "Only 9 MB of free disk space left. System requires minimum of 10 MB free space to "
        "append dataset. Quitting worklist.";
    EXPECT_EQ(Sequencer()->GetStopReason(), reason);
    EXPECT_TRUE(EngineLog().contains(reason));
    EXPECT_TRUE(lines.contains(reason));
    EXPECT_TRUE(lines.filter("Worklist Complete").isEmpty()) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.last(), "*** STATUS: Worklist Stopped.");
    EXPECT_EQ(lines.filter("Acquisition starting").size(), 1);
}

// A pause asked for inside a well takes effect before the next sample; resume goes on; an abort inside a
// well stops its acquisition, and is reported once.
TEST_P(WorklistRunTest, PauseResumeAndAbortInsideAWell)
{
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "a", 1}, {1, 2, "b", 1}, {1, 3, "c", 1}}));
    if (!traits.loader)
        return ExpectRefused();
    int pauses = 0;
    bool aborted = false;
    const bool ended = RunToEnd(
        30 * 60 * 1000,
        [&]
        {
            if (Sequencer()->GetStatus() == CZarvoProtocol::ProtocolSuspended)
            {
                ++pauses;
                // Paused before a sample: nothing is acquiring, and the worklist is put aside.
                EXPECT_EQ(Sequencer()->GetState(), 10);
                EXPECT_FALSE(Run().IsEventDetectionOn());
                EXPECT_FALSE(backend->IsAcquiring());
                EXPECT_EQ(assay->GetActiveWorklist(), nullptr);
                Protocols()->ResumeProtocol(Sequencer());
                EXPECT_EQ(assay->GetActiveWorklist(), worklist);
                return;
            }
            if (Sequencer()->GetState() == 20 && samples.size() == 1 && !aborted &&
                Run().IsEventDetectionOn())
            {
                aborted = true;
                EXPECT_EQ(Protocols()->AbortProtocol(Sequencer()), 0);
            }
        },
        false);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(aborted);
    // After the adjust-settings protocol; playback pauses after the first sample as well, for the operator
    // to choose the next recording.
    EXPECT_EQ(pauses, traits.pausesForNextRecording ? 2 : 1);
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(ends, QStringList({"Aborting worklist run."}));
    EXPECT_FALSE(Run().IsEventDetectionOn());
    backend->Advance(500);
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_EQ(Protocols()->GetServicedProtocolCount(), 0);
    EXPECT_EQ(EngineLog().filter("Aborting worklist run.").size(), 1);
}

// A concentration below the worklist's clog threshold is a clog: in automation mode the first two start
// the quick clean and go on, the third in a row holds the run for the host.
TEST_P(WorklistRunTest, ClogsFollowTheWorklist)
{
    WorklistOptions options;
    options.automation = true;
    options.clogOperation = 2;
    options.clogThreshold = 1e30;
    ASSERT_NO_FATAL_FAILURE(Start({{1, 1, "a", 1}, {1, 2, "b", 1}, {1, 3, "c", 1}, {1, 4, "d", 1}}, options));
    if (!traits.loader)
        return ExpectRefused();
    EXPECT_FALSE(RunToEnd(20 * 60 * 1000)); // held, not ended
    EXPECT_TRUE(Sequencer()->IsHolding());
    EXPECT_EQ(Sequencer()->GetConsecutiveClogs(), 3);
    EXPECT_EQ(samples.size(), 3u);
    const QStringList log = EngineLog();
    EXPECT_EQ(log.filter("Clog detected in the last acquisition. Starting QuickClean.").size(), 2);
    EXPECT_EQ(
        log.filter("Clog detected for three sequential samples, the plate run is being aborted.").size(), 1);
    EXPECT_EQ(worklistAbortCalls, 1);
    EXPECT_EQ(lines.filter("Perform quick clean").size(), 2);
    ASSERT_EQ(Protocols()->AbortProtocol(Sequencer()), 0);
}

// What the sequencer starts for each sample, on its own: the sampling protocol acquires from the
// instrument through detection into events, and stops the acquisition at its end.
TEST_P(WorklistRunTest, SamplingProtocolAcquiresIntoEvents)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    EXPECT_TRUE(RunProtocol(QStringLiteral("Sampling Protocol")));
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_FALSE(Run().IsEventDetectionOn());
    EXPECT_GT(assay->GetActiveEventRepository()->GetNumEvents(), 10);
}

// Three samples acquired one after the other into a session with raw recording on, the host numbering and
// appending each: each sample has its own recording, the first one included.
TEST_P(WorklistRunTest, EverySampleOfASessionIsRecorded)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    EnableRAWDataFileGeneration(true);
    CZarvoPersistenceEngine* persistence = assay->GetPersistenceEngine();
    const QByteArray name = root.filePath("tubes.fcs").toUtf8();
    CZarvoFCSSession* tubes = nullptr;
    ASSERT_EQ(persistence->OpenFCSSession(name.constData(), ZarvoCreate, tubes, false, false), 0);
    assay->SetActiveFCSSession(tubes);
    for (int sample = 0; sample < 3; ++sample)
    {
        assay->GetActiveEventRepository()->ClearAllEvents();
        assay->SetSampleCounter(sample + 1);
        EXPECT_TRUE(RunProtocol(QStringLiteral("Sampling Protocol")));
        EXPECT_EQ(persistence->AppendFCSDataset(tubes, true), 0);
    }
    EnableRAWDataFileGeneration(false);
    assay->SetActiveFCSSession(nullptr);
    EXPECT_EQ(persistence->CloseFCSSession(tubes, name.constData()), 0);

    const QStringList recordings = QDir(root.path()).entryList({"tubes_*.RAW"}, QDir::Files, QDir::Name);
    EXPECT_EQ(recordings, QStringList({"tubes_0001.RAW", "tubes_0002.RAW", "tubes_0003.RAW"}));
    for (const QString& recording : recordings)
    {
        QFile file(root.filePath(recording));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4) == "RawD") << recording.toStdString();
        EXPECT_GT(file.size(), 1024) << recording.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, WorklistRunTest, ::testing::ValuesIn(ComplianceBackends()), BackendName);
