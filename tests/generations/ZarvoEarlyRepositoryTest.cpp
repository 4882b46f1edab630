// The early repository's events behind a data set's TEXT and their reading back.
#include "generations/early/CZarvoEventRepositoryEarly.h"

#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordWriter.h"

#include "EarlyTestDrivers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Three parameters: a linear and a logarithmic height and the time, named as the builds name it.
struct Events
{
    CZarvoEventRepositoryEarly r{false};

    // Gives values that can be worked out from the index: event e holds 100.5 + e, 2.5 and 10.75 *
    // (e + 1), so the third of three is 102.5, 2.5 and 32.25. The tests below rely on these
    // numbers.
    explicit Events(int count)
    {
        EXPECT_EQ(r.Create(3, false), 0);
        r.SetParameterName(0, "Forward Scatter", "FS-P", false, false);
        r.SetParameterName(1, "Green Fluorescence", "FL1-PL", false, false);
        r.SetParameterName(2, "TimeMax", "TIME", false, false);
        for (int e = 0; e < count; ++e)
        {
            float* row = nullptr;
            EXPECT_EQ(r.CreateEventA(row), 0);
            row[0] = 100.5f + float(e);
            row[1] = 2.5f;
            row[2] = 10.75f * float(e + 1);
        }
        // Built from local time, and the tests expect local time in the file and after reading, so
        // the result does not depend on the machine's time zone.
        r.SetTimeStamp(QDateTime(QDate(2005, 7, 5), QTime(14, 3, 59), Qt::LocalTime).toSecsSinceEpoch());
    }
};

