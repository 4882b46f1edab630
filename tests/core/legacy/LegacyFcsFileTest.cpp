// The legacy FCS file: its keyword table, index walk, append position, data-set size and FCS 2.0 export,
// on files built byte by byte (tests/core/files/FcsTestFiles) and read back by the independent reader.
#include "legacy/files/CZarvoFCSFile.h"

#include "FcsTestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using ZarvoLegacy::CZarvoFCSFile;

namespace
{
// The order matters: the export test's factor array and the parameter numbers 0 and 3 of the
// non-finite cases index into this list, so a reordered or inserted name shifts their
// expectations.
const QStringList kNames = {"FS-P", "FL1-L", "FS-A", "TIME"};

float Value(int event, int parameter)
{
    // Parameters 0 to 3 add at most 4.8, less than the 7.25 between events, so no two cells of a
    // data set are equal and a swapped or shifted value shows. The fractions tell truncation from
    // rounding: event 3 of "FS-P" is 22.05, times 0.25 gives 5.51, exported as 5 and not 6.
    return float(event) * 7.25f + float(parameter) * 1.6f + 0.3f;
}

// One of the suite's data sets: float DATA of kNames, a "ZRV$" keyword and the given extra pairs first.
FcsTestDataset Ours(std::vector<std::pair<QByteArray, QByteArray>> extra = {}, int events = 4)
{
    FcsTestDataset ds = FloatDataset(kNames, events, Value);
    extra.insert(extra.begin(), {"ZRV$ASSAYTYPE", "SOLVANE"});
    // The extra pairs go ahead of FloatDataset's own. As the table keeps a keyword's first
    // occurrence, an extra pair wins over a later one of the same name. "ZRV$ASSAYTYPE" ends up as
    // the very first pair, which the text-only data set of the append test relies on.
    ds.keywords.insert(ds.keywords.begin(), extra.begin(), extra.end());
    return ds;
}

// Another program's data set: the same DATA and keywords, none of them "ZRV$".
FcsTestDataset Foreign(int events = 3)
{
    FcsTestDataset ds = FloatDataset(kNames, events, Value);
    std::erase_if(ds.keywords, [](const auto& pair) { return pair.first.startsWith("ZRV$"); });
    return ds;
}

// The "$NEXTDATA" value of the data set at offset, as ten characters to patch.
qsizetype NextDataAt(const QByteArray& file, qsizetype offset)
{
    // The search text is itself ten characters long, so adding 10 lands on the first character of
    // the value. The keyword must exist from offset on: a failed search gives -1, which would turn
    // into position 9, inside the HEADER.
    return file.indexOf("$NEXTDATA/", offset) + 10;
}

QString Value(const CZarvoFCSFile& file, const char* keyword, int* code = nullptr)
{
    // The marker separates two failures that an empty start value would blur: code 1 leaves the
    // caller's string alone, while code 3 (keyword not in the table) sets it to empty.
    QString value = QStringLiteral("<untouched>");
    const int result = file.GetKeywordValue(QString::fromLatin1(keyword), value);
    if (code)
        *code = result;
    return value;
}

class LegacyFcsFileTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each gets its own folder, removed with the
    // fixture. That is why short names such as "m.fcs" can recur between tests.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Make(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
        // do not compile in a function that returns a QString.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // The hook is set through the class, not on one file object, so it would outlast the test.
    // TearDown also runs after a failed ASSERT, which would skip a reset written in the test body.
    void TearDown() override { CZarvoFile::SetFaultHook(nullptr); }
};
} // namespace

