// The events a run holds after reading, raw and compensated, kept as SHA-1 digests taken from the reader
// before it read and transformed in slices: every data type, byte order and width, a spill-over that moves
// events, the old parameter names, a range large enough for several threads and an event count no block
// size divides, each read from a file and from a buffer; and the shared fixtures, when present.
#include "model/TRunItem.h"
#include "model/TSession.h"

#include "tests/main/model/FcsTestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace
{
using namespace fcstest;

// The folder comes from a macro that the build defines. Only the second test reads it, and that
// test skips itself when the folder holds no .fcs file.
const QString kFixtures = QStringLiteral(ZARVO_FCS_FIXTURES);

// The view hashes the caller's bytes in place, without a copy, so data must stay valid for the
// length of the call. The hex form is 40 characters long, as in the tables below.
QByteArray digest(const char* data, qint64 bytes)
{
    return QCryptographicHash::hash(QByteArrayView(data, qsizetype(bytes)), QCryptographicHash::Sha1).toHex();
}

// Raw and shown events of a run, one digest each.
QByteArray digests(const TRunItem& run)
{
    const QByteArray& raw = run.rawEvents();
    // The data pointer of parameter 0 is taken as the start of the whole block of shown events,
    // which is then hashed as eventCount times eventSize bytes.
    const TParamInfo first = run.parameter(0);
    const qint64 shown = qint64(run.eventCount()) * run.eventSize();
    // Lengths come from the event count and event size, not from the buffer's own size. A run
    // without shown data gives "none" in place of the second digest, so it can't pass for an empty
    // block.
    return digest(raw.constData(), qint64(run.eventCount()) * run.rawEventSize()) + ' ' +
           (first.data ? digest(first.data, shown) : QByteArray("none"));
}

// An odd count leaves a partial last block for any even block size: blocks of 4096 events give 12
// full ones and a rest of 849.
constexpr int kEvents = 50001;

// Values over the whole range a detector gives, a few negative, zero and above the range among them.
quint32 pattern(qint64 e, int p)
{
    // The result lies in 0..70000, so some values need more than 16 bits. The inner remainder
    // keeps a column from being a shifted copy of its neighbour. Event 1, parameter 1 gives 112649
    // % 70001 = 42648.
    return quint32((e * 7919 + p * 104729 + (e * p) % 977) % 70001);
}

float floatPattern(qint64 e, int p)
{
    // Multiples of 13 turn into values from -499 to minus zero, and the digest sees the sign bit
    // of that zero. Other values are quarters plus the parameter index, which a float holds
    // exactly: 42648 for parameter 1 becomes 10663.
    const quint32 v = pattern(e, p);
    return v % 13 == 0 ? -float(v % 500) : float(v) * 0.25f + float(p);
}

const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "RED-B-HLin",
                                  "FSC-HLog", "GRN-B-HLog", "FSC-A", "Time"};

