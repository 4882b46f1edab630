/*
 * Drives FCS sessions and the CSV file class against real files in a temporary folder, and checks
 * what each open, append, rewrite and close leaves on disk. The fixture points the working and
 * temporary folders into that folder, so a test can count what a session leaves behind. Samples
 * are filled from a formula seeded by their counter, written through a session, then read back by
 * helpers that open the result anew. Failures are simulated by a fault hook shared by the whole
 * process, which has to be set just before the step under test and cleared before the results are
 * read. A script run by python3 gives a second opinion on the format where it is available.
 */
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoCSVFile.h"

#include "FcsTestFiles.h"
#include "sim/fixtures/SessionTestData.h"

#include "base/ZarvoAccessRights.h"
#include "sim/fixtures/ZarvoTestUsers.h"
#include "platform/ZarvoSystem.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoAssayEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

// Destroying a session removes its temporary file, so a copy would take the files away from the
// object it was copied from. The compiler refuses that here rather than a test at run time.
static_assert(!std::is_copy_constructible_v<CZarvoFCSSession> && !std::is_copy_assignable_v<CZarvoFCSSession>,
              "a session owns its files");
// The destructor closes the file, as the last test checks; two copies would both want to close the
// same one.
static_assert(!std::is_copy_constructible_v<CZarvoCSVFile>, "a CSV file owns its file");

using ZarvoFcsFormat::DatasetLayout;

namespace
{
// FillRepository takes the parameter names from this list, so its length sets the number of
// parameters per event, and SampleValue gets the index into it as its parameter.
const QStringList kFourNames = {QStringLiteral("FSC-A"), QStringLiteral("SSC-A"), QStringLiteral("FL1-A"),
                                QStringLiteral("TIME")};

// Values that tell samples, events and parameters apart.
float SampleValue(int sample, int event, int parameter)
{
    // Sample 3, event 2, parameter 1 gives (14 + 13 + 93) % 251 = 120, plus 0.25, so 120.25.
    // Results are quarters from 0 to 250.75, which a float holds exactly; that is why the tests
    // may compare with == and need no tolerance. As 7 and 251 have no common factor, a parameter's
    // values repeat only after 251 events.
    return float((event * 7 + parameter * 13 + sample * 31) % 251) + 0.25f * float(parameter % 4);
}

// Gives each test its own folder with three parts: root for working copies (under root/Samples),
// tmp for temporary files and data for the session files themselves. Tests check all three,
// because a file left in the wrong one is a failure even when the data are right.
class SessionTest : public ::testing::Test
{
protected:
    // Removed with its contents when the fixture is destroyed, so tests need not delete the files
    // they make or leave behind.
    QTemporaryDir dir;
    QByteArray savedRoot, savedTmp;

    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test works on paths
        // below an invalid folder.
        ASSERT_TRUE(dir.isValid());
        // The old values are taken before the variables are replaced, as TearDown puts them back
        // for whatever runs next in this process.
        savedRoot = qgetenv("ZARVO_ROOT");
        savedTmp = qgetenv("TMPDIR");
        QDir().mkpath(Path("root"));
        QDir().mkpath(Path("tmp"));
        QDir().mkpath(Path("data"));
        qputenv("ZARVO_ROOT", Path("root").toLocal8Bit());
        qputenv("TMPDIR", Path("tmp").toLocal8Bit());
    }
    void TearDown() override
    {
        // The hook is static and can refer to a test's local variables. A test that leaves early
        // through a failed ASSERT may not have cleared it, and the next test would then call into
        // variables that are gone.
        CZarvoFile::SetFaultHook(nullptr);
        Restore("ZARVO_ROOT", savedRoot);
        Restore("TMPDIR", savedTmp);
    }
    static void Restore(const char* name, const QByteArray& value)
    {
        // qgetenv returns an empty array for a variable that was not set, so an empty value is
        // restored by unsetting. A variable that was set but empty therefore ends up unset too.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Data(const QString& name) const { return dir.filePath(QStringLiteral("data/") + name); }
    // The files of a folder; the notes beside the working copies (ZarvoWorkingCopiesTest holds them) apart.
    QStringList Files(const QString& folder) const
    {
        // Hidden files are listed as well, so a leftover with a leading dot still shows up in the
        // checks that a folder is empty. Sorting by name lets tests compare whole lists. A folder
        // that does not exist gives an empty list.
        QStringList files = QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".owner")); });
        return files;
    }

    // Appends samples with these counters; each sample has events x the four parameters.
    static void Append(CZarvoFCSSession& session, std::initializer_list<int> counters, int events = 20)
    {
        // The counter serves twice: as the seed of the values and as the number stored with the
        // sample. Counters can thus tell which samples a file holds and in what order, and
        // SampleIntact can tell whether the events belong to that number.
        for (const int counter : counters)
        {
            CZarvoEventRepository repository(false);
            FillRepository(repository, kFourNames, events,
                           [counter](int e, int p) { return SampleValue(counter, e, p); });
            // ASSERT ends only this helper, not the calling test: the remaining counters are not
            // appended, but the test goes on with the failure recorded.
            ASSERT_EQ(AppendSample(session, repository, counter), 0);
        }
    }
    // Replaces data set index with 10 events, where Append writes 20 by default. The size change
    // matters: data sets behind a rewritten one must still be found when the file is built.
    static void Rewrite(CZarvoFCSSession& session, int index, int counter)
    {
        CZarvoEventRepository repository(false);
        FillRepository(repository, kFourNames, 10,
                       [counter](int e, int p) { return SampleValue(counter, e, p); });
        ASSERT_EQ(RewriteSample(session, index, repository, counter), 0);
    }

    // A session file of samples with these counters, closed with a log.
    void MakeSession(const QString& path, std::initializer_list<int> counters,
                     const QString& setup = QStringLiteral("<setup/>"))
    {
        // The session has to be closed before a test reads the file, since appended samples reach
        // the target only at the close. With the default setup text the file ends in a setup block
        // and a log block.
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
        Append(session, counters);
        ASSERT_EQ(session.Close({}, QStringLiteral("first log\r\n"), setup, false), 0);
    }
};