TEST_F(LegacyFcsFileTest, TheKeywordTableKeepsTheTextsSpellingAndItsFirstOccurrence)
{
    // What the cases pin down: of two equal keywords the first wins; a "/" inside a keyword or
    // value comes back as a single "/" although it also delimits the TEXT; "Case" is not found as
    // "CASE", so lookup is case-sensitive; and the blanks around " 7 " are kept, not trimmed.
    const struct
    {
        std::vector<std::pair<QByteArray, QByteArray>> pairs;
        const char* keyword;
        int code;
        const char* value;
    } cases[] = {
        {{{"$P9N", "FS-P"}, {"$P9N", "X"}}, "$P9N", 0, "FS-P"},
        {{{"KEY", "A/B"}}, "KEY", 0, "A/B"},
        {{{"K/Y", "v"}}, "K/Y", 0, "v"},
        {{{"Case", "upper"}}, "CASE", 3, ""},
        {{{"$SMNO", " 7 "}}, "$SMNO", 0, " 7 "},
        {{}, "$ABSENT", 3, ""},
    };
    for (const auto& c : cases)
    {
        FcsTestDataset ds = Ours(c.pairs);
        const QString path = Make("k.fcs", BuildFcsFile({ds}));
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, 0), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        int code = -1;
        EXPECT_EQ(Value(file, c.keyword, &code), QString::fromLatin1(c.value)) << c.keyword;
        EXPECT_EQ(code, c.code) << c.keyword;
    }
}

TEST_F(LegacyFcsFileTest, AKeywordQueryBeforeAnyParseAnswers1AndLeavesTheValue)
{
    CZarvoFCSFile file;
    // Open builds the index of data sets but fills no keyword table; that takes ParseDataset.
    ASSERT_EQ(file.Open(Make("q.fcs", BuildFcsFile({Ours()})), 0), 0);
    int code = -1;
    EXPECT_EQ(Value(file, "ZRV$ASSAYTYPE", &code), "<untouched>");
    EXPECT_EQ(code, 1);
}

// A foreign data set after one of ours must not answer with our keywords.
TEST_F(LegacyFcsFileTest, AForeignDataSetEmptiesTheTableAndStillParses)
{
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("f.fcs", BuildFcsFile({Ours(), Foreign()})), 0), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(Value(file, "ZRV$ASSAYTYPE"), "SOLVANE");
    // The parse succeeds and yet leaves no table: with no "ZRV$" keyword in the data set, later
    // queries answer 1 with the value untouched, just as before any parse, and not the 3 of a
    // keyword missing from a filled table.
    EXPECT_EQ(file.ParseDataset(1), 0);
    int code = -1;
    EXPECT_EQ(Value(file, "ZRV$ASSAYTYPE", &code), "<untouched>");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(file.GetKeywordCount(), 0);
}

TEST_F(LegacyFcsFileTest, OpenTakesModes0_1And3Only)
{
    const QByteArray bytes = BuildFcsFile({Ours(), Ours()});
    // Mode 1 empties an existing file, while 0 and 3 keep it and index its data sets. A refused
    // mode must leave the file on disk at its full size, so the size is checked for those cases
    // too.
    const struct
    {
        int mode;
        int code;
        int datasets;
        bool truncated;
    } cases[] = {{0, 0, 2, false}, {1, 0, 0, true}, {3, 0, 2, false}, {2, 1, 0, false},
                 {4, 1, 0, false}, {-1, 1, 0, false}};
    for (const auto& c : cases)
    {
        const QString path = Make("m.fcs", bytes);
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(path, c.mode), c.code) << c.mode;
        EXPECT_EQ(file.GetNumDatasets(), c.datasets) << c.mode;
        // Closed before the size is taken, so that it is the final one on disk.
        file.close();
        EXPECT_EQ(QFileInfo(path).size(), c.truncated ? 0 : bytes.size()) << c.mode;
    }
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(Path("missing.fcs"), 0), 1);
    // Mode 3 creates a missing file, where mode 0 fails. An empty file is a valid start with no
    // data sets and answers 0, unlike a file cut inside its HEADER, which answers 6.
    EXPECT_EQ(file.Open(Path("new.fcs"), 3), 0);
    EXPECT_EQ(file.GetNumDatasets(), 0);
    EXPECT_TRUE(QFileInfo::exists(Path("new.fcs")));
}

