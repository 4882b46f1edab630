// A run of three samples through engine, persistence engine and session, checked with the independent FCS
// reader; and a disk that fills up while the third sample is appended.
#include "PersistenceTestRig.h"

#include "../files/FcsTestFiles.h"
#include "acq/CAcqBuffMgr.h"
#include "files/CZarvoFile.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>

using namespace persistence_test;

namespace
{
// Indexed by sample number, not from zero: sample 1 has 400 events, sample 3 has 900. Entry 0 only
// fills the unused slot.
constexpr int kEvents[] = {0, 400, 650, 900};

// Each test gets its own rig and so its own folder and engine, while the buffer pool belongs to
// the library's single context. That is why SetUp reaches the pool through the context and not
// through the rig.
struct SessionRun : ::testing::Test
{
    PersistenceRig rig;

    // One sample: the run driver starts its recording, the acquisition tick brings a buffer of raw
    // samples, the host fills in the events and the layout and appends the data set.
    int Acquire(CZarvoFCSSession* session, int sample)
    {
        // The counter is set before the append because the data set is later checked for it:
        // sample 2 must come back with ZRV$SAMPLECOUNTER 2 and the ID "Sample 2".
        rig.engine.SetSampleCounter(sample);
        CZarvoPersistenceEngine::PrepareRAWDataFile();
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        CAcqBuffer* buffer = pool->GetFreeBuffer();
        // Each sample gets a ramp with its own start, so a recording can be told from the others
        // by its first value: 200 for sample 2. The largest value is 3 * 100 + 603 = 903, well
        // within a short.
        for (int i = 0; i < 604; ++i)
            buffer->GetData()[i] = static_cast<short>(sample * 100 + i);
        buffer->SetCount(604);
        pool->QueueFilledBuffer(buffer);
        pool->ProducerStopped();
        // The tick is called by hand, so the buffer must already be queued and the producer
        // reported as stopped when it runs.
        CZarvoAssayEngine::DataAcqTimerProc();
        // Events and layout go in after the tick and right before the append, so the data set
        // holds exactly the generated values that Value() can give again later.
        rig.FillSample(sample, kEvents[sample]);
        rig.LayoutForSample(sample);
        return rig.persistence->AppendFCSDataset(session, true);
    }

    void SetUp() override
    {
        CZarvoLibraryContext::Instance().GetBufferPool()->SetConsumerActive(0, true);
        EnableRAWDataFileGeneration(true);
    }
};

// Flattens regions, gates and plots into one string, in index order, so two layouts can be
// compared with a single check. A region contributes only its name; its corners are not compared
// here, and the gate loop at the end of the reading test covers those.
QString LayoutText(CZarvoRegionGatingEngine& gating)
{
    QString text;
    for (int r = 0; r < CZarvoRegionGatingEngine::kMaxRegions; ++r)
    {
        CZarvoRegion* region = nullptr;
        // Slots that give an error or no region are passed over, so the text depends only on the
        // regions that exist.
        if (gating.GetRegionAt(r, region) == 0 && region)
        {
            QString name;
            region->GetName(name);
            text += name + ";";
        }
    }
    for (int g = 0; g < gating.GetGateCount(); ++g)
    {
        QString name;
        QString definition;
        gating.GetGateNameAndDef(g, name, definition);
        text += name + "=" + definition + ";";
    }
    for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        QString gate;
        gating.GetPlotGateName(p, gate);
        text += QString::number(gating.GetPlotType(p)) + gate + QString::number(gating.GetNumMarkersInPlot(p)) + ";";
    }
    return text;
}