// The counters of every data set, read through a ZarvoRead session; empty when the file does not open.
std::vector<int> Counters(const QString& path)
{
    // Only the open is guarded, because a session reports a file it cannot open by throwing. An
    // expected list with at least one counter therefore also proves that the file opened and is
    // readable as a session.
    CZarvoFCSSession session;
    try
    {
        session.Open(path, ZarvoRead);
    }
    catch (...)
    {
        return {};
    }
    std::vector<int> counters;
    for (int i = 0; i < session.GetNumDatasets(); ++i)
        counters.push_back(SampleCounter(session, i));
    session.Close({}, {}, {}, false);
    return counters;
}

// The events of data set index match the sample's values.
bool SampleIntact(const QString& path, int index, int counter)
{
    CZarvoFCSSession session;
    CZarvoEventRepository repository(false);
    try
    {
        session.Open(path, ZarvoRead);
        // A data set without events counts as damaged; otherwise the loops below would have
        // nothing to compare and the function would return true. The number of events is not
        // checked beyond that, so samples of 20 and of 10 events both pass.
        if (ReadSample(session, index, repository) != 0 || repository.GetNumEvents() == 0)
            return false;
    }
    catch (...)
    {
        return false;
    }
    for (int e = 0; e < repository.GetNumEvents(); ++e)
    {
        float* row = nullptr;
        repository.GetEvent(e, row);
        for (int p = 0; p < repository.GetNumParameters(); ++p)
        {
            if (row[p] != SampleValue(counter, e, p))
                return false;
        }
    }
    return true;
}

// The range is half open: end is the offset behind the last byte, as in the log and setup
// pointers. Segment ends in a DatasetLayout are the last byte itself, so callers add 1 to those.
QByteArray Bytes(const QByteArray& file, qint64 begin, qint64 end)
{
    return file.mid(begin, end - begin);
}

// The two log pointers and the analysis-setup pair of the first data set, as numbers.
struct Pointers
{
    // The value -1 means that the keyword or the file could not be read, while 0 is what the
    // keyword holds when there is no block. Tests rely on the difference to see that a pointer was
    // reset and not lost.
    qint64 logBegin = -1, logEnd = -1, setupBegin = -1, setupEnd = -1;
};

// Reads through CZarvoFCSFile directly, without a session, so the numbers are those stored in the
// file. Data set 0 has to be parsed before its keywords can be asked for.
Pointers ReadPointers(const QString& path)
{
    Pointers p;
    CZarvoFCSFile file;
    if (file.Open(path, ZarvoRead) != 0 || file.ParseDataset(0) != 0)
        return p;
    const auto number = [&](const char* keyword)
    {
        QString value;
        return file.GetKeywordValue(QString::fromLatin1(keyword), value) == 0 ? value.trimmed().toLongLong()
                                                                              : -1;
    };
    p.logBegin = number("ZRV$BEGINLOG");
    p.logEnd = number("ZRV$ENDLOG");
    p.setupBegin = number("ZRV$ANALYSISSETUPBEGIN");
    p.setupEnd = number("ZRV$ANALYSISSETUPEND");
    return p;
}
} // namespace

