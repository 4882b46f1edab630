/*
 * Exercises how the event repository writes itself into an FCS data set, reads one back and
 * exports CSV. A test builds the bytes of a target data set, lets the repository append to it in a
 * file of a temporary directory, and then checks the raw bytes, reads them with a second
 * repository, or does both. Refusal tests start from a good data set and change one thing in it.
 * Cell values are computed from event and parameter number, so an expected value can be recomputed
 * anywhere. The fixture replaces the clock, which fixes the dates written and the stamps taken
 * when events are cleared.
 */
#include "events/CZarvoEventRepository.h"

#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "platform/ZarvoClock.h"

#include "../files/FcsTestFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// Right-aligns the number with blanks, the form of the HEADER offsets: Field(58, 8) gives six
// blanks and "58". The width is a minimum, so a longer number would come out whole and shift what
// follows it.
QByteArray Field(long long value, int width)
{
    // 32 bytes hold a 64-bit number with its sign and the terminator, and also the widths of 8 and
    // 9 used here.
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return QByteArray(text);
}

// A data set as the engine leaves it before the repository writes: HEADER and the TEXT's first keywords.
QByteArray Target(const QByteArray& version, int parameters, char delimiter = '/')
{
    // Starting from a QByteArray makes each + a concatenation; a bare char plus a literal would be
    // pointer arithmetic.
    QByteArray text = QByteArray(1, delimiter) + "$NEXTDATA" + delimiter + "         0" + delimiter + "$PAR" +
                      delimiter + QByteArray::number(parameters) + delimiter;
    // Version (6 bytes), four blanks and six offsets of 8 bytes make a HEADER of 58 bytes, so TEXT
    // starts at 58. End offsets are inclusive: a TEXT of n bytes ends at 57 + n. The four zeros
    // say that there is no DATA and no ANALYSIS segment yet.
    return version + "    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) + Field(0, 8) +
           Field(0, 8) + Field(0, 8) + text;
}

// The first two offset pairs of a HEADER. Both ends are inclusive, so a segment is end - begin + 1
// bytes long.
struct Header
{
    qint64 textBegin, textEnd, dataBegin, dataEnd;
};

Header HeaderOf(const QByteArray& file)
{
    // The offsets start at byte 10, after version and blanks, and are 8 bytes apart. A field that
    // holds no number reads as 0.
    return {file.mid(10, 8).trimmed().toLongLong(), file.mid(18, 8).trimmed().toLongLong(),
            file.mid(26, 8).trimmed().toLongLong(), file.mid(34, 8).trimmed().toLongLong()};
}

class RepositoryFcsTest : public ::testing::Test
{
protected:
    // A new fixture object is made for each test, so the fixed file names used below never meet a
    // file left by another test.
    QTemporaryDir dir;
    // 2024-12-17 08:30:00 UTC; the tests run with TZ=UTC.
    CZarvoManualClock clock{1000, 1734424200};

    void SetUp() override { ZarvoClock::SetSource(&clock); }
    void TearDown() override
    {
        // The clock source is a member of this fixture and must be taken back before the fixture
        // is destroyed.
        ZarvoClock::SetSource(nullptr);
        // The default locale belongs to the whole process. Resetting it here also covers a test
        // that changed it and then stopped at a failed assertion.
        QLocale::setDefault(QLocale::c());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Writes the repository's events into a fresh target data set; the file's bytes afterwards.
    QByteArray Write(CZarvoEventRepository& repository, const QByteArray& target, int* result = nullptr,
                     const QString& name = QStringLiteral("events.fcs"))
    {
        const QString path = Path(name);
        // Checks in this helper are EXPECT, because the ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_TRUE(WriteFile(path, target));
        CZarvoFCSFile file;
        // Opened for update, since the repository adds to the HEADER and keywords that are already
        // in the file.
        EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
        // A caller that passes result takes the return code itself, which a test of a refusal
        // needs. Without it a code other than 0 fails the test.
        const int written = repository.WriteEventsFCS(&file);
        if (result)
            *result = written;
        else
            EXPECT_EQ(written, 0);
        // Closed before the file is read back by path, so that what was written is complete on
        // disk.
        file.close();
        return ReadFile(path);
    }

    // Returns the repository's own code, or -1 if the file doesn't even open, which keeps the two
    // kinds of failure apart. With eventsToo false only the parameter description is read.
    int Read(CZarvoEventRepository& repository, const QByteArray& bytes, bool eventsToo = true)
    {
        const QString path = Path(QStringLiteral("read.fcs"));
        EXPECT_TRUE(WriteFile(path, bytes));
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoUpdate) != 0)
            return -1;
        return eventsToo ? repository.ReadEventsFCS(&file) : repository.ReadEventParameters(&file);
    }
};

