// Writing runs as FCS 3.0 (chained or alone) and FCS 2.0: the keywords written, the layout, the FCS 2.0
// channel table with clamping, and what reads back.
#include "FcsTestFiles.h"

#include "model/CZarvoEventTransform2.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace fcstest;

namespace
{
// These names must match the ones listed in kSpillover, because the matrix refers to its
// parameters by name.
const QList<QByteArray> kColours = {"GRN-HLin", "YEL-HLin", "RED-HLin"};
// The count comes first, then that many names, then the coefficients row by row: 1,0.2,0.05 is the
// GRN-HLin row, 0.1,1,0.02 the YEL-HLin row and 0,0.3,1 the RED-HLin row.
const QByteArray kSpillover = "3,GRN-HLin,YEL-HLin,RED-HLin,1,0.2,0.05,0.1,1,0.02,0,0.3,1";

// Keeps a run together with the session it was read through. Members are destroyed in reverse
// order, so the run goes before the session whose raw pointer it was given; keep the session
// declared first.
struct ReadRun
{
    std::unique_ptr<BufferSession> session;
    std::unique_ptr<TRunItem> run;
    // Stays -1 until a read has set it; the tests take 0 as success and stop on anything else.
    int code = -1;
};

// Does not check the result itself: a caller must assert that code is 0 before using the run, and
// can ask the session for the error text. Both objects live on the heap, so their addresses hold
// when the ReadRun is moved.
ReadRun readBytes(const QByteArray& bytes, qint64 offset = 0)
{
    ReadRun r;
    r.session = std::make_unique<BufferSession>(bytes);
    r.run = std::make_unique<TRunItem>();
    r.code = r.run->readDataSet(offset, r.session.get());
    return r;
}

// The value of a keyword in a TEXT written with '/' and no delimiter inside values.
QByteArray textValue(const QByteArray& text, const QByteArray& key)
{
    // The leading slash makes the match start at a whole key, so a search for $SPILLOVER does not
    // hit ZRV$SPILLOVER.
    const QByteArray marker = "/" + key + "/";
    const qsizetype at = text.indexOf(marker);
    // A marker no test writes as a value, so a missing keyword differs from an empty one, which is
    // written as a blank.
    if (at < 0)
        return "<absent>";
    // In "/$TOT/4/$PAR/" the marker is 6 long and found at 0, so the value begins at 6 and ends
    // before the slash at 7, giving "4". A value with a doubled slash would be cut at its first
    // one.
    const qsizetype begin = at + marker.size();
    return text.mid(begin, text.indexOf('/', begin) - begin);
}

// Runs a writer on an empty memory buffer and returns the bytes it left there. What the writer
// returned, an end position or a negative code, is passed on through result and not judged here.
QByteArray written(const std::function<qint64(QBuffer&)>& write, qint64* result = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const qint64 r = write(buffer);
    if (result)
        *result = r;
    return buffer.data();
}

// Values lie event by event, parameters side by side: event 1, parameter 1 is 37 + 101 + 0.25 =
// 138.25. All are small multiples of a quarter, which a float holds exactly, so events can be
// compared byte for byte after a round trip.
std::vector<float> events(int count, int parameters)
{
    std::vector<float> values;
    for (int e = 0; e < count; ++e)
    {
        for (int p = 0; p < parameters; ++p)
            values.push_back(float((e * 37 + p * 101) % 5000) + 0.25f * float(p));
    }
    return values;
}
} // namespace

// The number returned is the index in the text at which the value begins: in "/A//B/1//2/" the
// value starts at 6, and the blank written for E stands at 13. An empty key gives -1 and leaves
// the text untouched.
TEST(FcsWrite, AppendKeywordDoublesTheDelimiterAndWritesAnEmptyValueAsABlank)
{
    TRunItem run;
    QByteArray text = "/";
    EXPECT_EQ(run.appendKeyword(QString(), QStringLiteral("x"), text), -1);
    EXPECT_EQ(text, QByteArray("/"));
    EXPECT_EQ(run.appendKeyword(QStringLiteral("A/B"), QStringLiteral("1/2"), text), 6);
    EXPECT_EQ(run.appendKeyword(QStringLiteral("E"), QString(), text), 13);
    EXPECT_EQ(text, QByteArray("/A//B/1//2/E/ /"));
    // The fixed width of twelve digits keeps the length of the TEXT independent of the offsets
    // written in it; otherwise filling in an offset could move the very position it names.
    EXPECT_EQ(TRunItem::formatOffset(1234), QByteArray("000000001234"));
}