TEST_F(LegacyFcsFileTest, OnlyFcs20AndFcs30HeadersWithATextAfterThemAreDataSets)
{
    // The HEADER fields patched here are the version in bytes 0 to 5, the TEXT begin in 10 to 17
    // and the TEXT end in 18 to 25, right-aligned. Each replacement is as long as its field, so
    // nothing behind it moves and a case breaks one thing only. An unusable first data set answers
    // 6 and indexes nothing.
    const struct
    {
        const char* what;
        std::function<void(QByteArray&)> change;
        int code;
    } cases[] = {
        {"FCS2.0", [](QByteArray& b) { b.replace(0, 6, "FCS2.0"); }, 0},
        {"FCS3.0", [](QByteArray&) {}, 0},
        {"FCS3.1", [](QByteArray& b) { b.replace(0, 6, "FCS3.1"); }, 6},
        {"fcs3.0", [](QByteArray& b) { b.replace(0, 6, "fcs3.0"); }, 6},
        {"TEXT begin 0", [](QByteArray& b) { b.replace(10, 8, "       0"); }, 6},
        {"TEXT end before begin", [](QByteArray& b) { b.replace(18, 8, "      40"); }, 6},
        {"TEXT end past the file", [](QByteArray& b) { b.replace(18, 8, "99999999"); }, 6},
        {"cut inside the HEADER", [](QByteArray& b) { b.truncate(30); }, 6},
    };
    for (const auto& c : cases)
    {
        QByteArray bytes = BuildFcsFile({Ours()});
        c.change(bytes);
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(Make("v.fcs", bytes), 0), c.code) << c.what;
        EXPECT_EQ(file.GetNumDatasets(), c.code == 0 ? 1 : 0) << c.what;
    }
}

TEST_F(LegacyFcsFileTest, TheIndexFollowsNextDataAndStopsAtZero)
{
    // The event counts 4, 7 and 2 give data sets of different lengths, so an index that assumed
    // one common length would miss the third.
    const QByteArray bytes = BuildFcsFile({Ours(), Ours({}, 7), Ours({}, 2)});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("three.fcs", bytes), 0), 0);
    ASSERT_EQ(file.GetNumDatasets(), 3);
    qint64 offset = -1;
    ASSERT_EQ(file.GetDatasetOffset(0, offset), 0);
    EXPECT_EQ(offset, 0);
    for (int i = 1; i < 3; ++i)
    {
        qint64 previous = 0;
        file.GetDatasetOffset(i - 1, previous);
        ASSERT_EQ(file.GetDatasetOffset(i, offset), 0);
        // "$NEXTDATA" counts from the start of its own data set, not of the file, so each link is
        // added to the previous offset. The two readings agree for the first data set and part
        // from the second on.
        EXPECT_EQ(offset, previous + bytes.mid(NextDataAt(bytes, previous), 10).trimmed().toLongLong());
    }
    EXPECT_EQ(file.GetDatasetOffset(3, offset), 6);
    EXPECT_EQ(file.GetDatasetOffset(-1, offset), 6);
}

// Each broken link ends the walk at once with 1; the data sets up to the broken one stay indexed.
TEST_F(LegacyFcsFileTest, ABrokenNextDataEndsTheIndexWith1)
{
    const QByteArray good = BuildFcsFile({Ours(), Ours(), Ours()});
    // Searching from 1 skips the first data set's own version at offset 0. The result is also the
    // first data set's correct "$NEXTDATA", so second - 1 below is the nearest wrong value beneath
    // it.
    const qint64 second = good.indexOf("FCS3.0", 1);
    const qint64 size = good.size();
    const struct
    {
        const char* what;
        QByteArray value; // the first data set's "$NEXTDATA", ten characters
    } cases[] = {
        {"back into the data set", "        10"},
        {"to its last byte", QByteArray::number(second - 1).rightJustified(10, ' ')},
        {"negative", "      -500"},
        {"past the file", "9999999999"},
        {"no room for a HEADER", QByteArray::number(size - 20).rightJustified(10, ' ')},
        {"not a number", "      12ab"},
    };
    for (const auto& c : cases)
    {
        QByteArray bytes = good;
        bytes.replace(NextDataAt(bytes, 0), 10, c.value);
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(Make("b.fcs", bytes), 0), 1) << c.what;
        EXPECT_EQ(file.GetNumDatasets(), 1) << c.what;
    }
    // A missing "$NEXTDATA" in the middle of the chain: the data sets before it and itself.
    QByteArray bytes = good;
    // The changed keyword has the same nine characters, so all offsets in the file stay true and
    // the missing link is the sole difference.
    bytes.replace(good.indexOf("$NEXTDATA", second), 9, "$NOXTDATA");
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(Make("m.fcs", bytes), 0), 1);
    EXPECT_EQ(file.GetNumDatasets(), 2);
    // A second data set that links back to the first.
    bytes = good;
    // Relative to the second data set, -second points at offset 0. A walk that followed it would
    // go round between the two data sets for ever.
    bytes.replace(NextDataAt(bytes, second), 10, QByteArray::number(-second).rightJustified(10, ' '));
    EXPECT_EQ(file.Open(Make("loop.fcs", bytes), 0), 1);
    // The same object was opened again here without a close: 2 and not 4 shows that Open starts a
    // fresh index.
    EXPECT_EQ(file.GetNumDatasets(), 2);
}