// Needs a repository that has been created, because the row length comes from its parameter count.
// A refused event ends this helper but not the calling test. The plain function pointer also takes
// a lambda without captures.
void Fill(CZarvoEventRepository& repository, int events, float (*value)(int, int))
{
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        ASSERT_EQ(repository.CreateEventA(row), 0);
        for (int p = 0; p < repository.GetNumParameters(); ++p)
            row[p] = value(e, p);
    }
}

// Plain(4, 2) is 42.25. The quarter and the sizes used here are exact in a float, so values can be
// compared with ==. With ten or more parameters values repeat across events: (0, 10) and (1, 0)
// both give 10.25.
float Plain(int e, int p)
{
    return float(e) * 10.0f + float(p) + 0.25f;
}

// Relies on the HEADER offsets, so it suits only files small enough for them to be filled in.
// Offsets 200 to 223, for instance, are 24 bytes and give 6 floats.
std::vector<float> DataOf(const QByteArray& file)
{
    const Header h = HeaderOf(file);
    std::vector<float> values(size_t(h.dataEnd - h.dataBegin + 1) / 4);
    // Copied rather than cast, because DATA may start at an offset that isn't aligned for a float.
    std::memcpy(values.data(), file.constData() + h.dataBegin, values.size() * 4);
    return values;
}

// A float data set of our kind from the test builder, with keywords replaced or removed (empty value).
QByteArray Dataset(int events, const std::vector<std::pair<QByteArray, QByteArray>>& changes = {})
{
    // The DATA bytes stay those of the requested events whatever the keywords are changed to. That
    // is how a data set comes to contradict itself, such as five events of DATA under a $TOT of 6.
    FcsTestDataset ds = FloatDataset({"FSC-A", "SSC-A", "TIME"}, events, Plain);
    for (const auto& [keyword, value] : changes)
    {
        // Keywords are compared with their case, so a lower-case spelling is appended as a new
        // keyword. Removing one that isn't there does nothing.
        auto found = std::find_if(ds.keywords.begin(), ds.keywords.end(),
                                  [&](const auto& kv) { return kv.first == keyword; });
        if (found != ds.keywords.end() && value.isEmpty())
            ds.keywords.erase(found);
        else if (found != ds.keywords.end())
            found->second = value;
        else if (!value.isEmpty())
            ds.keywords.push_back({keyword, value});
    }
    return BuildFcsFile({ds});
}
} // namespace

// Compares the appended TEXT byte for byte, so a change in the order, spelling or padding of a
// keyword shows here first.
TEST_F(RepositoryFcsTest, KeywordsAreAppendedInTheirOrderAndFormat)
{
    // Month names stay English whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    // Both names contain the delimiter, which has to be doubled in the TEXT: A/B is written as
    // A//B.
    repository.SetParameterName(0, "A/B", "FSC/H", false, false);
    repository.SetParameterName(1, "Side Scatter", "SSC-A", true, false);
    repository.SetParameterName(2, "Time", "TIME", false, false);
    // Mapped in the order 3, 0, yet the channel keywords are expected in ascending order of
    // channel.
    repository.MapChannelToParam(3, 1);
    repository.MapChannelToParam(0, 0);
    Fill(repository, 2, Plain);
    repository.SetTimeStamp(1734424200);

    const QByteArray target = Target("FCS3.0", 3);
    const QByteArray file = Write(repository, target);
    const Header h = HeaderOf(file);
    // Type 2 follows from the area flag of the second parameter and type 1 from the short name
    // TIME. The DATA offsets are padded to 9 characters, so the length of the TEXT, and with it
    // the start of DATA, doesn't depend on how many digits they have.
    const QByteArray keywords =
        "$BYTEORD/1,2,3,4/$DATATYPE/F/$MODE/L/$P1B/32/$P2B/32/$P3B/32/$P1R/4096/$P2R/4096/$P3R/4096/"
        "$P1S/A//B/$P2S/Side Scatter/$P3S/Time/"
        "$P1N/FSC//H/$P1E/0.0,0.0/ZRV$PARAM1TYPE/0/$P2N/SSC-A/$P2E/0.0,0.0/ZRV$PARAM2TYPE/2/"
        "$P3N/TIME/$P3E/0.0,0.0/ZRV$PARAM3TYPE/1/ZRV$CHAN0TOPARAM/0/ZRV$CHAN3TOPARAM/1/"
        "$DATE/17-DEC-2024 /$TOT/2/ZRV$TIMESCALE/60/$BEGINDATA/" +
        Field(h.dataBegin, 9) + "/$ENDDATA/" + Field(h.dataBegin + 23, 9) + "/";
    // The new keywords must follow directly on the target's own TEXT, whose last byte is already a
    // delimiter.
    EXPECT_EQ(file.mid(target.size(), keywords.size()), keywords);
    EXPECT_EQ(h.textBegin, 58);
    // TEXT, DATA and the end of the file join without a gap. Two events of three 4-byte floats are
    // 24 bytes, so DATA ends 23 bytes after its start.
    EXPECT_EQ(h.dataBegin, target.size() + keywords.size());
    EXPECT_EQ(h.textEnd, h.dataBegin - 1);
    EXPECT_EQ(h.dataEnd, h.dataBegin + 2 * 3 * 4 - 1);
    EXPECT_EQ(file.size(), h.dataEnd + 1);
    EXPECT_EQ(DataOf(file), (std::vector<float>{0.25f, 1.25f, 2.25f, 10.25f, 11.25f, 12.25f}));

    // A second opinion on the same file from a reader that shares no code with the repository.
    // Where it isn't available, the byte checks above still stand.
    if (FcsReaderAvailable())
    {
        const QJsonObject read =
            RunFcsReader(Path(QStringLiteral("events.fcs")), {QStringLiteral("--values")});
        ASSERT_TRUE(read[QStringLiteral("valid")].toBool());
        const QJsonObject ds = read[QStringLiteral("datasets")].toArray()[0].toObject();
        EXPECT_TRUE(ds[QStringLiteral("data_length_ok")].toBool());
        EXPECT_EQ(ds[QStringLiteral("keywords")].toObject()[QStringLiteral("$P1S")].toString(), "A/B");
        // Event 1, parameter 2 of Plain.
        EXPECT_EQ(ds[QStringLiteral("values")].toArray()[1].toArray()[2].toDouble(), 12.25);
    }
}

