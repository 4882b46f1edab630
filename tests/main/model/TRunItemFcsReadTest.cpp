// Reading one FCS data set into a run: HEADER and TEXT rules, the keywords the run interprets, integer and
// float data in either byte order, and every size checked against the file before it is used.
#include "FcsTestFiles.h"

#include "support/TTraceRecorder.h"
#include "model/CZarvoEventTransform2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace fcstest;

namespace
{
// Fixture for reading an FCS file built in memory. A test calls read(), checks its return code (0
// on success), then inspects run for the result and session for the last error and the well error
// count.
class FcsReadTest : public ::testing::Test
{
protected:
    // Reads the first data set of bytes; the session stays for the run's lifetime.
    int read(const QByteArray& bytes, qint64 offset = 0)
    {
        // Replacing run first destroys the previous run while the session it was read from still
        // exists. Swapping this line with the next would leave the old run briefly without its
        // session.
        run = std::make_unique<TRunItem>();
        session = std::make_unique<BufferSession>(bytes);
        return run->readDataSet(offset, session.get());
    }
    // Returns one value of the run's raw events, which are stored event by event as 4-byte host
    // floats. With three parameters, rawValue(1, 2) reads at byte (1 * 3 + 2) * 4 = 20, the last
    // four of 24 bytes. The indexes are not checked, so the caller must stay within eventCount()
    // and rawParameterCount().
    float rawValue(int event, int parameter) const
    {
        float value;
        // memcpy avoids reading a float through a char pointer, which would break the aliasing
        // rules and could be misaligned.
        std::memcpy(&value, run->rawEvents().constData() + (event * run->rawParameterCount() + parameter) * 4, 4);
        return value;
    }

    // Its lines pile up over several reads, so a test that looks for a particular message clears
    // them before the read it checks. Being declared first, it is destroyed after session and run.
    TTraceRecorder sink;
    // Must stay declared before run: members are destroyed in reverse order, so the run goes first
    // and never outlives its session.
    std::unique_ptr<BufferSession> session;
    std::unique_ptr<TRunItem> run;
};

const QList<QByteArray> kThree = {"FSC-HLin", "SSC-HLin", "GRN-HLin"};
// Two events of three values, event by event in the order of kThree, so 30.0 belongs to event 1,
// parameter 2.
const std::vector<float> kThreeEvents = {1.5f, 2.5f, 3.5f, 10.0f, 20.0f, 30.0f};
} // namespace

TEST_F(FcsReadTest, ReadsAFloatDataSetWithItsKeywordsAndEvents)
{
    DataSet set = floatDataSet(kThree, kThreeEvents,
                               {{"ZRV$SAMPLEID", "Sample 7"}, {"$WELLID", "B03"}, {"ZRV$QUANTITY", "2.5"},
                                {"ZRV$DILUTIONFACTOR", "4"}, {"ZRV$ORIGINALVOLUME", "25"}});
    set.analysis = "<analysis/>";
    ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
    EXPECT_EQ(run->fcsVersion(), 30);
    EXPECT_EQ(run->eventCount(), 2);
    EXPECT_EQ(run->rawParameterCount(), 3);
    // Three parameters of 4 bytes each.
    EXPECT_EQ(run->rawEventSize(), 12);
    EXPECT_EQ(rawValue(1, 2), 30.0f);
    EXPECT_EQ(run->sampleId(), QStringLiteral("Sample 7"));
    EXPECT_EQ(run->name(0), QStringLiteral("Sample 7"));
    EXPECT_EQ(run->toolTip(0), QStringLiteral("Sample 7"));
    // Row and column count from zero: B is the second row, giving 1, and 03 the third column,
    // giving 2.
    EXPECT_EQ(run->row(), 1);
    EXPECT_EQ(run->column(), 2);
    // A dose written with the run must come back.
    EXPECT_EQ(run->quantity(), 2.5);
    EXPECT_EQ(run->dilutionFactor(), 4.0);
    EXPECT_EQ(run->originalVolume(), 25.0);
    EXPECT_EQ(QByteArray(run->analysisSegment()), QByteArray("<analysis/>"));
    // Zero means that no further data set follows; ReadsAChainOfDataSets ends its loop on this
    // value.
    EXPECT_EQ(run->nextDataOffset(), 0);
    EXPECT_EQ(run->keyword(QStringLiteral("$P2N")), QStringLiteral("SSC-HLin"));
    EXPECT_EQ(session->wellErrorCount(), 0);
    EXPECT_NE(run->eventTransform(), nullptr);
}

TEST_F(FcsReadTest, ARunWithoutAWellCountsAsAWellErrorOfItsSession)
{
    // The read itself still succeeds: a missing well is counted in the session and does not make
    // the data set unreadable.
    ASSERT_EQ(read(buildFile({floatDataSet(kThree, kThreeEvents, {{"ZRV$SAMPLEID", "x"}})})), 0);
    EXPECT_EQ(session->wellErrorCount(), 1);
}