TEST_F(SessionTest, ThreeSamplesReadByTheIndependentReader)
{
    if (!FcsReaderAvailable())
        GTEST_SKIP() << "python3 not found: the independent reader is not available";
    // Names of every class of the 16-bit conversion: linear, logarithmic and plain.
    const QStringList names = {"FSC-HLin", "SSC-HLin", "FL1-HLin", "FL2-HLin", "FL3-HLin",
                               "FSC-HLog", "SSC-HLog", "FL1-HLog", "FL2-HLog", "FL3-HLog",
                               "FSC-A",    "SSC-A",    "FL1-A",    "FSC-W",    "FL1-ALog",
                               "FSCPL",    "FL4L",     "FL5P",     "Width",    "TIME"};
    const QString path = Data(QStringLiteral("run.fcs"));
    const QByteArray log =
        "10:00:00 ACTION Acquisition Session Started\r\n10:05:00 STATUS Session Closed\r\n";
    const QByteArray setup = "<analysis setup/>";
    {
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
        for (int s = 1; s <= 3; ++s)
        {
            CZarvoEventRepository repository(false);
            FillRepository(repository, names, 10000, [s](int e, int p) { return SampleValue(s, e, p); });
            ASSERT_EQ(AppendSample(session, repository, s), 0);
        }
        ASSERT_EQ(session.Close({}, QString::fromLatin1(log), QString::fromLatin1(setup), false), 0);
    }

    const QJsonObject read = RunFcsReader(path, {QStringLiteral("--values")});
    ASSERT_TRUE(read[QStringLiteral("valid")].toBool())
        << QJsonDocument(read[QStringLiteral("errors")].toArray()).toJson().toStdString();
    const QJsonArray datasets = read[QStringLiteral("datasets")].toArray();
    ASSERT_EQ(datasets.size(), 3);
    for (int s = 1; s <= 3; ++s)
    {
        const QJsonObject ds = datasets[s - 1].toObject();
        EXPECT_EQ(ds[QStringLiteral("par")].toInt(), 20);
        EXPECT_EQ(ds[QStringLiteral("tot")].toInt(), 10000);
        EXPECT_TRUE(ds[QStringLiteral("data_length_ok")].toBool());
        const QJsonArray rows = ds[QStringLiteral("values")].toArray();
        ASSERT_EQ(rows.size(), 10000);
        // Mismatches are counted and checked once per data set. An expectation for each of the
        // 200,000 values could bury the log in messages when a single offset is wrong.
        int wrong = 0;
        for (int e = 0; e < 10000; ++e)
        {
            const QJsonArray row = rows[e].toArray();
            for (int p = 0; p < 20; ++p)
                wrong += row[p].toDouble() != double(SampleValue(s, e, p));
        }
        EXPECT_EQ(wrong, 0) << "data set " << s;
    }
    // The log and analysis-setup blocks where the first data set's pointers say.
    const QByteArray file = ReadFile(path);
    const Pointers p = ReadPointers(path);
    // The close writes the setup block first, the log block directly behind it, and nothing after
    // that. The four checks pin this down: each block's bytes, the shared border, and the log's
    // end at the file's end.
    EXPECT_EQ(Bytes(file, p.setupBegin, p.setupEnd), setup);
    EXPECT_EQ(Bytes(file, p.logBegin, p.logEnd), log);
    EXPECT_EQ(p.logBegin, p.setupEnd);
    EXPECT_EQ(p.logEnd, file.size());
    const QJsonObject first = datasets[0].toObject()[QStringLiteral("keywords")].toObject();
    // The same pointer read by the independent reader, so that an error shared by this program's
    // writing and reading of keywords would not pass unseen.
    EXPECT_EQ(first[QStringLiteral("ZRV$BEGINLOG")].toString().trimmed().toLongLong(), p.logBegin);

    // The FCS 2.0 export of the second sample: 16-bit values by each parameter's class.
    CZarvoFCSSession reader;
    ASSERT_EQ(reader.Open(path, ZarvoRead), 0);
    // Index 1 is the second sample. The given name only supplies the stem: export.fcs becomes
    // export_0002.FCS, so the samples of one session can be exported side by side.
    ASSERT_EQ(reader.ExportFCS20(1, Data(QStringLiteral("export.fcs")), -1), 0);
    const QJsonObject exported =
        RunFcsReader(Data(QStringLiteral("export_0002.FCS")), {QStringLiteral("--values")});
    ASSERT_TRUE(exported[QStringLiteral("valid")].toBool());
    const QJsonObject ds = exported[QStringLiteral("datasets")].toArray()[0].toObject();
    EXPECT_EQ(ds[QStringLiteral("header")].toObject()[QStringLiteral("version")].toString(), "FCS2.0");
    EXPECT_EQ(ds[QStringLiteral("datatype")].toString(), "I");
    EXPECT_TRUE(ds[QStringLiteral("data_length_ok")].toBool());
    // Repeats the export's scaling by name suffix and cuts off the fraction. For sample 2, event
    // 0: FSC-HLin is 62 and gives 15.5, so 15; FSC-HLog is 127.25 and gives 127.25 * 255.75 =
    // 32544.19, so 32544; Width is 45.5, stays unscaled and gives 45. The largest input, 250.75,
    // gives 64129 on the logarithmic branch and still fits 16 bits.
    const auto expected = [&](int e, int p)
    {
        const double v = SampleValue(2, e, p);
        const QString name = names[p];
        double scaled = v; // plain
        if (name.endsWith("HLin") || name.endsWith("-A") || name.endsWith("-W") ||
            (name.endsWith("P") && !name.endsWith("PL")))
            scaled = v * 0.25;
        else if (name.endsWith("HLog") || name.endsWith("ALog") || name.endsWith("L"))
            scaled = v * 1023 * 0.25;
        return int(scaled);
    };
    const QJsonArray rows = ds[QStringLiteral("values")].toArray();
    ASSERT_EQ(rows.size(), 10000);
    int wrong = 0;
    for (int e = 0; e < 10000; ++e)
    {
        const QJsonArray row = rows[e].toArray();
        for (int p = 0; p < 20; ++p)
            wrong += row[p].toInt() != expected(e, p);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SessionTest, AnAppendSessionOfANewNameThatGetsNothingCreatesNoFile)
{
    const QString path = Data(QStringLiteral("never.fcs"));
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    EXPECT_EQ(session.GetNumDatasets(), 0);
    QString parent;
    // The parent name is known from the open on, although no file of that name exists yet.
    EXPECT_EQ(session.GetParentFileName(parent), 0);
    EXPECT_EQ(parent, path);
    // Closing succeeds even with a log text to write: without a data set there is no TEXT to hold
    // the pointers to it, so the log is dropped.
    EXPECT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
    EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
    // After the close the session has no parent any more, and the call reports 1 instead of
    // repeating the old name.
    EXPECT_EQ(session.GetParentFileName(parent), 1);
}

TEST_F(SessionTest, AppendedSamplesReachTheParentOnlyAtClose)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    const QByteArray before = ReadFile(path);
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    Append(session, {3});
    EXPECT_EQ(session.GetNumDatasets(), 3);
    // The session already counts three data sets while the parent is still the same byte for byte:
    // the new sample is in the working copy only.
    EXPECT_EQ(ReadFile(path), before);
    ASSERT_EQ(session.Close({}, QStringLiteral("second log"), {}, false), 0);
    EXPECT_EQ(Counters(path), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(SampleIntact(path, 2, 3));
    const Pointers p = ReadPointers(path);
    EXPECT_EQ(Bytes(ReadFile(path), p.logBegin, p.logEnd), "second log");
    // The analysis-setup block of the first close was overwritten by the third sample: no pointer to it.
    EXPECT_EQ(p.setupBegin, 0);
    EXPECT_EQ(p.setupEnd, 0);
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
    EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
}

// A closed session ends with its log block behind the last data set. The first sample appended later
// starts at the file's end, so that its TEXT takes the keywords written before its events.
TEST_F(SessionTest, TheFirstSampleAppendedToAClosedSessionTakesItsKeywords)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    CZarvoFCSFile* file = nullptr;
    ASSERT_EQ(session.PrepareToAppend(file), 0);
    ASSERT_NE(file, nullptr);
    // The file must stand at its very end, behind the old log block. The keyword call below then
    // starts the TEXT of a new data set there.
    EXPECT_EQ(file->GetPosition(), file->GetLength());
    EXPECT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$TERMCOUNT"),
                                                            QStringLiteral("1000")));
    // Only the preparation is under test. The unfinished data set must not reach the parent, so
    // the session is given up instead of closed.
    session.CloseOnError();
}