// Both byte orders must decode to the same floats, which is why their two cases expect equal
// digests.
DataSet floatSet(bool bigEndian, const QByteArray& spillover)
{
    // Values lie event by event, nine to an event: index 10 is event 1, parameter 1.
    std::vector<float> values(size_t(kEvents) * size_t(kNames.size()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = floatPattern(qint64(i / size_t(kNames.size())), int(i % size_t(kNames.size())));
    DataSet set = floatDataSet(kNames, values);
    // Keyword numbers start at 1, so these two are FSC-HLog and GRN-B-HLog, at indexes 5 and 6 of
    // the name list.
    setKeyword(set, "$P6E", "4,1");
    setKeyword(set, "$P7E", "4,1");
    if (bigEndian)
    {
        setKeyword(set, "$BYTEORD", "4,3,2,1");
        // The keyword and the bytes have to change together, or the reader would swap bytes that
        // are already in its order.
        set.data = floats(values, true);
    }
    if (!spillover.isEmpty())
        setKeyword(set, "$SPILLOVER", spillover);
    return set;
}

// Integers of 8, 16 and 32 bits in turn.
DataSet integerSet(bool bigEndian)
{
    // No values are passed here, so the type, the event count and the widths are set by hand and
    // must match the bytes appended below.
    DataSet set = floatDataSet(kNames, {});
    setKeyword(set, "$DATATYPE", "I");
    setKeyword(set, "$TOT", QByteArray::number(kEvents));
    if (bigEndian)
        setKeyword(set, "$BYTEORD", "4,3,2,1");
    const int widths[] = {1, 2, 4};
    // $PnB counts bits. Nine parameters give three of each width, so an event takes 3 * (1 + 2 +
    // 4) = 21 bytes.
    for (int p = 0; p < kNames.size(); ++p)
        setKeyword(set, "$P" + QByteArray::number(p + 1) + "B", QByteArray::number(widths[p % 3] * 8));
    for (qint64 e = 0; e < kEvents; ++e)
    {
        for (int p = 0; p < kNames.size(); ++p)
        {
            // The factor spreads 32-bit values over all four bytes and still fits: 70000 * 61343 =
            // 4294010000, just below 2^32.
            const quint32 v = pattern(e, p) * (widths[p % 3] == 4 ? 61343u : 1u);
            char b[4];
            switch (widths[p % 3])
            {
            case 1:
                set.data.append(char(v & 0xff));
                break;
            case 2:
                // The narrowing keeps the low 16 bits, so 70000 is stored as 4464. The value 42648
                // is written as A6 98 in big-endian order and as 98 A6 in little-endian order.
                bigEndian ? qToBigEndian(quint16(v), b) : qToLittleEndian(quint16(v), b);
                set.data.append(b, 2);
                break;
            default:
                bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
                set.data.append(b, 4);
            }
        }
    }
    return set;
}

DataSet legacySet()
{
    // With four names an event is four values long, so index 5 is event 1, parameter 1. The
    // divisor has to be the size of this list, not of kNames.
    const QList<QByteArray> names = {"FS-P", "FL1-P", "FL2-P", "Time"};
    std::vector<float> values(size_t(kEvents) * size_t(names.size()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = floatPattern(qint64(i / size_t(names.size())), int(i % size_t(names.size())));
    return floatDataSet(names, values);
}

// The count and three names are followed by the matrix row by row: 1, 0.12, 0.03 is the row of
// GRN-B-HLin, so 0.12 of its signal shows up in YEL-B-HLin.
const QByteArray kSpillover = "3,GRN-B-HLin,YEL-B-HLin,RED-B-HLin,1,0.12,0.03,0.2,1,0.07,0.01,0.3,1";

struct Case
{
    const char* name;
    // A function rather than finished sets, so the static table holds no event data and each case
    // builds its own when its turn comes.
    std::function<QList<DataSet>()> sets;
    const char* expected; // one line of digests per data set
};

// The digests tie the cases together: byte order changes neither of them, compensation changes
// only the second, and the chain repeats the lines of its two parts in order.
const Case kCases[] = {
    {"float little-endian", [] { return QList<DataSet>{floatSet(false, {})}; },
     "f796a51fba8e5dcc99af9e86a75a806bcefb2abc 6465d9239ffff32d64135c1f018c396ebfed631e\n"},
    {"float big-endian", [] { return QList<DataSet>{floatSet(true, {})}; },
     "f796a51fba8e5dcc99af9e86a75a806bcefb2abc 6465d9239ffff32d64135c1f018c396ebfed631e\n"},
    {"float compensated", [] { return QList<DataSet>{floatSet(false, kSpillover)}; },
     "f796a51fba8e5dcc99af9e86a75a806bcefb2abc 537c147ba8d69668ceb4ee377ec8c685cc826c7c\n"},
    {"integers little-endian", [] { return QList<DataSet>{integerSet(false)}; },
     "ade12764a592b7749012d5a8a093a393beb64cd5 ae8bb3216088c70a4c752efc151785118363f05f\n"},
    {"integers big-endian", [] { return QList<DataSet>{integerSet(true)}; },
     "ade12764a592b7749012d5a8a093a393beb64cd5 ae8bb3216088c70a4c752efc151785118363f05f\n"},
    {"old names", [] { return QList<DataSet>{legacySet()}; },
     "1baa774f9c6580aa2a9588fb4fd3c1b8a252ab6e 51e2da7f0ec93d0cdf1e748adb318ab85dcd081a\n"},
    {"chain", [] { return QList<DataSet>{integerSet(true), floatSet(true, kSpillover)}; },
     "ade12764a592b7749012d5a8a093a393beb64cd5 ae8bb3216088c70a4c752efc151785118363f05f\n"
     "f796a51fba8e5dcc99af9e86a75a806bcefb2abc 537c147ba8d69668ceb4ee377ec8c685cc826c7c\n"},
};

// Every data set of a session's file, one line each.
QByteArray sessionDigests(TSession& session)
{
    QByteArray lines;
    for (const TRunItem* run : session.runItems())
        lines += digests(*run) + '\n';
    return lines;
}

// Walks the chain by hand with one run per data set. An error text takes the place of the missing
// line, so a failed read shows up in the comparison.
QByteArray bufferDigests(const QByteArray& file)
{
    BufferSession session(file);
    QByteArray lines;
    qint64 offset = 0;
    for (;;)
    {
        auto run = std::make_unique<TRunItem>();
        if (run->readDataSet(offset, &session) != 0)
            return lines + "failed: " + session.lastError().toUtf8();
        lines += digests(*run) + '\n';
        if (run->nextDataOffset() == 0)
            return lines;
        // The link counts from the start of the current data set, so it is added to the offset
        // rather than replacing it. Zero has already ended the loop above.
        offset += run->nextDataOffset();
    }
}
} // namespace

TEST(FcsEventsDigest, EventsAreThoseOfTheReaderBeforeSlices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const QByteArray file = buildFile(c.sets());
        const QString path = dir.filePath(QStringLiteral("digest.fcs"));
        {
            // The inner scope closes the file, and so flushes it, before the session opens it. The
            // same path serves every case, hence the truncation.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(file), file.size());
        }
        TSession session;
        ASSERT_EQ(session.openFcsFile(path), 0) << session.lastError().toStdString();
        const QByteArray fromFile = sessionDigests(session);
        EXPECT_EQ(fromFile, QByteArray(c.expected)) << fromFile.toStdString();
        // Compared with the result from the file rather than with the table, so a failure here
        // means that the two ways of reading differ.
        EXPECT_EQ(bufferDigests(file), fromFile);
    }
}

TEST(FcsEventsDigest, FixturesEventsAreThoseOfTheReaderBeforeSlices)
{
    // A file that opens is listed with its digest lines, a refused one with the code openFcsFile
    // returned.
    const std::map<QString, QByteArray> expected = {
        {QStringLiteral("3FITC_4PE_004.fcs"), "refused 4"},
        {QStringLiteral("G11.fcs"), "9ce546157c89523b1eee5b90ba85ee7c519a554b df180c5fe97e22f007c1ff68e2207a39951fc614\n"},
        {QStringLiteral("corrupted.fcs"), "refused 5"},
        {QStringLiteral("data1.fcs"), "refused 4"},
        {QStringLiteral("data_start_offset_discrepancy_example.fcs"), "refused 6"},
        {QStringLiteral("data_stop_offset_discrepancy_example.fcs"), "refused 6"},
        {QStringLiteral("fortessa_3_0.fcs"),
         "4377463b3eacbeaa79503055b1e92eb160172fd2 8bed35583e2a37488ca19bb215ba9a45e17e7189\n"},
        {QStringLiteral("miltenyi_3_1_duplicate_names.fcs"),
         "32874ca2f01d7e78c158f779c64a16cf043f65a1 5226176518be15ee9961d1bb027f07d2a7ba8100\n"},
        {QStringLiteral("variable_int_example.fcs"),
         "ce58b120fb21677ac3c26affe2cfd4dbbea19029 58a978a5278fd5338ac3bf659ae09ad1ad9e1807\n"},
    };
    const QStringList names = QDir(kFixtures).entryList({QStringLiteral("*.fcs")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        GTEST_SKIP() << "no fixtures in " << kFixtures.toStdString();
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        TSession session;
        const int code = session.openFcsFile(QDir(kFixtures).filePath(name));
        const QByteArray got = code == 0 ? sessionDigests(session) : "refused " + QByteArray::number(code);
        const auto it = expected.find(name);
        // A file without an entry fails too, so a new fixture needs a line in the table. Entries
        // whose file is absent are not checked.
        EXPECT_TRUE(it != expected.end() && it->second == got) << name.toStdString() << " " << got.toStdString();
    }
}
