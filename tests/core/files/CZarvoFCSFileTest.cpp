/*
 * Builds FCS files in memory, writes them to a temporary folder and checks how CZarvoFCSFile
 * indexes, parses, extends and exports them. Open walks the chain of data sets and builds the
 * index that the offset, size, layout and export calls answer from; ParseDataset must then load
 * one data set's keywords before they can be looked up. Export tests read the written file back by
 * its fixed HEADER columns, without the class under test. Where the Python reader is available, it
 * judges many of the same files independently, and those checks are left out when it is not.
 */
#include "files/CZarvoFCSFile.h"

#include "FcsTestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using ZarvoFcsFormat::DatasetLayout;

namespace
{
// Distinct for each reading while there are fewer than ten parameters, so a swapped event or
// parameter shows. Event 1, parameter 2 gives 12.5; the half also makes exports reveal whether
// they truncate or round.
float Value(int event, int parameter)
{
    return float(event * 10 + parameter) + 0.5f;
}

class FcsFileTest : public ::testing::Test
{
protected:
    // Every test gets its own fixture object and so its own folder, which is deleted with it; file
    // names may repeat between tests.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Make(const QString& name, const QByteArray& bytes)
    {
        // A file of the same name is replaced, which the loops below use. The check is an EXPECT
        // because gtest's ASSERT returns without a value and cannot stand in a function that
        // returns a string.
        const QString path = Path(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // The hook belongs to the class, not to one file object, so a test that stops early at an
    // ASSERT would otherwise pass its fault on to the next test.
    void TearDown() override { CZarvoFile::SetFaultHook(nullptr); }

    // The counter becomes the four-digit number in the export's file name: Sample(3) exports to a
    // name ending in _0003. The $FIL value holds slashes on purpose, since a slash is also the
    // usual delimiter and has to survive inside a value.
    static FcsTestDataset Sample(int counter, int events = 5)
    {
        FcsTestDataset ds = FloatDataset({"FSC-A", "SSC-A"}, events, Value);
        ds.keywords.insert(ds.keywords.begin(), {{"ZRV$SAMPLECOUNTER", QByteArray::number(counter)},
                                                 {"$FIL", "runs/2024/plate 1.fcs"}});
        return ds;
    }
};

QString Keyword(const CZarvoFCSFile& file, const QString& name)
{
    QString value = QStringLiteral("<none>");
    file.GetKeywordValue(name, value);
    return value;
}

// A missing or non-numeric field becomes -1, which no real offset or count equals, so a field the
// reader left out fails the comparison instead of passing as 0.
qint64 JsonNumber(const QJsonValue& value)
{
    return qint64(value.toDouble(-1));
}
} // namespace

TEST_F(FcsFileTest, IndexesTheChainAndParsesEachDataset)
{
    // The last data set has no events, so the chain must also be followed to one with an empty
    // DATA segment.
    const QString path = Make("chain.fcs", BuildFcsFile({Sample(1), Sample(2, 7), Sample(3, 0)}));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead, true), 0) << file.GetLastProblem().toStdString();
    EXPECT_TRUE(file.isSettingsFile());
    ASSERT_EQ(file.GetNumDatasets(), 3);

    // Data sets are numbered from 0, so number 1 is the one with counter 2 and seven events. The
    // lower-case look-ups that follow show that keyword names match without regard to case.
    ASSERT_EQ(file.ParseDataset(1), 0);
    EXPECT_EQ(Keyword(file, "ZRV$SAMPLECOUNTER"), QStringLiteral("2"));
    EXPECT_EQ(Keyword(file, "$fil"), QStringLiteral("runs/2024/plate 1.fcs"));
    EXPECT_EQ(Keyword(file, "$tot"), QStringLiteral("7"));
    EXPECT_EQ(file.GetDelimiter(), '/');

    qint64 offsets[3];
    for (int i = 0; i < 3; ++i)
        file.GetDatasetOffset(i, offsets[i]);
    EXPECT_EQ(offsets[0], 0);
    for (int i = 0; i < 2; ++i)
    {
        // A size reaches up to the next data set's first byte, so offset plus size must land
        // exactly on the next offset, with no gap or overlap.
        qint64 size = 0;
        ASSERT_EQ(file.GetDatasetSize(i, size), 0);
        EXPECT_EQ(offsets[i] + size, offsets[i + 1]);
    }
    // Parks the position at a known place that is not 0, so that a refused call which moves the
    // file shows in the loop below.
    ASSERT_EQ(file.SeekToDataset(2), 0);
    EXPECT_EQ(file.GetPosition(), offsets[2]);
    // A number outside the chain is a bad argument, answered without moving: hosts pass these numbers.
    const struct
    {
        const char* what;
        // Wrapping each call gives the different signatures one shape. INT_MAX is among the
        // numbers because a range check that adds 1 to its argument would overflow there.
        std::function<int()> call;
    } outside[] = {
        {"SeekToDataset 3", [&] { return file.SeekToDataset(3); }},
        {"SeekToDataset -1", [&] { return file.SeekToDataset(-1); }},
        {"ParseDataset -1", [&] { return file.ParseDataset(-1); }},
        {"ParseDataset 3", [&] { return file.ParseDataset(3); }},
        {"GetDatasetSize 3", [&] { qint64 size = 0; return file.GetDatasetSize(3, size); }},
        {"GetDatasetOffset 3", [&] { qint64 offset = -5; return file.GetDatasetOffset(3, offset); }},
        {"ExportFCS20 3", [&] { return file.ExportFCS20(3, path + "_out", -1); }},
        {"ExportFCS20 INT_MAX", [&] { return file.ExportFCS20(INT_MAX, path + "_out", -1); }},
    };
    for (const auto& c : outside)
    {
        EXPECT_EQ(c.call(), 6) << c.what;
        EXPECT_EQ(file.GetPosition(), offsets[2]) << c.what;
    }

