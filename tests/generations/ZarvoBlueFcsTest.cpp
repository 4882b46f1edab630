// The blue data-set layout, its readers over damaged data sets, and the session file with its close and
// its recovery from failing writes (full disk, a failing CSV, a close that cannot replace the file).
#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoBlueFcsSession.h"
#include "generations/blue/ZarvoBlueFcsLayout.h"
#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Layout = ZarvoBlueFcsLayout;

namespace
{
// Fills a repository so that expected values can be worked out: event e holds e * 10 + i in
// parameter i, so event 3, parameter 2 is 32. Even parameters are linear, odd ones logarithmic,
// and the last is named TIME.
std::unique_ptr<CZarvoEventRepository2011> Repository(int parameters, int events, int pool = 100)
{
    auto r = std::make_unique<CZarvoEventRepository2011>(false);
    r->SetPoolSize(pool);
    // Expected rather than asserted, because ASSERT macros need a function that returns void.
    EXPECT_EQ(r->Create(parameters, false), 0);
    for (int i = 0; i < parameters; ++i)
        r->SetParameterName(i, QString("Long %1").arg(i), i == parameters - 1 ? "TIME" : QString("P%1").arg(i),
                            i % 2 == 0, false, false);
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        EXPECT_EQ(r->CreateEventA(row), 0);
        for (int i = 0; i < parameters; ++i)
            row[i] = static_cast<float>(e * 10 + i);
    }
    r->SetTimeStamp(1268000000); // 07-MAR-2010 22:13:20 UTC
    return r;
}

// Takes the raw text behind the first match of the keyword, padding included. Doubled delimiters
// are not resolved, so a value that contains a slash is cut at it; ReadValue serves for those.
QByteArray Value(const QByteArray& bytes, const QByteArray& keyword)
{
    const qsizetype at = bytes.indexOf("/" + keyword + "/");
    if (at < 0)
        return "none";
    const qsizetype from = at + keyword.size() + 2;
    return bytes.mid(from, bytes.indexOf('/', from) - from);
}

// A keyword's value as the core's TEXT reader takes it from the data set at the start of bytes.
QByteArray ReadValue(const QByteArray& bytes, const char* keyword)
{
    const qint64 begin = bytes.mid(10, 8).trimmed().toLongLong();
    const qint64 end = bytes.mid(18, 8).trimmed().toLongLong();
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    // The text starts with its delimiter, which is skipped, and the end offset names the last byte
    // itself. From 58 to 100 that leaves bytes 59 to 100, which are 42.
    if (!ZarvoFcsFormat::SplitText(bytes.mid(begin + 1, end - begin), '/', false, pairs))
        return "unreadable";
    const ZarvoFcsFormat::TextPair* pair = ZarvoFcsFormat::FindPair(pairs, keyword);
    // Removes the blank that the writer puts before a leading slash.
    return pair ? ZarvoFcsFormat::Unshielded(pair->value.text, '/') : QByteArray("none");
}