// Writes the session once and then checks it along two paths: the independent reader judges the
// file, and the engine reads its own data set 2 back into a repository and layout that were
// overwritten in between.
TEST_F(SessionRun, ThreeSamplesMakeASessionTheIndependentReaderOpens)
{
    CZarvoFCSSession* session = rig.Open("run.fcs", ZarvoAppend);
    ASSERT_NE(session, nullptr);
    for (int sample = 1; sample <= 3; ++sample)
        ASSERT_EQ(Acquire(session, sample), 0) << sample;
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);

    // Recordings: one per sample, each starting with the header; the fourth was named, never started.
    for (int sample = 1; sample <= 3; ++sample)
    {
        // The number is padded to four digits, so sample 2 is looked up as run_0002.RAW.
        const QByteArray raw = ReadAll(rig.Path(QString("run_%1.RAW").arg(sample, 4, 10, QChar('0'))));
        // 1464 bytes in all. The 1200 bytes after the first 264 are 600 shorts, four fewer than
        // the 604 that were queued.
        ASSERT_EQ(raw.size(), 256 + 8 + 1200) << sample;
        EXPECT_TRUE(raw.startsWith("RawD1001 256   6      25       5NIR"));
        short first = 0;
        // Offset 264 is 256 + 8, where the ramp's first value must lie. Copying the two bytes
        // avoids reading a short through a pointer into a byte array.
        std::memcpy(&first, raw.constData() + 264, 2);
        EXPECT_EQ(first, sample * 100);
    }
    EXPECT_FALSE(QFile::exists(rig.Path("run_0004.RAW")));

    // Skipping leaves the test here, so without Python the recordings above have been checked but
    // the log block and the read-back below have not.
    if (!FcsReaderAvailable())
        GTEST_SKIP() << "Python 3 is not available for the independent FCS reader";
    const QJsonObject read = RunFcsReader(rig.Path("run.fcs"), {"--values"});
    ASSERT_TRUE(read["valid"].toBool()) << QJsonDocument(read["errors"].toArray()).toJson().toStdString();
    const QJsonArray datasets = read["datasets"].toArray();
    // Must stop the test on a mismatch, as the loop below and the log check index into this array.
    ASSERT_EQ(datasets.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const int sample = i + 1;
        const QJsonObject ds = datasets[i].toObject();
        const QJsonObject k = ds["keywords"].toObject();
        EXPECT_EQ(ds["header"].toObject()["version"].toString(), "FCS3.0");
        // Engine keywords, settings, regions, gates, plots, events.
        EXPECT_EQ(k["ZRV$SAMPLEID"].toString(), QString("Sample %1").arg(sample));
        EXPECT_EQ(k["ZRV$SAMPLECOUNTER"].toString().trimmed(), QString::number(sample));
        EXPECT_EQ(k["$P1G"].toString(), "1.000000");
        EXPECT_EQ(k["$TIMESTEP"].toString(), "0.000025");
        EXPECT_EQ(k["$CYTSN"].toString(), "N/A");
        EXPECT_TRUE(k.contains("ZRV$NREGIONS"));
        EXPECT_TRUE(k.contains("ZRV$NUMPLOTS"));
        // Either sign of a gate is enough: some keyword with the value "R0", or a key that starts
        // with ZRV$G.
        bool gateKeyword = false;
        for (auto it = k.begin(); it != k.end(); ++it)
            gateKeyword |= it.value().toString() == "R0" || it.key().startsWith("ZRV$G");
        EXPECT_TRUE(gateKeyword);
        EXPECT_EQ(ds["tot"].toInt(), kEvents[sample]);
        EXPECT_EQ(ds["par"].toInt(), kColumns);
        EXPECT_TRUE(ds["data_length_ok"].toBool());
        const QJsonArray values = ds["values"].toArray();
        ASSERT_EQ(values.size(), kEvents[sample]);
        // Every 37th event is a sample of the rows: for 400 events these are 0, 37 and so on up to
        // 370, eleven rows. The inner loop ends before kTime, so the time column is not compared.
        for (int e = 0; e < kEvents[sample]; e += 37)
            for (int p = 0; p < kTime; ++p)
                EXPECT_FLOAT_EQ(float(values[e].toArray()[p].toDouble()), rig.Value(sample, e, p)) << sample << " " << e;
    }
    // The log block, where the first data set's pointers say.
    const QByteArray bytes = ReadAll(rig.Path("run.fcs"));
    const QJsonObject first = datasets[0].toObject()["keywords"].toObject();
    // A missing or unreadable keyword converts to 0, which the check for a positive begin then
    // catches.
    const qint64 begin = first["ZRV$BEGINLOG"].toString().trimmed().toLongLong();
    const qint64 end = first["ZRV$ENDLOG"].toString().trimmed().toLongLong();
    ASSERT_GT(begin, 0);
    // The end pointer is one past the last log byte and equals the file size, so the log block is
    // the last thing in the file and end - begin is its length.
    EXPECT_EQ(end, bytes.size());
    const QByteArray log = bytes.mid(begin, end - begin);
    EXPECT_TRUE(log.contains("Data File Closed: " + rig.Utf8("run.fcs")));
    EXPECT_TRUE(log.contains("STATUS : Session Closed"));

    // Data set 2 read back: its events, regions, gates and plots.
    rig.FillSample(2, kEvents[2]);
    rig.LayoutForSample(2);
    // The expected text is taken from a freshly built sample 2 layout. Sample 7 with 3 events then
    // replaces it, so a read that restored nothing would show R7 and 3 events and fail.
    const QString layout = LayoutText(*rig.gating);
    rig.FillSample(7, 3);
    rig.LayoutForSample(7);
    session = rig.Open("run.fcs", ZarvoRead);
    // Data sets are counted from 0 here, so index 1 is the second one.
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, true), 0);
    EXPECT_EQ(LayoutText(*rig.gating), layout);
    ASSERT_EQ(rig.repository->GetNumEvents(), kEvents[2]);
    for (int e = 0; e < kEvents[2]; e += 13)
    {
        float* row = nullptr;
        ASSERT_EQ(rig.repository->GetEvent(e, row), 0);
        for (int p = 0; p < kTime; ++p)
            EXPECT_FLOAT_EQ(row[p], rig.Value(2, e, p));
    }
    CZarvoGate* gate = nullptr;
    rig.gating->FindGate("G2", gate);
    ASSERT_NE(gate, nullptr);
    int inside = 0;
    for (int e = 0; e < kEvents[2]; ++e)
    {
        float* row = nullptr;
        ASSERT_EQ(rig.repository->GetEvent(e, row), 0);
        const float x = row[kFsc];
        const float y = row[kSsc];
        // Works out membership from the row itself, with both edges included, so x = 200 and x =
        // 600 count as inside. This checks the restored rectangle and the gate results against
        // something other than the gating engine.
        const bool expected = x >= 200 && x <= 600 && y >= 0 && y <= 600;
        EXPECT_EQ(rig.repository->GetGateCondition(e, 0), expected) << e;
        inside += expected ? 1 : 0;
    }
    // Without this the loop could pass with every event outside, which would say nothing about the
    // gate.
    EXPECT_GT(inside, 0);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