TEST(FcsWrite, Fcs3WithoutEventsOrAnalysisPointsNextDataJustPastItsText)
{
    ReadRun r = readBytes(buildFile({floatDataSet(kColours, {})}));
    ASSERT_EQ(r.code, 0) << r.session->lastError().toStdString();
    QByteArray text;
    qint64 end = 0;
    const QByteArray bytes =
        written([&](QBuffer& b) { return r.run->writeFcs3(&b, 0, text, {}, {}, true, false); }, &end);
    // 58 is the length of the header: 10 characters of version and six offsets of 8 characters
    // each.
    EXPECT_EQ(end, text.size() + 58);
    // Without events there is no data segment to point at, so both ends are zero rather than an
    // empty range.
    EXPECT_EQ(textValue(text, "$BEGINDATA"), TRunItem::formatOffset(0));
    EXPECT_EQ(textValue(text, "$ENDDATA"), TRunItem::formatOffset(0));
    EXPECT_EQ(textValue(text, "$NEXTDATA"), TRunItem::formatOffset(text.size() + 58));
    EXPECT_EQ(bytes.left(10), QByteArray("FCS3.0    "));
}

TEST(FcsWrite, Fcs3KeepsTheRunsValuesAndDescribesTheEventsAsHeld)
{
    // Integer big-endian data: written back as host-order floats with $TOT the events kept.
    DataSet set;
    set.keywords = {{"$PAR", "2"}, {"$TOT", "5"}, {"$MODE", "L"}, {"$DATATYPE", "I"}, {"$BYTEORD", "4,3,2,1"},
                    {"$P1B", "16"}, {"$P1R", "1024"}, {"$P1N", "FSC-HLin"}, {"$P1S", "Forward // scatter"},
                    {"$P2B", "16"}, {"$P2R", "1024"}, {"$P2N", "SSC-HLin"}, {"$P2S", "Side"},
                    {"ZRV$SUBREGIONLIST", "old"}};
    // Each step appends one big-endian 16-bit number, 1 to 8. These 16 bytes make 4 events of two
    // 2-byte parameters, although $TOT claims 5.
    for (int i = 0; i < 8; ++i)
        set.data.append(char(0)).append(char(i + 1));
    ReadRun r = readBytes(buildFile({set}));
    ASSERT_EQ(r.code, 0) << r.session->lastError().toStdString();
    // The count follows the data present, not the keyword; the $TOT expected below depends on
    // this.
    ASSERT_EQ(r.run->eventCount(), 4);
    // An empty id goes out as a single blank and must come back as empty, not as a blank.
    r.run->setSampleId(QString());
    r.run->setDilutionFactor(2.5);
    r.run->setOriginalVolume(10.0);
    r.run->setQuantity(0.75);
    r.run->setWellId(QStringLiteral("H12"));

    QByteArray text;
    const QByteArray bytes = written([&](QBuffer& b) {
        // The extra keywords are taken as key and value in turn, so the last key, which has no
        // value, is left out.
        return r.run->writeFcs3(&b, 0, text, "analysis", {"ZRV$EXTRA", "1", "ZRV$ALONE"}, false, false);
    });
    EXPECT_EQ(textValue(text, "ZRV$SAMPLEID"), QByteArray(" "));
    EXPECT_EQ(textValue(text, "ZRV$DILUTIONFACTOR"), QByteArray("2.5"));
    EXPECT_EQ(textValue(text, "ZRV$ORIGINALVOLUME"), QByteArray("10"));
    EXPECT_EQ(textValue(text, "$TOT"), QByteArray("4"));
    EXPECT_EQ(textValue(text, "$DATATYPE"), QByteArray("F"));
    EXPECT_EQ(textValue(text, "$BYTEORD"),
              QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QByteArray("1,2,3,4") : QByteArray("4,3,2,1"));
    EXPECT_EQ(textValue(text, "$P1B"), QByteArray("32"));
    EXPECT_EQ(textValue(text, "ZRV$EXTRA"), QByteArray("1"));
    EXPECT_EQ(textValue(text, "ZRV$ALONE"), QByteArray("<absent>"));
    EXPECT_EQ(textValue(text, "ZRV$SUBREGIONLIST"), QByteArray("<absent>"));
    // textValue sees only the first occurrence, so the count is what shows that the file's own
    // $TOT was replaced and not written a second time.
    EXPECT_EQ(text.count("$TOT/"), 1);
    // The delimiter inside the value has to stay doubled in the TEXT; reading it back gives the
    // single slash expected below.
    EXPECT_TRUE(text.contains("/$P1S/Forward // scatter/"));

    ReadRun back = readBytes(bytes);
    ASSERT_EQ(back.code, 0) << back.session->lastError().toStdString();
    EXPECT_EQ(back.run->rawEvents(), r.run->rawEvents());
    EXPECT_EQ(back.run->eventCount(), 4);
    EXPECT_EQ(back.run->sampleId(), QString());
    EXPECT_EQ(back.run->dilutionFactor(), 2.5);
    EXPECT_EQ(back.run->originalVolume(), 10.0);
    EXPECT_EQ(back.run->quantity(), 0.75);
    EXPECT_EQ(back.run->wellId(), QStringLiteral("H12"));
    // Rows and columns count from zero: H is row 7 and 12 is column 11.
    EXPECT_EQ(back.run->row(), 7);
    EXPECT_EQ(back.run->column(), 11);
    EXPECT_EQ(back.run->rawParameter(0).shortName, QStringLiteral("Forward / scatter"));
    EXPECT_EQ(QByteArray(back.run->analysisSegment()), QByteArray("analysis"));
}