TEST_F(RepositoryFcsTest, TheDatasetsDelimiterIsUsedAndUnwritableNamesStayReadable)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    // A doubled delimiter at the start of a value would touch the one that ends the keyword, and a
    // reader couldn't tell which of the three separates. In the middle of a value, as in a|b,
    // doubling is enough.
    repository.SetParameterName(0, "|lead", "a|b", false, false);
    repository.SetParameterName(2, "Time", "TIME", false, false); // parameter 2 is never named
    Fill(repository, 3, Plain);
    Write(repository, Target("FCS3.0", 3, '|'));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Path(QStringLiteral("events.fcs")), ZarvoRead), 0)
        << file.GetLastProblem().toStdString();
    ASSERT_EQ(file.ParseDataset(0), 0);
    QString value;
    // Written behind a shielding blank, the name reads back as it was given.
    file.GetKeywordValue("$P1S", value);
    EXPECT_EQ(value, "|lead");
    file.GetKeywordValue("$P1N", value);
    EXPECT_EQ(value, "a|b");
    file.GetKeywordValue("$P2S", value);
    // An empty value would put two delimiters side by side, which reads as one escaped delimiter.
    // The unnamed parameter therefore comes back as a single blank.
    EXPECT_EQ(value, " ");
    file.GetKeywordValue("$TOT", value);
    EXPECT_EQ(value, "3");

    file.SeekToDataset(0);
    CZarvoEventRepository back(false);
    ASSERT_EQ(back.ReadEventsFCS(&file), 0);
    EXPECT_EQ(back.GetNumEvents(), 3);
    // TIME is still at index 2, so the unnamed parameter before it has kept its place.
    EXPECT_EQ(back.FindParameterNum("TIME"), 2);
}

// Events read into a pool that held other events start outside every region and gate.
TEST_F(RepositoryFcsTest, ReadEventsCarryNoRegionsOrGatesOfThePoolsOldEvents)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    Fill(repository, 3, Plain);
    Write(repository, Target("FCS3.0", 3, '/'));

    CZarvoEventRepository back(false);
    // Same layout as the data set to be read, so the old pool fits and its rows can be used again.
    ASSERT_EQ(back.Create(3, false), 0);
    Fill(back, 3, Plain);
    // Events 1 and 2 exist after the read as well, so a leftover bit would be seen and not hidden
    // by the range check.
    back.SetRegionCondition(1, 4, true);
    back.SetGateCondition(2, 9, true);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Path(QStringLiteral("events.fcs")), ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    file.SeekToDataset(0);
    ASSERT_EQ(back.ReadEventsFCS(&file), 0);
    ASSERT_EQ(back.GetNumEvents(), 3);
    EXPECT_FALSE(back.GetRegionCondition(1, 4));
    EXPECT_FALSE(back.GetGateCondition(2, 9));
}