    // GTEST_SKIP leaves the test at once, so the checks that need no reader have to stand above
    // it.
    if (!FcsReaderAvailable())
        GTEST_SKIP() << "python3 not found: the independent reader's cross-check is skipped";
    const QJsonObject result = RunFcsReader(path);
    ASSERT_TRUE(result["valid"].toBool());
    const QJsonArray datasets = result["datasets"].toArray();
    ASSERT_EQ(datasets.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const QJsonObject ds = datasets[i].toObject();
        EXPECT_EQ(JsonNumber(ds["offset"]), offsets[i]);
        // The third data set has no events and thus no DATA length to confirm, so its flag is not
        // required.
        EXPECT_TRUE(ds["data_length_ok"].toBool() || JsonNumber(ds["tot"]) == 0) << i;
        DatasetLayout layout;
        ASSERT_EQ(file.GetDatasetLayout(i, layout), 0);
        // An absent DATA segment has no begin and end worth comparing with the reader's numbers.
        if (layout.data.IsPresent())
        {
            EXPECT_EQ(JsonNumber(ds["data_start"]), layout.data.begin);
            EXPECT_EQ(JsonNumber(ds["data_end"]), layout.data.end);
        }
    }
}

TEST_F(FcsFileTest, KeywordTableRules)
{
    // Two names that differ only in case are one keyword to the table, and the first one in the
    // file wins. The third name holds the delimiter itself, so the escaping must work in names as
    // well as in values.
    FcsTestDataset ds = Sample(1);
    ds.keywords.push_back({"MyKey", "first"});
    ds.keywords.push_back({"MYKEY", "second"});
    ds.keywords.push_back({"$FIL/NAME", "a/b"});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("k.fcs", BuildFcsFile({ds})), ZarvoRead), 0);

    // The two misses differ: without a parsed table the result is 1 and the caller's string stays
    // as it was; with a table that lacks the name the result is 3 and the string is cleared.
    QString value = QStringLiteral("untouched");
    EXPECT_EQ(file.GetKeywordValue(QStringLiteral("$PAR"), value), 1);
    EXPECT_EQ(value, QStringLiteral("untouched"));

    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(file.GetKeywordValue(QStringLiteral("mykey"), value), 0);
    EXPECT_EQ(value, QStringLiteral("first"));
    // The table finds a name in any case but keeps the spelling of the file, which is what a
    // caller sees when listing the keywords.
    EXPECT_EQ(file.GetKeywords().find(QStringLiteral("MYKEY"))->first, QStringLiteral("MyKey"));
    EXPECT_EQ(Keyword(file, "$fil/name"), QStringLiteral("a/b"));
    EXPECT_EQ(file.GetKeywordValue(QStringLiteral("$ABSENT"), value), 3);
    EXPECT_TRUE(value.isEmpty());
}

// A data set without any of our keywords replaces the table like any other; keeping the old one would
// answer with the previous data set's values.
TEST_F(FcsFileTest, ParsingAForeignDatasetReplacesTheTable)
{
    // No events are supplied although $TOT says 42: opening and parsing do not hold the count
    // against the DATA length. The export does, as its own refusal test shows.
    FcsTestDataset foreign;
    foreign.keywords = {{"$PAR", "1"}, {"$TOT", "42"}, {"$DATATYPE", "F"}};
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("mixed.fcs", BuildFcsFile({Sample(9), foreign})), ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(Keyword(file, "ZRV$SAMPLECOUNTER"), QStringLiteral("9"));
    ASSERT_EQ(file.ParseDataset(1), 0);
    EXPECT_EQ(Keyword(file, "ZRV$SAMPLECOUNTER"), QString());
    EXPECT_EQ(Keyword(file, "$TOT"), QStringLiteral("42"));
}

TEST_F(FcsFileTest, AnyDelimiterAndPathsInValues)
{
    FcsTestDataset ds = Sample(4);
    // The delimiter belongs to a data set, not to the file: the first uses a bar and the second
    // keeps the usual one. FCS writes a delimiter inside a value twice, so a|b must come back with
    // a single bar.
    ds.delimiter = '|';
    ds.keywords.push_back({"$COM", "a|b"});
    const QString path = Make("pipe.fcs", BuildFcsFile({ds, Sample(5)}));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.GetNumDatasets(), 2);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(file.GetDelimiter(), '|');
    EXPECT_EQ(Keyword(file, "$FIL"), QStringLiteral("runs/2024/plate 1.fcs"));
    EXPECT_EQ(Keyword(file, "$COM"), QStringLiteral("a|b"));
}