// A data set at offset 0 of path: a HEADER and TEXT with the given pairs, then the repository's events.
QByteArray WriteDataset(const QString& path, CZarvoEventRepository& r,
                        const std::vector<std::pair<QByteArray, QString>>& before = {})
{
    EXPECT_EQ(early_test::WriteEventsDataset(path, r, before), 0);
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

// Gives -1 when the file does not open, so that a test expecting the reader's refusal, 1, cannot
// pass on a file that was never read.
int ReadBack(const QString& path, CZarvoEventRepository& r)
{
    CZarvoFCSFile file;
    if (static_cast<CZarvoFile&>(file).Open(path, ZarvoRead) != 0)
        return -1;
    return r.ReadEventsFCS(&file);
}

// Truncates, so that a shorter damaged copy leaves no tail of the longer file saved under the same
// path. The file is closed on return, before a test reads it.
void Save(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// The offsets in the HEADER are right-justified fields of eight characters: the TEXT's begin and
// end at 10 and 18, the DATA's at 26 and 34.
QByteArray Field(const QByteArray& bytes, int at)
{
    return bytes.mid(at, 8);
}

// Finds the key between two delimiters and returns what stands before the next one: in "/$TOT/2/"
// the value starts six bytes after the first slash. A missing key gives "-", which differs from an
// empty value. A doubled slash inside a value is not undone, so this suits plain numbers only.
std::string Value(const QByteArray& bytes, const QByteArray& key)
{
    const int at = bytes.indexOf("/" + key + "/");
    if (at < 0)
        return "-";
    const int begin = at + key.size() + 2;
    return bytes.mid(begin, bytes.indexOf('/', begin) - begin).toStdString();
}
} // namespace

TEST(RepositoryEarly, WritesItsKeywordsAndDataBehindTheText)
{
    QTemporaryDir dir;
    Events events(2);
    const QByteArray bytes = WriteDataset(dir.filePath("a.fcs"), events.r);
    EXPECT_EQ(bytes.left(10), "FCS3.0    ");
    // The TEXT starts right behind the HEADER: 10 bytes of version and six fields of 8 make 58.
    EXPECT_EQ(Field(bytes, 10), "      58");
    const QByteArray text = bytes.mid(58, bytes.indexOf("$ENDDATA/") + 19 - 58 + 1);
    // The parameters were named with the same flags, yet only FL1-PL gets the four decades of
    // $P2E/4.0,1.0. The space after the date and the time belongs to the written values.
    EXPECT_TRUE(text.startsWith("/$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/$PAR/3/$P1B/32/$P2B/32/$P3B/32/"
                                "$P1R/4096/$P2R/4096/$P3R/4096/$P1S/Forward Scatter/$P2S/Green Fluorescence/"
                                "$P3S/TimeMax/$P1N/FS-P/$P1E/0.0,0.0/$P2N/FL1-PL/$P2E/4.0,1.0/$P3N/TIME/"
                                "$P3E/0.0,0.0/$DATE/05-JUL-2005 /$ETIM/14:03:59 /$TOT/2/$BEGINDATA/"))
        << text.toStdString();
    const qint64 textEnd = Field(bytes, 18).trimmed().toLongLong();
    const qint64 dataBegin = Field(bytes, 26).trimmed().toLongLong();
    const qint64 dataEnd = Field(bytes, 34).trimmed().toLongLong();
    // The end offsets are inclusive: this one points at the closing delimiter itself, and the DATA
    // starts on the next byte.
    EXPECT_EQ(bytes[textEnd], '/');
    EXPECT_EQ(dataBegin, textEnd + 1);
    // Two events of three 4-byte floats take 24 bytes, so the last one is at dataBegin + 23.
    EXPECT_EQ(dataEnd, dataBegin + 2 * 3 * 4 - 1);
    EXPECT_EQ(std::stoll(Value(bytes, "$BEGINDATA")), dataBegin);
    // The value has a fixed width of nine characters, so the size of the offset does not change
    // the length of the TEXT in front of the DATA.
    EXPECT_EQ(Value(bytes, "$ENDDATA").size(), 9u);
    EXPECT_EQ(std::stoll(Value(bytes, "$ENDDATA")), dataEnd);
    EXPECT_EQ(bytes.size(), dataEnd + 1);
    float first = 0;
    // Copied and not read through a cast pointer, since the DATA can start at an offset that is
    // not aligned for a float.
    std::memcpy(&first, bytes.constData() + dataBegin, 4);
    EXPECT_EQ(first, 100.5f);
}

TEST(RepositoryEarly, NoEventsGiveATotalOfZeroAndADataEndBelowItsBegin)
{
    QTemporaryDir dir;
    Events events(0);
    const QByteArray bytes = WriteDataset(dir.filePath("a.fcs"), events.r);
    EXPECT_EQ(Value(bytes, "$TOT"), "0");
    // With inclusive offsets an empty DATA ends one byte before it begins. The reader must take
    // this as zero events and not as damage.
    EXPECT_EQ(std::stoll(Value(bytes, "$ENDDATA")), std::stoll(Value(bytes, "$BEGINDATA")) - 1);
    CZarvoEventRepositoryEarly back(false);
    back.Create(3, false);
    EXPECT_EQ(ReadBack(dir.filePath("a.fcs"), back), 0);
    EXPECT_EQ(back.GetNumEvents(), 0);
}

TEST(RepositoryEarly, ReadsBackValuesNamesTimeAndReadingsOfTheLastTimeMax)
{
    QTemporaryDir dir;
    Events events(3);
    WriteDataset(dir.filePath("a.fcs"), events.r);
    CZarvoEventRepositoryEarly back(false);
    ASSERT_EQ(back.Create(3, false), 0);
    // A pool of one event, put to use by creating the repository again, so reading three events
    // has to go beyond the room it starts with.
    ASSERT_EQ(back.SetPoolSize(1), 0);
    ASSERT_EQ(back.Create(3, false), 0);
    ASSERT_EQ(ReadBack(dir.filePath("a.fcs"), back), 0);
    ASSERT_EQ(back.GetNumEvents(), 3);
    EXPECT_GE(back.GetCapacity(), 3);
    float* row = nullptr;
    back.GetEvent(2, row);
    // The third event: 100.5 + 2.
    EXPECT_EQ(row[0], 102.5f);
    EXPECT_EQ(row[1], 2.5f);
    EXPECT_EQ(back.GetNumReadingsProcessed(), 32); // 32.25 truncated
    QString name, shortName;
    // No names were set on this repository, so they can only come from the file's TEXT.
    back.GetParameterName(1, name, shortName);
    EXPECT_EQ(name, "Green Fluorescence");
    EXPECT_EQ(shortName, "FL1-PL");
    qint64 stamp = 0;
    back.GetTimeStamp(stamp);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(stamp).toString("yyyy-MM-dd hh:mm:ss"), "2005-07-05 14:03:59");
}

// A keyword's name inside another value is no keyword: the sample ID below holds "$TOT" and "P1S".
TEST(RepositoryEarly, KeysAreWholeKeywordsNotTextInsideValues)
{
    QTemporaryDir dir;
    Events events(2);
    // The sample ID offers a total of 5 while two events were written, so a search for the bare
    // text would give a wrong count or name.
    WriteDataset(dir.filePath("a.fcs"), events.r, {{"ZRV$SAMPLEID", "x/$TOT/5/P1S/y"}});
    CZarvoEventRepositoryEarly back(false);
    back.Create(3, false);
    ASSERT_EQ(ReadBack(dir.filePath("a.fcs"), back), 0);
    EXPECT_EQ(back.GetNumEvents(), 2);
    QString name, shortName;
    back.GetParameterName(0, name, shortName);
    EXPECT_EQ(name, "Forward Scatter");
}