TEST_F(SessionTest, ReopeningForAppendResetsTheLogPointersOfTheWorkingCopy)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1});
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    QString begin, end;
    ASSERT_EQ(session.GetKeywordValue(0, QStringLiteral("ZRV$BEGINLOG"), begin), 0);
    ASSERT_EQ(session.GetKeywordValue(0, QStringLiteral("ZRV$ENDLOG"), end), 0);
    // The values come back with their padding: nine spaces and a zero, ten characters. The fixed
    // width lets a pointer be overwritten in place without moving anything behind it.
    EXPECT_EQ(begin, "         0");
    EXPECT_EQ(end, "         0");
    EXPECT_GT(ReadPointers(path).logBegin, 0); // the parent keeps its own
    session.CloseOnError();
}

TEST_F(SessionTest, RewritesReplaceTheirDatasetInTheNewFileOnly)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2, 3});
    const QByteArray before = ReadFile(path);
    {
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoUpdate), 0);
        EXPECT_FALSE(session.GetModifiedFlag());
        Rewrite(session, 1, 21);
        // A second rewrite of the same data set replaces the first, so reading index 1 now gives
        // counter 22, not 21.
        Rewrite(session, 1, 22);
        Rewrite(session, 2, 31);
        // Takes back the rewrite of index 2 alone. Reads of it return the original counter 3
        // again, while the modified flag stays set because index 1 is still rewritten.
        session.ClearUpdateMapEntry(2);
        EXPECT_TRUE(session.GetModifiedFlag());
        EXPECT_EQ(session.GetNumDatasets(), 3);
        EXPECT_EQ(SampleCounter(session, 1), 22);
        EXPECT_EQ(SampleCounter(session, 2), 3);
        ASSERT_EQ(session.Close(Data(QStringLiteral("renamed.fcs")), QStringLiteral("log"), {}, false), 0);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Counters(Data(QStringLiteral("renamed.fcs"))), (std::vector<int>{1, 22, 3}));
    // Data set 1 shrank from 20 events to 10, so this checks that the untouched data set behind it
    // was carried over whole.
    EXPECT_TRUE(SampleIntact(Data(QStringLiteral("renamed.fcs")), 2, 3));

    // Without a new name an update session discards its rewrites.
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoUpdate), 0);
    Rewrite(session, 0, 11);
    ASSERT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 0);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
    EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
}

// A session given up without a close (its owner destroyed it on an error) leaves an appending session's
// working copy (its samples), as a close on error does, but not the temporary file of its rewrites: nothing
// could read them any more. An update session's working copy is only a copy of its file: it goes too.
TEST_F(SessionTest, ASessionDestroyedWithoutACloseLeavesNoTemporaryFile)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    for (const ZarvoAccessMode mode : {ZarvoUpdate, ZarvoAppend})
    {
        // The same steps run for both modes, and the trace names the mode in a failure message.
        // The inner block below matters: its end destroys the session without a close.
        SCOPED_TRACE(int(mode));
        {
            CZarvoFCSSession session;
            ASSERT_EQ(session.Open(path, mode), 0);
            Rewrite(session, 1, 21);
            ASSERT_EQ(Files(QStringLiteral("tmp")).size(), 1);
        }
        EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
        EXPECT_EQ(Files(QStringLiteral("root/Samples")).size(), mode == ZarvoAppend ? 1 : 0);
        EXPECT_EQ(Counters(path), (std::vector<int>{1, 2}));
        // Clears the kept working copy, so that the count for a following mode would start from an
        // empty folder.
        for (const QString& copy : Files(QStringLiteral("root/Samples")))
            QFile::remove(Path(QStringLiteral("root/Samples/") + copy));
    }
}

TEST_F(SessionTest, PrepareCallsRefuseWrongModesAndIndexes)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    CZarvoFCSSession read;
    ASSERT_EQ(read.Open(path, ZarvoRead), 0);
    // Any pointer other than null will do, and it is never followed. Starting from it, a null
    // afterwards proves that the refused call itself cleared the output.
    CZarvoFCSFile* file = reinterpret_cast<CZarvoFCSFile*>(&read);
    EXPECT_EQ(read.PrepareToAppend(file), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(read.PrepareToUpdate(0, file), 1);
    // With two data sets the valid indexes are 0 and 1: -1 lies just below, 2 just above and 1000
    // far outside. The export answers with its own code, 6, where the prepare call answers 1.
    for (const int index : {-1, 2, 1000})
    {
        file = reinterpret_cast<CZarvoFCSFile*>(&read);
        EXPECT_EQ(read.PrepareToRead(index, file), 1) << index;
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(read.ExportFCS20(index, Data(QStringLiteral("x")), -1), 6) << index;
    }
    ASSERT_EQ(read.PrepareToRead(1, file), 0);
    ASSERT_NE(file, nullptr);
    qint64 offset = 0;
    file->GetDatasetOffset(1, offset);
    // Besides handing out the file, PrepareToRead places it at the start of the chosen data set,
    // so the caller can read on from there.
    EXPECT_EQ(file->GetPosition(), offset);
    EXPECT_EQ(read.Close({}, {}, {}, false), 0);
    EXPECT_EQ(read.Close({}, {}, {}, false), 1);

    CZarvoFCSSession append;
    ASSERT_EQ(append.Open(path, ZarvoAppend), 0);
    EXPECT_EQ(append.PrepareToUpdate(2, file), 1);
    EXPECT_EQ(append.PrepareToUpdate(-1, file), 1);
    EXPECT_THROW(append.Open(path, ZarvoAppend), int); // a session is opened once
    QString parent;
    // The refused second open leaves the running session as it was, still with its parent.
    EXPECT_EQ(append.GetParentFileName(parent), 0);
    EXPECT_EQ(parent, path);
    append.CloseOnError(); // keeps its working copy
    const QStringList kept = Files(QStringLiteral("root/Samples"));
    EXPECT_EQ(kept.size(), 1);

    CZarvoFCSSession wrong;
    EXPECT_THROW(wrong.Open(path, ZarvoAccessMode(7)), int);
    EXPECT_THROW(wrong.Open(Data(QStringLiteral("missing.fcs")), ZarvoUpdate), int);
    EXPECT_THROW(wrong.Open(Data(QStringLiteral("missing.fcs")), ZarvoRead), int);
    // Failed opens must leave no working copy behind. The folder still lists just the one kept by
    // the append session above, and the temporary folder is empty.
    EXPECT_EQ(Files(QStringLiteral("root/Samples")), kept);
    EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
}