// Another cytometer's file without any $PnS: the program shows its parameters under their $PnN, and so must
// a reader of the export, this program included.
TEST(FcsWrite, Fcs3OfAFileWithoutShortNamesKeepsItsParameterNames)
{
    DataSet set = floatDataSet({"FSC-H", "FL1-A", "Time"}, events(3, 3));
    Pairs kept;
    // as_const keeps the loop from detaching the shared list while it is only read.
    for (const auto& pair : std::as_const(set.keywords))
    {
        // Drops $P1S, $P2S and $P3S and keeps everything else, $PnN included.
        if (!(pair.first.startsWith("$P") && pair.first.endsWith("S")))
            kept.append(pair);
    }
    set.keywords = kept;
    ReadRun r = readBytes(buildFile({set}));
    ASSERT_EQ(r.code, 0) << r.session->lastError().toStdString();
    // The run's own $P2N keyword no longer holds the name from the file, so a writer that merely
    // copied the keywords would export "P2" instead of FL1-A.
    ASSERT_EQ(r.run->keyword(QStringLiteral("$P2N")), QStringLiteral("P2"));

    QByteArray text;
    const QByteArray bytes =
        written([&](QBuffer& b) { return r.run->writeFcs3(&b, 0, text, {}, {}, false, false); });
    EXPECT_EQ(textValue(text, "$P1N"), QByteArray("FSC-H"));
    EXPECT_EQ(textValue(text, "$P2N"), QByteArray("FL1-A"));
    EXPECT_EQ(textValue(text, "$P3N"), QByteArray("Time"));

    ReadRun back = readBytes(bytes);
    ASSERT_EQ(back.code, 0) << back.session->lastError().toStdString();
    ASSERT_EQ(back.run->parameterCount(), r.run->parameterCount());
    for (int i = 0; i < r.run->parameterCount(); ++i)
    {
        EXPECT_EQ(back.run->parameterName(i), r.run->parameterName(i));
        // Looking the name up must work as well, since spill-over matrices and callers find
        // parameters by name.
        EXPECT_GE(back.run->parameterIndex(r.run->parameterName(i)), 0);
    }
    EXPECT_EQ(back.run->rawEvents(), r.run->rawEvents());
}

