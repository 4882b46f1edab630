// Mutated FCS files through the session's open: HEADER digits, delimiters, offsets, $PAR, $TOT, $PnB, $PnE,
// $NEXTDATA loops, $SPILLOVER and truncation. Every case must end (no crash, no endless chain) and no single
// allocation may exceed a small multiple of the file's size. Meant for ZARVO_SANITIZE builds as well, where
// the sanitizer watches memory and the allocation check is left to it.
#include "FcsTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define ZARVO_FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVO_FUZZ_SANITIZED 1
#endif
#endif

#if !defined(ZARVO_FUZZ_SANITIZED) && defined(__GLIBC__)
#define ZARVO_FUZZ_WATCH_ALLOCATIONS 1
// The largest single request while a file is read, through glibc's own allocator.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
namespace
{
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};

void note(size_t size)
{
    if (!gWatching.load(std::memory_order_relaxed))
        return;
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size))
    {
    }
}
} // namespace
extern "C" void* malloc(size_t size)
{
    note(size);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    note(count * size);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    note(size);
    return __libc_realloc(pointer, size);
}
#endif

using namespace fcstest;

namespace
{
const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-HLin", "YEL-HLin", "RED-HLin", "Time"};
const QByteArray kSpillover = "3,GRN-HLin,YEL-HLin,RED-HLin,1,0.2,0.05,0.1,1,0.02,0,0.3,1";

std::vector<float> values(int events)
{
    std::vector<float> v;
    for (int e = 0; e < events; ++e)
    {
        for (int p = 0; p < kNames.size(); ++p)
            v.push_back(float((e * 31 + p * 7) % 1000));
    }
    return v;
}

// Two chained float data sets and one of mixed-width integers, as keyword lists to mutate.
QList<DataSet> baseSets()
{
    DataSet first = floatDataSet(kNames, values(40), {{"$SPILLOVER", kSpillover}, {"$WELLID", "A01"}});
    DataSet second = floatDataSet(kNames, values(25), {{"$SPILLOVER", kSpillover}, {"$WELLID", "A02"}});
    setKeyword(second, "$BYTEORD", "4,3,2,1");
    second.data = floats(values(25), true);
    DataSet integers = floatDataSet({"A", "B", "C"}, {});
    setKeyword(integers, "$DATATYPE", "I");
    setKeyword(integers, "$TOT", "30");
    setKeyword(integers, "$P1B", "8");
    setKeyword(integers, "$P2B", "16");
    setKeyword(integers, "$P3B", "32");
    integers.data = QByteArray(30 * 7, '\x5a');
    return {first, second, integers};
}

class FcsFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Opens bytes through a file as the program does; the code, with the largest allocation checked.
    int open(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("case.fcs"));
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(bytes);
        }
        int code = 0;
        {
#ifdef ZARVO_FUZZ_WATCH_ALLOCATIONS
            gLargest = 0;
            gWatching = true;
#endif
            TSession session;
            code = session.openFcsFile(path);
            if (code != 0)
                EXPECT_FALSE(session.lastError().isEmpty());
            else
                ++opened;
            for (TRunItem* run : session.runItems())
            {
                EXPECT_LE(qint64(run->rawEvents().size()), 4 * qint64(bytes.size()));
                EXPECT_GE(run->eventCount(), 0);
            }
#ifdef ZARVO_FUZZ_WATCH_ALLOCATIONS
            gWatching = false;
            // Events are at most four times their bytes in the file as floats, and twice that with the
            // logarithms shown; the rest is small.
            EXPECT_LE(qint64(gLargest.load()), 8 * qint64(bytes.size()) + (1 << 16));
#endif
        }
        ++cases;
        return code;
    }

    QTemporaryDir dir;
    std::mt19937 random{20};
    int cases = 0;
    int opened = 0;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
};

QByteArray numberLike(std::mt19937& random)
{
    static const QList<QByteArray> values = {"0", "1", "-1", "2", "3", "7", "58", "99999999", "2147483647",
                                             "2147483648", "18446744073709551615", "999999999999999999999",
                                             "", " ", "x", "1e9", "12 34", "000000000010", "4,1", "1,2,3",
                                             "5,", ",", "nan", "inf", "-0"};
    return values[std::uniform_int_distribution<int>(0, int(values.size()) - 1)(random)];
}
} // namespace