// Each broken file gives its error result (or the file exception for a file too short for a HEADER) and
// keeps the data sets indexed before the fault.
TEST_F(FcsFileTest, BrokenFilesAreRefused)
{
    const QByteArray good = BuildFcsFile({Sample(1), Sample(2)});
    // The search starts at 1 to step over the first HEADER, which begins with the same six
    // characters at 0.
    const qsizetype second = good.indexOf("FCS3.0", 1);
    // The keyword and its delimiter are 10 characters long, so this is the first byte of the first
    // data set's link value, a field ten characters wide.
    const qsizetype next = good.indexOf("$NEXTDATA/") + 10;
    // Overwrites as many bytes as it is given and so keeps the file's length. Every other offset
    // stays true, and a case fails for the one fault it plants.
    auto patched = [&](qsizetype at, const QByteArray& bytes)
    {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    FcsTestDataset noLink = Sample(1);
    noLink.offsetKeywords = false;
    // Our own writers never pad the TEXT; other programs end it with blanks after the final delimiter.
    FcsTestDataset padded = Sample(1);
    // With the builder's offset keywords switched off, the link has to be supplied by hand;
    // without it this file would be refused for the same reason as noLink.
    padded.offsetKeywords = false;
    padded.keywords.insert(padded.keywords.begin(), {"$NEXTDATA", "0"});
    padded.keywords.push_back({"PAD", "xx"});
    QByteArray paddedFile = BuildFcsFile({padded});
    // Both strings are seven bytes long. The final delimiter moves one byte forward and a blank
    // takes its place, so the TEXT end given in the HEADER still holds.
    paddedFile.replace(paddedFile.indexOf("PAD/xx/"), 7, "PAD/x/ ");

    // Result 6 stands for a damaged HEADER, TEXT or DATA, and 1 for a chain that cannot be
    // followed. The HEADER numbers patched here are eight characters wide: TEXT end at 18, DATA
    // start at 26, DATA end at 34. The count is what remains usable: a bad link still leaves its
    // own data set, hence 1, while cutting three bytes off the file loses just the second one.
    const struct
    {
        const char* what;
        QByteArray bytes;
        int result;
        int count;
        bool strictText;
    } cases[] = {
        {"not FCS", patched(0, "XYZ3.0"), 6, 0, false},
        {"second not FCS", patched(second, "FCS9.9"), 6, 1, false},
        {"TEXT past the end", patched(18, "99999999"), 6, 0, false},
        {"HEADER digits", patched(20, "x"), 6, 0, false},
        {"DATA past the end", good.left(good.size() - 3), 6, 1, false},
        {"DATA start moved into the TEXT", patched(26, "      60"), 6, 0, false},
        {"HEADER and TEXT disagree",
         patched(34, QByteArray::number(good.mid(34, 8).trimmed().toInt() - 4).rightJustified(8, ' ')), 6, 0,
         false},
        {"link into itself", patched(next, "         1"), 1, 1, false},
        {"link past the end", patched(next, "    999999"), 1, 1, false},
        {"link not a number", patched(next, "    12ab  "), 1, 1, false},
        {"no $NEXTDATA", BuildFcsFile({noLink}), 1, 1, false},
        {"padding refused", paddedFile, 6, 0, true},
    };
    for (const auto& c : cases)
    {
        CZarvoFCSFile file;
        // Read options take effect while Open builds the index, so they have to be set before it.
        if (c.strictText)
        {
            ZarvoFcsFormat::ReadOptions strict;
            strict.acceptTextPadding = false;
            file.SetReadOptions(strict);
        }
        // Stays at -1 if Open throws, so the comparison below fails as well and names the case.
        int result = -1;
        EXPECT_NO_THROW(result = file.Open(Make("broken.fcs", c.bytes), ZarvoRead)) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(file.GetNumDatasets(), c.count) << c.what;
        EXPECT_FALSE(file.GetLastProblem().isEmpty()) << c.what;
    }

    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(Make("padded.fcs", paddedFile), ZarvoRead), 0); // padding is accepted by default
    ZarvoFcsFormat::ReadOptions tolerant;
    tolerant.acceptOffsetDisagreement = true;
    file.SetReadOptions(tolerant);
    // Index 6 is the case named "HEADER and TEXT disagree"; adding or moving a case above it would
    // make this line open a different file. The object is reused, so the options set just before
    // apply to this Open.
    EXPECT_EQ(file.Open(Make("disagree.fcs", cases[6].bytes), ZarvoRead), 0);

    // Files shorter than a HEADER are not FCS files: refused with the reason, not with a failed read.
    for (const QByteArray& tiny : {QByteArray(), QByteArray("FCS3.0    ")})
    {
        CZarvoFCSFile shortFile;
        int result = -1;
        EXPECT_NO_THROW(result = shortFile.Open(Make("short.fcs", tiny), ZarvoRead)) << tiny.size();
        EXPECT_EQ(result, 6) << tiny.size();
        EXPECT_EQ(shortFile.GetNumDatasets(), 0);
        EXPECT_EQ(shortFile.GetLastProblem(),
                  QStringLiteral("data set at 0: HEADER cut short (%1 bytes)").arg(tiny.size()));
    }
    // Opening for append accepts an empty file as a session without data sets, although opening
    // the same bytes for reading is refused with 6.
    EXPECT_EQ(file.Open(Make("empty.fcs", {}), ZarvoAppend), 0);
    EXPECT_EQ(file.GetNumDatasets(), 0);
}

// Offsets of data sets of 100 MB and more do not fit the HEADER: it holds 0 there and the TEXT's values
// count, for reading and for placing the next data set.
TEST_F(FcsFileTest, LargeDatasetOffsetsComeFromTheText)
{
    FcsTestDataset small = Sample(1);
    // Blanks out both DATA numbers in the HEADER, bytes 26 to 41, although this data set is small.
    // The rule for large files can then be tested without writing one.
    small.zeroHeaderData = true;
    const QByteArray bytes = BuildFcsFile({small, Sample(2)});
    ASSERT_EQ(bytes.mid(26, 16), QByteArray("       0       0"));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("zero.fcs", bytes), ZarvoAppend), 0) << file.GetLastProblem().toStdString();
    ASSERT_EQ(file.GetNumDatasets(), 2);
    DatasetLayout layout;
    ASSERT_EQ(file.GetDatasetLayout(0, layout), 0);
    // The end is the last byte itself, hence the 1 added. Five events of two parameters in
    // four-byte floats make 40 bytes.
    EXPECT_EQ(layout.data.end - layout.data.begin + 1, 5 * 2 * 4);

    // A sparse file whose DATA ends past 99,999,999: HEADER DATA end 0, the TEXT holds it.
    FcsTestDataset big;
    // The offsets are written by hand because the builder would state the true, small ones. The
    // $BEGINDATA value is a placeholder nine characters wide, to be filled in once the length of
    // the TEXT is known.
    big.offsetKeywords = false;
    big.keywords = {
        {"$NEXTDATA", "         0"}, {"$PAR", "1"}, {"$BEGINDATA", "      000"}, {"$ENDDATA", "100000099"}};
    QByteArray head = BuildFcsFile({big});
    const qint64 textEnd = head.mid(18, 8).trimmed().toLongLong();
    // The replacement has the placeholder's width, so the TEXT end just read from the HEADER stays
    // right and DATA starts on the byte after it.
    head.replace(head.indexOf("      000"), 9, QByteArray::number(textEnd + 1).rightJustified(9, ' '));
    head.replace(26, 16, QByteArray::number(textEnd + 1).rightJustified(8, ' ') + "       0");
    const QString path = Make("big.fcs", head);
    // The last DATA byte is number 100,000,099, so the file needs one byte more than that. Growing
    // it by resize avoids writing 100 MB.
    ASSERT_TRUE(QFile::resize(path, 100000100));
    ASSERT_EQ(file.Open(path, ZarvoAppend), 0) << file.GetLastProblem().toStdString();
    // The next data set belongs directly after the last DATA byte, at 100,000,100. Taking the
    // HEADER's end of 0 at its word would put it on top of existing data.
    ASSERT_EQ(file.PrepareToAppendDataset(), 0);
    EXPECT_EQ(file.GetPosition(), 100000100);
    qint64 offset = 0;
    file.GetDatasetOffset(1, offset);
    EXPECT_EQ(offset, 100000100);
}