TEST(FcsWrite, Fcs3ChainsDataSetsAndCarriesTheSpillOver)
{
    std::vector<std::unique_ptr<ReadRun>> runs;
    for (int i = 0; i < 3; ++i)
    {
        // The runs hold 2, 3 and 4 events, so their data sets differ in length and a wrong offset
        // in the chain cannot land on the right place by chance.
        auto r = std::make_unique<ReadRun>(readBytes(buildFile({floatDataSet(
            kColours, events(i + 2, 3),
            {{"$SPILLOVER", kSpillover}, {"ZRV$SAMPLEID", "S" + QByteArray::number(i)}, {"$WELLID", "A0" + QByteArray::number(i + 1)}})})));
        ASSERT_EQ(r->code, 0) << r->session->lastError().toStdString();
        runs.push_back(std::move(r));
    }
    const QString matrix = runs[0]->run->eventTransform()->matrixText(runs[0]->run.get());
    // "0" is the text for no matrix; without this check the comparisons below could pass with no
    // spill-over at all.
    ASSERT_NE(matrix, QStringLiteral("0"));
    const QByteArray file = written([&](QBuffer& b) {
        qint64 position = 0;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            QByteArray text;
            // Each write starts where the previous one ended, and the flag for a following data
            // set is true for all but the last run.
            position = runs[i]->run->writeFcs3(&b, position, text, {}, {}, i + 1 < runs.size(), false);
            // A negative value is an error code and must not be used as the next starting
            // position.
            if (position < 0)
                return position;
        }
        return position;
    });
    BufferSession session(file);
    qint64 offset = 0;
    for (int i = 0; i < 3; ++i)
    {
        TRunItem back;
        ASSERT_EQ(back.readDataSet(offset, &session), 0) << session.lastError().toStdString();
        EXPECT_EQ(back.sampleId(), QStringLiteral("S%1").arg(i));
        // The wells are A01, A02 and A03, hence the columns 0, 1 and 2.
        EXPECT_EQ(back.column(), i);
        EXPECT_EQ(back.rawEvents(), runs[i]->run->rawEvents());
        ASSERT_NE(back.eventTransform(), nullptr);
        EXPECT_EQ(back.eventTransform()->matrixText(&back), matrix);
        EXPECT_EQ(back.keyword(QStringLiteral("ZRV$SPILLOVERUUID")),
                  runs[i]->run->eventTransform()->uuid().toString());
        // A next offset of zero marks the end of the chain, so only the last data set may carry
        // it.
        if (i < 2)
            ASSERT_NE(back.nextDataOffset(), 0);
        else
            EXPECT_EQ(back.nextDataOffset(), 0);
        // $NEXTDATA counts from the start of its own data set, not of the file, so the offsets are
        // added up.
        offset += back.nextDataOffset();
    }
    // As its own keyword the matrix is not the standard one.
    QByteArray text;
    // The last argument moves the matrix from $SPILLOVER to ZRV$SPILLOVER; its text stays the
    // same.
    written([&](QBuffer& b) { return runs[0]->run->writeFcs3(&b, 0, text, {}, {}, false, true); });
    EXPECT_EQ(textValue(text, "$SPILLOVER"), QByteArray("<absent>"));
    EXPECT_EQ(textValue(text, "ZRV$SPILLOVER"), matrix.toLatin1());
}

// -1 is a missing device, -2 a start position that cannot be reached and -3 a device that does not
// take the bytes. The closed buffer could not be written either, yet gives -2, so positioning is
// judged before writing.
TEST(FcsWrite, WriteFailuresGiveTheirCodes)
{
    ReadRun r = readBytes(buildFile({floatDataSet(kColours, events(2, 3))}));
    ASSERT_EQ(r.code, 0);
    QByteArray text;
    EXPECT_EQ(r.run->writeFcs3(nullptr, 0, text, {}, {}, false, false), -1);
    EXPECT_EQ(r.run->writeFcs2(nullptr, text, false), -1);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(r.run->writeFcs3(&readOnly, 0, text, {}, {}, false, false), -3);
    EXPECT_EQ(r.run->writeFcs2(&readOnly, text, false), -3);
    QBuffer closed;
    EXPECT_EQ(r.run->writeFcs3(&closed, 5, text, {}, {}, false, false), -2);
}