TEST_F(RepositoryFcsTest, ParameterKeywordsAloneForASettingsDataset)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(2, false), 0);
    repository.SetParameterName(0, "Forward", "FSC-A", false, false);
    repository.SetParameterName(1, "Time", "TIME", false, false);
    repository.MapChannelToParam(7, 1);
    // The events are there to show that the parameter keywords are written without them.
    Fill(repository, 4, Plain);
    const QString path = Path(QStringLiteral("settings.fcs"));
    const QByteArray target = Target("FCS3.0", 2);
    ASSERT_TRUE(WriteFile(path, target));
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(repository.WriteEventParameters(&file), 0);
    }
    const QByteArray bytes = ReadFile(path);
    const Header h = HeaderOf(bytes);
    // With no DATA the TEXT runs to the last byte of the file, and the DATA offsets stay 0 in the
    // HEADER and in the TEXT.
    EXPECT_EQ(h.textEnd, bytes.size() - 1);
    EXPECT_EQ(h.dataBegin, 0);
    EXPECT_FALSE(bytes.contains("$TOT"));
    EXPECT_TRUE(bytes.endsWith("ZRV$CHAN7TOPARAM/1/$DATE/17-DEC-2024 /ZRV$TIMESCALE/60/$BEGINDATA/        0/"
                               "$ENDDATA/        0/"));
    CZarvoEventRepository back(false);
    ASSERT_EQ(Read(back, bytes, false), 0);
    EXPECT_EQ(back.GetNumParameters(), 2);
    EXPECT_EQ(back.FindParameterNum("TIME"), 1);
    int parameter = -1;
    EXPECT_EQ(back.GetParamsForChannel(7, parameter), 0);
    EXPECT_EQ(parameter, 1);
    // The same bytes read as events are accepted as a data set with none, although $TOT is
    // missing.
    EXPECT_EQ(Read(back, bytes), 0); // as an event data set it has none
    EXPECT_EQ(back.GetNumEvents(), 0);
}

TEST_F(RepositoryFcsTest, SkippedEventsAreLeftOutOfOneWrite)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(2, false), 0);
    repository.SetParameterName(0, "FSC", "FSC-A", false, false);
    repository.SetParameterName(1, "SSC", "SSC-A", false, false);
    Fill(repository, 100, Plain);
    // 100 events less the first 10 leave 90, and with two parameters 180 floats. They run from
    // Plain(10, 0) = 100.25 to Plain(99, 1) = 991.25.
    repository.SkipEventsForFCS(10);
    const QByteArray skipped = Write(repository, Target("FCS3.0", 2));
    EXPECT_TRUE(skipped.contains("/$TOT/90/"));
    const std::vector<float> data = DataOf(skipped);
    ASSERT_EQ(data.size(), 180u);
    EXPECT_EQ(data[0], Plain(10, 0));
    EXPECT_EQ(data[179], Plain(99, 1));
    // Skipping changes what is written, not what is held. It is used up by one write: the next one
    // has all 100 events again.
    EXPECT_EQ(repository.GetNumEvents(), 100);
    EXPECT_TRUE(Write(repository, Target("FCS3.0", 2)).contains("/$TOT/100/"));
}

TEST_F(RepositoryFcsTest, TimeIsWrittenInReadingsAndReadBackInSeconds)
{
    // The flag makes the repository hold TIME in seconds, while the file holds it in readings.
    CZarvoEventRepository repository(true);
    ASSERT_EQ(repository.Create(2, false), 0);
    repository.SetParameterName(0, "FSC", "FSC-A", false, false);
    repository.SetParameterName(1, "Time", "TIME", false, false);
    repository.SetTimeStepFactor(0.25);
    // Event 3 has 4.5 seconds. At 0.25 seconds per reading that is written as 18.
    Fill(repository, 4, [](int e, int p) { return p == 1 ? float(e) * 1.5f : 7.0f; });

    const QByteArray first = Write(repository, Target("FCS3.0", 2));
    EXPECT_EQ(DataOf(first), (std::vector<float>{7, 0, 7, 6, 7, 12, 7, 18}));
    // The matrix keeps seconds: writing again (a rewrite) gives the same readings.
    float* row = nullptr;
    repository.GetEvent(3, row);
    EXPECT_EQ(row[1], 4.5f);
    // The matrix is in seconds already, so this call must not multiply by the factor a second
    // time.
    repository.ConvertTimeMaxToSec();
    repository.GetEvent(3, row);
    EXPECT_EQ(row[1], 4.5f);
    EXPECT_EQ(DataOf(Write(repository, Target("FCS3.0", 2))), DataOf(first));

    CZarvoEventRepository back(true);
    // The factor isn't taken from the file here: the reading side sets the same one before it
    // reads, and 18 x 0.25 gives 4.5 seconds again.
    back.SetTimeStepFactor(0.25);
    ASSERT_EQ(Read(back, first), 0);
    ASSERT_EQ(back.GetNumEvents(), 4);
    back.GetEvent(3, row);
    EXPECT_EQ(row[1], 4.5f);
    // The number of readings follows from the time of the last event read.
    EXPECT_EQ(back.GetNumReadingsProcessed(), 18);

    // Without a time-step factor there is nothing to convert by: TIME goes out and comes back unchanged.
    repository.SetTimeStepFactor(0.0);
    // Index 7 is the TIME value of event 3 in rows of two.
    EXPECT_EQ(DataOf(Write(repository, Target("FCS3.0", 2)))[7], 4.5f);
}