TEST_F(LegacyFcsFileTest, SeekToDatasetAnswers1WhenClosedAnd6OutOfRange)
{
    CZarvoFCSFile file;
    // A closed file answers 1 even for index 0; the range is judged, with 6, once a file is open.
    EXPECT_EQ(file.SeekToDataset(0), 1);
    const QByteArray bytes = BuildFcsFile({Ours(), Ours()});
    ASSERT_EQ(file.Open(Make("s.fcs", bytes), 0), 0);
    EXPECT_EQ(file.SeekToDataset(2), 6);
    EXPECT_EQ(file.SeekToDataset(-1), 6);
    ASSERT_EQ(file.SeekToDataset(1), 0);
    qint64 offset = 0;
    file.GetDatasetOffset(1, offset);
    EXPECT_EQ(file.GetPosition(), offset);
}

TEST_F(LegacyFcsFileTest, EveryOperationOnAClosedFileAnswers1)
{
    CZarvoFCSFile file;
    qint64 size = 0;
    EXPECT_EQ(file.ParseDataset(0), 1);
    EXPECT_EQ(file.GetDatasetSize(0, size), 1);
    EXPECT_EQ(file.PrepareToAppendDataset(), 1);
    EXPECT_EQ(file.ExportFCS20(0, Path("x.fcs")), 1);
    EXPECT_EQ(file.GetNumDatasets(), 0);
}

TEST_F(LegacyFcsFileTest, TheSizeIsTheDataSetsOwnEndDataPlusOne)
{
    FcsTestDataset noEnd = Ours();
    noEnd.offsetKeywords = false;
    // With offsetKeywords off the test supplies "$NEXTDATA" itself, so that the index walk still
    // ends properly and "$ENDDATA" is what the data set lacks.
    noEnd.keywords.push_back({"$NEXTDATA", "         0"});
    const QByteArray bytes = BuildFcsFile({Ours(), Foreign()});
    const QString path = Make("size.fcs", bytes);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, 0), 0);
    qint64 second = 0;
    file.GetDatasetOffset(1, second);
    qint64 size = 0;
    ASSERT_EQ(file.GetDatasetSize(0, size), 0);
    // "$ENDDATA" is the offset of the last byte, counted from the data set's start, so one more is
    // the length. The data sets adjoin, which makes the first one's length the second one's
    // offset.
    EXPECT_EQ(size, second);
    // Another program's data set is sized by its own TEXT, not by the table of the one before.
    ASSERT_EQ(file.GetDatasetSize(1, size), 0);
    EXPECT_EQ(size, bytes.size() - second);
    EXPECT_EQ(file.GetDatasetSize(2, size), 6);

    CZarvoFCSFile other;
    ASSERT_EQ(other.Open(Make("noend.fcs", BuildFcsFile({noEnd})), 0), 0);
    ASSERT_EQ(other.GetDatasetSize(0, size), 0);
    // A missing "$ENDDATA" counts as 0, and 0 + 1 gives 1 with code 0: this case is not reported
    // as an error.
    EXPECT_EQ(size, 1);

    // An "$ENDDATA" past the file's end: no size, and no export buffer of that size.
    QByteArray huge = BuildFcsFile({Ours()});
    huge.replace(huge.indexOf("$ENDDATA/") + 9, 9, "999999999");
    ASSERT_EQ(other.Open(Make("huge.fcs", huge), 0), 0);
    EXPECT_EQ(other.GetDatasetSize(0, size), 6);
    EXPECT_EQ(other.ExportFCS20(0, Path("huge")), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("huge_0000.FCS")));

    // The fuzzer's "$ENDDATA" of twenty digits: held at its limit, never multiplied past 64 bits (the
    // address and undefined-behaviour build of the fuzz programs met the overflow).
    FcsTestDataset endless = Ours();
    endless.offsetKeywords = false;
    endless.keywords.push_back({"$BEGINDATA", "0"});
    // The first nineteen digits make 2^60, which fits a signed 64-bit integer. Taking in the
    // twentieth multiplies by ten, giving 1.25 times 2^63, which does not.
    endless.keywords.push_back({"$ENDDATA", "11529215046068469760"});
    endless.keywords.push_back({"$NEXTDATA", "         0"});
    ASSERT_EQ(other.Open(Make("endless.fcs", BuildFcsFile({endless})), 0), 0);
    EXPECT_EQ(other.ExportFCS20(0, Path("endless")), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("endless_0000.FCS")));
}