TEST_F(FcsFileTest, AppendingGoesAfterTheLastSegment)
{
    // ANALYSIS is the last segment here, after DATA. If size or append position were taken from
    // the end of DATA, the next data set would overwrite it.
    FcsTestDataset withAnalysis = Sample(1);
    withAnalysis.analysis = "analysis text";
    const QByteArray bytes = BuildFcsFile({withAnalysis});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("a.fcs", bytes), ZarvoAppend), 0);
    qint64 size = 0;
    ASSERT_EQ(file.GetDatasetSize(0, size), 0);
    EXPECT_EQ(size, bytes.size());
    ASSERT_EQ(file.PrepareToAppendDataset(), 0);
    EXPECT_EQ(file.GetPosition(), bytes.size());
    // The new data set counts from the moment it is prepared, before any of its bytes are written.
    EXPECT_EQ(file.GetNumDatasets(), 2);

    // Nothing has made the folder "new", so creating the file must create its folder too. The
    // first data set of an empty file starts at 0.
    ASSERT_EQ(file.Open(Path("new/session.fcs"), ZarvoCreate), 0);
    ASSERT_EQ(file.PrepareToAppendDataset(), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.GetNumDatasets(), 1);
}

// The way a writer builds a session file: position for the data set, write it, chain the previous one to it.
TEST_F(FcsFileTest, DatasetsAppendedByAWriterIndexOnReopen)
{
    const QString path = Path("written.fcs");
    {
        // The inner block ends this writer's life before the file is opened again for reading.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
        qint64 previous = -1;
        for (int i = 0; i < 3; ++i)
        {
            // Has to come before each write: chaining leaves the position inside the previous data
            // set, and this call moves it back behind the last one.
            ASSERT_EQ(file.PrepareToAppendDataset(), 0);
            const qint64 start = file.GetPosition();
            const QByteArray one = BuildFcsFile({Sample(i + 1, 3 + i)});
            file.WriteBlock(one.constData(), quint32(one.size()));
            if (previous >= 0)
            {
                // Takes the place of the link in the current data set and applies it to the
                // previous one. That holds while both have the same layout up to this keyword, as
                // these do with their one-digit counters.
                file.Seek(previous + one.indexOf("$NEXTDATA/") + 10, 0);
                // The link is the distance from the previous data set's start, not a position in
                // the file. It is padded to ten characters to cover the old value exactly, so no
                // later byte moves.
                file.WriteString(QString::number(start - previous).rightJustified(10, ' '));
            }
            previous = start;
        }
    }
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0) << file.GetLastProblem().toStdString();
    ASSERT_EQ(file.GetNumDatasets(), 3);
    ASSERT_EQ(file.ParseDataset(2), 0);
    // The third data set was built with 3 + 2 events.
    EXPECT_EQ(Keyword(file, "$TOT"), QStringLiteral("5"));
    if (FcsReaderAvailable())
    {
        const QJsonObject result = RunFcsReader(path);
        EXPECT_TRUE(result["valid"].toBool());
        EXPECT_EQ(result["datasets"].toArray().size(), 3);
    }
}

TEST_F(FcsFileTest, NamesAndSeparators)
{
    CZarvoFCSFile file;
    // Works on a name alone, without an open file. The folder and the last extension are dropped,
    // so the inner ".tmp" stays part of the name.
    file.setFileName(QStringLiteral("/data/runs/run.tmp.FCS"));
    QString name;
    file.GetFileName(name);
    EXPECT_EQ(name, QStringLiteral("run.tmp"));
    EXPECT_TRUE(CZarvoFCSFile::isSeparatorChar(QLatin1Char('/')));
    EXPECT_TRUE(CZarvoFCSFile::isSeparatorChar(QLatin1Char('\\')));
    EXPECT_FALSE(CZarvoFCSFile::isSeparatorChar(QLatin1Char(':')));
    // With nothing indexed, even number 0 is outside the chain: the result is 6 and the caller's 7
    // is overwritten with 0, not left in place.
    qint64 offset = 7;
    EXPECT_EQ(file.GetDatasetOffset(0, offset), 6);
    EXPECT_EQ(offset, 0);
}

namespace
{
// The whole file, its TEXT with the delimiters still in it, and the DATA readings in file order,
// one event's parameters after another.
struct Exported
{
    QByteArray bytes;
    QByteArray text;
    std::vector<quint16> values;
};

// Relies on a single data set at the start of the file, with TEXT beginning at byte 58 and DATA as
// big-endian 16-bit numbers.
Exported ReadExport(const QString& path)
{
    Exported e;
    e.bytes = ReadFile(path);
    const qint64 textEnd = e.bytes.mid(18, 8).trimmed().toLongLong();
    const qint64 dataBegin = e.bytes.mid(26, 8).trimmed().toLongLong();
    const qint64 dataEnd = e.bytes.mid(34, 8).trimmed().toLongLong();
    e.text = e.bytes.mid(58, textEnd - 58 + 1);
    // Both ends are inclusive, and the condition asks for a whole pair: DATA from 100 to 105 gives
    // readings at 100, 102 and 104.
    for (qint64 at = dataBegin; at + 1 <= dataEnd; at += 2)
        e.values.push_back(qFromBigEndian<quint16>(e.bytes.constData() + at));
    return e;
}

// The three values exercise different edges of the conversion: one overflows 16 bits once scaled
// logarithmically, one has a fraction to cut off, and one falls below 1 when divided by 4.
float ClassValue(int event, int)
{
    return event == 0 ? 4096.0f : (event == 1 ? 100.7f : 2.0f);
}
} // namespace