// The engine may write its data sets as FCS 2.0: they read back like FCS 3.0 ones. Another program's FCS 2.0
// data set is refused with the reason, before the events held are cleared.
TEST_F(RepositoryFcsTest, OurFcsTwoDatasetsReadBackAndOthersAreRefusedWithTheReason)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    Fill(repository, 5, Plain);
    const QByteArray fcs2 = Write(repository, Target("FCS2.0", 3));
    EXPECT_EQ(fcs2.left(6), "FCS2.0");
    CZarvoEventRepository back(false);
    ASSERT_EQ(Read(back, fcs2), 0) << back.GetLastReadProblem().toStdString();
    EXPECT_TRUE(back.GetLastReadProblem().isEmpty());
    ASSERT_EQ(back.GetNumEvents(), 5);
    float* row = nullptr;
    ASSERT_EQ(back.GetEvent(4, row), 0);
    EXPECT_EQ(row[2], Plain(4, 2));

    // Without the ZRV$ keywords nothing marks the data set as one of ours. Its 3 events differ
    // from the 5 already held, which tells a read from a refusal below.
    const auto withoutOurKeywords = [](const QByteArray& version)
    {
        FcsTestDataset ds = FloatDataset({"FSC-A", "SSC-A"}, 3, Plain);
        std::erase_if(ds.keywords, [](const auto& kv) { return kv.first.startsWith("ZRV$"); });
        ds.version = version;
        return BuildFcsFile({ds});
    };
    const struct
    {
        QByteArray version;
        int result;
        const char* reason;
    } cases[] = {{"FCS2.0", 10, "FCS2.0 data set"}, {"FCS3.0", 0, ""}, {"FCS3.1", 0, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version.toStdString());
        EXPECT_EQ(Read(back, withoutOurKeywords(c.version)), c.result);
        EXPECT_EQ(back.GetLastReadProblem(), QString::fromLatin1(c.reason));
        EXPECT_EQ(back.GetNumEvents(), c.result == 0 ? 3 : 5); // a refused version clears nothing
        if (c.result == 0)
        {
            // Puts the 5 events back, since the next case counts on them.
            ASSERT_EQ(Read(back, fcs2), 0);
        }
    }

    // The preset -1 shows that the code really comes from the repository. A target of version
    // FCS3.1 is refused for writing, though data sets of that version are read above.
    int result = -1;
    Write(repository, Target("FCS3.1", 3), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(repository.WriteEventsFCS(nullptr), 1);
    EXPECT_EQ(repository.ReadEventsFCS(nullptr), 1);
}

// Everything a data set says is checked before the pool is touched.
TEST_F(RepositoryFcsTest, DatasetsThatDoNotFitAreRefused)
{
    const QByteArray good = Dataset(5);
    QByteArray truncatedData = good;
    // One float less than the HEADER promises.
    truncatedData.chop(4);
    const struct
    {
        // $TOT 6 asks for 6 x 3 x 4 = 72 bytes where DATA has 60. The larger counts would not fit
        // an int or would ask for a huge pool if they were believed. A null reason means only that
        // some reason must be given. The last case is one byte short of the 58-byte HEADER.
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"$TOT disagrees with DATA", Dataset(5, {{"$TOT", "6"}}), "DATA size does not match $TOT x $PAR"},
        {"$TOT beyond any count", Dataset(5, {{"$TOT", "99999999999"}}), "DATA size does not match $TOT x $PAR"},
        {"$PAR 0", Dataset(5, {{"$PAR", "0"}}), "no parameters"},
        {"$PAR beyond the TEXT", Dataset(5, {{"$PAR", "2000000000"}}),
         "$PAR 2000000000 is more than the TEXT describes"},
        {"$PAR not a number", Dataset(5, {{"$PAR", "three"}}), "$PAR is not a number"},
        {"16-bit parameter", Dataset(5, {{"$P2B", "16"}}), "16-bit parameter 2"},
        {"integer DATA", Dataset(5, {{"$DATATYPE", "I"}}), "integer data"},
        {"big-endian DATA", Dataset(5, {{"$BYTEORD", "4,3,2,1"}}), "big-endian data"},
        {"no $PAR and no $P1S", Dataset(5, {{"$PAR", ""}, {"$P1S", ""}}), "no $PAR and no $P1S"},
        {"DATA past the end of the file", truncatedData, nullptr},
        {"DATA without $TOT", Dataset(5, {{"$TOT", ""}}), "DATA without $TOT"},
        {"TEXT past the end of the file", good.left(100), "TEXT runs past the end of the file"},
        {"shorter than a HEADER", good.left(57), "HEADER cut short (57 bytes)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZarvoEventRepository repository(false);
        repository.SetPoolSize(50);
        ASSERT_EQ(repository.Create(4, false), 0);
        // The case that is cut short in its HEADER starts without events, so the count of 0 below
        // says nothing about clearing there. In the other cases 3 events must have gone.
        Fill(repository, c.bytes.size() < 58 ? 0 : 3, Plain);
        EXPECT_EQ(Read(repository, c.bytes), 10);
        if (c.reason != nullptr)
            EXPECT_EQ(repository.GetLastReadProblem(), QString::fromLatin1(c.reason));
        else
            EXPECT_FALSE(repository.GetLastReadProblem().isEmpty());
        EXPECT_EQ(repository.GetNumEvents(), 0);
        // The data sets have 3 parameters; 4 shows that the old layout was not replaced.
        EXPECT_EQ(repository.GetNumParameters(), 4);
    }
}