// Fails the first large write to files whose path contains `part` once armed, as a full disk does.
struct FullDisk
{
    // Starts unarmed, so creating the object changes nothing until a test sets the flag.
    bool full = false;
    explicit FullDisk(const QString& part)
    {
        // The hook is static and the lambda holds this object's address, so the object must stay
        // where it is while installed; the destructor takes the hook out again.
        CZarvoFile::SetFaultHook([this, part](ZarvoFileStep step, const QString& path, qint64 bytes) {
            // While armed, each matching write above 1000 bytes is cut, not just one: 4000 bytes
            // become 2000. Writes of up to 1000 bytes and paths without the given part go through
            // whole.
            if (full && step == ZarvoFileStep::Write && path.contains(part) && bytes > 1000)
                return bytes / 2;
            return bytes;
        });
    }
    ~FullDisk() { CZarvoFile::SetFaultHook(nullptr); }
};

// The host is not set up to ask questions here, so the failed append ends the session at once
// instead of offering a retry.
TEST_F(SessionRun, ADiskFullDuringSampleThreeEndsTheChainAtSampleTwo)
{
    CZarvoFCSSession* session = rig.Open("full.fcs", ZarvoCreate);
    ASSERT_EQ(Acquire(session, 1), 0);
    ASSERT_EQ(Acquire(session, 2), 0);
    // The file's bytes after two good samples are the reference for what the failed third append
    // must leave behind.
    const QByteArray afterTwo = ReadAll(rig.Path("full.fcs"));
    {
        // The inner block limits the fault to the third append; when it closes, the hook is gone
        // and the later append can write.
        FullDisk disk("full.fcs");
        disk.full = true;
        EXPECT_EQ(Acquire(session, 3), 11);
    }
    EXPECT_FALSE(rig.persistence->IsSessionUsable(session));
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
    // Byte for byte the same: neither part of sample 3 nor a changed link in data set 2 may
    // remain.
    EXPECT_EQ(ReadAll(rig.Path("full.fcs")), afterTwo);
    if (FcsReaderAvailable())
    {
        const QJsonObject read = RunFcsReader(rig.Path("full.fcs"));
        EXPECT_TRUE(read["valid"].toBool());
        EXPECT_EQ(read["datasets"].toArray().size(), 2);
        EXPECT_EQ(read["trailing_bytes"].toInt(), 0);
        // Data set 2 must still say that nothing follows it. The value is compared with its
        // leading blanks, so the field's width is checked too.
        EXPECT_EQ(read["datasets"].toArray()[1].toObject()["keywords"].toObject()["$NEXTDATA"].toString(),
                  "         0");
    }
    // The failed append has already ended the session, so a normal close reports 1 instead of 0.
    EXPECT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 1);

    // Space is back: the engine appends sample 3 to the same file.
    session = rig.Open("full.fcs", ZarvoAppend);
    ASSERT_EQ(Acquire(session, 3), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    session = rig.Open("full.fcs", ZarvoRead);
    ASSERT_EQ(session->GetNumDatasets(), 3);
    // Index 2 is the appended sample, so 900 events are expected.
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 2, false), 0);
    EXPECT_EQ(rig.repository->GetNumEvents(), kEvents[3]);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

