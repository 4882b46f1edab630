// Sessions opened and closed, data sets appended, rewritten, exported and read back, the result CSV file,
// and what failures leave behind.
#include "PersistenceTestRig.h"

#include "../files/FcsTestFiles.h"
#include "base/ZarvoAccessRights.h"
#include "sim/fixtures/ZarvoTestUsers.h"
#include "platform/ZarvoSystem.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFile.h"
#include "engine/CZarvoRAWDataFile.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWorkingCopies.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegion.h"
#include "worklist/CZarvoWorklist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace persistence_test;

namespace
{
// Regions, gates and plot layouts of the region-gating engine as one comparable text.
QString Layout(CZarvoRegionGatingEngine& gating)
{
    QString text;
    // Region slots may be empty, so all of them are tried and the slot number goes into the text:
    // the same region in another slot counts as a difference.
    for (int r = 0; r < CZarvoRegionGatingEngine::kMaxRegions; ++r)
    {
        CZarvoRegion* region = nullptr;
        if (gating.GetRegionAt(r, region) == 0 && region)
        {
            QString name;
            region->GetName(name);
            text += QStringLiteral("region %1 %2;").arg(r).arg(name);
        }
    }
    for (int g = 0; g < gating.GetGateCount(); ++g)
    {
        QString name;
        QString definition;
        gating.GetGateNameAndDef(g, name, definition);
        // Both values go in with one arg call, so a "%2" inside a gate name is not taken for the
        // place of the definition.
        text += QStringLiteral("gate %1=%2;").arg(name, definition);
    }
    for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        int x = 0;
        int y = 0;
        gating.GetDotPlotParams(p, x, y);
        QString gate;
        gating.GetPlotGateName(p, gate);
        // The gate name goes in last, so a percent sign in it cannot catch a later argument.
        text += QStringLiteral("plot %1 type %2 %3/%4 gate %5:").arg(p).arg(gating.GetPlotType(p)).arg(x).arg(y).arg(gate);
        for (int slot = 0; slot < CZarvoRegionGatingEngine::kMaxListEntries; ++slot)
        {
            QString marker;
            // Empty marker slots are skipped and their numbers are not written: two layouts with
            // the same markers in the same order compare equal even if the gaps differ.
            if (gating.GetMarkerName(p, slot, marker) == 0 && !marker.isEmpty())
                text += marker + QLatin1Char(',');
        }
        text += QLatin1Char(';');
    }
    return text;
}

// The TEXT keywords of the data set at offset, split by the FCS rules.
std::map<QByteArray, QByteArray> TextOf(const QByteArray& file, qint64 offset)
{
    ZarvoFcsFormat::Header header;
    QString reason;
    std::map<QByteArray, QByteArray> keywords;
    // An FCS header is 58 bytes: 10 for the version and six offsets of 8. If it cannot be parsed
    // the map stays empty, and a caller's at() then throws, which fails the test.
    if (ZarvoFcsFormat::ParseHeader(file.mid(offset, 58), ZarvoFcsFormat::ReadOptions(), header, reason) != 0)
        return keywords;
    // Header offsets count from the start of their own data set, hence the added offset. The end
    // is the last byte itself, hence the + 1: TEXT from 58 to 157 is 100 bytes.
    const QByteArray text = file.mid(offset + header.textBegin, header.textEnd - header.textBegin + 1);
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    // The first byte of TEXT is the delimiter; it is handed over separately and the splitting
    // starts behind it.
    ZarvoFcsFormat::SplitText(text.mid(1), text[0], false, pairs);
    // A keyword that occurs twice keeps its last value.
    for (const auto& pair : pairs)
        keywords[pair.keyword.text] = pair.value.text;
    return keywords;
}

// Each test gets its own rig, so sessions, files and the engine's state do not carry over from one
// test to the next.
struct PersistenceTest : ::testing::Test
{
    PersistenceRig rig;

    int AppendSample(CZarvoFCSSession* session, int sample, int events = 300, bool fcs30 = true)
    {
        // An append writes what the engine holds at that moment, so events and layout are set
        // first. Both stay in place afterwards, and several tests take the layout of the sample
        // appended last as their reference.
        rig.FillSample(sample, events);
        rig.LayoutForSample(sample);
        return rig.persistence->AppendFCSDataset(session, fcs30);
    }
};

TEST_F(PersistenceTest, FirstAndSecondDatasetsBeginAsTheSessionFileNeeds)
{
    CZarvoFCSSession* session = rig.Open("run.fcs", ZarvoCreate);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), session);
    ASSERT_EQ(AppendSample(session, 1), 0);
    QByteArray bytes = ReadAll(rig.Path("run.fcs"));
    // "FCS3.0" is padded to 10 characters and followed by the TEXT start, 58, right-justified in
    // 8: that makes ten spaces in between. TEXT thus begins right behind the header.
    EXPECT_TRUE(bytes.startsWith("FCS3.0          58"));
    // The first data set's TEXT opens with the log block's two offsets, ten digits each. They are
    // still zero while the session is open, and their fixed width leaves room to fill them in
    // without moving any byte.
    EXPECT_EQ(bytes.mid(58, 47), "/ZRV$BEGINLOG/0000000000/ZRV$ENDLOG/0000000000/");
    auto first = TextOf(bytes, 0);
    // Zero says that no data set follows.
    EXPECT_EQ(first.at("$NEXTDATA"), "         0");
    // The path's "/" became "\", so the value cannot end early.
    QString expectedName = rig.Path("run.fcs");
    expectedName.replace('/', '\\');
    EXPECT_EQ(first.at("$FIL"), expectedName.toLatin1());
    EXPECT_EQ(first.at("ZRV$DATASETNAME"), expectedName.toLatin1());
    EXPECT_EQ(first.at("ZRV$SAMPLEID"), "Sample 1");
    EXPECT_EQ(first.at("$P1G"), "1.000000");
    EXPECT_EQ(first.count("$SYS"), 1u);

    // The next data set starts exactly where the file ends now, so this size is the value the
    // first one's $NEXTDATA must take.
    const qint64 second = bytes.size();
    ASSERT_EQ(AppendSample(session, 2), 0);
    bytes = ReadAll(rig.Path("run.fcs"));
    // The second append goes back and changes the first data set. The number is padded to ten
    // characters, the width of the earlier zero, so nothing behind it shifts.
    EXPECT_EQ(TextOf(bytes, 0).at("$NEXTDATA"), QByteArray::number(second).rightJustified(10, ' '));
    // Only the file's first data set carries the log offsets; a later one begins with the analysis
    // offsets instead.
    EXPECT_EQ(bytes.mid(second + 58, 16), "/$BEGINANALYSIS/");
    EXPECT_EQ(TextOf(bytes, second).at("$NEXTDATA"), "         0");
    // The close takes the pointer by reference and nulls it, so the caller cannot go on with a
    // closed session.
    CZarvoFCSSession* closing = session;
    EXPECT_EQ(rig.persistence->CloseFCSSession(closing, nullptr), 0);
    EXPECT_EQ(closing, nullptr);
}

