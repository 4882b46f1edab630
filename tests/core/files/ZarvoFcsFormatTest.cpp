/*
 * Feeds literal bytes and numbers to the FCS parsing and formatting functions and compares what
 * comes back, without a file on disk. Most tests walk a table whose last columns hold the expected
 * outcome. Where a function returns an int, 0 means its out parameters are filled in, 6 that the
 * input was refused with a reason, and NextDataset tells a broken link, 1, from the end of the
 * chain, 2. For these the out values are compared only after a 0; the pairs of SplitText are
 * compared after a failure as well.
 */
#include "files/ZarvoFcsFormat.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace ZarvoFcsFormat;

// Blanks may surround the digits but not split them, and a tab is no blank. The limit is on the
// value, not the length: 24 characters holding 123 pass, while 10^18 is refused although a qint64
// could hold it. An empty or blank field is a number only when the caller asks for blankIsZero.
TEST(FcsFormat, Numbers)
{
    const struct
    {
        const char* text;
        bool blankIsZero;
        bool ok;
        qint64 value;
    } cases[] = {
        {"      58", false, true, 58},
        {"00000074", false, true, 74},
        {"512201             ", false, true, 512201},
        {"000000000000000000000123", false, true, 123},
        {"999999999999999999", false, true, 999999999999999999},
        {"1000000000000000000", false, false, 0},
        {"        ", false, false, 0},
        {"        ", true, true, 0},
        {"", true, true, 0},
        {"12a", false, false, 0},
        {"-5", false, false, 0},
        {"+5", false, false, 0},
        {" 1 2", false, false, 0},
        {"\t7", false, false, 0},
    };
    for (const auto& c : cases)
    {
        // No case expects a negative value, so a parser that returns true without storing a result
        // fails the comparison.
        qint64 value = -1;
        EXPECT_EQ(ParseNumber(QByteArrayView(c.text), value, c.blankIsZero), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(FcsFormat, FixedWidthFields)
{
    EXPECT_EQ(FormatHeaderField(58), QByteArray("      58"));
    EXPECT_EQ(FormatHeaderField(99999999), QByteArray("99999999"));
    // A HEADER field has eight columns, so 99999999 is the largest offset it can hold. Anything
    // larger, or negative, is written as 0, which ResolveSegment takes as a cue to use the TEXT
    // values.
    EXPECT_EQ(FormatHeaderField(100000000), QByteArray("       0"));
    EXPECT_EQ(FormatHeaderField(-3), QByteArray("       0"));
    QByteArray text = "untouched";
    EXPECT_TRUE(FormatFixedWidth(0, 10, text));
    EXPECT_EQ(text, QByteArray("         0"));
    EXPECT_TRUE(FormatFixedWidth(123456789, 9, text));
    EXPECT_EQ(text, QByteArray("123456789"));
    // Ten digits do not fit nine columns: the call fails instead of cutting digits, and text still
    // holds the result of the call before.
    EXPECT_FALSE(FormatFixedWidth(1234567890, 9, text));
    EXPECT_EQ(text, QByteArray("123456789"));
}

// The HEADER is 58 bytes: ten for the version, then six right-aligned fields of eight. TEXT can
// therefore begin at 58 but not at 57, and must end behind its beginning (200 to 200 is refused).
// Blank DATA fields read as 0, a blank TEXT field is an error.
TEST(FcsFormat, Headers)
{
    const struct
    {
        const char* bytes;
        bool laterVersions;
        int result;
        qint64 dataBegin;
    } cases[] = {
        {"FCS3.0          58     200     201     300       0       0", true, 0, 201},
        {"FCS2.0          58     200                               0", true, 0, 0},
        {"FCS3.1          58     200     201     300       0       0", true, 0, 201},
        {"FCS3.1          58     200     201     300       0       0", false, 6, 0},
        {"FCS4.0          58     200     201     300       0       0", true, 6, 0},
        {"fcs3.0          58     200     201     300       0       0", true, 6, 0},
        {"FCS3.0           0     200     201     300       0       0", true, 6, 0},
        {"FCS3.0          57     200     201     300       0       0", true, 6, 0},
        {"FCS3.0         200     200     201     300       0       0", true, 6, 0},
        {"FCS3.0                 200     201     300       0       0", true, 6, 0},
        {"FCS3.0          58     2x0     201     300       0       0", true, 6, 0},
        {"FCS3.0          58     200     201     3-0       0       0", true, 6, 0},
        {"FCS3.0          58     200", true, 6, 0},
    };
    for (const auto& c : cases)
    {
        ReadOptions options;
        // The option admits FCS3.1, but not FCS4.0, which is refused even with it.
        options.acceptLaterVersions = c.laterVersions;
        Header header;
        QString reason;
        EXPECT_EQ(ParseHeader(QByteArrayView(c.bytes), options, header, reason), c.result) << c.bytes;
        if (c.result == 0)
        {
            EXPECT_EQ(header.textBegin, 58);
            EXPECT_EQ(header.dataBegin, c.dataBegin);
        }
        else
        {
            EXPECT_FALSE(reason.isEmpty());
        }
    }
}

// A doubled delimiter stands for one literal delimiter, so four slashes in a value give two.
// Blanks behind the last delimiter pass only with padding allowed. A missing final delimiter is
// accepted, as in "$TOT/10", but a keyword without a value is not.
TEST(FcsFormat, TextSplitting)
{
    const struct
    {
        QByteArray text; // after the leading delimiter
        char delimiter;
        bool padding;
        bool ok;
        std::vector<std::pair<QByteArray, QByteArray>> pairs;
    } cases[] = {
        {"$PAR/2/$TOT/10/", '/', true, true, {{"$PAR", "2"}, {"$TOT", "10"}}},
        {"$FIL//NAME/x/", '/', true, true, {{"$FIL/NAME", "x"}}},
        {"$FIL/\\\\srv//data//run.fcs/$SYS/Linux/",
         '/',
         true,
         true,
         {{"$FIL", "\\\\srv/data/run.fcs"}, {"$SYS", "Linux"}}},
        {"$P4F/561////10 nm/", '/', true, true, {{"$P4F", "561//10 nm"}}},
        {"$FIL|/home/user/run.fcs|$PAR|3|", '|', true, true, {{"$FIL", "/home/user/run.fcs"}, {"$PAR", "3"}}},
        {"$PAR\f2\f", '\f', true, true, {{"$PAR", "2"}}},
        {"$PAR/2/      ", '/', true, true, {{"$PAR", "2"}}},
        {"$PAR/2/      ", '/', false, false, {{"$PAR", "2"}}},
        {"$PAR/2/$TOT/", '/', false, false, {{"$PAR", "2"}}},
        {"$PAR/2/$TOT/10", '/', false, true, {{"$PAR", "2"}, {"$TOT", "10"}}},
        {"", '/', false, true, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<TextPair> pairs;
        EXPECT_EQ(SplitText(c.text, c.delimiter, c.padding, pairs), c.ok) << c.text.constData();
        // Compared for failed rows too: "$PAR/2/$TOT/" returns false yet still delivers $PAR. It
        // must be an ASSERT, because the loop below indexes the expected pairs by the same i.
        ASSERT_EQ(pairs.size(), c.pairs.size()) << c.text.constData();
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            EXPECT_EQ(pairs[i].keyword.text, c.pairs[i].first);
            EXPECT_EQ(pairs[i].value.text, c.pairs[i].second);
            // The escaped extent reads back to the value once the doubled delimiters are undone.
            QByteArray raw = c.text.mid(pairs[i].value.begin, pairs[i].value.end - pairs[i].value.begin);
            // The extent counts escaped bytes and its end is exclusive. In "$P4F/561////10 nm/"
            // the value runs from 5 to 17, twelve bytes, which shrink to the ten of "561//10 nm".
            raw.replace(QByteArray(2, c.delimiter), QByteArray(1, c.delimiter));
            EXPECT_EQ(raw, c.pairs[i].second);
        }
    }
    std::vector<TextPair> pairs;
    // The lookup ignores case and the first match wins, so $PAR finds "$par" with 1 and not the
    // later 2.
    SplitText("$par/1/$PAR/2/", '/', true, pairs);
    ASSERT_NE(FindPair(pairs, "$PAR"), nullptr);
    EXPECT_EQ(FindPair(pairs, "$PAR")->value.text, QByteArray("1"));
    EXPECT_EQ(FindPair(pairs, "$TOT"), nullptr);
    EXPECT_EQ(EscapeDelimiter("a/b//c", '/'), QByteArray("a//b////c"));
}

// The one checker of segment offsets: HEADER pair, TEXT pair, the TEXT segment and the file size.
TEST(FcsFormat, Segments)
{
    // Segment ends are inclusive: with TEXT ending at 199, DATA may begin at 200, and 200 to 299
    // exactly fills a file of 300 bytes.
    const Segment text{58, 199};
    const struct
    {
        // In the TEXT pair, -1 stands for an absent keyword. An expected end one below the begin
        // means a segment of no bytes, as in 0 to -1 or 200 to 199.
        qint64 hb, he, kb, ke;
        qint64 fileSize;
        bool tolerant;
        int result;
        qint64 begin, end;
    } cases[] = {
        {200, 299, -1, -1, 300, false, 0, 200, 299},   // HEADER only
        {200, 299, 200, 299, 300, false, 0, 200, 299}, // both, agreeing
        {0, 0, 200, 299, 300, false, 0, 200, 299},     // HEADER 0: TEXT (large data sets)
        {200, 0, -1, 299, 300, false, 0, 200, 299},    // only DATA end moved to the TEXT
        {0, 0, -1, -1, 300, false, 0, 0, -1},          // no segment
        {0, 0, 0, 0, 300, false, 0, 0, -1},            // placeholders
        {200, 199, -1, -1, 300, false, 0, 200, 199},   // empty DATA (no events)
        {200, 300, -1, -1, 300, false, 6, 0, 0},       // past the end of the file
        {150, 250, -1, -1, 300, false, 6, 0, 0},       // overlaps the TEXT
        {20, 40, -1, -1, 300, false, 6, 0, 0},         // inside the HEADER
        {250, 200, -1, -1, 300, false, 6, 0, 0},       // reversed
        {200, 299, 201, 299, 300, false, 6, 0, 0},     // disagreement refused
        {150, 299, 200, 299, 300, true, 0, 200, 299},  // tolerated: the TEXT's sound value
        {200, 299, 200, 900, 300, true, 0, 200, 299},  // tolerated: TEXT past the file, HEADER
        {200, 900, 200, 950, 300, true, 6, 0, 0},      // tolerated but neither fits
        {0, 0, 200, 99999999999, 300, false, 6, 0, 0}, // huge TEXT value
    };
    for (const auto& c : cases)
    {
        ReadOptions options;
        options.acceptOffsetDisagreement = c.tolerant;
        // No row expects -7, so a return of 0 that leaves the segment unset is noticed.
        Segment segment{-7, -7};
        QString reason;
        EXPECT_EQ(ResolveSegment(c.hb, c.he, c.kb, c.ke, text, 0, c.fileSize, options, segment, reason),
                  c.result)
            << c.hb << ".." << c.he << " / " << c.kb << ".." << c.ke;
        if (c.result == 0)
        {
            EXPECT_EQ(segment.begin, c.begin);
            EXPECT_EQ(segment.end, c.end);
        }
        else
        {
            EXPECT_FALSE(reason.isEmpty());
        }
    }
    // Offsets count from the data set's HEADER: the same segment of a data set further on must still fit.
    Segment segment;
    QString reason;
    // The last byte lies at 1000 + 299 = 1299, just inside 1300 bytes; one byte further on it
    // would be 1300 and outside.
    EXPECT_EQ(ResolveSegment(200, 299, -1, -1, text, 1000, 1300, ReadOptions(), segment, reason), 0);
    EXPECT_EQ(ResolveSegment(200, 299, -1, -1, text, 1001, 1300, ReadOptions(), segment, reason), 6);
}

TEST(FcsFormat, NextDataLinks)
{
    const struct
    {
        // A following data set needs room for its 58-byte HEADER: 942 + 58 = 1000 just fits, 943
        // does not.
        qint64 offset, size, nextData, fileSize;
        int result;
        qint64 next;
    } cases[] = {
        {0, 300, 0, 1000, 2, 0},     // end of the chain
        {0, 300, -1, 1000, 1, 0},    // missing or not a number
        {0, 300, 300, 1000, 0, 300}, // right behind
        {0, 300, 500, 1000, 0, 500}, // a gap is allowed
        {100, 300, 299, 1000, 1, 0}, // into the data set
        {100, 300, 100, 1000, 1, 0}, // a loop would follow
        {0, 300, 943, 1000, 1, 0},   // no room for a HEADER
        {0, 300, 942, 1000, 0, 942}, // exactly room for one
        {0, 300, 999999999999999999, 1000, 1, 0},
    };
    for (const auto& c : cases)
    {
        DatasetLayout layout;
        layout.offset = c.offset;
        layout.size = c.size;
        layout.nextData = c.nextData;
        qint64 next = -1;
        QString reason;
        EXPECT_EQ(NextDataset(layout, c.fileSize, next, reason), c.result) << c.nextData;
        if (c.result == 0)
        {
            EXPECT_EQ(next, c.next);
        }
    }
}

// $DATE names its month in English capitals whatever the locale; only those names read back as a month.
TEST(FcsFormat, DatesAndMonths)
{
    // QDateTime takes these as local time, so DateText and TimeText must convert the seconds back
    // to local time; the test then holds in whatever time zone it runs.
    const qint64 seconds = QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9)).toSecsSinceEpoch();
    EXPECT_EQ(DateText(seconds), QStringLiteral("07-MAR-2009"));
    EXPECT_EQ(TimeText(seconds), QStringLiteral("14:05:09"));
    const struct
    {
        const char* name;
        // 0 means no month. The match is exact, so neither "Mar" nor "MARCH" counts.
        int month;
    } cases[] = {{"JAN", 1}, {"DEC", 12}, {"Mar", 0}, {"MARCH", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MonthNumber(c.name), c.month) << c.name;
}