TEST(FcsWrite, Fcs2KindsByNameEnding)
{
    using Kind = TRunItem::Fcs2Kind;
    // The whole ending decides: SSC-W is linear while YEL-WLin and YEL-WLog are None, and FL3L is
    // logarithmic without any dash before its L.
    const std::vector<std::pair<const char*, Kind>> table = {
        {"FSC-HLin", Kind::Linear},  {"RED-ALin", Kind::Linear},      {"FSC-HLog", Kind::Logarithmic},
        {"GRN-ALog", Kind::Logarithmic}, {"FSC-A", Kind::Linear},     {"SSC-W", Kind::Linear},
        {"FS-P", Kind::Linear},      {"FL1-PL", Kind::Logarithmic},  {"FL3L", Kind::Logarithmic},
        {"YEL-WLin", Kind::None},    {"YEL-WLog", Kind::None},       {"Time", Kind::None},
    };
    for (const auto& [name, kind] : table)
        EXPECT_EQ(TRunItem::fcs2Kind(QLatin1String(name)), kind) << name;
}

// The channel table by kind and range, computed here on its own terms, clamped to 0..1023.
TEST(FcsWrite, Fcs2ChannelTable)
{
    using Kind = TRunItem::Fcs2Kind;
    struct Row
    {
        Kind kind;
        double range;
        float value;
        int channel;
    };
    // Fractions are cut off, not rounded: 511.5 gives 511. For Kind::None the value is divided by
    // 100 for the range 100000, by 10 for 10000 and by 1 for 4096, so 1234 gives 12 and 123.
    const std::vector<Row> table = {
        {Kind::Logarithmic, 100000, 2.5f, 511},   // 2.5 x 1023 / 5 = 511.5
        {Kind::Logarithmic, 10000, 2.0f, 511},    // 2 x 1023 / 4 = 511.5
        {Kind::Logarithmic, 4096, 3.0f, 767},     // 767.25
        {Kind::Linear, 100000, 50000.0f, 511},    // 511.5
        {Kind::Linear, 10000, 1000.0f, 102},      // 102.3
        {Kind::Linear, 4096, 1001.0f, 250},       // 250.25
        {Kind::Linear, 1024, 1001.0f, 250},       // another range is taken as 4096
        {Kind::None, 100000, 1234.0f, 12},
        {Kind::None, 10000, 1234.0f, 123},
        {Kind::None, 4096, 12.9f, 12},
        // Clamped, not wrapped to 16 bits: 70000 x 0.25 = 17500; 262144 would wrap to 0.
        {Kind::Linear, 4096, 70000.0f, 1023},
        {Kind::None, 4096, 65536.0f, 1023},
        {Kind::Linear, 4096, -40.0f, 0},
        {Kind::Logarithmic, 4096, std::nanf(""), 0},
    };
    for (const Row& row : table)
        EXPECT_EQ(TRunItem::fcs2Channel(row.value, row.kind, row.range), row.channel)
            << int(row.kind) << " " << row.range << " " << row.value;
}

TEST(FcsWrite, Fcs2LeavesOutTheTimeParameterAndWritesEachParametersOwnDescription)
{
    DataSet set = floatDataSet({"FSC-HLin", "SSC-HLin", "Time"}, events(3, 3));
    // This range spans five decades, which is where the 5.0 in the $P3E of the derived FSC-HLog
    // comes from.
    setKeyword(set, "$P1R", "100000");
    setKeyword(set, "$P2R", "4096");
    ReadRun r = readBytes(buildFile({set}));
    ASSERT_EQ(r.code, 0) << r.session->lastError().toStdString();
    // FSC-HLin, SSC-HLin, their logarithms and Time.
    ASSERT_EQ(r.run->parameterCount(), 5);
    QByteArray text;
    qint64 end = 0;
    const QByteArray bytes = written([&](QBuffer& b) { return r.run->writeFcs2(&b, text, false); }, &end);
    EXPECT_EQ(bytes.left(10), QByteArray("FCS2.0    "));
    EXPECT_EQ(textValue(text, "$PAR"), QByteArray("4"));
    EXPECT_EQ(textValue(text, "$TOT"), QByteArray("3"));
    EXPECT_EQ(textValue(text, "$DATATYPE"), QByteArray("I"));
    EXPECT_EQ(textValue(text, "$BYTEORD"), QByteArray("4,3,2,1"));
    for (int n = 1; n <= 4; ++n)
    {
        // Width and range describe the channels written, 0 to 1023 in two bytes, and no longer the
        // ranges of 100000 and 4096 that were read.
        EXPECT_EQ(textValue(text, "$P" + QByteArray::number(n) + "B"), QByteArray("16")) << n;
        EXPECT_EQ(textValue(text, "$P" + QByteArray::number(n) + "R"), QByteArray("1024")) << n;
    }
    // With Time left out the remaining parameters are numbered without a gap, so there are four
    // and no fifth.
    EXPECT_EQ(textValue(text, "$P5N"), QByteArray("<absent>"));
    EXPECT_EQ(textValue(text, "$P3N"), QByteArray("FSC-HLog"));
    EXPECT_EQ(textValue(text, "$P3E"), QByteArray("5.0,1.0"));
    EXPECT_EQ(bytes.size(), end);
    // 3 events of 4 columns at 2 bytes each make 24 bytes.
    EXPECT_EQ(end - 58 - text.size(), 3 * 4 * 2);
    // The header holds the version in bytes 0 to 9, the TEXT offsets in 10 to 25 and the start of
    // the data in the 8 bytes from 26.
    EXPECT_EQ(bytes.mid(26, 8).trimmed().toLongLong(), 58 + text.size());
}