TEST_F(RepositoryFcsTest, DatasetsOfOtherShapesAreRead)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        int parameters;
        int events;
    } cases[] = {
        {"ours", Dataset(5), 3, 5},
        {"no $PAR: counted from $PnS", Dataset(5, {{"$PAR", ""}}), 3, 5},
        {"$TOT 0 with DATA", Dataset(5, {{"$TOT", "0"}}), 3, 0},
        {"no events, no $TOT", Dataset(0, {{"$TOT", ""}}), 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZarvoEventRepository repository(false);
        repository.SetPoolSize(50);
        // Four parameters at first, so the 3 expected below can only come from the data set.
        ASSERT_EQ(repository.Create(4, false), 0);
        ASSERT_EQ(Read(repository, c.bytes), 0);
        EXPECT_EQ(repository.GetNumParameters(), c.parameters);
        EXPECT_EQ(repository.GetNumEvents(), c.events);
        QString longName, shortName;
        EXPECT_EQ(repository.GetParameterName(2, longName, shortName), 0);
        EXPECT_EQ(shortName, "TIME");
        EXPECT_EQ(longName, "TIME long");
        float* row = nullptr;
        // Two of the cases have no events and therefore no last row to look at.
        if (c.events > 0 && repository.GetEvent(c.events - 1, row) == 0)
        {
            EXPECT_EQ(row[1], Plain(c.events - 1, 1));
        }
    }
}

TEST_F(RepositoryFcsTest, EveryMappedChannelIsRead)
{
    // The channels have gaps and one keyword is in lower case, so neither stopping at the first
    // missing channel nor comparing with case would find them all.
    const QByteArray bytes = Dataset(2, {{"ZRV$CHAN0TOPARAM", "0"},
                                         {"ZRV$CHAN3TOPARAM", "2"},
                                         {"ZRV$CHAN12TOPARAM", "1"},
                                         {"zrv$chan15toparam", "2"},
                                         {"ZRV$TIMESCALE", "120"},
                                         {"$P1R", "10000"}});
    // Both ways of reading must take over the same description.
    for (const bool events : {true, false})
    {
        SCOPED_TRACE(events ? "ReadEventsFCS" : "ReadEventParameters");
        CZarvoEventRepository repository(false);
        repository.SetPoolSize(10);
        repository.Create(3, false);
        repository.MapChannelToParam(1, 1); // not in the data set: the data set's map replaces it
        ASSERT_EQ(Read(repository, bytes, events), 0);
        int parameter = -1;
        // 3 is the code for a channel that has no entry.
        EXPECT_EQ(repository.GetParamsForChannel(1, parameter), 3);
        for (const auto& [channel, expected] : {std::pair{0, 0}, {3, 2}, {12, 1}, {15, 2}})
        {
            EXPECT_EQ(repository.GetParamsForChannel(channel, parameter), 0) << channel;
            EXPECT_EQ(parameter, expected) << channel;
        }
        EXPECT_EQ(repository.GetTimeScale(), 120);
        // The linear scale comes from $P1R.
        EXPECT_EQ(repository.GetLinearScale(), 10000);
    }
}

TEST_F(RepositoryFcsTest, ReadingParametersAloneKeepsTheEvents)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    repository.Create(3, false);
    Fill(repository, 4, Plain);
    // Accepted with 0, yet no name is set: the query below still reports parameter 0 as unnamed.
    ASSERT_EQ(Read(repository, Dataset(2, {{"$P1S", ""}}), false), 0); // no $P1S: nothing to do
    QString longName, shortName;
    EXPECT_EQ(repository.GetParameterName(0, longName, shortName), 3);
    ASSERT_EQ(Read(repository, Dataset(2), false), 0);
    EXPECT_EQ(repository.GetParameterName(0, longName, shortName), 0);
    EXPECT_EQ(shortName, "FSC-A");
    // The data set has 2 events; the 4 held show that its DATA was not read.
    EXPECT_EQ(repository.GetNumEvents(), 4);
    EXPECT_EQ(Read(repository, Dataset(2, {{"$PAR", "999"}}), false), 10);
}