TEST_F(LegacyFcsFileTest, AppendsGoAfterTheLastDataSetsEnd)
{
    FcsTestDataset big = Ours();
    big.zeroHeaderData = true; // as beyond 99,999,999 bytes
    FcsTestDataset textOnly = Ours();
    textOnly.data.clear();
    // Keeps the first pair, the "ZRV$ASSAYTYPE" that Ours puts in front, and drops the description
    // of the DATA along with the DATA itself.
    textOnly.keywords.erase(textOnly.keywords.begin() + 1, textOnly.keywords.end());
    // Bytes after the last data set, so that its end and the file's end differ. The append
    // position must be the former, which means a new data set starts over the trailer.
    const QByteArray trailer = "LOG: blocks of an earlier close";
    const struct
    {
        const char* what;
        QByteArray bytes;
        qint64 expected; // relative to the last data set
    } cases[] = {
        {"DATA end", BuildFcsFile({Ours(), Ours()}) + trailer, -1},
        {"DATA end 0: $ENDDATA", BuildFcsFile({Ours(), big}) + trailer, -1},
        {"no DATA: TEXT end", BuildFcsFile({Ours(), textOnly}) + trailer, -1},
    };
    for (const auto& c : cases)
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(Make("a.fcs", c.bytes), 3), 0) << c.what;
        ASSERT_EQ(file.GetNumDatasets(), 2) << c.what;
        ASSERT_EQ(file.PrepareToAppendDataset(), 0) << c.what;
        // The prepare itself adds the index entry, before any byte of the new data set is written.
        ASSERT_EQ(file.GetNumDatasets(), 3) << c.what;
        qint64 at = 0;
        file.GetDatasetOffset(2, at);
        EXPECT_EQ(at, c.bytes.size() - trailer.size()) << c.what;
        EXPECT_EQ(file.GetPosition(), at) << c.what;
    }
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Path("empty.fcs"), 3), 0);
    ASSERT_EQ(file.PrepareToAppendDataset(), 0);
    qint64 at = -1;
    ASSERT_EQ(file.GetDatasetOffset(0, at), 0);
    EXPECT_EQ(at, 0);
    // A second prepare without a data set written in between finds no HEADER there: the file's end.
    ASSERT_EQ(file.PrepareToAppendDataset(), 0);
    ASSERT_EQ(file.GetDatasetOffset(1, at), 0);
    EXPECT_EQ(at, 0);
}

TEST_F(LegacyFcsFileTest, TheExportIsNamedAfterTheSampleNumber)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> pairs;
        const char* file;
    } cases[] = {
        {"Run1.fcs", {{"$SMNO", "7"}}, "Run1_0007.FCS"},
        {"Run2.FcS", {{"$SMNO", "7"}}, "Run2_0007.FCS"},
        {"sample", {}, "sample_0000.FCS"},
        {"other.FCS", {}, "other_0000.FCS"},
        {"two.fcs.fcs", {{"$SMNO", "7abc"}}, "two.fcs_0007.FCS"},
        {"run.fcsx", {{"$SMNO", " 12"}}, "run.fcsx_0012.FCS"},
        {"fen", {{"$CYT", "Zarvo Tivan, Fennoxar 2.0.3"}, {"ZRV$SAMPLECOUNTER", "31"}, {"$SMNO", "7"}}, "fen_0031.FCS"},
        {"old", {{"$CYT", "Zarvo Tivan, Fennoxar 1.9"}, {"ZRV$SAMPLECOUNTER", "31"}, {"$SMNO", "7"}}, "old_0007.FCS"},
    };
    for (const auto& c : cases)
    {
        CZarvoFCSFile file;
        const QByteArray bytes = BuildFcsFile({Ours(c.pairs)});
        ASSERT_EQ(file.Open(Make(QStringLiteral("n.fcs"), bytes), 0), 0);
        // Each case needs an output name of its own, because an export onto an existing file
        // answers 1.
        EXPECT_EQ(file.ExportFCS20(0, Path(QString::fromLatin1(c.name))), 0) << c.name;
        EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(c.file)))) << c.file;
    }
}

