// A whole worklist on the simulated instrument: recording playback through detection into a session file,
// the sequencer's lines in order, pause, resume and abort inside a well, and clogs in automation mode.
#include "demo/CZarvoDemoAssay.h"
#include "demo/CZarvoDemoRun.h"
#include "drivers/CZarvoInstrumentDriverDetached.h"
#include "drivers/CZarvoRunDriverDetached.h"
#include "engine/ZarvoLibrary.h"
#include "protocols/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
class WorklistRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(QDir(root.path()).mkpath("Samples"));
        CZarvoLibraryContext::Instance().Reset();
        ZarvoRawGenerator::Options generate;
        generate.pulses = 2000;
        generate.eventRate = 400.0;
        QString error;
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(generate, Recording(), QString(), nullptr, &error))
            << error.toStdString();
        options.recording = Recording();
        options.sessionFile = root.path() + "/run.fcs";
        options.acquireMs = 1000;
        options.positions = {{1, 1, "first", 1}, {2, 5, "second", 2}, {0, 3, "tube", 1}};
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
    QString Recording() const { return root.path() + "/Samples/cells.RAW"; }

    // The texts of the engine's log entries, in order, without their time and type.
    static QStringList EngineLog(CZarvoDemoAssay* engine)
    {
        QStringList entries;
        for (int i = 0; i < engine->GetNumLogEntries(); ++i)
        {
            int severity = 0;
            QString text;
            engine->GetLogEntry(i, severity, text);
            entries << text.mid(text.indexOf(" : ") + 3).trimmed();
        }
        return entries;
    }

    QTemporaryDir root;
    CZarvoDemoRun::Options options;
};

QJsonObject ReadSession(const QString& path)
{
#ifdef ZARVO_PYTHON3
    QProcess process;
    process.start(QStringLiteral(ZARVO_PYTHON3),
                  {QStringLiteral(ZARVO_FCS_READER), path, QStringLiteral("--json"), QStringLiteral("--values")});
    if (!process.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
#else
    (void)path;
    return {};
#endif
}
} // namespace