// Gives 0 for a keyword that is missing as well as for one that holds zero.
qint64 Number(const QByteArray& bytes, const QByteArray& keyword)
{
    return Value(bytes, keyword).trimmed().toLongLong();
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened reads as "missing", so it cannot pass for an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// The file hook for one test: writes of the named file fail after `allowed` more bytes; replacements fail.
struct Faults
{
    qint64 allowed = -1; // -1: unlimited
    bool failReplace = false;
    int writesFailed = 0;
    Faults()
    {
        // The hook is global and captures this object, so the object must stay where it is while
        // the hook is set, and one instance at a time can be in force.
        CZarvoFile::SetFaultHook([this](ZarvoFileStep step, const QString&, qint64 bytes) -> qint64 {
            if (step == ZarvoFileStep::Replace)
                return failReplace ? -1 : 0;
            if (allowed < 0)
                return bytes;
            // A write may be granted in part. With 300 allowed, a first write of 200 passes, a
            // second of 200 gets 100, and later ones get nothing.
            const qint64 granted = std::min(bytes, allowed);
            allowed -= granted;
            if (granted < bytes)
                ++writesFailed;
            return granted;
        });
    }
    // Takes the hook away, so that it is not called on a dead object and later tests write
    // normally.
    ~Faults() { CZarvoFile::SetFaultHook(nullptr); }
};

TEST(BlueFcsLayout, ADataSetWithEventsHasItsKeywordsInOrderAndItsDataBehindTheText)
{
    auto r = Repository(3, 2);
    const QByteArray d = Layout::BuildDataset("FCS3.0", "/data/a/b.fcs", "ZRV$ASSAYTYPE/7/", *r, true);
    EXPECT_EQ(d.left(10), "FCS3.0    ");
    EXPECT_EQ(d.mid(10, 8), "      58");
    EXPECT_EQ(d.mid(42, 16), "       0       0");
    const qint64 begin = Number(d, "$BEGINDATA");
    // Two events of three floats are 24 bytes, and the end offset names the last byte, hence 23.
    // The header below repeats both offsets, and the data starts right behind the text.
    EXPECT_EQ(Number(d, "$ENDDATA"), begin + 23);
    EXPECT_EQ(d.mid(18, 8).trimmed().toLongLong(), begin - 1);
    EXPECT_EQ(d.mid(26, 8).trimmed().toLongLong(), begin);
    EXPECT_EQ(d.mid(34, 8).trimmed().toLongLong(), begin + 23);
    EXPECT_EQ(d.size(), begin + 24);
    // The offset is padded with blanks to nine characters, so the length of the text does not
    // depend on how many digits the number has.
    EXPECT_EQ(Value(d, "$BEGINDATA"), QByteArray("%1").replace("%1", QByteArray::number(begin).rightJustified(9, ' ')));
    // The prefix, the engine's keywords, the parameter block.
    EXPECT_TRUE(d.mid(58).startsWith("/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/$SYS/"));
    const QByteArray order[] = {"$SYS", "ZRV$DataSetName", "$FIL", "ZRV$ASSAYTYPE", "$BYTEORD", "$DATATYPE", "$MODE",
                                "$PAR", "$P1B", "$P3B", "$P1R", "$P3R", "$P1S", "$P3S", "$P1N", "$P1E", "$P2N", "$P2E",
                                "$P3N", "$P3E", "$DATE", "$ETIM", "$TOT", "$BEGINDATA", "$ENDDATA"};
    // Each keyword has to stand behind the one before it. A missing keyword gives -1 and fails the
    // comparison as well.
    qsizetype last = -1;
    for (const QByteArray& k : order)
    {
        const qsizetype at = d.indexOf("/" + k + "/");
        EXPECT_GT(at, last) << k.constData();
        last = at;
    }
    // 0.0,0.0 marks a linear parameter and 4.0,1.0 a logarithmic one of four decades.
    EXPECT_EQ(Value(d, "$P1E"), "0.0,0.0");
    EXPECT_EQ(Value(d, "$P2E"), "4.0,1.0");
    EXPECT_EQ(Value(d, "$DATE"), "07-MAR-2010 ");
    EXPECT_EQ(Value(d, "$ETIM"), "22:13:20 ");
    EXPECT_EQ(Value(d, "$TOT"), "2");
    EXPECT_EQ(Value(d, "$P2R"), "4096");
    EXPECT_NE(Value(d, "$SYS"), "");
    EXPECT_TRUE(Value(d, "$SYS").endsWith(' '));
    float values[6];
    std::memcpy(values, d.constData() + begin, sizeof values);
    // Values lie event by event: index 4 is event 1, parameter 1, which is 1 * 10 + 1.
    EXPECT_EQ(values[4], 11.0f);
}

TEST(BlueFcsLayout, DelimitersInPathsAndNamesAreDoubled)
{
    auto r = Repository(1, 0);
    const QByteArray d = Layout::BuildDataset("FCS3.0", "runs/2024/x.fcs", {}, *r, false);
    EXPECT_TRUE(d.contains("/ZRV$DataSetName/runs//2024//x.fcs/$FIL/runs//2024//x.fcs/"));
    // A path from the root stands behind a blank, and reads back as the real path.
    const QByteArray posix = Layout::BuildDataset("FCS3.0", "/runs/x.fcs", {}, *r, false);
    EXPECT_TRUE(posix.contains("/ZRV$DataSetName/ //runs//x.fcs/$FIL/ //runs//x.fcs/"));
    EXPECT_EQ(ReadValue(posix, "$FIL"), "/runs/x.fcs");
    EXPECT_EQ(ReadValue(posix, "ZRV$DataSetName"), "/runs/x.fcs");
    EXPECT_EQ(ReadValue(posix, "$SYS"), Layout::OsName());
    EXPECT_EQ(ReadValue(posix, "$PAR"), "1");
    // Each colour part becomes four hex digits, so 255, 0, 128 gives 00ff, 0000, 0080. The marker
    // number 2 goes into the keywords as it is, while parameter 0 becomes P1.
    const int colour[3] = {255, 0, 128};
    const QByteArray m = Layout::HistogramMarkerKeywords(2, "M1/M2", colour, 0, 1.5f, 20.0f);
    EXPECT_EQ(m, "ZRV$R2S/M1//M2/ZRV$R2COL/00ff00000080/ZRV$R2TYP/HISTMARKER/$R2I/P1/ZRV$R2DEF/1.50000,20.00000/");
}

TEST(BlueFcsLayout, ADataSetWithoutEventsCarriesOnlyNamesScalesAndCount)
{
    // The repository holds five events on purpose: with the last argument false they must leave no
    // trace in the data set.
    auto r = Repository(2, 5);
    const QByteArray d = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *r, false);
    EXPECT_TRUE(d.endsWith("$P1S/Long 0/$P2S/Long 1/$P1N/P0/$P1E/0.0,0.0/$P2N/TIME/$P2E/4.0,1.0/$PAR/2/"));
    EXPECT_EQ(d.mid(26, 16), "       0       0");
    EXPECT_EQ(d.mid(18, 8).trimmed().toLongLong(), d.size() - 1);
    for (const char* k : {"$BYTEORD", "$TOT", "$DATE", "$P1B", "$BEGINDATA"})
        EXPECT_EQ(Value(d, k), "none") << k;
}