// The float DATA as 16-bit big-endian integers by the early rule: "L" x 255.75, "P" x 0.25, others (time
// included) kept, truncated.
TEST_F(LegacyFcsFileTest, TheExportIsAReadOnlyFcs20DataSetOfIntegers)
{
    const int events = 4;
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("e.fcs", BuildFcsFile({Ours(), Ours({{"$SMNO", "7"}}, events)})), 0), 0);
    ASSERT_EQ(file.ExportFCS20(1, Path("run.fcs")), 0);
    const QString out = Path("run_0007.FCS");
    const QByteArray bytes = ReadFile(out);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("FCS2.0"));
    EXPECT_FALSE(QFile::permissions(out) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_TRUE(bytes.contains("/$NEXTDATA/         0/"));
    EXPECT_TRUE(bytes.contains("/$DATATYPE/I/"));
    EXPECT_TRUE(bytes.contains("/$BYTEORD/4,3,2,1/"));
    const qint64 dataBegin = bytes.mid(26, 8).trimmed().toLongLong();
    const qint64 dataEnd = bytes.mid(34, 8).trimmed().toLongLong();
    // The HEADER's DATA end is the last byte, hence the + 1: 4 events of 4 parameters at 2 bytes
    // are 32 bytes. The next check shows that nothing follows them.
    ASSERT_EQ(dataEnd - dataBegin + 1, events * kNames.size() * 2);
    ASSERT_EQ(dataEnd + 1, bytes.size());
    // In the order of kNames. For example, event 1 of "FL1-L" is 7.25 + 1.6 + 0.3 = 9.15, times
    // 255.75 is 2340.11, stored as 2340.
    const double factor[] = {0.25, 255.75, 1.0, 1.0};
    for (int e = 0; e < events; ++e)
    {
        for (int p = 0; p < kNames.size(); ++p)
        {
            // Values lie event by event: event 1, parameter 1 is value 1 * 4 + 1 = 5, at byte 10
            // of the DATA.
            const quint16 got = qFromBigEndian<quint16>(bytes.constData() + dataBegin + 2 * (e * kNames.size() + p));
            EXPECT_EQ(got, quint16(std::trunc(double(Value(e, p)) * factor[p]))) << e << " " << p;
        }
    }
    // The reader may be absent on a machine; the byte checks above stand without it.
    if (FcsReaderAvailable())
    {
        const QJsonObject read = RunFcsReader(out);
        EXPECT_TRUE(read["valid"].toBool());
        EXPECT_EQ(read["datasets"].toArray().size(), 1);
    }
    // Exported once: a second export leaves the file as it is.
    EXPECT_EQ(file.ExportFCS20(1, Path("run.fcs")), 1);
    EXPECT_EQ(ReadFile(out), bytes);
}

TEST_F(LegacyFcsFileTest, ANonFloatDataSetIsExportedUnchangedButForVersionAndNextData)
{
    FcsTestDataset ints;
    ints.keywords = {{"ZRV$ASSAYTYPE", "CHECK"}, {"$BYTEORD", "4,3,2,1"}, {"$DATATYPE", "I"}, {"$MODE", "L"},
                     {"$PAR", "1"}, {"$P1B", "16"}, {"$P1R", "1024"}, {"$P1N", "FS-P"}, {"$TOT", "3"}};
    // The length is given because the first byte is zero: read as a C string, the literal would be
    // empty. Three events of one 16-bit parameter make the 6 bytes.
    ints.data = QByteArray("\x00\x01\x00\x02\x00\x03", 6);
    const QByteArray source = BuildFcsFile({ints, Ours()});
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Make("i.fcs", source), 0), 0);
    ASSERT_EQ(file.ExportFCS20(0, Path("ints")), 0);
    qint64 second = 0;
    file.GetDatasetOffset(1, second);
    QByteArray expected = source.left(second);
    // Index 3 is the major version digit, so "FCS3.0" becomes "FCS2.0". The link is set to zero in
    // its full ten characters, which keeps every offset in the copy valid.
    expected[3] = '2';
    expected.replace(NextDataAt(expected, 0), 10, "         0");
    EXPECT_EQ(ReadFile(Path("ints_0000.FCS")), expected);
}