// A new session's file is written beside its target until the first data set is whole: before that the
// target is absent, after it the target holds every whole data set, and later ones are appended to it.
TEST_F(SessionTest, CreateModeWritesTheFileItself)
{
    const QString path = Data(QStringLiteral("direct.fcs"));
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoCreate), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    Append(session, {5});
    // Read by a second session while the first is still open, which shows that the data set is
    // complete on disk and not waiting for the close.
    EXPECT_EQ(Counters(path), (std::vector<int>{5}));
    // The file first written beside the target has taken the target's name, so nothing else is
    // left in the folder.
    EXPECT_EQ(Files(QStringLiteral("data")), QStringList{QStringLiteral("direct.fcs")});
    Append(session, {6});
    EXPECT_EQ(Counters(path), (std::vector<int>{5, 6}));
    CZarvoFCSFile* file = nullptr;
    // This mode accepts no rewrites, not even of a data set it has just written itself.
    EXPECT_EQ(session.PrepareToUpdate(0, file), 1);
    EXPECT_EQ(session.GetParentFileSize(), QFileInfo(path).size());
    EXPECT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 0);
    EXPECT_EQ(Counters(path), (std::vector<int>{5, 6}));
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
}

// A new session that never completes a data set leaves the target as it was: absent, or the file that was
// there. One whose file cannot take the target's name keeps its data sets beside it (result 13).
TEST_F(SessionTest, CreateModeNeverLeavesAnEmptyOrHalfFileUnderTheTarget)
{
    const QString path = Data(QStringLiteral("new.fcs"));
    {
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoCreate), 0);
        EXPECT_EQ(session.Close({}, {}, {}, false), 0);
    }
    EXPECT_TRUE(Files(QStringLiteral("data")).isEmpty());

    MakeSession(path, {1});
    {
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoCreate), 0);
        CZarvoFCSFile* file = nullptr;
        ASSERT_EQ(session.PrepareToAppend(file), 0);
        // Ten bytes, the version field of a HEADER and no more: enough to make the file not empty,
        // but far from a data set.
        const QByteArray half = "FCS3.0    ";
        file->WriteBlock(half.constData(), quint32(half.size()));
        EXPECT_EQ(Counters(path), (std::vector<int>{1}));
        session.CloseOnError();
    }
    EXPECT_EQ(Counters(path), (std::vector<int>{1}));
    EXPECT_EQ(Files(QStringLiteral("data")), QStringList{QStringLiteral("new.fcs")});

    // The hook gets the number of bytes of a step and returns how many may go through; -1 makes a
    // replacement fail. Only the replacement of this one target fails here, so the data set itself
    // is written normally.
    CZarvoFile::SetFaultHook([&](ZarvoFileStep step, const QString& target, qint64 bytes) -> qint64
                             { return step == ZarvoFileStep::Replace && target == path ? -1 : bytes; });
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoCreate), 0);
    CZarvoEventRepository repository(false);
    FillRepository(repository, kFourNames, 5, [](int e, int p) { return SampleValue(7, e, p); });
    // The replacement happens when the first data set is finished, so the append already reports
    // the failure, before the close does.
    EXPECT_EQ(AppendSample(session, repository, 7), 1);
    EXPECT_EQ(session.Close({}, {}, {}, false), 13);
    CZarvoFile::SetFaultHook(nullptr);
    QString local;
    // The local name can still be asked for after the failed close, and it is the only way to find
    // the samples that did not reach the target.
    session.GetLocalFileName(local);
    EXPECT_EQ(Counters(local), (std::vector<int>{7}));
    EXPECT_EQ(Counters(path), (std::vector<int>{1}));
}

// First data sets written without the fixed log pointers: by older versions (none at all, or a lone
// ZRV$BEGINLOG) or by other programs (TEXT not at byte 58). Each has DATA and an ANALYSIS segment named in
// both the HEADER and the TEXT.
struct LegacyCase
{
    const char* name;
    QByteArray prefix; // TEXT content before $NEXTDATA, after the first delimiter
    int gap;           // bytes between HEADER and TEXT
};

