// Damaged worklist files: every truncation and some thousands of random mutations of a full file.
#include "worklist/CZarvoWorklist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace
{
class WorklistFileMutation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CZarvoWorklist w;
        w.Create(CZarvoTray::ZarvoPlate96, 10);
        w.SetGeneralProperties("Kelvara", 1, 1, true, false, 11, 24, 900, 2);
        w.SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogBackflush);
        w.SetBackflushWell("w2");
        for (int i = 0; i < 96; ++i)
            w.SetSampleProperties(i / 12, i % 12, i % 2 == 0, QString("W%1").arg(i), 100 * i, i, 2, 3,
                                  i % 3 == 0, 1 + i % 4, 1, 5);
        for (int n = 0; n < 10; ++n)
            w.SetSampleProperties(-1, n, true, QString("Tube %1").arg(n), 300, 0, 1, 1, false, 2, 2, 2);
        w.SetWorklistLoaded(true);
        ASSERT_EQ(w.SaveToFile(dir.filePath("base.zwl")), 0);
        base = Read(dir.filePath("base.zwl"));
        trailerLength = 4 + int(("Kelvara " + QCoreApplication::applicationVersion()).toLatin1().size());
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new file each time: rewriting one in place makes the file system flush it on every close.
    QString Put(const QByteArray& bytes)
    {
        if (!mutant.isEmpty())
            QFile::remove(mutant);
        mutant = dir.filePath(QString("mutant%1.zwl").arg(++files));
        QFile file(mutant);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write the test file";
        return mutant;
    }

    // Reads the bytes into a worklist that already holds other content. A refused file must leave it
    // exactly as it was; an accepted one must save and read back to the same bytes.
    int Check(const QByteArray& bytes, const std::string& what)
    {
        CZarvoWorklist w;
        w.Create(CZarvoTray::ZarvoPlate384, 0); // 16 rows, no positions: cheap to build
        w.SetWorklistFileName("before.zwl");
        CZarvoTray* before = nullptr;
        w.GetTray(before);
        const int result = w.CreateFromFile(Put(bytes));
        CZarvoTray* after = nullptr;
        w.GetTray(after);
        if (result != 0)
        {
            EXPECT_EQ(result, 1) << what;
            QString name;
            w.GetWorklistFileName(name);
            EXPECT_EQ(name, "before.zwl") << what;
            EXPECT_EQ(after, before) << what;
            EXPECT_EQ(after->GetNumRows(), 16) << what;
            EXPECT_FALSE(w.IsWorklistLoaded()) << what;
            return result;
        }
        EXPECT_TRUE(w.IsWorklistLoaded()) << what;
        EXPECT_NE(after, nullptr) << what;
        QString assay;
        w.GetAssayName(assay);
        if (assay == "Unknown")
        {
            // A damaged assay code reads as "Unknown", which has no code to be saved with.
            EXPECT_EQ(w.SaveToFile(dir.filePath("a.zwl")), 1) << what;
            return result;
        }
        CZarvoWorklist fresh;
        if (fresh.CreateFromFile(mutant) != 0 || fresh.SaveToFile(dir.filePath("a.zwl")) != 0)
        {
            ADD_FAILURE() << what << ": an accepted file must read and save again";
            return result;
        }
        CZarvoWorklist again;
        EXPECT_EQ(again.CreateFromFile(dir.filePath("a.zwl")), 0) << what;
        EXPECT_EQ(again.SaveToFile(dir.filePath("b.zwl")), 0) << what;
        EXPECT_EQ(Read(dir.filePath("a.zwl")), Read(dir.filePath("b.zwl"))) << what;
        return result;
    }

    QTemporaryDir dir;
    QByteArray base;
    int trailerLength = 0;
    QString mutant;
    int files = 0;
};
} // namespace

TEST_F(WorklistFileMutation, EveryTruncationBeforeTheTrailerIsRefused)
{
    const int trailerStart = int(base.size()) - trailerLength;
    RecordProperty("file_size", int(base.size()));
    ASSERT_GT(trailerStart, 0);
    for (int length = 0; length < base.size(); ++length)
    {
        // Up to three bytes of a trailer count cannot be read and count as no trailer.
        const int expected = length >= trailerStart && length < trailerStart + 4 ? 0 : 1;
        ASSERT_EQ(Check(base.left(length), "length " + std::to_string(length)), expected) << length;
    }
}

TEST_F(WorklistFileMutation, RandomMutationsAreReadOrRefusedCleanly)
{
    std::mt19937 rng(20240611u);
    auto below = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(rng)); };
    const qint32 extremes[] = {-1, 0, 1, 2, 6, 10, 11, 13, 96, 385, 0x7fffffff, qint32(0x80000000), 0x10000};
    int accepted = 0;
    for (int i = 0; i < 4000; ++i)
    {
        QByteArray bytes = base;
        const int kind = int(below(6));
        switch (kind)
        {
        case 0: // a few random bytes
            for (int k = 0, n = 1 + int(below(4)); k < n; ++k)
                bytes[below(bytes.size())] = char(below(256));
            break;
        case 1: // a count or value field replaced by an extreme
        {
            const qint32 value = extremes[below(std::size(extremes))];
            bytes.replace(below(bytes.size() - 4), 4, reinterpret_cast<const char*>(&value), 4);
            break;
        }
        case 2: // cut short, then damaged
            bytes.truncate(below(bytes.size()));
            if (!bytes.isEmpty())
                bytes[below(bytes.size())] = char(below(256));
            break;
        case 3: // a range removed
            bytes.remove(below(bytes.size()), 1 + below(16));
            break;
        case 4: // bytes inserted
        {
            QByteArray extra;
            for (int k = 0, n = 1 + int(below(16)); k < n; ++k)
                extra.append(char(below(256)));
            bytes.insert(below(bytes.size()), extra);
            break;
        }
        default: // a slice repeated
        {
            const qsizetype from = below(bytes.size());
            bytes.insert(below(bytes.size()), bytes.mid(from, 1 + below(64)));
            break;
        }
        }
        if (Check(bytes, "mutation " + std::to_string(i) + " kind " + std::to_string(kind)) == 0)
            ++accepted;
        if (HasFailure())
            break;
    }
    RecordProperty("accepted", accepted);
    // Both outcomes must occur, or the mutations miss the interesting part of the file.
    EXPECT_GT(accepted, 100);
    EXPECT_LT(accepted, 3900);
}