TEST(BlueFcsLayout, CompensationKeywordsByChannelCount)
{
    // The value shows its indices: row 2, column 1 gives 0.21. With five channels index 0 is PM3,
    // 1 is PM2 and 2 is PM1, so PM1PM2 has to be 0.2100. The diagonal is not written.
    const auto element = [](int i, int j) { return static_cast<float>(i * 10 + j) / 100.0f; };
    EXPECT_EQ(Layout::CompensationKeywords(5, element),
              "ZRV$CompensationPM3PM2/0.0100/ZRV$CompensationPM3PM1/0.0200/ZRV$CompensationPM2PM3/0.1000/"
              "ZRV$CompensationPM2PM1/0.1200/ZRV$CompensationPM1PM3/0.2000/ZRV$CompensationPM1PM2/0.2100/");
    EXPECT_EQ(Layout::CompensationKeywords(4, element), Layout::CompensationKeywords(5, element));
    // With three channels two PMTs remain and the indices shift: 0 is now PM2 and 1 is PM1.
    EXPECT_EQ(Layout::CompensationKeywords(3, element),
              "ZRV$CompensationPM2PM1/0.0100/ZRV$CompensationPM1PM2/0.1000/");
    EXPECT_EQ(Layout::CompensationKeywords(2, element), "");
}

TEST(BlueFcsLayout, ReadersGiveBackEventsNamesScalesAndTime)
{
    auto r = Repository(3, 4);
    const QByteArray d = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *r, true);
    CZarvoEventRepository2011 back(false);
    // Smaller than the four events, so the reader has to enlarge the pool itself.
    back.SetPoolSize(2);
    ASSERT_EQ(Layout::ReadEvents(d, back), 0);
    ASSERT_EQ(back.GetNumEvents(), 4);
    EXPECT_GE(back.GetCapacity(), 4);
    float* row = nullptr;
    ASSERT_EQ(back.GetEvent(3, row), 0);
    EXPECT_EQ(row[2], 32.0f);
    QString longName, shortName;
    back.GetParameterName(2, longName, shortName);
    EXPECT_EQ(shortName, "TIME");
    int linear = 0, kind = 0;
    back.GetParamType(1, linear, kind);
    EXPECT_EQ(linear, 0);
    // The readings are taken from the TIME value of the last event: 3 * 10 + 2 = 32.
    EXPECT_EQ(back.GetNumReadingsProcessed(), 32);
    qint64 stamp = 0;
    back.GetTimeStamp(stamp);
    // The seconds come back through $DATE and $ETIM, which hold them in UTC.
    EXPECT_EQ(stamp, 1268000000);

    // No events: accepted, nothing read, the readings untouched.
    auto empty = Repository(3, 0);
    const QByteArray e = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *empty, true);
    // With end offsets that name the last byte, an empty data segment ends one before its
    // beginning.
    EXPECT_EQ(Number(e, "$ENDDATA"), Number(e, "$BEGINDATA") - 1);
    back.SetNumReadingsProcessed(77);
    EXPECT_EQ(Layout::ReadEvents(e, back), 0);
    // The four events read before are gone: an accepted empty data set also clears the repository.
    EXPECT_EQ(back.GetNumEvents(), 0);
}