// A parameter count from a file must not decide how much memory the pool takes: the new pool holds what
// the file's events need, within the acquisition layout's size, and acquisition gets its own capacity back.
TEST_F(RepositoryFcsTest, ManyParametersDoNotSizeThePool)
{
    constexpr int kParameters = 100000;
    FcsTestDataset ds;
    ds.keywords = {{"$BYTEORD", "1,2,3,4"}, {"$DATATYPE", "F"}, {"$PAR", QByteArray::number(kParameters)}};
    for (int n = 1; n <= kParameters; ++n)
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "N", "P" + QByteArray::number(n)});
    ds.keywords.push_back({"$TOT", "1"});
    // One event of 100,000 floats, so the count in $PAR is genuine and the read must succeed.
    ds.data = FloatData(1, kParameters, [](int, int p) { return float(p); });

    CZarvoEventRepository repository(false);
    repository.SetPoolSize(100000);
    ASSERT_EQ(repository.Create(20, false), 0);
    ASSERT_EQ(Read(repository, BuildFcsFile({ds})), 0);
    ASSERT_EQ(repository.GetNumParameters(), kParameters);
    float* row = nullptr;
    ASSERT_EQ(repository.GetEvent(0, row), 0);
    EXPECT_EQ(row[kParameters - 1], float(kParameters - 1));
    // Starts at 1 because the event read already takes a row. The limit is 20,000,000 values,
    // which at 100,000 per row gives 200 rows.
    int fitted = 1;
    while (repository.CreateEventA(row) == 0)
        ++fitted;
    EXPECT_EQ(fitted, 20000000 / kParameters);

    ASSERT_EQ(repository.Create(20, false), 0);
    fitted = 0;
    // The bound ends the loop even if no event is ever refused; the count would then be 100,001
    // and fail the check.
    while (fitted <= 100000 && repository.CreateEventA(row) == 0)
        ++fitted;
    EXPECT_EQ(fitted, 100000);
}

// Resident memory of this process in bytes.
qint64 Resident()
{
    // The second number in statm is the resident size in pages. If it can't be read the result is
    // 0.
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// A new repository reading a small data set takes the memory of what it reads, not of its capacity (20
// parameters x 1,000,000 events would be 88 MB), and an acquisition afterwards still has the whole capacity.
TEST_F(RepositoryFcsTest, ANewRepositoryHoldsWhatItReadsAndKeepsItsCapacity)
{
    constexpr int kEvents = 20000;
    QStringList names;
    for (int p = 0; p < 20; ++p)
        names << QStringLiteral("P%1").arg(p);
    const QString path = Path(QStringLiteral("small.fcs"));
    ASSERT_TRUE(WriteFile(path, BuildFcsFile({FloatDataset(names, kEvents, Plain)})));

    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    file.SeekToDataset(0);
    // Taken after the file has been built and opened, so that memory isn't counted for the
    // repository.
    const qint64 before = Resident();
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.ReadEventsFCS(&file), 0) << repository.GetLastReadProblem().toStdString();
    const qint64 held = Resident() - before;
    // 20,000 events x 20 parameters x 4 bytes are 1.6 MB. The limit of 16 MiB leaves room for
    // bookkeeping but is far below the full capacity.
    EXPECT_LT(held, qint64(16) << 20);
    ASSERT_EQ(repository.GetNumEvents(), kEvents);
    float* row = nullptr;
    ASSERT_EQ(repository.GetEvent(kEvents - 1, row), 0);
    EXPECT_EQ(row[19], Plain(kEvents - 1, 19));

    // Cleared but not created again: the capacity must be there for the layout that came from the
    // file.
    repository.ClearAllEvents();
    int appended = 0;
    while (appended <= 1000000 && repository.CreateEventA(row) == 0)
    {
        row[19] = 1.0f; // every row handed out is writable
        ++appended;
    }
    EXPECT_EQ(appended, 1000000);
}

TEST_F(RepositoryFcsTest, DateAndTimeBecomeTheTimeStamp)
{
    const struct
    {
        QByteArray date, time;
        qint64 expected;
    } cases[] = {
        {"05-MAR-2023", "13:14:15", 1678022055},
        {"05-Mar-2023 ", "", 1677974400},
        {"31-FEB-2023", "13:14:15", 1734424200}, // not a date: the time of clearing
        {"", "13:14:15", 1734424200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.date.toStdString());
        CZarvoEventRepository repository(false);
        repository.SetPoolSize(10);
        // A stamp that no case expects, so an untouched one would show.
        repository.SetTimeStamp(1);
        std::vector<std::pair<QByteArray, QByteArray>> changes = {{"$DATE", c.date}};
        if (!c.time.isEmpty())
            changes.push_back({"$ETIM", c.time});
        ASSERT_EQ(Read(repository, Dataset(1, changes)), 0);
        qint64 stamp = 0;
        repository.GetTimeStamp(stamp);
        EXPECT_EQ(stamp, c.expected);
    }
}