// With the host asking: "Retry" on a disk that is still full asks again; once space is freed the same
// session takes sample 3. "Close File" gives the session up with the chain ending at sample 2.
TEST_F(SessionRun, TheUserRetriesOnceSpaceIsFreed)
{
    // Both rounds share one rig and one folder, so what the first leaves behind is visible to the
    // second.
    for (const bool retry : {true, false})
    {
        rig.EnableHostQuestions(true);
        HostAnswers::Reset();
        const QString name = retry ? "retry.fcs" : "giveup.fcs";
        CZarvoFCSSession* session = rig.Open(name, ZarvoAppend);
        ASSERT_EQ(Acquire(session, 1), 0);
        ASSERT_EQ(Acquire(session, 2), 0);
        // In this mode the data sets go to a working copy under Samples and not to the named file,
        // so the fault has to match that folder.
        FullDisk disk("/Samples/");
        disk.full = true;
        // The first question is answered with Retry in both rounds; only the second answer
        // differs.
        HostAnswers::answers = {true, retry};
        // Space returns at the second question, in both rounds. The first retry therefore meets a
        // disk that is still full, while in the second round Close File must end the session with
        // 11 even though a retry would now succeed.
        HostAnswers::onQuestion = [&disk] {
            if (HostAnswers::messages.size() == 2)
                disk.full = false;
        };
        EXPECT_EQ(Acquire(session, 3), retry ? 0 : 11) << retry;
        ASSERT_EQ(HostAnswers::messages.size(), 2);
        EXPECT_TRUE(HostAnswers::messages[0].startsWith(
            "ERROR:: FCS dataset could not be written to the file due to insufficient disk space."));
        EXPECT_TRUE(HostAnswers::messages[0].endsWith("[Retry|Close File]"));
        const int expected = retry ? 3 : 2;
        if (retry)
        {
            EXPECT_EQ(session->GetNumDatasets(), 3);
            // The hook is still installed during this close, but it was disarmed at the second
            // question, so large writes pass.
            ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
        }
        else
        {
            EXPECT_FALSE(rig.persistence->IsSessionUsable(session));
            EXPECT_EQ(rig.persistence->CloseFCSSessionWithoutChanges(session), 0);
            // The target never received the session; its working copy ends cleanly at sample 2, and keeps the
            // note by which a later start offers it back.
            EXPECT_FALSE(QFile::exists(rig.Path(name)));
            const QStringList copies = QDir(rig.Path("Samples")).entryList({"Fennoxar*.FCS"}, QDir::Files);
            // Exactly one copy also shows that the first round's close left no working copy in the
            // folder.
            ASSERT_EQ(copies.size(), 1) << copies.join(",").toStdString();
            EXPECT_TRUE(QFile::exists(rig.Path("Samples/" + copies[0] + ".owner")));
            if (FcsReaderAvailable())
            {
                const QJsonObject read = RunFcsReader(rig.Path("Samples/" + copies[0]));
                EXPECT_TRUE(read["valid"].toBool());
                EXPECT_EQ(read["datasets"].toArray().size(), 2);
                EXPECT_EQ(read["trailing_bytes"].toInt(), 0);
            }
            // There is no target file in this round, so the check of the named file below applies
            // only after a retry.
            continue;
        }
        if (FcsReaderAvailable())
        {
            const QJsonObject read = RunFcsReader(rig.Path(name));
            EXPECT_TRUE(read["valid"].toBool());
            EXPECT_EQ(read["datasets"].toArray().size(), expected);
            EXPECT_EQ(read["datasets"].toArray()[2].toObject()["tot"].toInt(), kEvents[3]);
        }
    }
}
} // namespace