TEST(BlueFcsLayout, ReadersRefuseWhatIsNotTheirsOrDoesNotFit)
{
    auto r = Repository(3, 4);
    const QByteArray good = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *r, true);
    const QByteArray settings = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *r, false);
    // Replaces the first match in a copy of the good data set. A text of the same length leaves
    // all offsets right, so that the changed value is the sole fault; a longer one also moves the
    // data.
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray d = good;
        const qsizetype at = d.indexOf(from);
        EXPECT_GE(at, 0) << from.constData();
        return d.replace(at, from.size(), to);
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int events;
        int parameters;
    };
    // The two result columns differ where just the data are at fault: ReadEvents refuses with 10,
    // while ReadParameters needs the names and scales alone and returns 0. Fewer bytes than the
    // header's 58 give 1 from both.
    const Case cases[] = {
        {"FCS 2.0 header", Layout::BuildDataset("FCS2.0", "/x.fcs", {}, *r, true), 10, 10},
        {"five bytes", good.left(5), 1, 1},
        {"cut in the header", good.left(40), 1, 1},
        {"cut in the text", good.left(200), 10, 10},
        {"cut in the data", good.left(good.size() - 4), 10, 0},
        {"count larger than the data", replaced("/$TOT/4/", "/$TOT/9/"), 10, 0},
        {"count beyond any file", replaced("/$TOT/4/", "/$TOT/999999999999/"), 10, 0},
        {"count a pool could take but the file cannot", replaced("/$TOT/4/", "/$TOT/99999999/"), 10, 0},
        {"parameters beyond any repository", replaced("/$PAR/3/", "/$PAR/9999999/"), 10, 10},
        {"no count (settings only)", settings, 10, 0},
        {"text end beyond the file", QByteArray(good).replace(18, 8, "99999999"), 10, 10},
        {"a name missing", replaced("$P2N/", "$Q2N/"), 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CZarvoEventRepository2011 back(false);
        back.SetPoolSize(10);
        back.Create(3, false);
        EXPECT_EQ(Layout::ReadEvents(c.bytes, back), c.events);
        EXPECT_EQ(Layout::ReadParameters(c.bytes, back), c.parameters);
        // Holds for the claimed 99999999 events too: the count has to be checked against the bytes
        // before the pool is enlarged.
        EXPECT_LE(back.GetCapacity(), 10);
    }
}

TEST(BlueFcsLayout, AMissingScaleReadsLogarithmic)
{
    auto r = Repository(2, 1);
    QByteArray d = Layout::BuildDataset("FCS3.0", "/x.fcs", {}, *r, true);
    d.replace(d.indexOf("$P1E/0.0,0.0/"), 13, "ZZZZZ/0.0,0.0/");
    // Same length as before would change the offsets; keep them by taking one byte off the name.
    d.replace(d.indexOf("ZZZZZ/0.0,0.0/"), 14, "ZZZZ/0.0,0.0/");
    d.insert(d.indexOf("$P1S/Long 0/") + 5, ' ');
    CZarvoEventRepository2011 back(false);
    back.SetPoolSize(4);
    ASSERT_EQ(Layout::ReadEvents(d, back), 0);
    // Starts at 1, and the parameter was written as linear, so the 0 below can come only from the
    // missing scale keyword.
    int linear = 1, kind = 0;
    back.GetParamType(0, linear, kind);
    EXPECT_EQ(linear, 0);
}

// ---- sessions -----------------------------------------------------------------------------------------