TEST_F(FcsReadTest, HeaderRefusalsGiveTheirCodeAndAReason)
{
    // The cases below overwrite fields of the HEADER, which has the version in bytes 0 to 5 and,
    // from byte 10, right-justified numbers of 8 characters: TEXT begin at 10, TEXT end at 18,
    // DATA begin at 26, DATA end at 34.
    const QByteArray good = buildFile({floatDataSet(kThree, kThreeEvents)});
    struct Case
    {
        const char* what;
        // Builds the damaged file when its case runs. The lambdas hold good by reference and so
        // must not outlive this test's body.
        std::function<QByteArray()> bytes;
        int code;
        const char* reason;
    };
    // Code 4 stands for a version that is not read, 5 for a file shorter than the 58-byte HEADER
    // or a TEXT that starts at 0 or is too short, and 6 for a field that is no number or points
    // past the end of the file. In the short TEXT case the segment runs from 58 to 200, which is
    // 143 bytes.
    const std::vector<Case> cases = {
        {"FCS 2.0", [&] { return QByteArray("FCS2.0") + good.mid(6); }, 4, "FCS 2.0"},
        {"FCS 3.2", [&] { return QByteArray("FCS3.2") + good.mid(6); }, 4, "FCS3.2"},
        {"not FCS", [&] { return QByteArray("GIF89a") + good.mid(6); }, 4, "GIF89a"},
        {"short file", [&] { return good.left(10); }, 5, "58"},
        {"TEXT begin 0", [&] { QByteArray b = good; b.replace(10, 8, "       0"); return b; }, 5, "TEXT begin 0"},
        {"short TEXT", [&] { QByteArray b = good; b.replace(18, 8, "     200"); return b; }, 5, "too short"},
        {"field not a number", [&] { QByteArray b = good; b.replace(26, 8, "   12x45"); return b; }, 6, "26"},
        {"TEXT past the end", [&] { QByteArray b = good; b.replace(18, 8, "99999999"); return b; }, 6, "end of the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sink.lines.clear();
        EXPECT_EQ(read(c.bytes()), c.code);
        EXPECT_TRUE(session->lastError().contains(QLatin1String(c.reason))) << session->lastError().toStdString();
        // last() must not be called on an empty list, so the test stops here if nothing was
        // traced.
        ASSERT_FALSE(sink.lines.isEmpty());
        // The reason kept in the session and the last line traced must be the same text.
        EXPECT_EQ(sink.lines.last(), session->lastError());
    }
}

TEST_F(FcsReadTest, NoSessionGivesOne)
{
    TRunItem item;
    EXPECT_EQ(item.readDataSet(0, nullptr), 1);
}

TEST_F(FcsReadTest, Version31AndBlankOrZeroPaddedHeaderFields)
{
    QByteArray bytes = buildFile({floatDataSet(kThree, kThreeEvents)});
    // Both replacements keep the length of what they overwrite, so the offsets in the file still
    // hold.
    bytes.replace(0, 6, "FCS3.1");
    // This field is padded with zeros while the others keep their blanks, so one file covers both
    // kinds of padding.
    bytes.replace(10, 8, "00000058");
    ASSERT_EQ(read(bytes), 0) << session->lastError().toStdString();
    // The version is held as major times ten plus minor.
    EXPECT_EQ(run->fcsVersion(), 31);
    EXPECT_EQ(run->eventCount(), 2);
}

TEST_F(FcsReadTest, TextSegmentRules)
{
    // The builder separates keywords and values with a slash, so the a//b given here holds a
    // doubled delimiter.
    const DataSet set = floatDataSet(kThree, kThreeEvents, {{"$p1g", "1"}, {"ZRV$SAMPLEID", "first"},
                                                            {"ZRV$SAMPLEID", "second"}, {"ZRV$USERNAME", "a//b"}});
    ASSERT_EQ(read(buildFile({set})), 0);
    // A lower-case keyword is stored upper-case; the later of two equal keywords wins.
    EXPECT_EQ(run->keyword(QStringLiteral("$P1G")), QStringLiteral("1"));
    EXPECT_TRUE(run->keywordNames().contains(QStringLiteral("$P1G")));
    EXPECT_EQ(run->sampleId(), QStringLiteral("second"));
    // A doubled delimiter is one delimiter character of the value.
    EXPECT_EQ(run->userName(), QStringLiteral("a/b"));
}

TEST_F(FcsReadTest, TextEndOneByteAfterTheClosingDelimiterIsAccepted)
{
    const DataSet set = floatDataSet(kThree, kThreeEvents);
    DataSet padded = set;
    setKeyword(padded, "ZRV$PAD", "x");
    QByteArray withStray = buildFile({padded});
    // One byte between the TEXT's closing delimiter and the DATA, counted in the TEXT by the HEADER.
    const qint64 dataBegin = withStray.mid(26, 8).trimmed().toLongLong();
    // The end offsets of FCS segments name the last byte and not the one after it, so the end
    // moves by the same amount as the beginning.
    const qint64 dataEnd = withStray.mid(34, 8).trimmed().toLongLong();
    // Pushes the DATA back by one byte. Had it been at 400 to 423, the stray byte is now at 400,
    // the TEXT ends at 400 and the DATA is at 401 to 424. The HEADER fields and the two TEXT
    // keywords below are brought in line with that.
    withStray.insert(int(dataBegin), '#');
    withStray.replace(18, 8, QByteArray::number(dataBegin).rightJustified(8, ' '));
    withStray.replace(26, 8, QByteArray::number(dataBegin + 1).rightJustified(8, ' '));
    withStray.replace(34, 8, QByteArray::number(dataEnd + 1).rightJustified(8, ' '));
    // The builder writes this offset with 12 digits, so the new number takes the same room and
    // moves nothing behind it. A change to that width in the builder would make this replacement
    // find nothing.
    withStray.replace(QByteArray("$BEGINDATA/") + QByteArray::number(dataBegin).rightJustified(12, '0'),
                      QByteArray("$BEGINDATA/") + QByteArray::number(dataBegin + 1).rightJustified(12, '0'));
    withStray.replace(QByteArray("$ENDDATA/") + QByteArray::number(dataEnd).rightJustified(12, '0'),
                      QByteArray("$ENDDATA/") + QByteArray::number(dataEnd + 1).rightJustified(12, '0'));
    ASSERT_EQ(read(withStray), 0) << session->lastError().toStdString();
    EXPECT_EQ(run->keyword(QStringLiteral("ZRV$PAD")), QStringLiteral("x"));
    EXPECT_EQ(rawValue(1, 2), 30.0f);

    // Two stray bytes that are not padding: the TEXT ends inside a keyword.
    QByteArray twoStray = withStray;
    // Starts from the file that was accepted and adds one more byte, so the TEXT now ends at
    // dataBegin + 1 and the DATA starts at dataBegin + 2.
    twoStray.insert(int(dataBegin), '#');
    twoStray.replace(18, 8, QByteArray::number(dataBegin + 1).rightJustified(8, ' '));
    twoStray.replace(26, 8, QByteArray::number(dataBegin + 2).rightJustified(8, ' '));
    twoStray.replace(34, 8, QByteArray::number(dataEnd + 2).rightJustified(8, ' '));
    twoStray.replace(QByteArray("$BEGINDATA/") + QByteArray::number(dataBegin + 1).rightJustified(12, '0'),
                     QByteArray("$BEGINDATA/") + QByteArray::number(dataBegin + 2).rightJustified(12, '0'));
    twoStray.replace(QByteArray("$ENDDATA/") + QByteArray::number(dataEnd + 1).rightJustified(12, '0'),
                     QByteArray("$ENDDATA/") + QByteArray::number(dataEnd + 2).rightJustified(12, '0'));
    EXPECT_EQ(read(twoStray), 6);
    EXPECT_TRUE(session->lastError().contains(QLatin1String("inside a keyword")))
        << session->lastError().toStdString();
}

TEST_F(FcsReadTest, MalformedTextSegmentsGiveSix)
{
    // ZRV$USERNAME is added because two of the cases below damage that keyword or its value.
    const QByteArray good = buildFile({floatDataSet(kThree, kThreeEvents, {{"ZRV$USERNAME", "someone"}})});
    struct Case
    {
        const char* what;
        // What to look for in the good file and what to put in its place. Both must have the same
        // length, or the offsets in the HEADER and TEXT would no longer fit and the read could
        // fail for another reason than the one tested.
        QByteArray from;
        QByteArray to;
        const char* reason;
    };
    // The zero byte case gives its length, 12, because a plain literal would end at the zero. $PAR
    // 9 fails at $P4B since only three parameters are described. $P1B 31 is no whole number of
    // bytes, while 16 is, but does not fit a float. $NEXTDATA counts from the start of its data
    // set, so 10 would point back into that data set.
    const std::vector<Case> cases = {
        {"two delimiters first", "/$BEGINDATA/", "//BEGINDATA/", "two delimiters"},
        {"zero byte in a keyword", "ZRV$USERNAME", QByteArray("ZRV$USER\0AME", 12), "zero byte"},
        {"value without its closing delimiter", "/someone/", "/someone ", "inside a value"},
        {"$PnE of one number", "$P2E/0,0/", "$P2E/0  /", "$P2E"},
        {"$MODE other than list", "$MODE/L/", "$MODE/C/", "$MODE C"},
        {"$DATATYPE D", "$DATATYPE/F/", "$DATATYPE/D/", "$DATATYPE D"},
        {"$DATATYPE A", "$DATATYPE/F/", "$DATATYPE/A/", "$DATATYPE A"},
        {"$BYTEORD 2,1", "$BYTEORD/1,2,3,4/", "$BYTEORD/2,1,3,4/", "$BYTEORD"},
        {"$PAR 0", "$PAR/3/", "$PAR/0/", "$PAR"},
        {"$PAR missing", "$PAR/3/", "$PXR/3/", "$PAR"},
        {"$PAR beyond the parameters described", "$PAR/3/", "$PAR/9/", "$P4B"},
        {"$P1B not whole bytes", "$P1B/32/", "$P1B/31/", "$P1B 31"},
        {"$P1B not 32 for floats", "$P1B/32/", "$P1B/16/", "$P1B 16"},
        {"$TOT not a count", "$TOT/2/", "$TOT/x/", "$TOT"},
        {"$NEXTDATA back into the data set", "$NEXTDATA/000000000000/", "$NEXTDATA/000000000010/", "$NEXTDATA"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        // Without this check, a change in the builder's output would make indexOf return -1 and
        // the case would no longer test its rule.
        ASSERT_TRUE(bytes.contains(c.from));
        ASSERT_EQ(c.from.size(), c.to.size());
        // Changes the first occurrence only; replacing by value would change every match in the
        // file.
        bytes.replace(bytes.indexOf(c.from), c.from.size(), c.to);
        EXPECT_EQ(read(bytes), 6);
        EXPECT_TRUE(session->lastError().contains(QLatin1String(c.reason))) << session->lastError().toStdString();
    }
}

TEST_F(FcsReadTest, SegmentsOutsideTheFileAreRefusedBeforeAnythingIsAllocated)
{
    const QByteArray good = buildFile({floatDataSet(kThree, kThreeEvents)});
    // One byte less puts the last byte of the DATA segment outside the file, while the HEADER and
    // TEXT are untouched.
    QByteArray cut = good.left(good.size() - 1);
    EXPECT_EQ(read(cut), 6);
    EXPECT_TRUE(session->lastError().contains(QLatin1String("past the end of the file")))
        << session->lastError().toStdString();

    // A huge $TOT is limited to the events the DATA segment holds.
    DataSet set = floatDataSet(kThree, kThreeEvents);
    // At 12 bytes an event this count would ask for 24,000,000,000 bytes. The DATA segment has 24
    // bytes, so the count becomes 24 / 12 = 2, and the size of rawEvents() below shows that the
    // lower count was used.
    setKeyword(set, "$TOT", "2000000000");
    sink.lines.clear();
    ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
    EXPECT_EQ(run->eventCount(), 2);
    EXPECT_TRUE(sink.lines.contains(QStringLiteral(
        "WARNING: total count was adjusted downwards to correct for inconsistent FCS header information.")));
    EXPECT_EQ(run->rawEvents().size(), 24);

    DataSet wide = floatDataSet(kThree, kThreeEvents);
    // Here the message names $PAR itself, whereas $PAR 9 in the malformed cases gets as far as the
    // missing $P4B.
    setKeyword(wide, "$PAR", "5000");
    EXPECT_EQ(read(buildFile({wide})), 6);
    EXPECT_TRUE(session->lastError().contains(QLatin1String("$PAR 5000"))) << session->lastError().toStdString();
}

TEST_F(FcsReadTest, TotLoweredToTheEventsTheDataHolds)
{
    // $TOT 1000, 4,000 bytes of DATA, 16 bytes an event: 250 events.
    DataSet set = floatDataSet({"A", "B", "C", "D"}, std::vector<float>(1000, 1.0f));
    setKeyword(set, "$TOT", "1000");
    sink.lines.clear();
    ASSERT_EQ(read(buildFile({set})), 0);
    EXPECT_EQ(run->eventCount(), 250);
    EXPECT_TRUE(sink.lines.contains(QStringLiteral(
        "WARNING: total count was adjusted downwards to correct for inconsistent FCS header information.")));
}

TEST_F(FcsReadTest, IntegerAndFloatDataInEitherByteOrderBecomeHostFloats)
{
    // 8-, 16- and 32-bit integers, unmasked: the 16-bit value is above its 10-bit range.
    struct Case
    {
        const char* order;
        bool big;
    };
    for (const Case& c : {Case{"1,2,3,4", false}, Case{"4,3,2,1", true}})
    {
        SCOPED_TRACE(c.order);
        DataSet set;
        // Written out by hand because the widths differ. An event takes 1 + 2 + 4 = 7 bytes in the
        // file and 12 once its values are floats.
        set.keywords = {{"$PAR", "3"}, {"$TOT", "2"}, {"$MODE", "L"}, {"$DATATYPE", "I"}, {"$BYTEORD", c.order},
                        {"$P1B", "8"}, {"$P1R", "256"}, {"$P1N", "A"}, {"$P1S", "a"},
                        {"$P2B", "16"}, {"$P2R", "1024"}, {"$P2N", "B"},
                        {"$P3B", "32"}, {"$P3R", "1024"}, {"$P3N", "C"}};
        // Masking to the 10 bits of the range 1024 would turn 4000 into 928 and 70000 into 368.
        // The values 200, 65535 and 4000000000 would come out negative if read as signed. Each of
        // the six fits a float exactly, so the check below can compare for equality.
        const quint32 values[2][3] = {{200, 4000, 70000}, {1, 65535, 4000000000u}};
        for (const auto& event : values)
        {
            char b[4];
            // A single byte has no byte order, so both cases write it alike.
            set.data.append(char(event[0]));
            if (c.big)
                qToBigEndian(quint16(event[1]), b);
            else
                qToLittleEndian(quint16(event[1]), b);
            set.data.append(b, 2);
            if (c.big)
                qToBigEndian(event[2], b);
            else
                qToLittleEndian(event[2], b);
            set.data.append(b, 4);
        }
        ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
        EXPECT_EQ(run->rawEventSize(), 12);
        // The raw parameters describe the converted events and not the file: parameter 1 had 16
        // bits there, and parameter 2 began at byte 3 instead of 8.
        EXPECT_EQ(run->rawParameter(1).bits, 32);
        EXPECT_EQ(run->rawParameter(1).bytes, 4);
        EXPECT_EQ(run->rawParameter(2).byteOffset, 8);
        // The stored keywords are rewritten along with the data, so $P1B no longer says 8 and
        // $DATATYPE no longer says I.
        EXPECT_EQ(run->keyword(QStringLiteral("$P1B")), QStringLiteral("32"));
        EXPECT_EQ(run->keyword(QStringLiteral("$DATATYPE")), QStringLiteral("F"));
        for (int e = 0; e < 2; ++e)
        {
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(rawValue(e, p), float(values[e][p])) << e << "," << p;
        }
    }
    DataSet big = floatDataSet(kThree, {});
    setKeyword(big, "$BYTEORD", "4,3,2,1");
    // The set was made without events, so the count has to be given along with the data that is
    // put in by hand.
    setKeyword(big, "$TOT", "2");
    big.data = floats(kThreeEvents, true);
    ASSERT_EQ(read(buildFile({big})), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rawValue(i / 3, i % 3), kThreeEvents[size_t(i)]);
}

TEST_F(FcsReadTest, IntegerWidthsOtherThan8To32BitsAreRefused)
{
    // 12 bits are no whole number of bytes; 24 and 64 are, but are refused just the same. The
    // first parameter keeps its 32 bits, so the message has to name $P2B.
    for (const char* bits : {"12", "24", "64"})
    {
        SCOPED_TRACE(bits);
        DataSet set = floatDataSet(kThree, kThreeEvents);
        setKeyword(set, "$DATATYPE", "I");
        setKeyword(set, "$P2B", bits);
        EXPECT_EQ(read(buildFile({set})), 6);
        EXPECT_TRUE(session->lastError().contains(QStringLiteral("$P2B %1").arg(QLatin1String(bits))))
            << session->lastError().toStdString();
    }
}

// Each keyword the run interprets, with a value and what it sets.
TEST_F(FcsReadTest, KeywordTable)
{
    struct Row
    {
        const char* key;
        const char* value;
        // Called after a successful read, with the run that was read from a file carrying this
        // row's keyword.
        std::function<bool(const TRunItem&)> check;
    };
    // Some rows show rules that are easy to miss. The mask 6 is binary 110, so the first laser is
    // off and the other two are on. An error count of 1000 gives 0, and "yes" does not count as
    // "Yes". ZRV$CHANnTOPARAM lists parameters from zero, while ZRV$PARAMnCHANNEL numbers them
    // from one, so ZRV$PARAM3CHANNEL sets rawParameter(2). Channel 14 is not taken over and leaves
    // -1. A well such as T02 keeps its id but has row -1.
    const std::vector<Row> rows = {
        {"$CYTSN", "SN-42", [](const TRunItem& r) { return r.serialNumber() == QLatin1String("SN-42"); }},
        {"$CYT", "Zarvo Tivan(tm) Fennoxar 2.5",
         [](const TRunItem& r) { return r.isSingleTubeFile() && r.isFirstLaserActive(); }},
        {"$CYT", "Tivan96 Quorla 3.1", [](const TRunItem& r) { return !r.isSingleTubeFile() && r.softwareVersion() == 3.1f; }},
        {"$ETIM", "12:34:56", [](const TRunItem& r) { return r.acquisitionTime() == QLatin1String("12:34:56"); }},
        {"$DATE", "01-JAN-2026", [](const TRunItem& r) { return r.acquisitionDate() == QLatin1String("01-JAN-2026"); }},
        {"$SMNO", "77", [](const TRunItem& r) { return r.sampleNumber() == QLatin1String("77"); }},
        {"$WELLID", "C07", [](const TRunItem& r) { return r.wellId() == QLatin1String("C07") && r.row() == 2; }},
        {"ZRV$WELL", "T02", [](const TRunItem& r) { return r.wellId() == QLatin1String("T02") && r.row() == -1; }},
        {"$TR", "FSC-HLin,250",
         [](const TRunItem& r) {
             // The name and the value are split at the comma; the next row shows that without a
             // comma the value is 0, and that FS-P is translated to FSC-HLin. The index is
             // compared with a lookup by name, so it does not depend on the order of the displayed
             // parameters.
             return r.thresholdParameterName() == QLatin1String("FSC-HLin") && r.thresholdValue() == 250 &&
                    r.thresholdParameterIndex() == r.parameterIndex(QStringLiteral("FSC-HLin"));
         }},
        {"$TR", "FS-P", [](const TRunItem& r) { return r.thresholdParameterName() == QLatin1String("FSC-HLin") && r.thresholdValue() == 0; }},
        {"ZRV$SAMPLEID", "Tube 1", [](const TRunItem& r) { return r.sampleId() == QLatin1String("Tube 1"); }},
        {"ZRV$CHANNELFORAREAWIDTH", "5", [](const TRunItem& r) { return r.channelForAreaWidth() == 5; }},
        {"ZRV$LASERACTIVATIONMASK", "6",
         [](const TRunItem& r) { return !r.isFirstLaserActive() && r.isSecondLaserActive() && r.isThirdLaserActive(); }},
        {"ZRV$AREASCALE", "700", [](const TRunItem& r) { return r.areaScale() == 700; }},
        {"ZRV$WIDTHSCALE", "300", [](const TRunItem& r) { return r.widthScale() == 300; }},
        {"ZRV$TIMESCALE", "30", [](const TRunItem& r) { return r.timeScale() == 30; }},
        {"ZRV$REFRESHRATE", "4", [](const TRunItem& r) { return r.refreshRate() == 4; }},
        {"ZRV$DILUTIONFACTOR", "2.5", [](const TRunItem& r) { return r.dilutionFactor() == 2.5; }},
        {"ZRV$ORIGINALVOLUME", "12", [](const TRunItem& r) { return r.originalVolume() == 12.0; }},
        {"ZRV$COUNTGATE", "  Gate A  ", [](const TRunItem& r) { return r.countGate() == QLatin1String("Gate A"); }},
        {"ZRV$TERMCOUNT", "5000", [](const TRunItem& r) { return r.terminationCount() == 5000; }},
        {"ZRV$HIGHCONCTRIGGER", "800", [](const TRunItem& r) { return r.highConcentrationTrigger() == 800; }},
        {"ZRV$INSTRUMENTTYPE", "7", [](const TRunItem& r) { return r.instrumentType() == 7; }},
        {"ZRV$USERNAME", "tech", [](const TRunItem& r) { return r.userName() == QLatin1String("tech"); }},
        {"ZRV$FULLUSERNAME", "A Tech", [](const TRunItem& r) { return r.fullUserName() == QLatin1String("A Tech"); }},
        {"ZRV$WORKLIST", "Plate 3", [](const TRunItem& r) { return r.worklistName() == QLatin1String("Plate 3"); }},
        {"ZRV$ERRORCOUNT", "12", [](const TRunItem& r) { return r.errorCount() == 12; }},
        {"ZRV$ERRORCOUNT", "1000", [](const TRunItem& r) { return r.errorCount() == 0; }},
        {"ZRV$AREAMODEENABLED", "Yes", [](const TRunItem& r) { return r.isAreaModeEnabled(); }},
        {"ZRV$AREAMODEENABLED", "yes", [](const TRunItem& r) { return !r.isAreaModeEnabled(); }},
        {"ZRV$QUANTITY", "0.125", [](const TRunItem& r) { return r.quantity() == 0.125; }},
        {"ZRV$CHAN2TOPARAM", "1", [](const TRunItem& r) { return r.rawParameter(1).detectorChannel == 2; }},
        {"ZRV$CHAN12TOPARAM", "0,2",
         [](const TRunItem& r) { return r.rawParameter(0).detectorChannel == 12 && r.rawParameter(2).detectorChannel == 12; }},
        {"ZRV$CHAN14TOPARAM", "0", [](const TRunItem& r) { return r.rawParameter(0).detectorChannel == -1; }},
        {"ZRV$PARAM3CHANNEL", "6", [](const TRunItem& r) { return r.rawParameter(2).detectorChannel == 6; }},
        {"ZRV$PMT2USEHIGHVOLTAGE", "0", [](const TRunItem& r) { return !r.isHighVoltageSet(1); }},
        {"ZRV$HIGHGAIN.SSC", "0", [](const TRunItem& r) { return !r.isHighVoltageSet(3); }},
        {"ZRV$HIGHGAIN.RED2", "0", [](const TRunItem& r) { return !r.isHighVoltageSet(5) && r.isHighVoltageSet(1); }},
        {"$P1R", "100000", [](const TRunItem& r) { return r.hasExtendedRange() && r.rawParameter(0).range == 100000.0; }},
        {"$P1E", "4,1", [](const TRunItem& r) { return r.rawParameter(0).decades == 4.0 && r.rawParameter(0).logOffset == 1.0; }},
        {"$P2V", "650", [](const TRunItem& r) { return r.rawParameter(1).voltage == 650; }},
        {"$P2N", "FL1-P", [](const TRunItem& r) { return r.rawParameter(1).name == QLatin1String("YEL-B-HLin"); }},
        {"$P2S", "Side (YLW-HLin)", [](const TRunItem& r) { return r.rawParameter(1).shortName == QLatin1String("Side (YEL-HLin)"); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + " " + row.value);
        // A new set for every row, so no keyword carries over from one row to the next.
        DataSet set = floatDataSet(kThree, kThreeEvents);
        setKeyword(set, row.key, row.value);
        // Ends the whole test on a failed read, since the check below would then look at a run
        // that was not filled.
        ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
        EXPECT_TRUE(row.check(*run));
    }
}

TEST_F(FcsReadTest, GainFlagTables)
{
    // Indexed by detector channel; the entry is the index of the high-voltage flag that applies,
    // and a negative entry means that there is none. For example, channel 2 uses flag 1 on
    // instrument type 9 but flag 4 on type 4.
    const int type9[14] = {6, 4, 1, 1, 0, 2, 4, 5, 4, 2, 1, 0, 3, -1};
    const int other[14] = {4, 5, 4, 2, 1, 0, 3, -1, -2, -2, -2, -2, -2, -2};
    for (int channel = 0; channel < 14; ++channel)
    {
        EXPECT_EQ(TRunItem::gainFlagOfChannel(9, channel), type9[channel]) << channel;
        EXPECT_EQ(TRunItem::gainFlagOfChannel(4, channel), other[channel]) << channel;
    }
    // One past the last channel of the table must give a negative number as well.
    EXPECT_LT(TRunItem::gainFlagOfChannel(9, 14), 0);
    // A gain becomes 16 * log2(gain) steps, held between 0 and 160. A gain of 0.5 would give -16
    // and is raised to 0, 2 gives 16, and 5000 would give about 197 and is lowered to 160, the
    // value for a gain of 1024.
    EXPECT_EQ(TRunItem::gainSteps(0.5), 0);
    EXPECT_EQ(TRunItem::gainSteps(2.0), 16);
    EXPECT_EQ(TRunItem::gainSteps(5000.0), 160);
}

TEST_F(FcsReadTest, GainsBecomeStepsDividedByTenWhenTheirHighVoltageFlagIsSet)
{
    // Instrument type 9, channel 2: flag 1. Gain 100 with the flag set: 16 x log2(10), rounded: 53.
    for (const auto& [flag, steps] : {std::pair<const char*, int>{"1", 53}, {"0", 106}})
    {
        DataSet set = floatDataSet(kThree, kThreeEvents);
        setKeyword(set, "$P1G", "100");
        // Numbered from one, so this gives the channel to rawParameter(0).
        setKeyword(set, "ZRV$PARAM1CHANNEL", "2");
        // PMT2 is flag 1, the one that the type 9 table lists for channel 2.
        setKeyword(set, "ZRV$PMT2USEHIGHVOLTAGE", flag);
        ASSERT_EQ(read(buildFile({set})), 0);
        EXPECT_EQ(run->rawParameter(0).gain, steps) << flag;
        // A parameter without a detector channel keeps its gain.
        EXPECT_EQ(run->rawParameter(1).gain, 0.0);
    }
}

TEST_F(FcsReadTest, WithoutShortNamesTheRawParametersGetGenericNames)
{
    DataSet set = floatDataSet(kThree, kThreeEvents);
    Pairs kept;
    // as_const keeps the loop from detaching the list, which Qt shares until it is written to.
    for (const auto& pair : std::as_const(set.keywords))
    {
        // Leaves out $P1S, $P2S and $P3S, and would leave out any other keyword that starts with
        // $P and ends in S.
        if (!(pair.first.startsWith("$P") && pair.first.endsWith("S")))
            kept.append(pair);
    }
    set.keywords = kept;
    ASSERT_EQ(read(buildFile({set})), 0);
    // On reading, the name from the file moves to $PnS and $PnN gets the generic name, so the
    // original name is still there and is the one displayed.
    EXPECT_EQ(run->keyword(QStringLiteral("$P1N")), QStringLiteral("P1"));
    EXPECT_EQ(run->keyword(QStringLiteral("$P1S")), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(run->rawParameter(0).name, QStringLiteral("P1"));
    EXPECT_EQ(run->rawParameter(0).shortName, QStringLiteral("FSC-HLin"));
    EXPECT_EQ(run->parameterName(0), QStringLiteral("FSC-HLin"));
    // The lists to choose a parameter from offer the names shown.
    EXPECT_EQ(run->rawParameterNames(false), (QStringList{"FSC-HLin", "SSC-HLin", "GRN-HLin"}));
    // With true the list holds the $PnN names, here the generic ones.
    EXPECT_EQ(run->rawParameterNames(true), (QStringList{"P1", "P2", "P3"}));
}

TEST_F(FcsReadTest, TimeScaleSetsTheRangeOfTheTimeParameter)
{
    // Four values for two parameters make two events.
    DataSet set = floatDataSet({"FSC-HLin", "Time"}, {1, 2, 3, 4}, {{"ZRV$TIMESCALE", "120"}});
    ASSERT_EQ(read(buildFile({set})), 0);
    EXPECT_EQ(run->parameterByName(QStringLiteral("Time")).range, 120.0);
}

TEST_F(FcsReadTest, ReadsAChainOfDataSets)
{
    QList<DataSet> sets;
    // The sets hold 1, 2 and 3 events, so reading the wrong one shows up in the event count as
    // well as in the sample id.
    for (int i = 0; i < 3; ++i)
        sets.append(floatDataSet(kThree, std::vector<float>(size_t(3 * (i + 1)), float(i)),
                                 {{"ZRV$SAMPLEID", "S" + QByteArray::number(i)}}));
    const QByteArray file = buildFile(sets);
    // One session serves all the reads. It is declared outside the loop and so outlives every
    // item.
    BufferSession chain(file);
    qint64 offset = 0;
    QStringList ids;
    // Limits the loop, so a chain that never reports 0 ends the test instead of running for ever.
    for (int guard = 0; guard < 10; ++guard)
    {
        auto item = std::make_unique<TRunItem>();
        ASSERT_EQ(item->readDataSet(offset, &chain), 0) << chain.lastError().toStdString();
        ids.append(item->sampleId());
        EXPECT_EQ(item->eventCount(), guard + 1);
        EXPECT_EQ(item->dataSetOffset(), offset);
        if (item->nextDataOffset() == 0)
            break;
        // The next offset counts from the start of the current data set, while readDataSet takes a
        // position in the file, so the offsets add up.
        offset += item->nextDataOffset();
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2")}));
}

TEST_F(FcsReadTest, KeywordsAreLatin1)
{
    // A hex escape takes in every hex digit that follows it. Here r and l end the escapes; a
    // letter from a to f in their place would become part of the character code.
    DataSet set = floatDataSet(kThree, kThreeEvents, {{"ZRV$SAMPLEID", "Z\xFCrich \xB5l"}});
    ASSERT_EQ(read(buildFile({set})), 0);
    EXPECT_EQ(run->sampleId(), QString::fromUtf8("Z\u00FCrich \u00B5l"));
}

// FCS 3.1 TEXT is UTF-8; a 3.1 TEXT that is no valid UTF-8, and every 3.0 TEXT, is Latin-1.
TEST_F(FcsReadTest, Version31TextIsUtf8)
{
    // E2 84 A2 is the UTF-8 form of the trade mark sign, U+2122.
    const QByteArray utf8 = "Alexa Fluor\xE2\x84\xA2 405-A";
    struct Case
    {
        QByteArray version;
        QByteArray bytes;
        QString shortName;
    };
    // Read as Latin-1, the three bytes of the sign become three characters, which is what the 3.0
    // case expects. In the last case FC cannot occur in UTF-8, so the 3.1 TEXT falls back to
    // Latin-1.
    const Case cases[] = {
        {"FCS3.1", utf8, QString::fromUtf8("Alexa Fluor\u2122 405-A")},
        {"FCS3.0", utf8, QString::fromLatin1(utf8)},
        {"FCS3.1", "Z\xFCrich", QString::fromUtf8("Z\u00FCrich")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version.toStdString() + " " + c.bytes.toStdString());
        DataSet set = floatDataSet(kThree, kThreeEvents, {{"ZRV$SAMPLEID", c.bytes}});
        // $P3S numbers from one and is parameterShortName(2) below. The same bytes go into two
        // keywords, so the decoding is seen both in a plain value and in a parameter's name.
        setKeyword(set, "$P3S", c.bytes);
        set.version = c.version;
        ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
        EXPECT_EQ(run->sampleId(), c.shortName);
        EXPECT_EQ(run->parameterShortName(2), c.shortName);
    }
}

// Data sets above 99,999,999 bytes keep their DATA offsets in the TEXT only, with 0 in the HEADER.
TEST_F(FcsReadTest, HeaderDataOffsetsOfZeroDeferToTheText)
{
    QByteArray bytes = buildFile({floatDataSet(kThree, kThreeEvents)});
    // Overwrites both DATA fields at once, 8 characters each, so the reader has to take the
    // offsets from $BEGINDATA and $ENDDATA.
    bytes.replace(26, 16, QByteArray("       0       0"));
    ASSERT_EQ(read(bytes), 0) << session->lastError().toStdString();
    EXPECT_EQ(run->eventCount(), 2);
    EXPECT_EQ(rawValue(1, 2), 30.0f);
}

// The matrix names its channels by $PnN. A file without any $PnS has its raw parameters renamed "Pn" on
// reading; its spill-over must still reach the channels it names, with or without short names.
TEST_F(FcsReadTest, TheFilesOwnSpilloverCompensatesWhetherOrNotItHasShortNames)
{
    for (const bool shortNames : {true, false})
    {
        // One event. The matrix lists its channels and then its rows: GRN-B-HLin spills 0.2 of its
        // value into YEL-B-HLin, and YEL-B-HLin spills 0.05 into GRN-B-HLin.
        DataSet set = floatDataSet({"FSC-HLin", "GRN-B-HLin", "YEL-B-HLin"}, {100.0f, 1000.0f, 500.0f},
                                   {{"$SPILLOVER", "2,GRN-B-HLin,YEL-B-HLin,1,0.2,0.05,1"}});
        if (!shortNames)
            set.keywords.removeIf([](const auto& pair) { return pair.first.endsWith('S') && pair.first.startsWith("$P"); });
        ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
        run->applyCompensation(true);
        // Reads a displayed parameter by name from the first event, the only one in this file. It
        // is called after applyCompensation, so it sees the compensated values.
        auto value = [&](const char* name) {
            const TParamInfo info = run->parameterByName(QLatin1String(name));
            float v = 0.0f;
            std::memcpy(&v, info.data + info.byteOffset, 4);
            return v;
        };
        // The spill is taken from the measured values: 1000 - 0.05 * 500 = 975, and 500 - 0.2 *
        // 1000 = 300 in the next line.
        EXPECT_FLOAT_EQ(value("GRN-B-HLin"), 975.0f) << shortNames;
        EXPECT_FLOAT_EQ(value("YEL-B-HLin"), 300.0f) << shortNames;
        ASSERT_NE(run->eventTransform(), nullptr);
        // Without short names the matrix text uses the new names of the second and third raw
        // parameters, P2 and P3, with the coefficients unchanged.
        const QString expected = shortNames ? QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.2,0.05,1")
                                            : QStringLiteral("2,P2,P3,1,0.2,0.05,1");
        EXPECT_EQ(run->eventTransform()->matrixText(run.get()), expected);
    }
}

// Parameters of no known detector channel still get their logarithmic variants and keep the time last:
// every displayed parameter must read its own raw column.
TEST_F(FcsReadTest, ParametersOfNoKnownChannelReadTheirOwnColumns)
{
    DataSet set = floatDataSet({"X", "Y", "TIME"}, {1.0f, 2.0f, 5.0f, 10.0f, 100.0f, 7.0f});
    ASSERT_EQ(read(buildFile({set})), 0) << session->lastError().toStdString();
    run->applyCompensation(true);
    // X, Y, the logarithms of X and Y, and TIME, which gets no logarithm. The loops below rely on
    // this count, so the test stops if it differs.
    ASSERT_EQ(run->parameterCount(), 5);
    // The raw events are 1, 2, 5 and 10, 100, 7. Columns 2 and 3 hold log10 of columns 0 and 1, so
    // the second event has 1 and 2 there, and its time of 7 comes last.
    const float expected[2][5] = {{1.0f, 2.0f, 0.0f, std::log10(2.0f), 5.0f}, {10.0f, 100.0f, 1.0f, 2.0f, 7.0f}};
    for (int e = 0; e < 2; ++e)
    {
        for (int p = 0; p < 5; ++p)
        {
            const TParamInfo info = run->parameter(p);
            float v = 0.0f;
            // Steps by eventSize(), the size of a displayed event with its five values, and not by
            // rawEventSize(), which covers the three read from the file.
            std::memcpy(&v, info.data + e * run->eventSize() + info.byteOffset, 4);
            EXPECT_NEAR(v, expected[e][p], 1e-6) << "event " << e << " parameter " << p << " " << info.name.toStdString();
        }
    }
}