TEST_F(PersistenceTest, AnFcs20AppendWritesItsVersionAndKeepsTheRecording)
{
    // With the recording switched on, an append as FCS 2.0 must leave the pending name empty,
    // while the same append as FCS 3.0 sets one made from the session's file name.
    EnableRAWDataFileGeneration(true);
    CZarvoFCSSession* session = rig.Open("two.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 4, 50, false), 0);
    EXPECT_TRUE(ReadAll(rig.Path("two.fcs")).startsWith("FCS2.0    "));
    EXPECT_TRUE(CZarvoPersistenceEngine::GetRAWDataFile()->GetPendingName().isEmpty());
    ASSERT_EQ(AppendSample(session, 4, 50, true), 0);
    EXPECT_EQ(CZarvoPersistenceEngine::GetRAWDataFile()->GetPendingName(), rig.Path("two_0005.RAW"));
    rig.persistence->CloseFCSSession(session, nullptr);
}

// Data sets the engine writes as FCS 2.0 are read back with their events. A data set of another program
// that cannot be read is named in the engine's log with the reason.
TEST_F(PersistenceTest, Fcs20DatasetsReadBackAndRefusedOnesAreLoggedWithTheReason)
{
    CZarvoFCSSession* session = rig.Open("two.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 4, 50, false), 0);
    ASSERT_EQ(AppendSample(session, 5, 60, false), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    session = rig.Open("two.fcs", ZarvoRead);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->GetNumDatasets(), 2);
    // The later data set is read first, so the second read has to go back in the file and replace
    // 60 events by 50.
    for (const int index : {1, 0})
    {
        ASSERT_EQ(rig.persistence->ReadFCSDataset(session, index, true), 0)
            << index << rig.repository->GetLastReadProblem().toStdString();
        const int sample = 4 + index;
        // Index 0 was written with 50 events and index 1 with 60.
        ASSERT_EQ(rig.repository->GetNumEvents(), 50 + 10 * index);
        float* row = nullptr;
        // Event 49 exists in both data sets and is the last one of the shorter, so a read that
        // stops early or starts at a shifted offset shows here.
        ASSERT_EQ(rig.repository->GetEvent(49, row), 0);
        EXPECT_EQ(row[2], rig.Value(sample, 49, 2));
    }
    rig.persistence->CloseFCSSessionWithoutChanges(session);

    // The data are really floats. Only the $DATATYPE keyword is changed to "I", which is enough
    // for the reader to refuse the events.
    FcsTestDataset foreign = FloatDataset({"FSC-A", "SSC-A"}, 3, [](int e, int p) { return float(e + p); });
    for (auto& [keyword, value] : foreign.keywords)
    {
        if (keyword == "$DATATYPE")
            value = "I";
    }
    // Without the ZRV$ keywords the data set looks like one that this engine did not write.
    std::erase_if(foreign.keywords, [](const auto& kv) { return kv.first.startsWith("ZRV$"); });
    ASSERT_TRUE(WriteFile(rig.Path("other.fcs"), BuildFcsFile({foreign})));
    session = rig.Open("other.fcs", ZarvoRead);
    ASSERT_NE(session, nullptr);
    // Opening succeeds and only the read of the events fails, with its own code 10; the log names
    // the data set counted from 1, so index 0 is "data set 1".
    EXPECT_EQ(rig.persistence->ReadFCSDatasetEventRepository(session, 0), 10);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains("Events of data set 1 could not be read: integer data")) << log.toStdString();
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

// A writer that fails takes its data set back: the file is as before, and the session goes on.
TEST_F(PersistenceTest, AFailingWriterLeavesNoPartialDataset)
{
    CZarvoFCSSession* session = rig.Open("writer.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    const QByteArray before = ReadAll(rig.Path("writer.fcs"));
    // The writer's own code comes back from the append unchanged: 5 goes in and 5 is expected.
    rig.engine.beginWriteResult = 5;
    EXPECT_EQ(AppendSample(session, 2), 5);
    // Comparing all bytes also covers the first data set's $NEXTDATA, which a finished second
    // append would have changed.
    EXPECT_EQ(ReadAll(rig.Path("writer.fcs")), before);
    EXPECT_TRUE(rig.persistence->IsSessionUsable(session));
    rig.engine.beginWriteResult = 0;
    // The same session takes the same sample once the writer works again, and the count is 2, not
    // 3: the failed attempt was not counted.
    ASSERT_EQ(AppendSample(session, 2), 0);
    EXPECT_EQ(session->GetNumDatasets(), 2);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    // An independent reader checks the file where one is installed; without it the test rests on
    // the checks above.
    if (FcsReaderAvailable())
    {
        const QJsonObject read = RunFcsReader(rig.Path("writer.fcs"));
        EXPECT_TRUE(read["valid"].toBool());
        EXPECT_EQ(read["datasets"].toArray().size(), 2);
        // Bytes behind the last data set would be a remainder of the append that was taken back.
        EXPECT_EQ(read["trailing_bytes"].toInt(), 0);
    }
}

// Any other failure gives the session up, after taking the data set back; the caller's pointer stays a
// live object that refuses everything until it is closed.
TEST_F(PersistenceTest, AGivenUpSessionRefusesEverythingUntilClosed)
{
    // With host questions on, the error text arrives in HostAnswers::messages, where it can be
    // checked.
    rig.EnableHostQuestions(true);
    CZarvoFCSSession* session = rig.Open("given.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    const QByteArray before = ReadAll(rig.Path("given.fcs"));
    // An exception, unlike the writer's error code in the test before, costs the session: the
    // append returns 11 and the engine has no active session and no current data set (-1)
    // afterwards.
    rig.engine.throwInEndWrite = true;
    // The spy runs to the end of the test: giving up and the later close together may send the
    // signal only once.
    QSignalSpy closed(rig.persistence, &CZarvoPersistenceEngine::FCSSessionClosed);
    EXPECT_EQ(AppendSample(session, 2), 11);
    EXPECT_EQ(ReadAll(rig.Path("given.fcs")), before);
    ASSERT_EQ(HostAnswers::messages.size(), 1);
    EXPECT_TRUE(HostAnswers::messages[0].startsWith("ERROR::FCS dataset could not be written to the file."));
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
    EXPECT_EQ(rig.engine.GetCurrentDatasetNum(), -1);
    EXPECT_FALSE(rig.persistence->IsSessionUsable(session));
    rig.engine.throwInEndWrite = false;

    // Each of these calls must return 1 without an exception and without using the closed file.
    // The engine's fault is already switched off, so the refusal comes from the session's state
    // alone.
    EXPECT_EQ(rig.persistence->AppendFCSDataset(session, true), 1);
    EXPECT_EQ(rig.persistence->UpdateFCSDataset(session, 0), 1);
    EXPECT_EQ(rig.persistence->ReadFCSDataset(session, 0, true), 1);
    EXPECT_EQ(rig.persistence->ReadFCSDatasetNoEvents(session, 0), 1);
    EXPECT_EQ(rig.persistence->ReadFCSDatasetRegionsGates(session, 0), 1);
    EXPECT_EQ(rig.persistence->ReadFCSDatasetEventRepository(session, 0), 1);
    EXPECT_EQ(session->GetNumDatasets(), 0) << "closed on error, still an object";
    // The result repeats that the session had failed, yet the pointer is nulled: this call is what
    // ends the object's life for the caller.
    EXPECT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PersistenceTest, SessionsOfNoOneAreRefused)
{
    // This session lives on the test's stack and was not opened by the engine. The engine has to
    // recognise that by itself, since freeing it would break the program.
    CZarvoFCSSession foreign;
    CZarvoFCSSession* none = nullptr;
    for (CZarvoFCSSession* session : {none, &foreign})
    {
        EXPECT_EQ(rig.persistence->AppendFCSDataset(session, true), 1);
        EXPECT_EQ(rig.persistence->AppendFCSDatasetNoEvents(session), 1);
        EXPECT_EQ(rig.persistence->UpdateFCSDataset(session, 0), 1);
        EXPECT_EQ(rig.persistence->ReadFCSDataset(session, 0, false), 1);
        EXPECT_EQ(rig.persistence->ReadFCSDatasetEventRepository(session, 0), 1);
        CZarvoFCSSession* pointer = session;
        EXPECT_EQ(rig.persistence->CloseFCSSession(pointer, nullptr), 1);
        EXPECT_EQ(rig.persistence->CloseFCSSessionWithoutChanges(pointer), 1);
    }
}

TEST_F(PersistenceTest, AppendingToAReadSessionFailsWithoutWriting)
{
    CZarvoFCSSession* session = rig.Open("read.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    // Taken after the close, because closing still changes the file, for example by adding the
    // log.
    const QByteArray before = ReadAll(rig.Path("read.fcs"));
    session = rig.Open("read.fcs", ZarvoRead);
    ASSERT_NE(session, nullptr);
    // Only failure is required here, not a certain code; what counts is that the file keeps its
    // bytes.
    EXPECT_NE(AppendSample(session, 2), 0);
    EXPECT_EQ(ReadAll(rig.Path("read.fcs")), before);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, OpeningFailuresGiveOneAndNoSession)
{
    struct FailingSection : PersistEngine
    {
        int ExtractAssaySpecificSection(const QString&) override { return 2; }
    };
    // The pointer starts with a value that is not null, so the null after the first call proves
    // that a failed open sets it.
    CZarvoFCSSession* session = reinterpret_cast<CZarvoFCSSession*>(0x1);
    // 7 is no access mode, so the open fails before any file matters. The next calls fail for a
    // missing file that is to be read and for a null path.
    EXPECT_EQ(rig.persistence->OpenFCSSession(rig.Utf8("x.fcs"), ZarvoAccessMode(7), session, false, false), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(rig.persistence->OpenFCSSession(rig.Utf8("missing.fcs"), ZarvoRead, session, false, true), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(rig.persistence->OpenFCSSession(nullptr, ZarvoCreate, session, false, false), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
}

TEST_F(PersistenceTest, OpeningLogsTheSessionAndTheWorklist)
{
    CZarvoWorklist worklist;
    // The worklist's own name does not reach the log: the entry is made from the session's path
    // with the ending changed, so Plate.FCS gives Plate.ZWL.
    worklist.SetWorklistFileName("Temp file");
    rig.engine.SetActiveWorklist(&worklist);
    CZarvoFCSSession* session = rig.Open("Plate.FCS", ZarvoCreate);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains("Acquisition Session Started"));
    EXPECT_TRUE(log.contains("Worklist Filename: " + rig.Path("Plate.ZWL")));
    EXPECT_TRUE(log.contains("ACTION : Data File Created: " + rig.Path("Plate.FCS")));
    // The worklist is a local object, so the engine has to let go of it before this test returns.
    rig.engine.SetActiveWorklist(nullptr);
    rig.persistence->CloseFCSSession(session, nullptr);
}

// Closing checks the drives it writes: the target's and the one of the working copy and the rebuilt file.
TEST_F(PersistenceTest, CloseChecksTheDrivesItWrites)
{
    QStringList asked;
    ZarvoSystem::Services services;
    // Each question for free space is noted with its path. The answer, 2 to the power of 40 bytes,
    // is large enough that no close fails for space.
    services.freeBytes = [&asked](const QString& path) {
        asked << QDir::cleanPath(path);
        return qint64(1) << 40;
    };
    ZarvoSystem::SetServices(services);
    QDir(rig.root.path()).mkpath("out");

    CZarvoFCSSession* session = rig.Open("space.fcs", ZarvoAppend);
    ASSERT_EQ(AppendSample(session, 1), 0);
    rig.engine.SetDataModifiedFlag(false);
    // Questions asked while opening and appending do not count; from here on only the closes are
    // watched.
    asked.clear();
    // Nothing modified and no target: no check at all.
    CZarvoFCSSession* other = rig.Open("quiet.fcs", ZarvoCreate);
    EXPECT_EQ(rig.persistence->CloseFCSSession(other, nullptr), 0);
    EXPECT_TRUE(asked.isEmpty());

    // The target lies in another folder than the working files, so the two checks can be told
    // apart by their paths.
    EXPECT_EQ(rig.persistence->CloseFCSSession(session, rig.Utf8("out/space.fcs")), 0);
    // How often and in which order the drives are asked is left free; only the set of folders is
    // compared.
    asked.removeDuplicates();
    asked.sort();
    QStringList expected = {QDir::cleanPath(rig.Path("out")), QDir::cleanPath(rig.Path("Samples"))};
    expected.sort();
    EXPECT_EQ(asked, expected);
}

TEST_F(PersistenceTest, ShortSpaceAsksAndRetriesWithTheSameRequirement)
{
    // Shifting by 20 turns MB into bytes. 1339 MB is just one MB less than the 1340 this close
    // will need.
    qint64 free = qint64(1339) << 20;
    ZarvoSystem::Services services;
    services.freeBytes = [&free](const QString&) { return free; };
    ZarvoSystem::SetServices(services);
    rig.EnableHostQuestions(true);

    CZarvoFCSSession* session = rig.Open("big.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    // A 700,000,000-byte session needs 2 x 700,000,000 bytes (1,335 whole MB) + 5 MB.
    ASSERT_TRUE(QFile::resize(rig.Path("big.fcs"), 700000000));
    rig.engine.SetDataModifiedFlag(true);
    // One answer is prepared, and true stands for the first button, Retry.
    HostAnswers::answers = {true};
    // The space grows to 2000 MB while the question is open, so the second check passes with the
    // need still at 1340 MB. A second question would show up in the count below.
    HostAnswers::onQuestion = [&free] { free = qint64(2000) << 20; };
    EXPECT_EQ(rig.persistence->CloseFCSSession(session, rig.Utf8("big.fcs")), 0);
    ASSERT_EQ(HostAnswers::messages.size(), 1);
    EXPECT_TRUE(HostAnswers::messages[0].startsWith(
        "Only 1339 MB of free disk space left. System requires minimum of 1340 MB free space"));
    EXPECT_TRUE(HostAnswers::messages[0].endsWith("[Retry|Close File]"));
}

// A drive that cannot tell its free space closes the session on error and says so: not a success.
TEST_F(PersistenceTest, AnUnreachableDriveIsAFailedClose)
{
    ZarvoSystem::Services services;
    // A negative size means that the drive gave no answer, which is different from a full drive:
    // no retry is offered here, only the error.
    services.freeBytes = [](const QString&) { return qint64(-1); };
    ZarvoSystem::SetServices(services);
    rig.EnableHostQuestions(true);
    CZarvoFCSSession* session = rig.Open("gone.fcs", ZarvoAppend);
    ASSERT_EQ(AppendSample(session, 1), 0);
    // The close reports 1 but still ends the session: the pointer is null and the engine has no
    // active session, so the host is not left with one it cannot close.
    EXPECT_EQ(rig.persistence->CloseFCSSession(session, rig.Utf8("gone.fcs")), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
    ASSERT_EQ(HostAnswers::messages.size(), 1);
    EXPECT_TRUE(HostAnswers::messages[0].startsWith("ERROR:: Target drive could not be accessed."));
}

// An analysis that cannot be saved: the user's file stays as it was, and the Samples folder keeps only what
// the user is told of. A drive that does not answer (or a close without changes) leaves no copy there; a
// target that cannot be written leaves the finished file the message names, with no note (nothing a next
// start could finish: its data sets name the file they came from).
TEST_F(PersistenceTest, AnAnalysisThatCannotBeSavedLeavesOnlyWhatTheUserIsTold)
{
    CZarvoFCSSession* session = rig.Open("analysed.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    ASSERT_EQ(AppendSample(session, 2), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    // The user's file as the finished session left it; each of the three rounds must leave exactly
    // these bytes.
    const QByteArray before = ReadAll(rig.Path("analysed.fcs"));
    const QDir samples(ZarvoSystem::SamplesFolder());
    rig.EnableHostQuestions(true);
    // Unchanged closes without saving, DriveGone gets no answer about free space, and
    // FolderMissing passes that check but cannot write the target.
    enum class End
    {
        Unchanged,
        DriveGone,
        FolderMissing
    };
    for (const End end : {End::Unchanged, End::DriveGone, End::FolderMissing})
    {
        SCOPED_TRACE(int(end));
        // The messages are counted per round, so those of the round before have to go.
        HostAnswers::Reset();
        // The failing answer is in place before the session opens, so opening and rewriting must
        // still succeed and only the close may fail.
        if (end == End::DriveGone)
        {
            ZarvoSystem::Services services;
            services.freeBytes = [](const QString&) { return qint64(-1); };
            ZarvoSystem::SetServices(services);
        }
        session = rig.Open("analysed.fcs", ZarvoUpdate);
        ASSERT_NE(session, nullptr);
        rig.FillSample(2, 300);
        rig.LayoutForSample(9);
        // The rewrite is what creates the working copy in the Samples folder; the user's file is
        // not touched by it.
        ASSERT_EQ(rig.persistence->UpdateFCSDataset(session, 1), 0);
        // The copy and the note that lets a next start remove it, should this process die.
        const QStringList open = samples.entryList(QDir::Files);
        // The list is sorted by name, so the copy comes first and its note, the same name with
        // ".owner" added, second.
        ASSERT_EQ(open.size(), 2) << open.join(' ').toStdString();
        EXPECT_TRUE(open[1] == open[0] + QStringLiteral(".owner")) << open.join(' ').toStdString();
        if (end == End::Unchanged)
            EXPECT_EQ(rig.persistence->CloseFCSSessionWithoutChanges(session), 0);
        else
            EXPECT_NE(rig.persistence->CloseFCSSession(session, rig.Utf8("no/such/folder/analysed.fcs")), 0);
        // Takes the failing drive away again, so the next round starts with the default services.
        ZarvoSystem::SetServices({});
        EXPECT_EQ(ReadAll(rig.Path("analysed.fcs")), before);
        const QStringList left = samples.entryList(QDir::Files);
        // Two of the endings leave the Samples folder empty: both the copy and its note are gone.
        if (end != End::FolderMissing)
        {
            EXPECT_EQ(left.join(' ').toStdString(), "");
            continue;
        }
        // One file means that the note is gone but the finished copy stays, and the message has to
        // give its full path so that the user can find it.
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        ASSERT_EQ(HostAnswers::messages.size(), 1);
        EXPECT_TRUE(HostAnswers::messages[0].contains("local file:\n" + samples.filePath(left[0])))
            << HostAnswers::messages[0].toStdString();
        // A copy without a note is not picked up as unfinished work, so a next start neither
        // offers nor removes it.
        EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
        QFile::remove(samples.filePath(left[0]));
    }
}

TEST_F(PersistenceTest, TheLogBlockNamesTheTargetOnlyWhenItIsAnotherFile)
{
    // "Case.fcs" differs from the session's "case.fcs" only in upper and lower case and counts as
    // the same file; "Other.fcs" is a different one.
    for (const bool sameName : {true, false})
    {
        const QString name = sameName ? "Case.fcs" : "Other.fcs";
        // In the second round the file already exists from the first, and the append mode adds one
        // more data set to it.
        CZarvoFCSSession* session = rig.Open("case.fcs", ZarvoAppend);
        ASSERT_EQ(AppendSample(session, 1), 0);
        ASSERT_EQ(rig.persistence->CloseFCSSession(session, rig.Utf8(name)), 0);
        const QByteArray bytes = ReadAll(rig.Path(name));
        // The search tells upper from lower case, so the entry written for "case.fcs" at opening
        // is not mistaken for one that names "Case.fcs".
        EXPECT_EQ(bytes.contains(("Data File Created: " + rig.Path(name)).toUtf8()), !sameName) << sameName;
        // The closing entry names the file that was open, not the target, in both rounds.
        EXPECT_TRUE(bytes.contains(("Data File Closed: " + rig.Path("case.fcs")).toUtf8()));
        EXPECT_TRUE(bytes.contains("Session Closed"));
    }
}

TEST_F(PersistenceTest, ARewriteReplacesTheDatasetAtClose)
{
    CZarvoFCSSession* session = rig.Open("upd.fcs", ZarvoAppend);
    for (int sample = 1; sample <= 3; ++sample)
        ASSERT_EQ(AppendSample(session, sample), 0);
    // Data set 2 (index 1) gets the layout of another sample.
    rig.FillSample(2, 300);
    rig.LayoutForSample(9);
    // The layout as text is the reference for all later comparisons, because each read replaces
    // the engine's regions and gates.
    const QString changed = Layout(*rig.gating);
    // The index counts from 0 but the log entry from 1: index 1 is reported as sample# 2.
    ASSERT_EQ(rig.persistence->UpdateFCSDataset(session, 1), 0);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains("Sample settings were changed for sample# 2"));
    EXPECT_TRUE(session->GetModifiedFlag());

    // Within the open session a read must already give the rewritten version, although the file
    // itself is rebuilt only at the close.
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, true), 0);
    EXPECT_EQ(Layout(*rig.gating), changed);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);

    session = rig.Open("upd.fcs", ZarvoRead);
    // Still three data sets: the new version took the place of the old one and was not added at
    // the end.
    ASSERT_EQ(session->GetNumDatasets(), 3);
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, false), 0);
    EXPECT_EQ(Layout(*rig.gating), changed);
    // The data set behind the rewritten one moves in the rebuilt file, so it is read too and must
    // not have taken over the changed layout.
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 2, false), 0);
    EXPECT_NE(Layout(*rig.gating), changed);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, AFailedRewriteIsForgotten)
{
    CZarvoFCSSession* session = rig.Open("forget.fcs", ZarvoAppend);
    ASSERT_EQ(AppendSample(session, 1), 0);
    ASSERT_EQ(AppendSample(session, 2), 0);
    // Sample 2 was appended last, so the engine still holds the layout that index 1 has in the
    // file.
    const QString original = Layout(*rig.gating);
    rig.LayoutForSample(7);
    rig.engine.beginWriteResult = 3;
    EXPECT_EQ(rig.persistence->UpdateFCSDataset(session, 1), 3);
    // A failed rewrite must not mark the session as modified, or the close would rebuild the file
    // for nothing.
    EXPECT_FALSE(session->GetModifiedFlag());
    rig.engine.beginWriteResult = 0;
    // Refused without touching the session.
    EXPECT_EQ(rig.persistence->UpdateFCSDatasetNoEvents(session, 0), 1);
    EXPECT_FALSE(session->GetModifiedFlag());
    // The read has to fetch the data set from the file again and not from the version that failed
    // halfway.
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, false), 0);
    EXPECT_EQ(Layout(*rig.gating), original);
    // The failed version left nothing in the way of the next one.
    rig.FillSample(2, 300);
    rig.LayoutForSample(7);
    const QString changed = Layout(*rig.gating);
    ASSERT_EQ(rig.persistence->UpdateFCSDataset(session, 1), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    // The rebuilt file must hold no remains of the failed version, which an independent reader
    // would stumble over.
    if (FcsReaderAvailable())
    {
        EXPECT_TRUE(RunFcsReader(rig.Path("forget.fcs"))["valid"].toBool());
    }
    session = rig.Open("forget.fcs", ZarvoRead);
    ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, false), 0);
    EXPECT_EQ(Layout(*rig.gating), changed);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, ExportReplacesTheTargetOnlyWhenComplete)
{
    const QString target = rig.Path("export/current.fcs");
    QDir(rig.root.path()).mkpath("export");
    // An earlier export with known content stands at the target, so each failed attempt can be
    // checked against it.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    rig.FillSample(3, 120);
    rig.LayoutForSample(3);

    // An error code from the writer is passed on as the result, 4 here.
    rig.engine.beginWriteResult = 4;
    EXPECT_EQ(rig.persistence->ExportDatasetToFCS(target), 4);
    EXPECT_EQ(ReadAll(target), "earlier export");
    rig.engine.beginWriteResult = 0;
    rig.engine.throwInEndWrite = true;
    // An exception passes through to the caller, unlike in an append, where it becomes a result
    // code and a message. The target must survive this way out as well.
    EXPECT_THROW(rig.persistence->ExportDatasetToFCS(target), std::runtime_error);
    EXPECT_EQ(ReadAll(target), "earlier export");
    // The export is written under another name first; this shows that no such file is left in the
    // folder after either failure.
    EXPECT_EQ(QDir(rig.Path("export")).entryList(QDir::Files), QStringList{"current.fcs"});
    rig.engine.throwInEndWrite = false;

    ASSERT_EQ(rig.persistence->ExportDatasetToFCS(target), 0);
    const QByteArray bytes = ReadAll(target);
    auto text = TextOf(bytes, 0);
    QString name = target;
    // The value separator is "/", so the path is stored with backslashes, as for a session's data
    // sets.
    name.replace('/', '\\');
    EXPECT_EQ(text.at("$FIL"), name.toLatin1());
    // $TOT is padded with blanks, so it is trimmed before the comparison with the 120 events.
    EXPECT_EQ(text.at("$TOT").trimmed(), "120");
    EXPECT_EQ(QDir(rig.Path("export")).entryList(QDir::Files), QStringList{"current.fcs"});
    if (FcsReaderAvailable())
    {
        const QJsonObject read = RunFcsReader(target);
        EXPECT_TRUE(read["valid"].toBool());
        EXPECT_TRUE(read["datasets"].toArray()[0].toObject()["data_length_ok"].toBool());
    }
}