struct SessionRig
{
    QTemporaryDir dir;
    // Initialised from dir, which therefore has to be declared before it.
    QString path = dir.filePath("s.fcs");
    std::vector<std::string> dialogs;
    std::vector<std::string> log;
    std::vector<bool> answers; // first button? in order; false when they run out
    // Declared behind the lists that its callbacks write to, so it is destroyed before them.
    CZarvoBlueFcsSession session;
    SessionRig()
    {
        session.SetDialog([this](const QString& message, const QString& first, const QString&) {
            // Stores the first button's text with the message, so a test can check both as "Retry:
            // ...".
            dialogs.push_back((first + ": " + message).toStdString());
            if (answers.empty())
                return false;
            const bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        session.SetLog([this](EZarvoLogType, const QString& text) { log.push_back(text.toStdString()); });
        // The platform's disk: a TiB free unless a test says otherwise.
        ZarvoSystem::Services services;
        // Calls the member at each query instead of copying it, so a test can replace freeBytes
        // after the rig is built.
        services.freeBytes = [this](const QString&) { return freeBytes(); };
        ZarvoSystem::SetServices(services);
    }
    // The services capture this rig, so they are put back before its members go.
    ~SessionRig() { ZarvoSystem::ResetServices(); }
    std::function<qint64()> freeBytes = [] { return qint64(1) << 40; };
};

TEST(BlueFcsSession, AppendedDataSetsAreChainedAndTheCloseStoresTheLog)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 3), 0);
    auto r = Repository(3, 2);
    ASSERT_EQ(rig.session.AppendDataset("ZRV$A/1/", *r, true), 0);
    // The size after the first data set is the offset of the second, which the append then writes
    // into the first one's $NEXTDATA. While a data set is the last, its link stays 0.
    const qint64 first = ReadAll(rig.path).size();
    EXPECT_EQ(Value(ReadAll(rig.path), "$NEXTDATA"), "         0");
    ASSERT_EQ(rig.session.AppendDataset("ZRV$A/2/", *r, true), 0);
    ASSERT_EQ(rig.session.AppendDataset({}, *r, false), 0);
    const QByteArray before = ReadAll(rig.path);
    EXPECT_EQ(Number(before, "$NEXTDATA"), first);
    EXPECT_EQ(rig.session.GetNumDatasets(), 3);
    ASSERT_EQ(rig.session.CloseChecked({}, "log line 1\r\nlog line 2\r\n"), 0);

    const QByteArray after = ReadAll(rig.path);
    EXPECT_TRUE(after.mid(58).startsWith("/ZRV$BEGINLOG/"));
    // The close puts a block of 46 bytes at the start of the first text: 14 for the begin keyword
    // from 58, 10 for its value from 72, 12 for the end keyword from 82 and 10 for its value from
    // 94. The old text goes on at 104.
    EXPECT_EQ(after.mid(82, 12), "/ZRV$ENDLOG/");
    EXPECT_TRUE(after.mid(104).startsWith("/$BEGINANALYSIS/0/"));
    EXPECT_EQ(after.mid(42, 8), "       0");
    // Offsets behind the inserted block all grow by its 46 bytes, in the text, in the header and
    // in the link. The unused analysis offset stays 0 and must not be moved.
    EXPECT_EQ(Number(after, "$BEGINDATA"), Number(before, "$BEGINDATA") + 46);
    EXPECT_EQ(after.mid(18, 8).trimmed().toLongLong(), before.mid(18, 8).trimmed().toLongLong() + 46);
    EXPECT_EQ(Number(after, "$NEXTDATA"), first + 46);
    // The other data sets are unchanged; the log follows the last.
    EXPECT_EQ(after.mid(first + 46, before.size() - first), before.mid(first));
    QByteArray log;
    ASSERT_EQ(CZarvoBlueFcsSession::ExtractLog(rig.path, log), 0);
    EXPECT_EQ(log, "log line 1\r\nlog line 2\r\n");
    // The log starts directly behind the last data set, which ended at the old file size before
    // the shift.
    EXPECT_EQ(after.mid(72, 10).trimmed().toLongLong(), before.size() + 46);

    // Opened again, the chain is walked and a second close keeps one log block.
    CZarvoBlueFcsSession again;
    ASSERT_EQ(again.Open(rig.path, 3), 0);
    EXPECT_EQ(again.GetNumDatasets(), 3);
    auto read = std::make_unique<CZarvoEventRepository2011>(false);
    read->SetPoolSize(4);
    ASSERT_EQ(again.ReadDataset(1, *read, true), 0);
    EXPECT_EQ(read->GetNumEvents(), 2);
    ASSERT_EQ(again.AppendDataset({}, *r, true), 0);
    ASSERT_EQ(again.Close({}, "more\r\n", false), 0);
    const QByteArray third = ReadAll(rig.path);
    // Bytes 72 to 103 hold the two log offsets with the end keyword between them. With those 32
    // taken from the new file, the first data set has to be the same, so the block was refilled
    // and not inserted again.
    EXPECT_EQ(third.mid(0, first + 46), after.mid(0, first + 46).replace(72, 32, third.mid(72, 32)));
    ASSERT_EQ(CZarvoBlueFcsSession::ExtractLog(rig.path, log), 0);
    // The new log takes the place of the old one; the earlier lines are not kept.
    EXPECT_EQ(log, "more\r\n");
}