TEST(FcsWrite, Fcs2OfTwoScatterParametersAndTime)
{
    DataSet set = floatDataSet({"FSC-HLin", "FSC-HLog", "Time"}, events(2, 3));
    setKeyword(set, "$P2E", "4,1");
    ReadRun r = readBytes(buildFile({set}));
    ASSERT_EQ(r.code, 0);
    // The file already brings its own FSC-HLog, so no logarithm is derived beside it.
    ASSERT_EQ(r.run->parameterCount(), 3);
    QByteArray text;
    qint64 end = 0;
    written([&](QBuffer& b) { return r.run->writeFcs2(&b, text, false); }, &end);
    EXPECT_EQ(textValue(text, "$PAR"), QByteArray("2"));
    EXPECT_NE(textValue(text, "$P2N"), QByteArray("<absent>"));
    EXPECT_EQ(textValue(text, "$P3N"), QByteArray("<absent>"));
    EXPECT_EQ(end - 58 - text.size(), 2 * 4);
}

// Large runs are converted in blocks while earlier blocks are written: the file holds every event in order.
TEST(FcsWrite, Fcs2OfManyEventsHoldsEveryBlockInOrder)
{
    ReadRun r = readBytes(buildFile({floatDataSet({"FSC-HLin", "SSC-HLin", "Time"}, events(140001, 3))}));
    ASSERT_EQ(r.code, 0);
    QByteArray text;
    qint64 end = 0;
    const QByteArray bytes = written([&](QBuffer& b) { return r.run->writeFcs2(&b, text, false); }, &end);
    // The argument is the index of the parameter to leave out, which is why 4 columns remain of
    // the 5 parameters.
    const QByteArray data = r.run->convertToFcs2Data(r.run->parameterIndex(QStringLiteral("Time")));
    ASSERT_EQ(data.size(), 140001 * 4 * 2);
    EXPECT_EQ(end, 58 + text.size() + data.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print more than a megabyte of bytes.
    EXPECT_TRUE(bytes.mid(58 + text.size()) == data);
}

// A run this large is converted by a few threads at once, each into its own rows: the result is the file's
// data, written a block at a time, and every channel is that of its own event.
TEST(FcsWrite, Fcs2DataOfALargeRunIsTheFilesData)
{
    constexpr int kEvents = 250001;
    ReadRun r = readBytes(buildFile({floatDataSet({"FSC-HLin", "SSC-HLin", "Time"}, events(kEvents, 3))}));
    ASSERT_EQ(r.code, 0);
    QByteArray text;
    qint64 end = 0;
    const QByteArray bytes = written([&](QBuffer& b) { return r.run->writeFcs2(&b, text, false); }, &end);
    const QByteArray data = r.run->convertToFcs2Data(r.run->parameterIndex(QStringLiteral("Time")));
    ASSERT_EQ(end, 58 + text.size() + data.size());
    EXPECT_TRUE(bytes.mid(58 + text.size()) == data);
    const qint64 rowBytes = data.size() / kEvents;
    // Events from both ends and near each quarter of the run, so that rows from different
    // stretches are looked at. For event 62500, 2312500 modulo 5000 is 2500, and a quarter of it
    // is channel 625.
    for (const int e : {0, 1, 62500, 125000, 187501, kEvents - 1})
    {
        const auto* row = reinterpret_cast<const uchar*>(data.constData() + e * rowBytes);
        // FSC is a linear channel of the 4096 range: a quarter of the value, whole, at most 1023.
        const int fsc = std::min(1023, (e * 37 % 5000) / 4);
        EXPECT_EQ(qFromBigEndian<quint16>(row), fsc) << e;
    }
}

// Adjacent columns are converted four at a time, dividing and multiplying ones mixed: every channel is
// still the one value's own by the table, for values off the channels, not finite or on a boundary.
TEST(FcsWrite, Fcs2ChannelsOfMixedColumnsAreEachValuesOwn)
{
    const QList<QByteArray> names = {"FSC-HLin", "SSC-HLog", "FL1-A", "YEL-WLin", "RED-HLin",
                                     "GRN-HLog", "NIR-A",    "FL3L",  "FSC-W",    "Time"};
    const char* ranges[] = {"100000", "10000", "4096", "100000", "10000", "100000", "4096", "10000", "1024", "1024"};
    // Beside zeros, infinities and not-a-number there are values around a channel's edge: 4092 is
    // exactly channel 1023 at a quarter, 4095.999 is just short of 1024, and 3.0e-39 is below the
    // smallest normal float.
    const float special[] = {0.0f, -0.0f, -40.0f, 2.5f, 1001.0f, 50000.0f, 70000.0f, 1e30f, -1e30f,
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::nanf(""), 4092.0f, 4095.999f, 511.5f, 3.0e-39f, 99999.0f};
    constexpr int kEvents = 301;
    std::vector<float> values;
    for (int e = 0; e < kEvents; ++e)
        for (int p = 0; p < names.size(); ++p)
            values.push_back(special[(e * 7 + p * 3) % std::size(special)] * (e % 2 ? 1.0f : 0.37f));
    // There are 17 special values and 7 shares no factor with 17, so each column meets all of them
    // within 17 events. The factor 0.37 alternates with the event, so after 34 events each has
    // come both plain and scaled.
    DataSet set = floatDataSet(names, values);
    for (int p = 0; p < names.size(); ++p)
        setKeyword(set, "$P" + QByteArray::number(p + 1) + "R", ranges[p]);
    ReadRun r = readBytes(buildFile({set}));
    ASSERT_EQ(r.code, 0);
    const int time = r.run->parameterIndex(QStringLiteral("Time"));
    const QByteArray data = r.run->convertToFcs2Data(time);
    // Every parameter but the time has a column; the file's own come first, as read, then their log variants.
    const int columns = r.run->parameterCount() - 1;
    // Time must be the last parameter: only then is the index of every other parameter also its
    // column in the data.
    ASSERT_EQ(time, columns);
    ASSERT_EQ(data.size(), kEvents * columns * 2);
    const auto* channels = reinterpret_cast<const uchar*>(data.constData());
    for (int e = 0; e < kEvents; ++e)
    {
        // Goes over the nine columns that come from the file; Time, the last name, has none.
        for (int c = 0; c + 1 < names.size(); ++c)
        {
            const TParamInfo info = r.run->parameter(c);
            // Confirms that parameter c is still the file's float number c, which the lookup in
            // values relies on.
            ASSERT_EQ(info.byteOffset, 4 * c);
            const float value = values[std::size_t(e) * names.size() + c];
            // The one-value function, checked against fixed numbers in the channel table test,
            // serves as the reference for the conversion of whole rows.
            const quint16 expected = TRunItem::fcs2Channel(value, TRunItem::fcs2Kind(info.name), info.range);
            // Channels are 2 bytes each in rows of all columns, derived logarithms included, so a
            // row is stepped by columns and not by the number of names.
            ASSERT_EQ(qFromBigEndian<quint16>(channels + 2 * (e * columns + c)), expected)
                << e << " " << info.name.toStdString() << " " << value;
        }
    }
}