TEST_F(RepositoryFcsTest, WrittenDatasetsReadBackWhole)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    repository.SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", false, false);
    repository.SetParameterName(1, "Area", "FSC-A", true, false);
    repository.SetParameterName(2, "Width", "FSC-W", false, true);
    repository.MapChannelToParam(0, 0);
    repository.SetLinearScale(10000);
    repository.SetTimeScale(30);
    Fill(repository, 7, Plain);
    const QByteArray file = Write(repository, Target("FCS3.0", 3));

    CZarvoEventRepository back(false);
    ASSERT_EQ(Read(back, file), 0);
    EXPECT_EQ(back.GetNumEvents(), 7);
    EXPECT_EQ(back.GetLinearScale(), 10000);
    EXPECT_EQ(back.GetTimeScale(), 30);
    // The types come back as 0, 2 and 3: neither flag, area, width.
    for (int p = 0; p < 3; ++p)
    {
        int type = -1, expected = -1;
        back.GetParamType(p, type);
        repository.GetParamType(p, expected);
        EXPECT_EQ(type, expected) << p;
    }
    qint64 stamp = 0;
    back.GetTimeStamp(stamp);
    EXPECT_EQ(stamp, 1734393600); // the date alone: 17-DEC-2024 00:00
    float* row = nullptr;
    back.GetEvent(6, row);
    EXPECT_EQ(row[2], Plain(6, 2));
}

TEST_F(RepositoryFcsTest, CsvHasLongNamesThenOneLinePerEvent)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    repository.SetParameterName(0, "FSC", "FSC-A", false, false);
    repository.SetParameterName(1, "Side, scatter", "SSC-A", false, false);
    repository.SetParameterName(2, "Time", "TIME", false, false);
    // The values are exact in binary, so six decimals print them without rounding. A name with a
    // comma is quoted, and lines end in CR LF.
    Fill(repository, 2, [](int e, int p) { return e == 0 ? float(p) * 0.5f : -1234.125f; });
    CZarvoCSVFile csv;
    ASSERT_EQ(csv.Open(Path(QStringLiteral("events.csv")), ZarvoCreate), 0);
    ASSERT_EQ(repository.WriteEventsCSV(&csv), 0);
    csv.close();
    EXPECT_EQ(ReadFile(Path(QStringLiteral("events.csv"))), "FSC,\"Side, scatter\",Time\r\n"
                                                            "0.000000,0.500000,1.000000\r\n"
                                                            "-1234.125000,-1234.125000,-1234.125000\r\n");
    EXPECT_EQ(repository.WriteEventsCSV(nullptr), 1);
}

namespace
{
// The factor 31 is above the largest parameter index, 29, so cells differ within a run of 9,973
// events. The largest value is 9972 x 31 + 29 = 309,161, which a float holds exactly.
float Large(int e, int p)
{
    return static_cast<float>((e % 9973) * 31 + p);
}
} // namespace

// 1,000,000 events x 30 parameters: DATA beyond the 8-digit HEADER offsets. The writer leaves 0 there and the
// readers, ours and the independent one, take $BEGINDATA/$ENDDATA from the TEXT.
TEST_F(RepositoryFcsTest, DatasetOverOneHundredMegabytesRoundTrips)
{
    constexpr int kEvents = 1000000;
    constexpr int kParameters = 30;
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(kParameters, false), 0);
    for (int p = 0; p < kParameters; ++p)
        repository.SetParameterName(p, QStringLiteral("Parameter %1").arg(p), QStringLiteral("P%1").arg(p), false,
                                    false);
    Fill(repository, kEvents, Large);
    const QString path = Path(QStringLiteral("large.fcs"));
    // Doesn't go through Write(), which would return the whole file in memory.
    ASSERT_TRUE(WriteFile(path, Target("FCS3.0", kParameters)));
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(repository.WriteEventsFCS(&file), 0);
    }
    // DATA alone is 1,000,000 x 30 x 4 = 120,000,000 bytes, so its end offset needs 9 digits.
    EXPECT_GT(QFileInfo(path).size(), 100000000);

    CZarvoEventRepository back(false);
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(back.ReadEventsFCS(&file), 0);
    }
    ASSERT_EQ(back.GetNumEvents(), kEvents);
    // 9972 is the last event before the values start again at 0.
    for (int e : {0, 1, 9972, 500000, kEvents - 1})
    {
        float* row = nullptr;
        ASSERT_EQ(back.GetEvent(e, row), 0);
        for (int p : {0, 13, kParameters - 1})
            EXPECT_EQ(row[p], Large(e, p)) << e << " " << p;
    }

    // Placed last, so the repository's own round trip has been checked even when the test is
    // reported as skipped.
    if (!FcsReaderAvailable())
        GTEST_SKIP() << "Python 3 is not available for the independent FCS reader";
    const QJsonObject report = RunFcsReader(path);
    ASSERT_TRUE(report.value("valid").toBool());
    const QJsonObject dataset = report.value("datasets").toArray().at(0).toObject();
    EXPECT_EQ(dataset.value("tot").toInt(), kEvents);
    EXPECT_TRUE(dataset.value("data_length_ok").toBool());
}