TEST(BlueFcsSession, TheIndependentReaderFollowsTheClosedChain)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 3), 0);
    auto r = Repository(4, 50);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(rig.session.AppendDataset({}, *r, true), 0);
    ASSERT_EQ(rig.session.CloseChecked({}, "log\r\n"), 0);
    QProcess reader;
    // Follows the chain with a reader that shares no code with the session, so an error made alike
    // in the writer and its own reader would still show.
    reader.start("/usr/bin/python3", {ZARVO_FCS_READER, rig.path, "--json"});
    ASSERT_TRUE(reader.waitForFinished(20000));
    const QByteArray out = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    // The count 50 has to turn up once for each of the three chained data sets.
    EXPECT_EQ(out.count("\"$TOT\": \"50\""), 3) << out.left(2000).constData();
}

TEST(BlueFcsSession, AFullDiskOnTheFirstDataSetThenCloseFileLeavesNoByte)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 0), 0);
    auto r = Repository(3, 20);
    Faults faults;
    // Enough for the start of the data set but not for all of it, so the write breaks off in the
    // middle.
    faults.allowed = 300;
    // The rig has no answers left, so its dialog returns false, which declines the retry. The
    // session then gives up with 11 and takes back the bytes already written.
    EXPECT_EQ(rig.session.AppendDataset({}, *r, true), 11);
    EXPECT_EQ(ReadAll(rig.path).size(), 0);
    ASSERT_EQ(rig.dialogs.size(), 1u);
    EXPECT_NE(rig.dialogs[0].find("Retry: ERROR:: FCS dataset could not be written to the file due to insufficient disk space."), std::string::npos);
    EXPECT_EQ(rig.log.at(0), "FCS dataset could not be written to the file due to insufficient disk space. Requesting "
                             "user to free some disk space.");
    EXPECT_EQ(rig.session.GetNumDatasets(), 0);
}

TEST(BlueFcsSession, RetryAfterAFullDiskLeavesOneWholeDataSet)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 0), 0);
    auto r = Repository(3, 20);
    Faults faults;
    faults.allowed = 300;
    rig.answers = {true};
    // Lifts the limit from inside the dialog, as the disk would change while the question stands,
    // and returns true to try again.
    rig.session.SetDialog([&](const QString&, const QString&, const QString&) {
        faults.allowed = -1; // the operator freed space
        return true;
    });
    EXPECT_EQ(rig.session.AppendDataset({}, *r, true), 0);
    const QByteArray bytes = ReadAll(rig.path);
    // Equal to a freshly built data set byte for byte, so nothing of the broken first attempt is
    // left before or behind it.
    EXPECT_EQ(bytes, Layout::BuildDataset("FCS3.0", rig.path, {}, *r, true));
    EXPECT_EQ(rig.session.GetNumDatasets(), 1);
}

TEST(BlueFcsSession, AFailedSecondDataSetRestoresTheFirstsLinkAndLength)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 0), 0);
    auto r = Repository(3, 20);
    ASSERT_EQ(rig.session.AppendDataset({}, *r, true), 0);
    const QByteArray first = ReadAll(rig.path);
    {
        Faults faults;
        // The link takes 10 bytes, the width of $NEXTDATA, and is written first. At the failure
        // the first data set therefore already points to one that is not whole.
        faults.allowed = 10 + 100; // the link is written, the data set is cut
        EXPECT_EQ(rig.session.AppendDataset({}, *r, true), 11);
    }
    // Both the link and the file length are back, so the chain ends at the first data set again.
    EXPECT_EQ(ReadAll(rig.path), first);
    EXPECT_EQ(rig.session.GetNumDatasets(), 1);
}

TEST(BlueFcsSession, ACloseThatCannotReplaceTheFileLeavesItByteForByte)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 3), 0);
    auto r = Repository(3, 5);
    ASSERT_EQ(rig.session.AppendDataset({}, *r, true), 0);
    const QByteArray before = ReadAll(rig.path);
    Faults faults;
    faults.failReplace = true;
    EXPECT_EQ(rig.session.Close({}, "log\r\n", false), 11);
    EXPECT_EQ(ReadAll(rig.path), before);
    // The copy made for the close is removed after the failure too.
    EXPECT_FALSE(QFile::exists(rig.path + ".closing"));
}