QByteArray LegacyDataset(const LegacyCase& c, const QByteArray& analysis)
{
    // Five events of two parameters, each value 10 * event + parameter + 0.5. The half shows up at
    // once if the floats are read as integers or in the wrong byte order.
    const QByteArray data = FloatData(5, 2, [](int e, int p) { return float(e * 10 + p) + 0.5f; });
    // Pads on the left to width w, so a number takes the same room whatever its value. The offsets
    // below depend on that.
    const auto field = [](qint64 v, int w)
    {
        char t[32];
        std::snprintf(t, sizeof t, "%*lld", w, (long long)v);
        return QByteArray(t);
    };
    const auto text = [&](qint64 db, qint64 de, qint64 ab, qint64 ae)
    {
        return "/" + c.prefix +
               "$NEXTDATA/         0/$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/$PAR/2/$P1B/32/$P2B/32/" +
               "$P1R/4096/$P2R/4096/$P1S/FSC long/$P2S/SSC "
               "long/$P1N/FSC-A/$P2N/SSC-A/ZRV$SAMPLECOUNTER/1/$TOT/5/" +
               "$BEGINDATA/" + field(db, 9) + "/$ENDDATA/" + field(de, 9) + "/$BEGINANALYSIS/" +
               field(ab, 8) + "/$ENDANALYSIS/" + field(ae, 8) + "/";
    };
    // The HEADER takes 10 bytes for the version and six offsets of 8, together 58. With a gap of 6
    // the TEXT starts at 64.
    const qint64 textBegin = 58 + c.gap;
    // The TEXT contains offsets that depend on its own length. A first pass with zeros gives that
    // length, and as the fields have fixed widths the second pass with the real offsets is just as
    // long.
    const qint64 textEnd = textBegin + text(0, 0, 0, 0).size() - 1;
    // Segment ends are the last byte, hence the - 1. An analysis of 16 bytes starting at ab ends
    // at ab + 15.
    const qint64 db = textEnd + 1, de = db + data.size() - 1, ab = de + 1, ae = ab + analysis.size() - 1;
    return "FCS3.0    " + field(textBegin, 8) + field(textEnd, 8) + field(db, 8) + field(de, 8) +
           field(ab, 8) + field(ae, 8) + QByteArray(c.gap, ' ') + text(db, de, ab, ae) + data + analysis;
}

TEST_F(SessionTest, FirstDatasetGainsTheLogPointersAndStaysReadable)
{
    const QByteArray analysis = "ANALYSIS SEGMENT";
    const LegacyCase cases[] = {
        {"no pointers", "", 0},
        {"lone ZRV$BEGINLOG", "ZRV$BEGINLOG/0000000000/", 0},
        {"TEXT after a gap", "", 6},
    };
    for (const LegacyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = Data(QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".fcs"));
        ASSERT_TRUE(WriteFile(path, LegacyDataset(c, analysis)));
        {
            CZarvoFCSSession session;
            ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
            Append(session, {2});
            ASSERT_EQ(session.Close({}, QStringLiteral("the log"), {}, false), 0);
        }
        CZarvoFCSFile file; // the strict reader: HEADER and TEXT offsets must agree
        ASSERT_EQ(file.Open(path, ZarvoRead), 0) << file.GetLastProblem().toStdString();
        ASSERT_EQ(file.GetNumDatasets(), 2);
        DatasetLayout layout;
        ASSERT_EQ(file.GetDatasetLayout(0, layout), 0);
        const QByteArray bytes = ReadFile(path);
        // The ANALYSIS segment had to move when the pointers were put into the TEXT before it.
        // That its bytes are found through the layout proves that the offsets moved along; the + 1
        // turns the last byte into an exclusive end.
        EXPECT_EQ(Bytes(bytes, layout.analysis.begin, layout.analysis.end + 1), analysis);
        // The pointers lead the TEXT at fixed places: 58 + 14 for the first name and its
        // delimiters gives 72, ten characters of value end at 82, twelve more for the second name
        // give 94, and its value and the closing delimiter end at 105, which is 58 + 47. The
        // values are compared with themselves, so only names, delimiters and places are checked.
        // This holds for the case with a gap too, whose TEXT now starts at 58.
        EXPECT_EQ(bytes.mid(58, 47),
                  "/ZRV$BEGINLOG/" + bytes.mid(72, 10) + "/ZRV$ENDLOG/" + bytes.mid(94, 10) + "/");
        const Pointers p = ReadPointers(path);
        EXPECT_EQ(Bytes(bytes, p.logBegin, p.logEnd), "the log");
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoRead), 0);
        CZarvoEventRepository repository(false);
        ASSERT_EQ(ReadSample(session, 0, repository), 0);
        ASSERT_EQ(repository.GetNumEvents(), 5);
        float* row = nullptr;
        repository.GetEvent(4, row);
        // Event 4, parameter 1 was written as 4 * 10 + 1 + 0.5. The last value of the old data set
        // would be the first to go wrong if DATA were off by some bytes.
        EXPECT_EQ(row[1], 41.5f);
        EXPECT_EQ(SampleCounter(session, 1), 2);
        if (FcsReaderAvailable())
        {
            const QJsonObject read = RunFcsReader(path);
            EXPECT_TRUE(read[QStringLiteral("valid")].toBool());
            EXPECT_EQ(read[QStringLiteral("datasets")].toArray().size(), 2);
        }
    }
}

TEST_F(SessionTest, KeepingTheWorkingCopyPutsTheLogBehindTheLastDataset)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    Append(session, {3});
    Rewrite(session, 0, 100);
    // The last argument asks for the working copy itself to become the parent instead of a newly
    // built file. Rewrites live in a separate temporary file, so they have no way into it.
    ASSERT_EQ(session.Close({}, QStringLiteral("kept log"), QStringLiteral("kept setup"), true), 0);

    EXPECT_EQ(Counters(path), (std::vector<int>{1, 2, 3})); // the rewrite is dropped
    EXPECT_TRUE(SampleIntact(path, 2, 3));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    DatasetLayout last;
    ASSERT_EQ(file.GetDatasetLayout(2, last), 0);
    const QByteArray bytes = ReadFile(path);
    const Pointers p = ReadPointers(path);
    // Old blocks behind the data sets are not kept: the new setup block starts right where the
    // last data set ends, and the log follows it.
    EXPECT_EQ(p.setupBegin, last.offset + last.size);
    EXPECT_EQ(Bytes(bytes, p.setupBegin, p.setupEnd), "kept setup");
    EXPECT_EQ(p.logBegin, p.setupEnd);
    EXPECT_EQ(Bytes(bytes, p.logBegin, p.logEnd), "kept log");
    EXPECT_EQ(p.logEnd, bytes.size());
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
}