// Float DATA holding a value no channel can carry is not written as it is (as other unconvertible forms are):
// the export answers its error and writes nothing.
TEST_F(LegacyFcsFileTest, AnExportOfValuesWithoutAFiniteFormWritesNothing)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        int parameter;
        float value;
    } cases[] = {{"TIME +inf", 3, inf}, {"TIME 1e30", 3, 1e30f}, {"TIME NaN", 3, nan}, {"FS-P NaN", 0, nan}};
    for (const auto& c : cases)
    {
        // Static, so that the lambda can read them without a capture and still converts to a plain
        // function pointer.
        static float odd;
        static int oddParameter;
        odd = c.value;
        oddParameter = c.parameter;
        FcsTestDataset ds = FloatDataset(kNames, 4,
                                         [](int event, int parameter)
                                         { return event == 1 && parameter == oddParameter ? odd : Value(event, parameter); });
        ds.keywords.insert(ds.keywords.begin(), {"ZRV$ASSAYTYPE", "SOLVANE"});
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(Make("nf.fcs", BuildFcsFile({ds})), 0), 0) << c.what;
        EXPECT_EQ(file.ExportFCS20(0, Path("nf.fcs")), 1) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Path("nf_0000.FCS"))) << c.what;
    }
}

TEST_F(LegacyFcsFileTest, AnExportThatCannotBeMadeWritesNothing)
{
    const QByteArray good = BuildFcsFile({Ours()});
    // "$NEXTDATA" of one character (the rest of its ten becomes another pair).
    QByteArray narrow = good;
    // The ten new characters read as the value "0", then the keyword "ZRV$P" with the value "ab",
    // closed by the delimiter already there. The chain still ends at this data set, but the field
    // is too narrow for the export.
    narrow.replace(NextDataAt(narrow, 0), 10, "0/ZRV$P/ab");
    // "$NEXTDATA" only in the DATA.
    FcsTestDataset inData = Ours();
    // Exactly 21 characters over 21 bytes, so the DATA keeps its length. A search through the
    // whole data set, not just its TEXT, would take this for the keyword.
    inData.data.replace(0, 21, "/$NEXTDATA/         0");
    QByteArray noNext = BuildFcsFile({inData});
    // The first match is the one in the TEXT; the copy in the DATA stays.
    noNext.replace(noNext.indexOf("$NEXTDATA"), 9, "$NOXTDATA");
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString target;
        std::function<void()> fault;
    } cases[] = {
        {"a folder that is a file", good, Path("file.txt/run.fcs"), {}},
        {"a full disk", good, Path("full.fcs"),
         [] { CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; }); }},
        {"$NEXTDATA of one character", narrow, Path("narrow.fcs"), {}},
        {"$NEXTDATA only in the DATA", noNext, Path("nonext.fcs"), {}},
    };
    ASSERT_TRUE(WriteFile(Path("file.txt"), "not a folder"));
    for (const auto& c : cases)
    {
        CZarvoFCSFile file;
        // The code is not checked, since the case without "$NEXTDATA" in its TEXT opens with 1.
        // Its data set is indexed all the same, which the next line makes sure of.
        file.Open(Make("x.fcs", c.bytes), 0);
        ASSERT_EQ(file.GetNumDatasets(), 1) << c.what;
        // Set after Open, so that the fault meets the export and not the reading of the source.
        if (c.fault)
            c.fault();
        EXPECT_EQ(file.ExportFCS20(0, c.target), 1) << c.what;
        CZarvoFile::SetFaultHook(nullptr);
        QString target = c.target;
        target.chop(4);
        // With the disk full halfway, a partly written file must not stay behind under the
        // export's name.
        EXPECT_FALSE(QFileInfo::exists(target + "_0000.FCS")) << c.what;
    }
}