TEST_F(FcsFileTest, ExportWritesSixteenBitValuesByParameterClass)
{
    const QStringList names = {"FSC-HLin", "SSC-HLog", "FL1-ALog", "FL2-A", "FL3-W",
                               "FL4PL",    "FL5L",     "FL6P",     "TIME"};
    FcsTestDataset ds = FloatDataset(names, 3, ClassValue);
    ds.keywords.push_back({"ZRV$SAMPLECOUNTER", "12"});
    ds.keywords.push_back({"$BEGINANALYSIS", "00000000"});
    // The second data set is there to prove that the export stands alone: its link must be 0
    // instead of pointing to data that was not copied.
    const QString source = Make("x.FCS", BuildFcsFile({ds, Sample(2)}));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(source, ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("x.FCS"), -1), 0) << file.GetLastProblem().toStdString();
    // The target's own extension is removed before the counter, in four digits, and .FCS are
    // added.
    const QString target = Path("x_0012.FCS");
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(CZarvoFile::IsReadOnly(target));

    const Exported e = ReadExport(target);
    EXPECT_EQ(e.bytes.left(10), QByteArray("FCS2.0    "));
    EXPECT_EQ(e.bytes.mid(42, 16), QByteArray("       0       0"));
    // TIME's 4096 needs a range of its own: the first doubling of 1024 past it.
    for (const char* expected : {"/$DATATYPE/I/", "/$BYTEORD/4,3,2,1/", "/$P1B/16/", "/$P1R/1024/", "/$P9R/8192/",
                                 "/$NEXTDATA/         0/", "/$BEGINANALYSIS/00000000/", "/$P1N/FSC-HLin/"})
        EXPECT_TRUE(e.text.contains(expected)) << expected;
    // linear v/4, logarithmic v*1023/4, plain v; per event 4096, 100.7, 2.
    const std::vector<int> linear = {1024, 25, 0}, logarithmic = {65535, 25754, 511}, plain = {4096, 100, 2};
    // The class of each name in order: 0 linear, 1 logarithmic, 2 plain; names ending in Log or L
    // are logarithmic. Fractions are cut, not rounded: 100.7 / 4 = 25.175 gives 25, and 2 * 1023 /
    // 4 = 511.5 gives 511. The logarithmic 4096 comes to 1,047,552 and is held at 65535.
    const int kinds[] = {0, 1, 1, 0, 0, 1, 1, 0, 2};
    ASSERT_EQ(e.values.size(), size_t(3 * 9));
    for (int event = 0; event < 3; ++event)
    {
        for (int p = 0; p < 9; ++p)
        {
            const int expected = kinds[p] == 0   ? linear[event]
                                 : kinds[p] == 1 ? logarithmic[event]
                                                 : plain[event];
            EXPECT_EQ(e.values[size_t(event * 9 + p)], expected)
                << names[p].toStdString() << " event " << event;
        }
    }

    // Never overwrites: a second export fails and leaves the first file alone.
    EXPECT_EQ(file.ExportFCS20(0, Path("x.fcs"), -1), 1);
    // Compared byte for byte, because a failed second export must not have truncated or rewritten
    // the first file.
    EXPECT_EQ(ReadFile(target), e.bytes);

    CZarvoFCSFile back;
    ASSERT_EQ(back.Open(target, ZarvoRead), 0) << back.GetLastProblem().toStdString();
    ASSERT_EQ(back.ParseDataset(0), 0);
    EXPECT_EQ(Keyword(back, "$TOT"), QStringLiteral("3"));
    if (FcsReaderAvailable())
    {
        // The reader decodes the events itself, so a mistake in byte order shared by the export
        // and ReadExport would still be found.
        const QJsonObject result = RunFcsReader(target, {QStringLiteral("--values")});
        ASSERT_TRUE(result["valid"].toBool());
        const QJsonObject d = result["datasets"].toArray()[0].toObject();
        EXPECT_EQ(d["header"].toObject()["version"].toString(), QStringLiteral("FCS2.0"));
        EXPECT_TRUE(d["data_length_ok"].toBool());
        const QJsonArray rows = d["values"].toArray();
        ASSERT_EQ(rows.size(), 3);
        for (int event = 0; event < 3; ++event)
        {
            for (int p = 0; p < 9; ++p)
                EXPECT_EQ(JsonNumber(rows[event].toArray()[p]), e.values[size_t(event * 9 + p)]);
        }
    }
}

TEST_F(FcsFileTest, ExportOnTheTenThousandScale)
{
    FcsTestDataset ds = FloatDataset(
        {"FSC-A", "TIME", "FL1-HLog"}, 2,
        [](int event, int p) { return event == 0 ? (p == 2 ? 4.0f : 10000.0f) : 0.0f; }, 10000);
    // This data set has no ZRV$SAMPLECOUNTER, so the number in the export's name comes from $SMNO.
    ds.keywords.push_back({"$SMNO", "7"});
    const QString source = Make("s.fcs", BuildFcsFile({ds}));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(source, ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("s"), -1), 0) << file.GetLastProblem().toStdString();
    const Exported e = ReadExport(Path("s_0007.FCS"));
    // On this scale a linear 10000 becomes 1023 and a time of 10000 becomes 1000, a tenth. The
    // logarithmic factor is unchanged: 4 * 1023 / 4 = 1023.
    EXPECT_EQ(e.values, (std::vector<quint16>{1023, 1000, 1023, 0, 0, 0}));
    EXPECT_TRUE(e.text.contains("/$P1R/1024 /")); // the value keeps its length
}

// Renaming $SPILLOVER makes the TEXT three bytes longer: every offset after it moves with it.
TEST_F(FcsFileTest, ExportRenamesSpillover)
{
    FcsTestDataset plain = Sample(1);
    FcsTestDataset spill = Sample(1);
    spill.keywords.push_back({"$SPILLOVER", "2,FSC-A,SSC-A,1,0,0,1"});
    // The misspelt name is as long as the real one, so both sources have the same size but only
    // one is renamed. Its export is the yardstick for the other.
    plain.keywords.push_back({"$SPILLOVEX", "2,FSC-A,SSC-A,1,0,0,1"});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("plain.fcs", BuildFcsFile({plain})), ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("plain"), -1), 0);
    ASSERT_EQ(file.Open(Make("spill.fcs", BuildFcsFile({spill})), ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("spill"), -1), 0);
    const Exported a = ReadExport(Path("plain_0001.FCS"));
    const Exported b = ReadExport(Path("spill_0001.FCS"));
    EXPECT_TRUE(b.text.contains("/ZRV$SPILLOVER/2,FSC-A"));
    EXPECT_FALSE(b.text.contains("/$SPILLOVER/"));
    EXPECT_EQ(b.bytes.size(), a.bytes.size() + 3);
    // The three fields are TEXT end, DATA start and DATA end. TEXT start is left out because it
    // lies before the change and does not move.
    for (int field = 0; field < 3; ++field)
    {
        EXPECT_EQ(b.bytes.mid(18 + 8 * field, 8).trimmed().toInt(),
                  a.bytes.mid(18 + 8 * field, 8).trimmed().toInt() + 3);
    }
    EXPECT_EQ(a.values, b.values);
    if (FcsReaderAvailable())
    {
        EXPECT_TRUE(RunFcsReader(Path("spill_0001.FCS"))["valid"].toBool());
    }
}

