// Damaged data sets fed to the blue readers (parameters and events) and to the session's chain walk, built
// with the address and undefined-behaviour sanitizers: no crash, no read outside the bytes, no hang and no
// event pool larger than the bytes could fill.
#include "base/ZarvoGeneration.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoBlueFcsSession.h"
#include "generations/blue/ZarvoBlueFcsLayout.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Layout = ZarvoBlueFcsLayout;

// The readers compiled here ask the generation only for its FCS 2.0 form; the blue one has none, so this
// stand-in keeps the sanitized program free of the rest of the core.
namespace
{
// The factories all return null, so the readers and the session have to manage without any part
// made by the generation.
class CFuzzGeneration final : public IZarvoGeneration
{
public:
    const char* GetName() const override { return "blue"; }
    const ZarvoFcs20Form* GetFcs20Form() const override { return nullptr; }
    CZarvoEventDetection* CreateEventDetection() const override { return nullptr; }
    CZarvoEventRepository* CreateEventRepository(bool) const override { return nullptr; }
    CZarvoRegionGatingEngine* CreateRegionGatingEngine() const override { return nullptr; }
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override { return nullptr; }
    IZarvoEngineForm* CreateEngineForm() const override { return nullptr; }
    CZarvoPersistenceEngine* CreatePersistenceEngine() const override { return nullptr; }
};
} // namespace

// Defined outside the unnamed namespace because the code under test links to this global function.
// The static object is made at the first call.
const IZarvoGeneration& ZarvoGeneration()
{
    static const CFuzzGeneration generation;
    return generation;
}

namespace
{
// Builds an undamaged data set of 4 parameters. With events it carries 40 rows of 4 floats, 640
// bytes of data; without, it has just the settings keywords.
QByteArray Sample(bool events)
{
    CZarvoEventRepository2011 r(false);
    r.SetPoolSize(64);
    r.Create(4, false);
    for (int i = 0; i < 4; ++i)
        r.SetParameterName(i, QString("Long %1").arg(i), i == 3 ? "TIME" : QString("P%1").arg(i), i % 2 == 0, false,
                           false);
    for (int e = 0; e < 40; ++e)
    {
        float* row = nullptr;
        r.CreateEventA(row);
        for (int i = 0; i < 4; ++i)
            row[i] = static_cast<float>(e + i);
    }
    return Layout::BuildDataset("FCS3.0", "/runs/s.fcs", "ZRV$ASSAYTYPE/2/", r, events);
}

// One mutation: a flipped byte, a number written over a field, a cut, a copied run or a removed run.
QByteArray Mutate(QByteArray bytes, std::mt19937& random)
{
    // Gives an index from 0 to n - 1. For n = 0 the upper bound is held at 0, because a
    // distribution whose maximum lies below its minimum is undefined.
    const auto pick = [&](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(n - 1, 0))(random); };
    // Chosen for the edges: a negative number, 2147483648 as the first beyond a signed 32-bit
    // integer, one whose product with a row size overflows 64 bits, blanks for no number, and 58,
    // where the text starts.
    static const QByteArray numbers[] = {"0", "-1", "99999999", "999999999999999999", "2147483648", "  ", "58", "1"};
    const int kind = static_cast<int>(random() % 6);
    switch (kind)
    {
    case 0:
        // For an empty array pick gives 0, which is no valid index.
        if (!bytes.isEmpty())
            bytes[pick(bytes.size())] = static_cast<char>(random());
        break;
    case 1:
    {
        const QByteArray& n = numbers[random() % std::size(numbers)];
        // Half of the time the number lands on one of the six header offsets, which are 8 wide and
        // start at byte 10 (10, 18, up to 50); otherwise anywhere.
        const qsizetype at = random() % 2 ? 10 + 8 * qsizetype(random() % 6) : pick(bytes.size());
        bytes.replace(at, std::min<qsizetype>(n.size(), bytes.size() - at), n);
        break;
    }
    case 2:
        // With size + 1 the cut may also fall at the very end, so results reach from empty to
        // unchanged.
        bytes.truncate(pick(bytes.size() + 1));
        break;
    case 3:
    {
        const qsizetype from = pick(bytes.size());
        bytes.insert(pick(bytes.size()), bytes.mid(from, qsizetype(random() % 40)));
        break;
    }
    case 4:
        bytes.remove(pick(bytes.size()), qsizetype(random() % 40));
        break;
    default:
    {
        // A keyword's value replaced by a large or odd number.
        static const char* keywords[] = {"/$PAR/", "/$TOT/", "/$BEGINDATA/", "/$ENDDATA/", "/$NEXTDATA/", "/$P2S/"};
        const QByteArray k = keywords[random() % std::size(keywords)];
        const qsizetype at = bytes.indexOf(k);
        if (at >= 0)
        {
            const qsizetype from = at + k.size();
            const qsizetype end = bytes.indexOf('/', from);
            // An empty value is left alone. A new number of another length moves all that follows,
            // so the header's offsets no longer fit either.
            if (end > from)
                bytes.replace(from, end - from, numbers[random() % std::size(numbers)]);
        }
        break;
    }
    }
    return bytes;
}