TEST_F(FcsFuzzTest, MutatedKeywordsNeverCrashHangOrOverAllocate)
{
    const QList<DataSet> base = baseSets();
    ASSERT_EQ(open(buildFile(base)), 0);
#ifdef ZARVO_FUZZ_WATCH_ALLOCATIONS
    // The watch sees the reader's buffers: the first data set's events are 40 x 6 floats.
    EXPECT_GE(gLargest.load(), size_t(40 * 6 * 4));
#endif
    const QList<QByteArray> targets = {"$PAR",  "$TOT",  "$P1B",     "$P2B",  "$P3B",    "$P1E",
                                       "$P2E",  "$P1R",  "$BYTEORD", "$MODE", "$DATATYPE", "$P4N",
                                       "$P1G",  "$TR",   "ZRV$CHAN3TOPARAM", "ZRV$PARAM1CHANNEL",
                                       "ZRV$TIMESCALE"};
    for (int i = 0; i < 220; ++i)
    {
        QList<DataSet> sets = base;
        DataSet& set = sets[pick(int(sets.size()))];
        const QByteArray key = targets[pick(int(targets.size()))];
        setKeyword(set, key, numberLike(random));
        if (pick(4) == 0)
            setKeyword(set, "$SPILLOVER", numberLike(random) + "," + kSpillover.mid(2));
        SCOPED_TRACE(std::to_string(i) + " " + key.toStdString());
        open(buildFile(sets));
    }
    // Spill-over texts of every shape.
    for (const QByteArray& spillover : {QByteArray("999999999,A"), QByteArray("3,A,B"), QByteArray("2,GRN-HLin,GRN-HLin,1,1,1,1"),
                                       QByteArray("2,GRN-HLin,YEL-HLin,nan,inf,-inf,1"), QByteArray("-3"),
                                       QByteArray("3,GRN-HLin,YEL-HLin,RED-HLin,1,1,1,1,1,1,1,1,1")})
    {
        QList<DataSet> sets = base;
        setKeyword(sets[0], "$SPILLOVER", spillover);
        EXPECT_EQ(open(buildFile(sets)), 0) << spillover.toStdString();
    }
    EXPECT_GT(opened, 10);
}

TEST_F(FcsFuzzTest, NextDataLoopsAndWildOffsetsEndTheChain)
{
    const QList<DataSet> base = baseSets();
    const QByteArray file = buildFile(base);
    const qint64 firstSize = buildDataSet(base[0], 0).size();
    const qint64 secondSize = buildDataSet(base[1], 0).size();
    // Links of the second data set into itself, into the middle of the third, past the end of the file.
    for (const qint64 link : {qint64(1), qint64(57), secondSize - 1, -firstSize, qint64(file.size()),
                              qint64(999999999999)})
    {
        QByteArray bytes = file;
        const qint64 at = bytes.indexOf("$NEXTDATA/", firstSize) + 10;
        bytes.replace(at, 12, QByteArray::number(std::abs(link)).rightJustified(12, '0'));
        EXPECT_NE(open(bytes), 0) << link;
    }
    // Offsets of the first data set's segments.
    for (const QByteArray& key : {QByteArray("$BEGINDATA/"), QByteArray("$ENDDATA/"), QByteArray("$BEGINANALYSIS/"),
                                 QByteArray("$ENDANALYSIS/"), QByteArray("$NEXTDATA/")})
    {
        for (int i = 0; i < 12; ++i)
        {
            QByteArray bytes = file;
            const qint64 at = bytes.indexOf(key) + key.size();
            const qint64 value = i < 6 ? qint64(random()) % (file.size() + 100) : qint64(random()) * 4096;
            bytes.replace(at, 12, QByteArray::number(value).rightJustified(12, '0').right(12));
            open(bytes);
        }
    }
}

TEST_F(FcsFuzzTest, MutatedBytesNeverCrashHangOrOverAllocate)
{
    const QByteArray file = buildFile(baseSets());
    const qint64 textEnd = file.mid(18, 8).trimmed().toLongLong();
    for (int i = 0; i < 200; ++i)
    {
        QByteArray bytes = file;
        switch (i % 5)
        {
        case 0: // a HEADER digit
            bytes[10 + pick(48)] = "0123456789 x-+"[pick(14)];
            break;
        case 1: // a delimiter of the TEXT turned into something else, or something else into one
        {
            const int at = 58 + pick(int(textEnd - 57));
            bytes[at] = bytes[at] == '/' ? "a \0|"[pick(4)] : '/';
            break;
        }
        case 2: // truncation
            bytes.truncate(pick(int(bytes.size())));
            break;
        case 3: // a run of random bytes anywhere
        {
            const int at = pick(int(bytes.size()));
            for (int k = 0; k < 8 && at + k < bytes.size(); ++k)
                bytes[at + k] = char(pick(256));
            break;
        }
        case 4: // the delimiter itself changed in one place of the second data set
        {
            const qint64 second = buildDataSet(baseSets()[0], 0).size();
            bytes[int(second + 58)] = "|\\,"[pick(3)];
            break;
        }
        }
        SCOPED_TRACE(i);
        open(bytes);
    }
    EXPECT_GE(cases, 200);
}