// A data set that cannot be converted is refused before any file exists, instead of leaving a half-converted
// export behind.
TEST_F(FcsFileTest, ExportRefusesUnconvertibleDatasets)
{
    // Changes a keyword that Sample already has. A name it lacks would leave the data set valid,
    // and its case would then fail because the export succeeds.
    auto with = [](const QByteArray& keyword, const QByteArray& value)
    {
        FcsTestDataset ds = Sample(3);
        for (auto& kv : ds.keywords)
        {
            if (kv.first == keyword)
                kv.second = value;
        }
        return ds;
    };
    FcsTestDataset noName = Sample(3);
    // $PAR still says 2, so the export expects a name for the second parameter and does not find
    // one.
    std::erase_if(noName.keywords, [](const auto& kv) { return kv.first == "$P2N"; });
    FcsTestDataset noData = Sample(3, 0);
    noData.data.clear();
    const struct
    {
        const char* what;
        FcsTestDataset ds;
    } cases[] = {
        {"integer data", with("$DATATYPE", "I")},
        {"range 1024", with("$P2R", "1024")},
        {"16 bits", with("$P1B", "16")},
        {"no short name", noName},
        {"$TOT off", with("$TOT", "6")},
        {"mixed byte order", with("$BYTEORD", "3,4,1,2")},
        {"no DATA", noData},
        {"no parameters", with("$PAR", "0")},
    };
    for (const auto& c : cases)
    {
        CZarvoFCSFile file;
        // Each of these opens without complaint: the faults concern the conversion alone, so it is
        // the export that has to find them.
        ASSERT_EQ(file.Open(Make("bad.fcs", BuildFcsFile({c.ds})), ZarvoRead), 0) << c.what;
        EXPECT_EQ(file.ExportFCS20(0, Path("bad"), -1), 1) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Path("bad_0003.FCS"))) << c.what;
    }
}

TEST_F(FcsFileTest, ExportLeavesOutAParameter)
{
    FcsTestDataset ds = FloatDataset({"FSC-A", "SSC-A", "FL1-A"}, 4, Value);
    ds.keywords.push_back({"ZRV$SAMPLECOUNTER", "1"});
    ds.keywords.push_back({"AFTER", "kept"});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("three.fcs", BuildFcsFile({ds})), ZarvoRead), 0);
    // The last argument is the number, counted from 0, of the parameter to leave out, here SSC-A;
    // the other exports pass -1 to keep them all.
    ASSERT_EQ(file.ExportFCS20(0, Path("three"), 1), 0) << file.GetLastProblem().toStdString();
    const Exported e = ReadExport(Path("three_0001.FCS"));
    // The third parameter moves up to number 2 in every keyword that carries its number. The type
    // value 3 is content and stays as it was.
    for (const char* expected :
         {"/$PAR/2/", "/$P2N/FL1-A/", "/$P2S/FL1-A long/", "/ZRV$PARAM2TYPE/3/", "/AFTER/kept/"})
        EXPECT_TRUE(e.text.contains(expected)) << expected;
    // Searches the whole TEXT, so a leftover keyword of the removed parameter or of the old third
    // number is found wherever it stands.
    for (const char* gone : {"SSC-A", "$P3", "ZRV$PARAM3"})
        EXPECT_FALSE(e.text.contains(gone)) << gone;
    std::vector<quint16> expected;
    for (int event = 0; event < 4; ++event)
    {
        // Parameters 0 and 2 remain, each a quarter of its reading with the fraction cut: event 1
        // gives 10.5 / 4 = 2 and 12.5 / 4 = 3.
        expected.push_back(quint16(Value(event, 0) * 0.25));
        expected.push_back(quint16(Value(event, 2) * 0.25));
    }
    EXPECT_EQ(e.values, expected);
    if (FcsReaderAvailable())
    {
        const QJsonObject d = RunFcsReader(Path("three_0001.FCS"))["datasets"].toArray()[0].toObject();
        EXPECT_TRUE(d["data_length_ok"].toBool());
        EXPECT_EQ(JsonNumber(d["par"]), 2);
    }
}

// FCS integers are unsigned 16-bit: out-of-range readings are held at the ends, not wrapped around.
TEST_F(FcsFileTest, ExportHoldsOutOfRangeValues)
{
    FcsTestDataset ds = FloatDataset(
        {"COUNT"}, 5,
        [](int event, int)
        {
            // COUNT goes out unscaled: 65535.9 becomes 65535, where a quarter of it would be
            // 16383. The largest and smallest values lie far outside int, so they must be held
            // before they are converted.
            const float v[] = {-5.0f, -1e30f, 1e9f, 65535.9f, 0.99f};
            return v[event];
        });
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("odd.fcs", BuildFcsFile({ds})), ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("odd"), -1), 0);
    // Without a counter keyword the number in the file name is 0000.
    EXPECT_EQ(ReadExport(Path("odd_0000.FCS")).values, (std::vector<quint16>{0, 0, 65535, 65535, 0}));
}

// A value with no 16-bit form is refused with the export's error before any file exists: a time that is not
// finite, lies before 0 (once written as 0 and told a success) or past any acquisition (the fuzzer's 1e24
// once gave a negative divisor and wrong times with no error), and a parameter value that is not finite.
TEST_F(FcsFileTest, ExportRefusesValuesWithoutAFiniteForm)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        int parameter;
        float value;
    } cases[] = {
        {"TIME +inf", 1, inf}, {"TIME 1e30", 1, 1e30f}, {"TIME 1e24", 1, 1e24f}, {"TIME NaN", 1, nan},
        {"TIME -1e30", 1, -1e30f}, {"TIME -inf", 1, -inf}, {"TIME -1", 1, -1.0f},
        {"FSC NaN", 0, nan},   {"FSC -inf", 0, -inf},   {"FSC +inf", 0, inf},
    };
    for (const auto& c : cases)
    {
        // Static, so that the lambda can use them without a capture; they are set anew for each
        // case before the data set is built.
        static float odd;
        static int oddParameter;
        odd = c.value;
        oddParameter = c.parameter;
        FcsTestDataset ds = FloatDataset({"FSC-HLin", "TIME"}, 4,
                                         [](int event, int parameter)
                                         {
                                             // The odd value sits in the third of four events, so
                                             // a check of the first or last reading alone would
                                             // miss it.
                                             if (event == 2 && parameter == oddParameter)
                                                 return odd;
                                             return parameter == 0 ? 40.0f : float(event * 100);
                                         });
        ds.keywords.push_back({"$TIMESTEP", "0.00005"});
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(Make("nf.fcs", BuildFcsFile({ds})), ZarvoRead), 0) << c.what;
        EXPECT_EQ(file.ExportFCS20(0, Path("nf"), -1), 1) << c.what;
        // The same message also covers finite times that are negative or too large, such as -1 and
        // 1e30.
        EXPECT_TRUE(file.GetLastProblem().contains(QStringLiteral("finite"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Path("nf_0000.FCS"))) << c.what;
    }
}