TEST_F(SessionTest, KeepingTheWorkingCopyDeletesNoFileBesideTheNewName)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1});
    ASSERT_TRUE(WriteFile(Data(QStringLiteral("other.CSV")), "results\r\n"));
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    Append(session, {2});
    EXPECT_EQ(session.Close(Data(QStringLiteral("other.FCS")), QStringLiteral("log"), {}, true), 0);
    // The name passed to the close differs from this file only in its extension, and results of
    // that name must survive.
    EXPECT_EQ(ReadFile(Data(QStringLiteral("other.CSV"))), "results\r\n");
    // With the working copy kept, the appended sample goes to the file that was opened, even
    // though the close was given another name.
    EXPECT_EQ(Counters(path), (std::vector<int>{1, 2}));
}

TEST_F(SessionTest, AFailedFinalCopyLeavesTheFinishedFileLocally)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    const QByteArray before = ReadFile(path);
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    Append(session, {3});
    // Writing works and every replacement fails, so the finished file is complete but cannot take
    // the parent's name.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Replace ? -1 : bytes; });
    EXPECT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 13);
    CZarvoFile::SetFaultHook(nullptr);
    QString local;
    session.GetLocalFileName(local);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Counters(local), (std::vector<int>{1, 2, 3}));
    const Pointers p = ReadPointers(local);
    // The log is in it, so the file left behind is the finished one, not merely the working copy
    // as it was before the close.
    EXPECT_EQ(Bytes(ReadFile(local), p.logBegin, p.logEnd), "log");
    EXPECT_EQ(Files(QStringLiteral("root/Samples")), QStringList{QFileInfo(local).fileName()});
    EXPECT_EQ(Files(QStringLiteral("data")), QStringList{QStringLiteral("run.fcs")});
}

TEST_F(SessionTest, AFailureWhileBuildingKeepsTheWorkingCopy)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    const QByteArray before = ReadFile(path);
    CZarvoFCSSession session;
    ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
    Append(session, {3});
    // Lets no byte of any step through, so the new file cannot even be begun. What remains must be
    // the working copy with the appended sample.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64) { return 0; });
    EXPECT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 13);
    CZarvoFile::SetFaultHook(nullptr);
    QString local;
    session.GetLocalFileName(local);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Counters(local), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(SampleIntact(local, 2, 3));
    // Exactly one file is left, the one the session names. A half-built file beside it would leave
    // the user guessing which to trust.
    EXPECT_EQ(Files(QStringLiteral("root/Samples")), QStringList{QFileInfo(local).fileName()});
    EXPECT_TRUE(Files(QStringLiteral("tmp")).isEmpty());
}

// The process stops writing after its nth write or file replacement (the next write goes half-way), for
// every n through a close, rebuilding or keeping the working copy: the parent is the old file or the new
// one, whole, and every sample appended before the close is in the parent or in the local file the close
// reports.
TEST_F(SessionTest, ACrashAtAnyStepOfACloseLosesNoSample)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1, 2});
    const QByteArray pristine = ReadFile(path);
    int steps = 0;
    int stopAfter = -1;
    // Counts the steps and blocks those after stopAfter. With stopAfter 2, steps 1 and 2 pass, a
    // write as step 3 is cut to half and later writes get nothing, while any blocked replacement
    // fails. A negative stopAfter only counts.
    CZarvoFile::FaultHook hook = [&](ZarvoFileStep step, const QString&, qint64 bytes) -> qint64
    {
        ++steps;
        if (stopAfter < 0 || steps <= stopAfter)
            return bytes;
        if (step == ZarvoFileStep::Replace)
            return -1;
        return steps == stopAfter + 1 ? bytes / 2 : 0;
    };
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "keeping the working copy" : "rebuilding");
        // Restores the starting state, closes one session with the hook set to stop after n steps,
        // and returns the result and the local file name. As a lambda that returns a value it
        // cannot use ASSERT, hence the EXPECT below.
        const auto run = [&](int n)
        {
            QFile::remove(path);
            EXPECT_TRUE(WriteFile(path, pristine));
            for (const QString& name : Files(QStringLiteral("root/Samples")))
                QFile::remove(Path(QStringLiteral("root/Samples/") + name));
            CZarvoFCSSession session;
            session.Open(path, ZarvoAppend);
            Append(session, {3});
            Rewrite(session, 0, 100);
            // Reset after the append and the rewrite, so that only the steps of the close are
            // counted and cut off.
            steps = 0;
            stopAfter = n;
            CZarvoFile::SetFaultHook(hook);
            const int result = session.Close({}, QStringLiteral("log"), {}, keep);
            CZarvoFile::SetFaultHook(nullptr);
            QString local;
            session.GetLocalFileName(local);
            return std::make_pair(result, local);
        };
        // A run without any failure tells how many steps this kind of close takes. It has to come
        // first, as the loop below goes through exactly that many.
        run(-1);
        const int total = steps;
        ASSERT_GT(total, 3);
        // Rebuilding takes the rewrite of data set 0 in, so its counter is 100; keeping the
        // working copy drops the rewrite and leaves 1.
        EXPECT_EQ(Counters(path), (std::vector<int>{keep ? 1 : 100, 2, 3}));
        // Indexed by the result of the close, so it needs room for 0 to 13. The ASSERT in the loop
        // lets only 0 and 13 through before the index is used.
        int outcomes[14] = {};
        for (int n = 0; n < total; ++n)
        {
            SCOPED_TRACE(n);
            const auto [result, local] = run(n);
            ASSERT_TRUE(result == 0 || result == 13) << result;
            ++outcomes[result];
            const QString holder = result == 0 ? path : local;
            if (result == 13)
            {
                EXPECT_EQ(ReadFile(path), pristine);
            }
            const std::vector<int> counters = Counters(holder);
            // Has to be an ASSERT: the next lines index the vector, which is empty when the file
            // could not be opened.
            ASSERT_EQ(counters.size(), 3u);
            // Either value is right. A local file that was already rebuilt has the rewrite, while
            // the working copy still has the first data set. The rewrite may be lost in a crash,
            // the appended sample may not.
            EXPECT_TRUE(counters[0] == 1 || counters[0] == 100);
            EXPECT_EQ(counters[2], 3);
            EXPECT_TRUE(SampleIntact(holder, 2, 3));
            EXPECT_EQ(Files(QStringLiteral("data")), QStringList{QStringLiteral("run.fcs")});
        }
        // Only the last step, the replacement, separates the two outcomes.
        EXPECT_EQ(outcomes[0], 0);
        // As n stays below total, at least one step is blocked in each run, and the close must
        // report that each time, never a success with a step missing.
        EXPECT_EQ(outcomes[13], total);
    }
}