// A01, B05 with two replicates and tube T03: every position loaded, mixed, washed and sampled in order,
// the quick clean at the end, four data sets with their sample names and the events of their playback.
TEST_F(WorklistRunTest, WorklistRunsIntoTheSessionFile)
{
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    ASSERT_TRUE(run.Run(30 * 60 * 1000));
    EXPECT_EQ(run.Ends(), QStringList({"Worklist Complete"}));

    const QStringList positions = run.Lines().filter("Acquisition starting");
    EXPECT_EQ(positions, QStringList({"*** STATUS: Acquisition starting for tube T3.",
                                      "*** STATUS: Acquisition starting for well A1.",
                                      "*** STATUS: Acquisition starting for well B5.",
                                      "*** STATUS: Acquisition starting for well B5."}));
    const QStringList tail = run.Lines().mid(run.Lines().size() - 4);
    EXPECT_EQ(tail,
              QStringList({"*** STATUS: Quick Clean Protocol started.",
                           "*** STATUS: Perform quick clean using tube T14.",
                           "*** STATUS: Quick Clean Protocol complete.", "*** STATUS: Worklist Complete."}));

    // The adjust-settings preparation washes and mixes A01; then per position: wash, begin, mix when it
    // has stood too long (A01 has not), wash again after a mix, load; a replicate is only loaded again.
    QStringList steps;
    for (const QString& entry : EngineLog(run.Engine()))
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

    ASSERT_EQ(run.Samples().size(), 4u);
    const QStringList names = {"tube", "first", "second-Rep 001", "second-Rep 002"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(run.Samples()[i].sampleID, names[int(i)]);
        EXPECT_EQ(run.Samples()[i].appendResult, 0);
        EXPECT_GT(run.Samples()[i].events, 100);
    }
    ASSERT_EQ(run.CloseSession(), 0);

#ifdef ZARVO_PYTHON3
    const QJsonObject session = ReadSession(options.sessionFile);
    ASSERT_TRUE(session.value("valid").toBool())
        << QJsonDocument(session.value("errors").toArray()).toJson().toStdString();
    const QJsonArray datasets = session.value("datasets").toArray();
    ASSERT_EQ(datasets.size(), 4);
    std::vector<double> fscMeans;
    for (int i = 0; i < 4; ++i)
    {
        const QJsonObject dataset = datasets[i].toObject();
        EXPECT_EQ(dataset.value("keywords").toObject().value("ZRV$SAMPLEID").toString(), names[i]);
        EXPECT_EQ(dataset.value("tot").toInt(), run.Samples()[size_t(i)].events);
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

// A pause asked for inside a well takes effect before the next sample; resume goes on; an abort inside a
// well stops its acquisition and the playback, and is reported once.
TEST_F(WorklistRunTest, PauseResumeAndAbortInsideAWell)
{
    options.positions = {{1, 1, "a", 1}, {1, 2, "b", 1}, {1, 3, "c", 1}};
    options.autoResume = false;
    int pauses = 0;
    bool aborted = false;
    options.onStep = [&](CZarvoDemoRun& run)
    {
        CZarvoSequencerProtocol* sequencer = run.Engine()->GetSequencer();
        CZarvoProtocolEngine* protocols = run.Engine()->GetProtocolEngine();
        if (sequencer->GetStatus() == CZarvoProtocol::ProtocolSuspended)
        {
            ++pauses;
            // Paused before a sample: nothing is acquiring, and the worklist is put aside.
            EXPECT_EQ(sequencer->GetState(), 10);
            EXPECT_EQ(run.Instrument()->GetDetachedRunDriver()->GetDataTimerId(), 0);
            EXPECT_EQ(run.Engine()->GetActiveWorklist(), nullptr);
            protocols->ResumeProtocol(sequencer);
            EXPECT_EQ(run.Engine()->GetActiveWorklist(), run.Worklist());
            return;
        }
        if (sequencer->GetState() == 20 && run.Samples().size() == 1 && !aborted &&
            run.Instrument()->GetDetachedRunDriver()->IsEventDetectionOn())
        {
            aborted = true;
            EXPECT_EQ(protocols->AbortProtocol(sequencer), 0);
        }
    };
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    ASSERT_TRUE(run.Run(30 * 60 * 1000));
    EXPECT_TRUE(aborted);
    // After the adjust-settings protocol and after the first sample.
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(run.Samples().size(), 1u);
    EXPECT_EQ(run.Ends(), QStringList({"Aborting worklist run."}));
    CZarvoRunDriverDetached* driver = run.Instrument()->GetDetachedRunDriver();
    EXPECT_FALSE(driver->IsEventDetectionOn());
    EXPECT_EQ(driver->GetDataTimerId(), 0);
    EXPECT_EQ(run.Engine()->GetProtocolEngine()->GetServicedProtocolCount(), 0);
    EXPECT_EQ(EngineLog(run.Engine()).filter("Aborting worklist run.").size(), 1);
}

// A concentration below the worklist's clog threshold is a clog: in automation mode the first two start
// the quick clean and go on, the third in a row holds the run for the host.
TEST_F(WorklistRunTest, ClogsOfTheSimulatedInstrumentFollowTheWorklist)
{
    options.positions = {{1, 1, "a", 1}, {1, 2, "b", 1}, {1, 3, "c", 1}, {1, 4, "d", 1}};
    options.automation = true;
    options.clogOperation = 2;
    options.clogThreshold = 1e30;
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    EXPECT_FALSE(run.Run(20 * 60 * 1000)); // held, not ended
    CZarvoSequencerProtocol* sequencer = run.Engine()->GetSequencer();
    EXPECT_TRUE(sequencer->IsHolding());
    EXPECT_EQ(sequencer->GetConsecutiveClogs(), 3);
    EXPECT_EQ(run.Samples().size(), 3u);
    const QStringList log = EngineLog(run.Engine());
    EXPECT_EQ(log.filter("Clog detected in the last acquisition. Starting QuickClean.").size(), 2);
    EXPECT_EQ(
        log.filter("Clog detected for three sequential samples, the plate run is being aborted.").size(), 1);
    EXPECT_EQ(run.WorklistAbortCalls(), 1);
    EXPECT_EQ(run.Lines().filter("Perform quick clean").size(), 2);
    ASSERT_EQ(run.Engine()->GetProtocolEngine()->AbortProtocol(sequencer), 0);
}