// Times are not held at the top of 16 bits: past them they count in a whole multiple of the time step, the
// smallest that fits, and stay in order; within 16 bits they keep their ticks and declare the range they need.
TEST_F(FcsFileTest, ExportKeepsTimesInOrderPastTheDeclaredRange)
{
    // Worked for 200000: dividing by 3 leaves 66666, still past 65535, so the divisor is 4. That
    // turns 70000 into 17500, and the step of 0.00005 into 0.0002, so a count times its step is
    // still the same time. 40000 fits as it is and needs the range 65536; 900 fits in 1024.
    struct Case
    {
        float largest;
        std::vector<quint16> values;
        const char* range;
        const char* step;
    } cases[] = {
        {200000.0f, {0, 250, 17500, 35000, 50000}, "/$P2R/65536/", "/$TIMESTEP/0.0002/"},
        {40000.0f, {0, 1000, 40000, 40000, 40000}, "/$P2R/65536/", "/$TIMESTEP/0.00005/"},
        {900.0f, {0, 900, 900, 900, 900}, "/$P2R/1024/", "/$TIMESTEP/0.00005/"},
    };
    for (const Case& c : cases)
    {
        static float largest;
        largest = c.largest;
        FcsTestDataset ds = FloatDataset({"FSC-HLin", "TIME"}, 5,
                                         [](int event, int parameter)
                                         {
                                             const float t[] = {0.0f, 1000.0f, 70000.0f, 140000.0f, 200000.0f};
                                             // Capping the times at the case's largest value keeps
                                             // them in rising order while letting one table serve
                                             // three ranges.
                                             return parameter == 0 ? 4.0f : std::min(t[event], largest);
                                         });
        ds.keywords.push_back({"$TIMESTEP", "0.00005"});
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(Make("t.fcs", BuildFcsFile({ds})), ZarvoRead), 0);
        // The rounds share one target name, and an export refuses to replace an existing file.
        QFile::remove(Path("t_0000.FCS"));
        ASSERT_EQ(file.ExportFCS20(0, Path("t"), -1), 0) << file.GetLastProblem().toStdString();
        const Exported e = ReadExport(Path("t_0000.FCS"));
        std::vector<quint16> times;
        // TIME is the second of two parameters, so its readings are at the odd positions.
        for (size_t i = 1; i < e.values.size(); i += 2)
            times.push_back(e.values[i]);
        EXPECT_EQ(times, c.values) << largest;
        EXPECT_TRUE(e.text.contains(c.range)) << largest << " " << e.text.toStdString();
        EXPECT_TRUE(e.text.contains(c.step)) << largest << " " << e.text.toStdString();
        // The wider range applies to TIME; the other parameter keeps its own.
        EXPECT_TRUE(e.text.contains("/$P1R/1024/")) << largest;
    }
}

TEST_F(FcsFileTest, ExportThatFailsToWriteLeavesNoFile)
{
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("full.fcs", BuildFcsFile({Sample(5, 200)})), ZarvoRead), 0);
    // Set after the source has been written and opened, so the export is what meets the fault. The
    // hook answers one byte fewer than asked, as a write cut short would.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes - 1; });
    EXPECT_THROW(file.ExportFCS20(0, Path("full"), -1), CZarvoFileException);
    CZarvoFile::SetFaultHook(nullptr);
    // The failure comes in mid-write, after the target may have been created, so the export has to
    // remove what it started.
    EXPECT_FALSE(QFileInfo::exists(Path("full_0005.FCS")));
}

TEST_F(FcsFileTest, ExportKeepsTheDelimiterAndPaths)
{
    FcsTestDataset ds = Sample(2);
    // With a backslash as delimiter the slashes in $FIL are ordinary characters; an export that
    // escaped or split at a fixed slash would spoil the path.
    ds.delimiter = '\\';
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("bs.fcs", BuildFcsFile({ds})), ZarvoRead), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("bs"), -1), 0);
    CZarvoFCSFile back;
    ASSERT_EQ(back.Open(Path("bs_0002.FCS"), ZarvoRead), 0) << back.GetLastProblem().toStdString();
    ASSERT_EQ(back.ParseDataset(0), 0);
    EXPECT_EQ(back.GetDelimiter(), '\\');
    EXPECT_EQ(Keyword(back, "$FIL"), QStringLiteral("runs/2024/plate 1.fcs"));
    // Values keep their blanks, and the link keeps its ten characters, so it can later be
    // overwritten in place.
    EXPECT_EQ(Keyword(back, "$NEXTDATA"), QStringLiteral("         0"));
}

// Random damage to HEADER, TEXT and DATA bytes, and truncation: every operation gives a result or the file
// exception; nothing crashes, hangs or allocates beyond the file (run under the sanitizers too).
TEST_F(FcsFileTest, DamagedFilesAreReadOrRefusedCleanly)
{
    FcsTestDataset first = Sample(1, 4);
    first.analysis = "analysis";
    const QByteArray good = BuildFcsFile({first, Sample(2, 3)});
    // The fixed seed makes every run damage the same bytes, so a failing round number can be
    // reproduced.
    std::mt19937 random(20241217);
    // The written NUL is one of the characters to draw from. The size also counts the literal's
    // own terminator, which the subtraction below leaves out.
    const char alphabet[] = "0123456789 /$-FCS\0";
    const QString path = Path("damaged.fcs");
    int opened = 0;
    for (int round = 0; round < 400; ++round)
    {
        QByteArray bytes = good;
        const int changes = 1 + int(random() % 3);
        for (int k = 0; k < changes; ++k)
        {
            // Most damage goes to the HEADERs and offset keywords, where it matters.
            const qsizetype at =
                random() % 2 ? qsizetype(random() % 58) : qsizetype(random() % quint32(bytes.size()));
            bytes[at] = alphabet[random() % (sizeof alphabet - 1)];
        }
        // Comes after the byte damage, so these rounds have both kinds. The new length is anything
        // from 0 to one byte short of the whole.
        if (round % 10 == 0)
            bytes.truncate(qsizetype(random() % quint32(bytes.size())));
        ASSERT_TRUE(WriteFile(path, bytes));
        CZarvoFCSFile file;
        try
        {
            const int result = file.Open(path, ZarvoRead);
            EXPECT_TRUE(result == 0 || result == 1 || result == 6) << round;
            opened += result == 0;
            // Runs after a refused Open as well, since the data sets indexed before the fault stay
            // usable.
            for (int i = 0; i < file.GetNumDatasets(); ++i)
            {
                qint64 size = 0;
                DatasetLayout layout;
                const int parsed = file.ParseDataset(i);
                EXPECT_TRUE(parsed == 0 || parsed == 6);
                if (file.GetDatasetLayout(i, layout) == 0)
                {
                    // The bound is the damaged file's length after any truncation, so a layout may
                    // not reach past the bytes that exist.
                    EXPECT_LE(layout.offset + layout.size, bytes.size());
                    EXPECT_EQ(file.GetDatasetSize(i, size), 0);
                }
                const QString exported = Path(QStringLiteral("e%1").arg(round));
                // The last argument cycles through -1, 0 and 1, which covers leaving out nothing
                // and each of the two parameters.
                EXPECT_LE(file.ExportFCS20(i, exported, round % 3 - 1), 1);
                // Exports are read-only and are not overwritten, so each is made writable and
                // removed before the next. The pattern is loose because damage may have changed
                // the counter in the name; it does not match the damaged source itself.
                for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("e*")}))
                {
                    QFile::setPermissions(dir.filePath(name),
                                          QFileDevice::WriteOwner | QFileDevice::ReadOwner);
                    QFile::remove(dir.filePath(name));
                }
            }
        }
        catch (const CZarvoFileException& e)
        {
            EXPECT_FALSE(e.GetErrorText().isEmpty());
        }
    }
    // Guards the test itself: if every round were refused at Open, little of the code after it
    // would have been tried.
    EXPECT_GT(opened, 0);
}