TEST(BlueFcsFuzz, DamagedDataSetsAreRefusedOrReadWithinTheirBytes)
{
    // A fixed seed repeats the same damage at each run with the same library, so a failing round
    // can be found again.
    std::mt19937 random(20261219);
    const QByteArray seeds[] = {Sample(true), Sample(false)};
    for (int round = 0; round < 3000; ++round)
    {
        QByteArray bytes = seeds[round % 2];
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations; ++m)
            bytes = Mutate(bytes, random);
        CZarvoEventRepository2011 r(false);
        // A pool smaller than the 40 events, so that reading an intact data set has to enlarge it.
        r.SetPoolSize(8);
        r.Create(4, false);
        const int events = Layout::ReadEvents(bytes, r);
        // 0 is accepted, 1 is too short for a header and 10 is refused for its content.
        EXPECT_TRUE(events == 0 || events == 1 || events == 10) << events;
        if (events == 0) {
            // An accepted data set cannot hold more values than its bytes: events * parameters * 4
            // bytes for a float.
            EXPECT_LE(static_cast<qint64>(r.GetNumEvents()) * 4 * r.GetNumParameters(), bytes.size());
        }
        // The pool never grows beyond what the bytes can hold.
        EXPECT_LE(static_cast<qint64>(r.GetCapacity()), std::max<qint64>(8, bytes.size() / 4));
        // Reads into the repository that the events went into, so the reader also meets one that
        // is already filled or left by a refusal.
        const int parameters = Layout::ReadParameters(bytes, r);
        EXPECT_TRUE(parameters == 0 || parameters == 1 || parameters == 10) << parameters;
        EXPECT_LE(r.GetNumParameters(), Layout::kMaxParameters);
    }
}

TEST(BlueFcsFuzz, DamagedSessionFilesOpenOrAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.fcs");
    {
        // The block ends the session before its file is read as the undamaged pattern for the
        // rounds.
        CZarvoBlueFcsSession make;
        ASSERT_EQ(make.Open(path, 0), 0);
        CZarvoEventRepository2011 r(false);
        r.SetPoolSize(8);
        r.Create(2, false);
        r.SetParameterName(0, "A", "A", true, false, false);
        r.SetParameterName(1, "TIME", "TIME", true, false, false);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(make.AppendDataset({}, r, true), 0);
        ASSERT_EQ(make.Close({}, {}, false), 0);
    }
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round)
    {
        QByteArray bytes = good;
        // The bound is drawn anew at each pass: one mutation is certain, a second follows in two
        // of three cases and a third in one of three after that.
        for (int m = 0; m < 1 + static_cast<int>(random() % 3); ++m)
            bytes = Mutate(bytes, random);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        CZarvoBlueFcsSession session;
        const int opened = session.Open(path, 1);
        EXPECT_TRUE(opened == 0 || opened == 10) << opened;
        // A chain that points back into itself must not be walked without end. Each data set needs
        // a header of 58 bytes, which limits how many the file can hold.
        EXPECT_LE(session.GetNumDatasets(), 3 + bytes.size() / 58);
        for (int i = 0; opened == 0 && i < session.GetNumDatasets(); ++i)
        {
            CZarvoEventRepository2011 r(false);
            r.SetPoolSize(4);
            // The result is not checked, since a damaged data set may be refused. The reads are
            // made for the sanitizers, in turn with and without events.
            session.ReadDataset(i, r, i % 2 == 0);
        }
        QByteArray log;
        CZarvoBlueFcsSession::ExtractLog(path, log);
        // Damaged log offsets may not yield more bytes than the file has.
        EXPECT_LE(log.size(), bytes.size());
    }
}
} // namespace