TEST_F(PersistenceTest, ASettingsDatasetCarriesTheAssaySectionBehindIt)
{
    rig.engine.sectionText = "assay section text";
    CZarvoFCSSession* session = nullptr;
    // The true behind the session pointer opens a settings session, which does not become the
    // engine's active one.
    ASSERT_EQ(rig.persistence->OpenFCSSession(rig.Utf8("set.zst"), ZarvoCreate, session, true, false), 0);
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr) << "a settings session is not the engine's";
    // Ten events are in memory on purpose: the data set must leave them out.
    rig.FillSample(1, 10);
    rig.LayoutForSample(1);
    ASSERT_EQ(rig.persistence->AppendFCSDatasetNoEvents(session), 0);
    const QByteArray bytes = ReadAll(rig.Path("set.zst"));
    auto text = TextOf(bytes, 0);
    EXPECT_TRUE(bytes.mid(58).startsWith("/ZRV$ANALYSISSETUPBEGIN/"));
    const qint64 begin = text.at("ZRV$ANALYSISSETUPBEGIN").trimmed().toLongLong();
    const qint64 end = text.at("ZRV$ANALYSISSETUPEND").trimmed().toLongLong();
    // Here the end is the position behind the last byte, unlike the end of TEXT: the 18 characters
    // of the section give end = begin + 18, which is also the file's size.
    EXPECT_EQ(bytes.mid(begin, end - begin), "assay section text");
    EXPECT_EQ(end, bytes.size());
    EXPECT_EQ(text.at("$PAR").trimmed(), "4");
    // Bytes 26 to 41 of the header are the start and end of DATA, behind 10 bytes of version and
    // two 8-byte TEXT offsets. Both are 0 without events.
    EXPECT_EQ(bytes.mid(26, 16), "       0       0") << "no DATA";
    EXPECT_EQ(text.at("$P4G"), "0.000000");
    // The parameter keywords stop at $PAR: with 4 parameters there is a $P4G but no $P5G.
    EXPECT_EQ(text.count("$P5G"), 0u);
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, ReadingBackRestoresTheDatasetAndEvaluatesOnRequest)
{
    CZarvoFCSSession* session = rig.Open("read.fcs", ZarvoCreate);
    // The three data sets get 250, 300 and 350 events, so the event count alone tells which one
    // was read.
    for (int sample = 1; sample <= 3; ++sample)
        ASSERT_EQ(AppendSample(session, sample, 200 + 50 * sample), 0);
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);

    // Builds sample 2 once more in memory to learn the layout and the number of events in gate 0
    // that reading index 1 should give.
    rig.FillSample(2, 300);
    rig.LayoutForSample(2);
    const QString layout = Layout(*rig.gating);
    int inGate = 0;
    for (int i = 0; i < 300; ++i)
        inGate += rig.repository->GetGateCondition(i, 0) ? 1 : 0;
    // With no event in the gate, reading with and without evaluation would give the same count and
    // the test would prove nothing.
    ASSERT_GT(inGate, 0);

    for (const bool evaluate : {false, true})
    {
        // Rows reused by the read keep whatever bits they had: none here, so only an evaluation sets them.
        for (int i = 0; i < 300; ++i)
        {
            rig.repository->ClearAllRegionConditions(i);
            rig.repository->ClearAllGateConditions(i);
        }
        // Other, fewer events go into the repository, so the 300 found afterwards must come from
        // the file.
        rig.FillSample(9, 5);
        rig.gating->SetEventRepository(rig.repository);
        session = rig.Open("read.fcs", ZarvoRead);
        ASSERT_EQ(rig.persistence->ReadFCSDataset(session, 1, evaluate), 0);
        EXPECT_EQ(rig.engine.GetCurrentDatasetNum(), 1);
        QString id;
        rig.engine.GetSampleID(id);
        EXPECT_EQ(id, "Sample 2");
        ASSERT_EQ(rig.repository->GetNumEvents(), 300);
        EXPECT_EQ(Layout(*rig.gating), layout);
        int counted = 0;
        for (int i = 0; i < 300; ++i)
            counted += rig.repository->GetGateCondition(i, 0) ? 1 : 0;
        // Without evaluation the events are loaded but no gate bit is set; with it the count must
        // match the one worked out in memory.
        EXPECT_EQ(counted, evaluate ? inGate : 0) << evaluate;
        rig.persistence->CloseFCSSessionWithoutChanges(session);
    }
}