// Files of other cytometers and libraries: every valid one opens and indexes as the independent reader
// sees it; the broken ones are refused.
TEST(FcsFixtures, OpenAndIndexAsTheIndependentReaderDoes)
{
    const QDir fixtures(QStringLiteral(ZARVO_SOURCE_DIR "/../shared/fixtures/fcs"));
    // The files are kept outside this source tree, so a checkout without them skips the test
    // instead of failing.
    if (!fixtures.exists())
        GTEST_SKIP() << "no fixtures at " << fixtures.path().toStdString() << ": skipped";
    // The last two numbers are compared for valid files alone; the loop moves on before reaching
    // them for the others.
    const struct
    {
        const char* name;
        bool valid;
        qint64 tot;
        qint64 par;
    } cases[] = {
        {"3FITC_4PE_004.fcs", true, 94569, 4},
        {"G11.fcs", true, 5785, 12},
        {"data1.fcs", true, 13367, 8},
        {"fortessa_3_0.fcs", true, 11585, 11},
        {"miltenyi_3_1_duplicate_names.fcs", true, 8129, 9},
        {"variable_int_example.fcs", true, 2, 26},
        {"corrupted.fcs", false, 0, 0},
        {"data_start_offset_discrepancy_example.fcs", false, 2, 26},
        {"data_stop_offset_discrepancy_example.fcs", false, 2, 26},
    };
    for (const auto& c : cases)
    {
        const QString path = fixtures.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFileInfo::exists(path)) << c.name;
        CZarvoFCSFile file;
        int result = -1;
        try
        {
            result = file.Open(path, ZarvoRead);
        }
        catch (const CZarvoFileException&)
        {
            // Keeps an exception apart from the real results: a broken file may be refused either
            // way, while a valid one that throws still fails the comparison with 0.
            result = -2;
        }
        if (!c.valid)
        {
            EXPECT_NE(result, 0) << c.name;
            continue;
        }
        ASSERT_EQ(result, 0) << c.name << ": " << file.GetLastProblem().toStdString();
        ASSERT_EQ(file.GetNumDatasets(), 1) << c.name;
        ASSERT_EQ(file.ParseDataset(0), 0) << c.name;
        // Writers may pad these numbers with blanks, which the keyword table keeps.
        EXPECT_EQ(Keyword(file, "$TOT").trimmed().toLongLong(), c.tot) << c.name;
        EXPECT_EQ(Keyword(file, "$PAR").trimmed().toLongLong(), c.par) << c.name;
        DatasetLayout layout;
        ASSERT_EQ(file.GetDatasetLayout(0, layout), 0) << c.name;
        // Goes on to the next file instead of skipping the test, so without the reader every file
        // still gets the checks above.
        if (!FcsReaderAvailable())
            continue;
        const QJsonObject reader = RunFcsReader(path);
        EXPECT_TRUE(reader["valid"].toBool()) << c.name;
        const QJsonArray datasets = reader["datasets"].toArray();
        ASSERT_EQ(datasets.size(), file.GetNumDatasets()) << c.name;
        const QJsonObject d = datasets[0].toObject();
        EXPECT_EQ(JsonNumber(d["tot"]), c.tot) << c.name;
        EXPECT_EQ(JsonNumber(d["par"]), c.par) << c.name;
        EXPECT_EQ(JsonNumber(d["data_start"]), layout.data.begin) << c.name;
        EXPECT_EQ(JsonNumber(d["data_end"]), layout.data.end) << c.name;
        EXPECT_EQ(d["delimiter"].toString(), QString(QLatin1Char(file.GetDelimiter()))) << c.name;
    }
    // The broken ones, for the independent reader too; the offset disagreements open when tolerated.
    for (const char* name : {"corrupted.fcs", "data_start_offset_discrepancy_example.fcs",
                             "data_stop_offset_discrepancy_example.fcs"})
    {
        const QString path = fixtures.filePath(QString::fromLatin1(name));
        if (FcsReaderAvailable())
        {
            EXPECT_FALSE(RunFcsReader(path)["valid"].toBool()) << name;
        }
        // Tolerating an offset disagreement does not mend this one, so it is left out of the
        // second opening.
        if (QByteArray(name).startsWith("corrupted"))
            continue;
        CZarvoFCSFile file;
        ZarvoFcsFormat::ReadOptions tolerant;
        tolerant.acceptOffsetDisagreement = true;
        file.SetReadOptions(tolerant);
        ASSERT_EQ(file.Open(path, ZarvoRead), 0) << name;
        DatasetLayout layout;
        ASSERT_EQ(file.GetDatasetLayout(0, layout), 0) << name;
        // Both files lead to the same segment, whichever end disagrees: 6188 - 6081 + 1 = 108
        // bytes, which is 54 for each of the two events.
        EXPECT_EQ(layout.data.begin, 6081) << name;
        EXPECT_EQ(layout.data.end, 6188) << name;
    }
}