TEST(BlueFcsSession, FreeSpaceIsAskedForUntilThereIsEnoughOrTheFileIsClosedWithoutLog)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 3), 0);
    auto r = Repository(3, 5);
    ASSERT_EQ(rig.session.AppendDataset({}, *r, true), 0);
    const QByteArray before = ReadAll(rig.path);
    // One value for each query: a failed one, then 3 and 4 MiB, all short of the 5 required. The
    // list is used up after three, so the session may not ask a fourth time.
    std::vector<qint64> free = {-1, 3 << 20, 4 << 20};
    rig.freeBytes = [&] {
        const qint64 value = free.front();
        free.erase(free.begin());
        return value;
    };
    // True asks for the free space again; false ends the questions and closes the file without the
    // log, which the result 11 reports.
    rig.answers = {true, true, false};
    EXPECT_EQ(rig.session.CloseChecked({}, "log\r\n"), 11);
    ASSERT_EQ(rig.dialogs.size(), 3u);
    // The failed query shows the required amount as free.
    EXPECT_NE(rig.dialogs[0].find("Only 5 MB of free disk space left. System requires minimum of 5 MB"), std::string::npos);
    EXPECT_NE(rig.dialogs[1].find("Only 3 MB"), std::string::npos);
    EXPECT_EQ(ReadAll(rig.path), before);
    // The need grows with the file: 30 MiB give 65, which is twice the size plus 5, and an empty
    // file gives the 5 alone.
    EXPECT_EQ(CZarvoBlueFcsSession::RequiredMiB(30 << 20), 65);
    EXPECT_EQ(CZarvoBlueFcsSession::RequiredMiB(0), 5);
}

// A data set rewritten during a session reaches a file at the close only where the session writes one: an
// appending session's own file, or the name given to a file opened for analysis (its own name rewrites it in
// place). Without a name the opened file stays byte for byte as it was and the rewritten copy goes.
TEST(BlueFcsSession, RewrittenDataSetsReachTheFileOnlyWhereTheCloseWritesIt)
{
    struct Case
    {
        int mode;
        const char* newName; // in the rig's folder; null for none, "=" for the file's own name
        bool merged;         // the named file (or the session file) holds the rewritten data set
    };
    for (const Case& c : std::vector<Case>{
             {2, nullptr, false}, {1, nullptr, false}, {2, "=", true}, {2, "saved.fcs", true}, {3, nullptr, true}})
    {
        // The null name is replaced by "none", because a null pointer may not be streamed as text.
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " name " << (c.newName ? c.newName : "none"));
        SessionRig rig;
        {
            CZarvoBlueFcsSession make;
            ASSERT_EQ(make.Open(rig.path, 0), 0);
            auto r = Repository(3, 5);
            ASSERT_EQ(make.AppendDataset({}, *r, true), 0);
            ASSERT_EQ(make.AppendDataset({}, *r, true), 0);
            ASSERT_EQ(make.Close({}, {}, false), 0);
        }
        const QByteArray before = ReadAll(rig.path);
        // Turns the table's short form into a path: null gives an empty name, "=" the session's
        // own file, and anything else a file in the rig's folder.
        const QString newName = !c.newName ? QString()
                                : QByteArray(c.newName) == "=" ? rig.path
                                                                : rig.dir.filePath(QString::fromLatin1(c.newName));
        const QString written = newName.isEmpty() ? rig.path : newName;
        ASSERT_EQ(rig.session.Open(rig.path, c.mode), 0);
        // Seven events instead of five, so the count alone tells the rewritten data set from the
        // stored one.
        auto changed = Repository(3, 7);
        ASSERT_EQ(rig.session.UpdateDataset(0, "ZRV$CHANGED/1/", *changed), 0);
        // Data sets are counted from 0 in the calls but from 1 in the log.
        EXPECT_EQ(rig.log.back(), "Sample settings were changed for sample# 1");
        // While the session lives its reads see the rewritten copy.
        auto seen = std::make_unique<CZarvoEventRepository2011>(false);
        seen->SetPoolSize(10);
        ASSERT_EQ(rig.session.ReadDataset(0, *seen, true), 0);
        EXPECT_EQ(seen->GetNumEvents(), 7);
        // Asked before the close, the session must already say whether that close will write.
        EXPECT_EQ(rig.session.WritesAtClose(newName), c.merged);
        ASSERT_EQ(rig.session.Close(newName, "log\r\n", false), 0);
        EXPECT_FALSE(QFile::exists(rig.path + ".rewritten"));

        // The opened file stays untouched when another name was written and when nothing was
        // written at all.
        if (written != rig.path || !c.merged)
        {
                EXPECT_EQ(ReadAll(rig.path), before);
        }
        CZarvoBlueFcsSession read;
        ASSERT_EQ(read.Open(written, 1), 0);
        ASSERT_EQ(read.GetNumDatasets(), 2);
        auto back = std::make_unique<CZarvoEventRepository2011>(false);
        back->SetPoolSize(10);
        ASSERT_EQ(read.ReadDataset(0, *back, true), 0);
        EXPECT_EQ(back->GetNumEvents(), c.merged ? 7 : 5);
        // The second data set is reached through the link of the first, whose length has changed
        // in the merged cases, so this also proves that the link was adjusted.
        ASSERT_EQ(read.ReadDataset(1, *back, true), 0);
        EXPECT_EQ(back->GetNumEvents(), 5);
        QByteArray log;
        ASSERT_EQ(CZarvoBlueFcsSession::ExtractLog(written, log), 0);
        // Without a written file the log is dropped as well; a file without a log still gives 0
        // and an empty result.
        EXPECT_EQ(log, c.merged ? QByteArray("log\r\n") : QByteArray());
    }
}