// Reads that replace the gates keep the termination count's gate by name, or drop it.
TEST_F(PersistenceTest, TheTerminationGateFollowsTheGatesRead)
{
    CZarvoFCSSession* session = rig.Open("term.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    ASSERT_EQ(AppendSample(session, 2), 0);
    rig.persistence->CloseFCSSession(session, nullptr);

    // Both ways of reading replace the gates, so both have to move the termination gate over.
    for (const bool regionsGatesOnly : {false, true})
    {
        // G2 exists only in the layout of sample 2, which is the current one at the start of each
        // round.
        CZarvoGate* gate = nullptr;
        rig.gating->FindGate("G2", gate);
        ASSERT_NE(gate, nullptr);
        rig.engine.SetTerminationCount(100, gate);
        session = rig.Open("term.fcs", ZarvoRead);
        auto read = [&](int index) {
            return regionsGatesOnly ? rig.persistence->ReadFCSDatasetRegionsGates(session, index)
                                    : rig.persistence->ReadFCSDataset(session, index, false);
        };
        // The read builds the gates anew, so the old pointer is no longer valid. The engine has to
        // look up the new G2 by its name and hand that out.
        ASSERT_EQ(read(1), 0);
        long count = 0;
        rig.engine.GetTerminationCount(count, gate);
        EXPECT_EQ(count, 100);
        ASSERT_NE(gate, nullptr);
        EXPECT_GE(rig.gating->FindGateIndex(gate), 0) << "a gate of the engine, not a destroyed one";
        // Index 0 has no G2: the gate becomes null while the count of 100 stays.
        ASSERT_EQ(read(0), 0);
        rig.engine.GetTerminationCount(count, gate);
        EXPECT_EQ(count, 100);
        EXPECT_EQ(gate, nullptr) << "data set 1 has no gate G2";
        QString name;
        rig.engine.GetTerminationCount(count, name);
        rig.persistence->CloseFCSSessionWithoutChanges(session);
        // The last read removed G2 from the engine; this brings it back for the next round.
        rig.LayoutForSample(2);
    }
}

TEST_F(PersistenceTest, RegionsAndGatesThatCannotBeReadAreReported)
{
    CZarvoFCSSession* session = rig.Open("bad.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    rig.persistence->CloseFCSSession(session, nullptr);
    QByteArray bytes = ReadAll(rig.Path("bad.fcs"));
    const qsizetype at = bytes.indexOf("ZRV$NREGIONS/");
    ASSERT_GT(at, 0);
    // "ZRV$NREGIONS/" has 13 characters, so this is the first byte of the number. Replacing one
    // byte keeps the length, and the offsets in the header stay right: only the value is
    // unreadable.
    bytes[at + 13] = 'x';
    QFile out(rig.Path("bad.fcs"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    session = rig.Open("bad.fcs", ZarvoRead);
    EXPECT_NE(rig.persistence->ReadFCSDatasetRegionsGates(session, 0), 0);
    EXPECT_NE(rig.persistence->ReadFCSDataset(session, 0, true), 0);
    // Bad content is an ordinary failure: the session stays open and usable, unlike after an
    // exception.
    EXPECT_TRUE(rig.persistence->IsSessionUsable(session));
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, AnExceptionWhileReadingGivesTheSessionUp)
{
    CZarvoFCSSession* session = rig.Open("ex.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    rig.persistence->CloseFCSSession(session, nullptr);
    session = rig.Open("ex.fcs", ZarvoRead);
    // The exception comes from the engine's own hook, not from the file, which is intact.
    rig.engine.throwInBeginRead = true;
    EXPECT_EQ(rig.persistence->ReadFCSDataset(session, 0, true), 1);
    rig.engine.throwInBeginRead = false;
    EXPECT_FALSE(rig.persistence->IsSessionUsable(session));
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
    EXPECT_EQ(rig.engine.GetCurrentDatasetNum(), -1);
    // Events that were read halfway must not pass for a sample, so the repository is emptied.
    EXPECT_EQ(rig.repository->GetNumEvents(), 0);
    // Closing a session that was given up returns 0 here, while CloseFCSSession returns 1 for one,
    // since no changes were meant to be saved. Both null the pointer.
    EXPECT_EQ(rig.persistence->CloseFCSSessionWithoutChanges(session), 0);
    EXPECT_EQ(session, nullptr);
}

TEST_F(PersistenceTest, ReadingASettingsFileWithoutEventsKeepsTheSampleCounter)
{
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(rig.persistence->OpenFCSSession(rig.Utf8("s.zst"), ZarvoCreate, session, true, false), 0);
    rig.FillSample(8, 10);
    ASSERT_EQ(rig.persistence->AppendFCSDatasetNoEvents(session), 0);
    rig.persistence->CloseFCSSession(session, nullptr);
    ASSERT_EQ(rig.persistence->OpenFCSSession(rig.Utf8("s.zst"), ZarvoRead, session, true, false), 0);
    // The counter and the sample name are set to values that the file does not hold, so it shows
    // which of them the read replaces: the name becomes "Sample 8", the counter stays 41.
    rig.engine.SetSampleCounter(41);
    rig.engine.SetSampleID("before");
    ASSERT_EQ(rig.persistence->ReadFCSDatasetNoEvents(session, 0), 0);
    EXPECT_EQ(rig.engine.GetSampleCounter(), 41);
    QString id;
    rig.engine.GetSampleID(id);
    EXPECT_EQ(id, "Sample 8");
    rig.persistence->CloseFCSSessionWithoutChanges(session);
}

TEST_F(PersistenceTest, ResultRowsReachTheTargetThroughTheWorkingCopy)
{
    CZarvoCSVFile* csv = nullptr;
    const QString target = rig.Path("results.csv");
    // Append mode also works when the target does not exist yet.
    ASSERT_EQ(rig.persistence->OpenCSVFile(target.toUtf8(), ZarvoAppend, csv), 0);
    ASSERT_NE(csv, nullptr);
    // The open file lies in another folder than the target, so a run that breaks off does not
    // leave a cut result file there.
    EXPECT_NE(QFileInfo(csv->fileName()).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_EQ(rig.persistence->GetCSVTargetPath(), target);
    const QString working = csv->fileName();
    rig.FillSample(1, 12);
    ASSERT_EQ(rig.persistence->AppendCSVDataset(csv), 0);
    // Until the close the row is only in the working copy.
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(rig.persistence->CloseCSVFile(csv), 0);
    EXPECT_EQ(csv, nullptr);
    EXPECT_FALSE(QFile::exists(working));
    // The rig's row is the sample number and the number of events: sample 1 with 12 events gives
    // "1,12".
    EXPECT_EQ(ReadAll(target), "1,12\r\n");
    EXPECT_TRUE(rig.persistence->GetCSVTargetPath().isEmpty());

    // Opening the same target again has to carry its rows into the new working copy, because the
    // close replaces the whole file.
    ASSERT_EQ(rig.persistence->OpenCSVFile(target.toUtf8(), ZarvoAppend, csv), 0);
    rig.FillSample(2, 7);
    ASSERT_EQ(rig.persistence->AppendCSVDataset(csv), 0);
    ASSERT_EQ(rig.persistence->CloseCSVFile(csv), 0);
    EXPECT_EQ(ReadAll(target), "1,12\r\n2,7\r\n");
}


// A role that protects its results makes the target read-only, and its next close unprotects it, appends
// and protects it again. A copy that fails leaves the target protected as it was and the rows in the
// working copy; another role's close leaves the target writable.
TEST_F(PersistenceTest, ProtectedResultsAreAppendedToAndProtectedAgain)
{
    // The empty file Operator.txt in this folder is enough to make one role, so GetAccessRights
    // gives 1.
    QDir(rig.root.path()).mkpath("AccessRights");
    QFile marker(rig.Path("AccessRights/Operator.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_EQ(GetAccessRights(), 1);
    // The role gets the value 3 here, with which each close protects the target, and 1 further
    // down, with which it does not.
    ASSERT_TRUE(GrantAsAdministrator(1, 3));
    rig.EnableHostQuestions(true);

    const QString target = rig.Path("protected.csv");
    CZarvoCSVFile* csv = nullptr;
    for (int sample = 1; sample <= 2; ++sample)
    {
        ASSERT_EQ(rig.persistence->OpenCSVFile(target.toUtf8(), ZarvoAppend, csv), 0);
        // The event count is the sample number plus 2, which gives the rows "1,3" and "2,4".
        rig.FillSample(sample, sample + 2);
        ASSERT_EQ(rig.persistence->AppendCSVDataset(csv), 0);
        ASSERT_EQ(rig.persistence->CloseCSVFile(csv), 0) << sample;
        // The second round also shows that a protected target can be written by the engine and is
        // protected again afterwards.
        EXPECT_TRUE(CZarvoFile::IsReadOnly(target)) << sample;
    }
    EXPECT_EQ(ReadAll(target), "1,3\r\n2,4\r\n");

    // The hook fails one step only, the replacing of the target, by returning -1. All other steps
    // get their byte count back and run as usual, so the working copy is complete.
    CZarvoFile::SetFaultHook([&](ZarvoFileStep step, const QString& path, qint64 bytes) -> qint64
                             { return step == ZarvoFileStep::Replace && path == target ? -1 : bytes; });
    ASSERT_EQ(rig.persistence->OpenCSVFile(target.toUtf8(), ZarvoAppend, csv), 0);
    const QString working = csv->fileName();
    rig.FillSample(3, 5);
    rig.persistence->AppendCSVDataset(csv);
    EXPECT_EQ(rig.persistence->CloseCSVFile(csv), 1);
    // The hook holds a reference to a local of this test and must be gone before the remaining
    // closes.
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(csv, nullptr);
    EXPECT_EQ(ReadAll(target), "1,3\r\n2,4\r\n");
    EXPECT_TRUE(CZarvoFile::IsReadOnly(target));
    // The working copy holds the target's two rows and the new one, so the user can take it over
    // whole; the message names it.
    EXPECT_EQ(ReadAll(working), "1,3\r\n2,4\r\n3,5\r\n");
    ASSERT_FALSE(HostAnswers::messages.isEmpty());
    EXPECT_TRUE(HostAnswers::messages.last().contains(working));

    ASSERT_TRUE(GrantAsAdministrator(1, 1));
    ASSERT_EQ(rig.persistence->OpenCSVFile(target.toUtf8(), ZarvoAppend, csv), 0);
    rig.FillSample(4, 6);
    rig.persistence->AppendCSVDataset(csv);
    ASSERT_EQ(rig.persistence->CloseCSVFile(csv), 0);
    // Row "3,5" is missing: this working copy was made from the target, which did not get the row
    // when the replacing failed.
    EXPECT_EQ(ReadAll(target), "1,3\r\n2,4\r\n4,6\r\n");
    EXPECT_FALSE(CZarvoFile::IsReadOnly(target));
}

// The engine named "Check", and any engine that declares itself the instrument check.
TEST_F(PersistenceTest, TheCheckEngineWorksOnItsTargetDirectly)
{
    struct CheckEngine : PersistEngine
    {
        int GetName(QString& name) override
        {
            name = "Check";
            return 0;
        }
    };
    struct DeclaredCheckEngine : PersistEngine
    {
        bool IsInstrumentCheck() override { return true; }
    };
    CheckEngine named;
    DeclaredCheckEngine declared;
    // Two engines, one known by its name and one by its answer to IsInstrumentCheck, have to
    // behave alike.
    for (PersistEngine* check : {static_cast<PersistEngine*>(&named), static_cast<PersistEngine*>(&declared)})
    {
        // The driver is made anew for each engine and goes at the end of the round, so the engine
        // is shut down before that.
        CTestInstrumentDriver driver;
        ASSERT_EQ(check->Initialize(&driver), 0);
        const QString target = rig.Path("check.csv");
        QFile::remove(target);
        CZarvoCSVFile* csv = nullptr;
        ASSERT_EQ(check->GetPersistenceEngine()->OpenCSVFile(target.toUtf8(), ZarvoCreate, csv), 0);
        // The open file is the target itself: there is no working copy and nothing to copy at the
        // close.
        EXPECT_EQ(csv->fileName(), target);
        check->GetPersistenceEngine()->AppendCSVDataset(csv);
        EXPECT_EQ(check->GetPersistenceEngine()->CloseCSVFile(csv), 0);
        // No sample was filled in this engine, so the row has number 0 and 0 events.
        EXPECT_EQ(ReadAll(target), "0,0\r\n");
        check->Shutdown();
    }
}

TEST_F(PersistenceTest, ACsvRowThatCannotBeWrittenIsReported)
{
    rig.EnableHostQuestions(true);
    rig.engine.ResetLogFile();
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.persistence->OpenCSVFile(rig.Utf8("full.csv"), ZarvoCreate, csv), 0);
    // Zero bytes written at each step stands for a full disk.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64) { return qint64(0); });
    // The append has its own code, 12, and reports the failure twice: to the host as a message and
    // in the log as an error.
    EXPECT_EQ(rig.persistence->AppendCSVDataset(csv), 12);
    CZarvoFile::SetFaultHook(nullptr);
    ASSERT_EQ(HostAnswers::messages.size(), 1);
    EXPECT_TRUE(HostAnswers::messages[0].startsWith("ERROR:: CSV dataset could not be updated"));
    QString log;
    rig.engine.GetAllLogEntries(ZarvoLogError, log);
    EXPECT_TRUE(log.contains("CSV dataset could not be updated"));
    // The file got no row: it leaves nothing that would stand in the way of the next run of that name.
    ASSERT_EQ(rig.persistence->CloseCSVFile(csv), 0);
    EXPECT_FALSE(QFile::exists(rig.Path("full.csv")));
    // A result file opened for reading takes no row.
    QFile written(rig.Path("full.csv"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("Sample Number\r\n 1\r\n");
    written.close();
    CZarvoCSVFile* reading = nullptr;
    ASSERT_EQ(rig.persistence->OpenCSVFile(rig.Utf8("full.csv"), ZarvoRead, reading), 0);
    // The refusal returns 1, not 12, since nothing was tried; the file keeps its bytes.
    EXPECT_EQ(rig.persistence->AppendCSVDataset(reading), 1);
    rig.persistence->CloseCSVFile(reading);
    EXPECT_EQ(ReadAll(rig.Path("full.csv")), "Sample Number\r\n 1\r\n");
}

// An export whose row cannot be written (a full disk) is discarded: no cut or empty file takes the name, and
// an earlier file of that name stays as it was; its working copy goes.
TEST_F(PersistenceTest, ADiscardedResultFileLeavesTheEarlierFileAndNoCopy)
{
    for (const bool earlier : {false, true})
    {
        SCOPED_TRACE(earlier ? "over an earlier export" : "a new export");
        const QString path = rig.Path("export.csv");
        QFile::remove(path);
        if (earlier)
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("Sample Number\r\n 1\r\n");
        }
        // The Samples folder is compared before and after, so a working copy that stays behind
        // shows whatever its name is.
        const QStringList before = QDir(ZarvoSystem::SamplesFolder()).entryList(QDir::Files);
        rig.engine.ResetLogFile();
        CZarvoCSVFile* csv = nullptr;
        ASSERT_EQ(rig.persistence->OpenCSVFile(rig.Utf8("export.csv"), ZarvoCreate, csv), 0);
        CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64) { return qint64(0); });
        EXPECT_NE(rig.persistence->AppendCSVDataset(csv), 0);
        CZarvoFile::SetFaultHook(nullptr);
        // A normal close would bring the working copy to the target; discarding drops it and nulls
        // the pointer.
        rig.persistence->DiscardCSVFile(csv);
        EXPECT_EQ(csv, nullptr);
        // Only the file that was there before may exist: none in the first round, the earlier
        // export in the second.
        EXPECT_EQ(QFile::exists(path), earlier);
        if (earlier)
        {
            EXPECT_EQ(ReadAll(path), "Sample Number\r\n 1\r\n");
        }
        EXPECT_EQ(QDir(ZarvoSystem::SamplesFolder()).entryList(QDir::Files), before);
    }
}

TEST_F(PersistenceTest, AssayCompatibilityAsksTheEngineOnlyAboutReadableFiles)
{
    struct Asking : PersistEngine
    {
        int asked = 0;
        bool first = true;
        int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool a, bool) override
        {
            ++asked;
            first = a;
            // The result tells where the file stands when the engine is asked: 7 at its very
            // start, 8 anywhere else.
            return file->GetPosition() == 0 ? 7 : 8;
        }
    };
    Asking engine;
    CTestInstrumentDriver driver;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoPersistenceEngine* persistence = engine.GetPersistenceEngine();
    // For a file that does not exist the result is 0 and the engine is not asked at all.
    EXPECT_EQ(persistence->DetermineFCSAssayCompatibility(rig.Utf8("none.fcs"), true, true), 0);
    EXPECT_EQ(engine.asked, 0);

    // The rig's engine writes the file, and the other engine, with its own persistence engine,
    // examines it.
    CZarvoFCSSession* session = rig.Open("compat.fcs", ZarvoCreate);
    ASSERT_EQ(AppendSample(session, 1), 0);
    rig.persistence->CloseFCSSession(session, nullptr);
    engine.SetAutomationMode(true);
    EXPECT_EQ(persistence->DetermineFCSAssayCompatibility(rig.Utf8("compat.fcs"), true, true), 7);
    EXPECT_EQ(engine.asked, 1);
    // The caller passes true, but with automation mode on the engine receives false.
    EXPECT_FALSE(engine.first);
    engine.Shutdown();
}

// What the host leaves open goes with the engine.
TEST_F(PersistenceTest, ShuttingDownFreesWhatWasLeftOpen)
{
    CZarvoFCSSession* session = rig.Open("left.fcs", ZarvoAppend);
    ASSERT_EQ(AppendSample(session, 1), 0);
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(rig.persistence->OpenCSVFile(rig.Utf8("left.csv"), ZarvoCreate, csv), 0);
    // Neither file is closed before the shutdown, so the engine has to free both the session and
    // the result file by itself.
    rig.engine.SetActiveCSVFile(csv);
    rig.engine.Shutdown();
    // The persistence engine is gone now, and session and csv still hold their old addresses, so
    // nothing may be called through them from here on.
    EXPECT_EQ(rig.engine.GetPersistenceEngine(), nullptr);
    EXPECT_EQ(rig.engine.GetActiveFCSSession(), nullptr);
    EXPECT_EQ(rig.engine.GetActiveCSVFile(), nullptr);
    EXPECT_EQ(CZarvoPersistenceEngine::GetRAWDataFile(), nullptr);
}
} // namespace