// Damaged data sets: each is refused with 1 and leaves no events.
TEST(RepositoryEarly, DamagedDataSetsAreRefused)
{
    QTemporaryDir dir;
    // Four events of 12 bytes make a DATA of 48 bytes; the cases below are built on that size.
    Events events(4);
    const QString path = dir.filePath("a.fcs");
    const QByteArray good = WriteDataset(path, events.r);
    const qint64 dataEnd = Field(good, 34).trimmed().toLongLong();
    const auto replaced = [&](const QByteArray& from, const QByteArray& to)
    {
        QByteArray bytes = good;
        const int at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        return bytes.replace(at, from.size(), to);
    };
    // Writes over one 8-character field without changing the length, so positions found in the
    // undamaged bytes still hold in the result.
    const auto header = [&](int at, qint64 value)
    {
        QByteArray bytes = good;
        return bytes.replace(at, 8, QByteArray::number(value).rightJustified(8, ' '));
    };
    // Most cases break one thing. The huge $TOT is consistent in itself: 8 events need 96 bytes
    // and $ENDDATA is moved 48 further on, so only the real file size contradicts it; the HEADER's
    // DATA end is set to 0 so that the one in the TEXT counts. Nine events would need 108 bytes
    // where 48 are claimed. "Cut short" loses the last 4 bytes, a single float, and 40 bytes are
    // less than a whole HEADER.
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool beforeReading = false; // refused on its HEADER: the events are kept
    } cases[] = {
        {"DATA end one short", header(34, dataEnd - 1)},
        {"FCS 2.0 HEADER", replaced("FCS3.0", "FCS2.0"), true},
        {"no $TOT", replaced("$TOT/4/", "$TUT/4/")},
        {"$TOT larger than the DATA", replaced("$TOT/4/", "$TOT/9/")},
        {"huge $TOT with DATA claimed behind the file",
         header(34, 0).replace(good.indexOf("$TOT/4/"), 7, "$TOT/8/").replace(
             good.indexOf("$ENDDATA/") + 9, 9, QByteArray::number(dataEnd + 48).rightJustified(9, ' '))},
        {"no $ENDDATA with a HEADER DATA end of 0", header(34, 0).replace(good.indexOf("$ENDDATA"), 8, "$ENDDATX")},
        {"TEXT end past the file", header(18, good.size() + 10)},
        {"cut short", good.left(int(dataEnd) - 3)},
        {"HEADER only", good.left(40), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Save(path, c.bytes);
        CZarvoEventRepositoryEarly back(false);
        back.Create(3, false);
        float* row = nullptr;
        // One event stands in the repository before reading, so the count afterwards shows how far
        // the reader got: it is still 1 when the HEADER is refused and 0 when the damage is found
        // later.
        back.CreateEventA(row);
        EXPECT_EQ(ReadBack(path, back), 1);
        EXPECT_EQ(back.GetNumEvents(), c.beforeReading ? 1 : 0);
    }
}

TEST(RepositoryEarly, HeaderDataOffsetsOfZeroAreTakenFromTheText)
{
    QTemporaryDir dir;
    Events events(2);
    const QString path = dir.filePath("a.fcs");
    QByteArray bytes = WriteDataset(path, events.r);
    // Sixteen bytes from offset 26 are both DATA fields, begin and end. $BEGINDATA and $ENDDATA in
    // the TEXT stay and have to be enough.
    bytes.replace(26, 16, QByteArray("       0       0"));
    Save(path, bytes);
    CZarvoEventRepositoryEarly back(false);
    back.Create(3, false);
    EXPECT_EQ(ReadBack(path, back), 0);
    EXPECT_EQ(back.GetNumEvents(), 2);
}

#ifdef ZARVO_FCS_READER
TEST(RepositoryEarly, TheIndependentReaderFindsTheSameEvents)
{
    QTemporaryDir dir;
    Events events(5);
    const QString path = dir.filePath("a.fcs");
    WriteDataset(path, events.r, {{"$NEXTDATA", "         0"}});
    // The script gets the reader's directory as its first argument, for the import, and the data
    // set as its second. It prints the last of the five events: 100.5 + 4 is 104.5 and 10.75 * 5
    // is 53.75.
    const std::string command = std::string(ZARVO_PYTHON3) +
                                " -c \"import sys,json; sys.path.insert(0, sys.argv[1]); import fcs_reader as f; "
                                "r=f.read_fcs(open(sys.argv[2],'rb').read(), True, None); d=r['datasets'][0]; "
                                "print(r['valid'], d['data_length_ok'], d['tot'], d['values'][4][0], d['values'][4][2])\" " +
                                QFileInfo(ZARVO_FCS_READER).absolutePath().toStdString() + " " + path.toStdString();
    // Starts as a failure, so only a status of 0 set by RunCommand passes. It has to be checked
    // after the output, since the call stands in that line.
    int status = -1;
    EXPECT_EQ(early_test::RunCommand(command, status), "True True 5 104.5 53.75\n");
    EXPECT_EQ(status, 0);
}
#endif