TEST_F(SessionTest, ProtectionGoesToTheFileWritten)
{
    // Sets up access rights under which a close write-protects the file it writes; the fixture's
    // own root keeps this away from other tests.
    QDir().mkpath(Path("root/AccessRights"));
    ASSERT_TRUE(WriteFile(Path("root/AccessRights/Supervisor.txt"), "x"));
    ASSERT_EQ(GetAccessRights(), 2);
    ASSERT_TRUE(GrantAsAdministrator(2, 3));
    const QString path = Data(QStringLiteral("run.fcs"));
    const QString renamed = Data(QStringLiteral("renamed.fcs"));
    MakeSession(path, {1});
    EXPECT_TRUE(CZarvoFile::IsReadOnly(path));
    // Lifts the protection by hand, so that the check after the close can tell whether the old
    // file was protected again. It must not be, because the close wrote to another name.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner));
    {
        CZarvoFCSSession session;
        ASSERT_EQ(session.Open(path, ZarvoAppend), 0);
        Append(session, {2});
        ASSERT_EQ(session.Close(renamed, QStringLiteral("log"), {}, false), 0);
    }
    EXPECT_FALSE(CZarvoFile::IsReadOnly(path));
    EXPECT_TRUE(CZarvoFile::IsReadOnly(renamed));
    // A protected session is appended to and protected again.
    CZarvoFCSSession session;
    // The parent is read-only at this point. The open still succeeds, and the close both replaces
    // the protected file and protects the result.
    ASSERT_EQ(session.Open(renamed, ZarvoAppend), 0);
    Append(session, {3});
    ASSERT_EQ(session.Close({}, QStringLiteral("log"), {}, false), 0);
    EXPECT_EQ(Counters(renamed), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(CZarvoFile::IsReadOnly(renamed));
}

TEST_F(SessionTest, TwoSessionsOfOneFileKeepTheirOwnWorkingCopies)
{
    const QString path = Data(QStringLiteral("run.fcs"));
    MakeSession(path, {1});
    // Both sessions start from the same parent with one sample. Each must append to a copy of its
    // own, or the samples of one would turn up in the file of the other.
    CZarvoFCSSession a, b;
    ASSERT_EQ(a.Open(path, ZarvoAppend), 0);
    ASSERT_EQ(b.Open(path, ZarvoAppend), 0);
    EXPECT_EQ(Files(QStringLiteral("root/Samples")).size(), 2);
    // The file of a session's changed data sets is made at its first change, not at the open: a session
    // killed without one leaves nothing in the temporary folder.
    EXPECT_EQ(Files(QStringLiteral("tmp")).size(), 0);
    Append(a, {2});
    Append(b, {3, 4});
    ASSERT_EQ(a.Close(Data(QStringLiteral("a.fcs")), QStringLiteral("a"), {}, false), 0);
    ASSERT_EQ(b.Close(Data(QStringLiteral("b.fcs")), QStringLiteral("b"), {}, false), 0);
    EXPECT_EQ(Counters(Data(QStringLiteral("a.fcs"))), (std::vector<int>{1, 2}));
    // The list has no 2: what the first session appended and closed did not reach the second.
    EXPECT_EQ(Counters(Data(QStringLiteral("b.fcs"))), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(Files(QStringLiteral("root/Samples")).isEmpty());
}

TEST_F(SessionTest, CsvFileIsClosedWhenDestroyed)
{
    const QString path = Data(QStringLiteral("results.csv"));
    {
        // Destroying an object that was never opened must work as well, although there is nothing
        // to close.
        CZarvoCSVFile unopened;
    }
    // Made with new so that the test decides when it is destroyed. There is no close before the
    // delete, so the text can reach the disk only through the destructor.
    auto* csv = new CZarvoCSVFile;
    ASSERT_EQ(csv->Open(path, ZarvoCreate), 0);
    csv->WriteString(QStringLiteral("Count,%Total,\r\n"));
    delete csv;
    CZarvoCSVFile again;
    ASSERT_EQ(again.Open(path, ZarvoUpdate), 0);
    // Without this the new line could land on top of the first one: the update mode opens the
    // existing file and keeps its contents, and the expected result needs both lines in order.
    again.SeekToEnd();
    again.WriteString(QStringLiteral("12,50.0,\r\n"));
    again.close();
    EXPECT_EQ(ReadFile(path), "Count,%Total,\r\n12,50.0,\r\n");
}