TEST(BlueFcsSession, AnAppendSessionWithoutDataSetsLeavesNoFile)
{
    SessionRig rig;
    ASSERT_EQ(rig.session.Open(rig.path, 3), 0);
    // Not an error: with nothing to keep, the log is given up together with the file.
    EXPECT_EQ(rig.session.Close({}, "log\r\n", false), 0);
    EXPECT_FALSE(QFile::exists(rig.path));
}

TEST(BlueFcsSession, SettingsFilesAreKnownByTheirSuffix)
{
    // Case does not matter, but the suffix has to end the file name. One in a folder's name or
    // before another suffix does not count.
    for (const auto& [path, settings] : std::vector<std::pair<QString, bool>>{
             {"/a/b.zst", true}, {"/a/b.ZST", true}, {"/a.zst/b.fcs", false}, {"/a/b.zst.fcs", false}})
        EXPECT_EQ(CZarvoBlueFcsSession::IsSettingsFile(path), settings) << path.toStdString();
}

TEST(BlueFcsSession, ACsvFailingHalfwayKeepsItsLength)
{
    QTemporaryDir dir;
    CZarvoFile csv;
    ASSERT_EQ(csv.Open(dir.filePath("r.csv"), ZarvoCreate), 0);
    // The header row of 8 bytes is written before the faults are set and is the length the file
    // has to return to.
    csv.WriteBlock(" A, B,\r\n", 8);
    std::vector<std::string> shown, logged;
    const auto dialog = [&](const QString& m, const QString&, const QString&) {
        shown.push_back(m.toStdString());
        return false;
    };
    const auto log = [&](EZarvoLogType, const QString& t) { logged.push_back(t.toStdString()); };
    Faults faults;
    // Lets 5 of the row's 8 bytes through, so a torn row would be left without the cut back.
    faults.allowed = 5;
    const int result = CZarvoBlueFcsSession::AppendCSV(
        csv,
        [](CZarvoFile& f) {
            f.WriteBlock(" 1, 2,\r\n", 8);
            // The writer returns 0 although its write failed, so AppendCSV has to learn of the
            // failure from the file itself.
            return 0;
        },
        dialog, log);
    EXPECT_EQ(result, 11);
    EXPECT_EQ(csv.size(), 8);
    ASSERT_EQ(shown.size(), 1u);
    // Matching with rfind at position 0 tests the beginning of the text; the file error that
    // follows depends on the system.
    EXPECT_EQ(logged.at(0).rfind("CSV dataset could not be updated with the changed settings due to following file error: '", 0), 0u);
    faults.allowed = -1;
    EXPECT_EQ(CZarvoBlueFcsSession::AppendCSV(
                  csv,
                  [](CZarvoFile& f) {
                      f.WriteBlock(" 1, 2,\r\n", 8);
                      return 0;
                  },
                  dialog, log),
              0);
    // The second attempt adds its 8 bytes directly behind the header row, so the failed one left
    // neither bytes nor a lasting error.
    EXPECT_EQ(csv.size(), 16);
    csv.close();
}
} // namespace
