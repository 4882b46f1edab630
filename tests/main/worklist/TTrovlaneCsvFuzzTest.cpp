// The worklist's CSV reader on mutated files: every read ends with a result, a read that succeeds gives a
// worklist of one of the two plates whose CSV file reads back as the same worklist, and a failed read
// leaves the worklist as it was. ZARVO_FUZZ_SECONDS runs it for that long instead of its fixed number of
// files, ZARVO_FUZZ_SEED changes the seed (the program also runs under the sanitizers).
#include "model/TTrovlaneWorklist.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Seeds: the writer's files of both plates with IDs quoted, shielded and plain.
QList<QByteArray> seeds(const QTemporaryDir& dir)
{
    QList<QByteArray> files;
    const struct
    {
        int tray;
        int row, column;
        const char* id;
    } marks[] = {{0, 0, 0, "plain"}, {0, 7, 11, "a, \"quoted\" one"}, {1, 15, 23, "=SUM(A1,B1)"},
                 {1, 8, 0, "-x"},    {1, 0, 12, "'@q"},               {0, -1, 2, "+tube"}};
    for (int tray = 0; tray < 2; ++tray)
    {
        TTrovlaneWorklist worklist;
        worklist.newTray(tray, 16);
        for (const auto& mark : marks)
        {
            if (mark.tray != tray)
                continue;
            TSampleContainer* position = worklist.sample(mark.row, mark.column);
            position->acquire = true;
            position->sampleID = QString::fromLatin1(mark.id);
        }
        const QString path = dir.filePath(QStringLiteral("seed%1.csv").arg(tray));
        EXPECT_EQ(worklist.writeCsv(path), 0);
        files << readAll(path);
    }
    return files;
}

QByteArray mutated(QByteArray bytes, std::mt19937& random)
{
    static const QByteArray typed = QByteArrayLiteral(",\"'\r\n=-+@ PT0123456789ABHIP;\xe9\xff");
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e)
    {
        const qsizetype at = qsizetype(random() % quint32(bytes.size()));
        const char c = typed.at(qsizetype(random() % quint32(typed.size())));
        switch (random() % 6)
        {
        case 0:
            bytes[at] = c;
            break;
        case 1:
            bytes.insert(at, c);
            break;
        case 2:
            bytes.remove(at, 1 + qsizetype(random() % 16));
            break;
        case 3:
            bytes.insert(at, bytes.mid(qsizetype(random() % quint32(bytes.size())), 1 + qsizetype(random() % 64)));
            break;
        case 4:
            bytes[at] = char(random());
            break;
        default:
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}
} // namespace

TEST(WorklistCsvFuzz, MutatedFilesReadWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QByteArray> files = seeds(dir);
    const unsigned seed = unsigned(qEnvironmentVariableIntValue("ZARVO_FUZZ_SEED")) ^ 0x6453u;
    std::mt19937 random(seed);
    const int seconds = qEnvironmentVariableIntValue("ZARVO_FUZZ_SECONDS");
    QElapsedTimer clock;
    clock.start();
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    const QString again2 = dir.filePath(QStringLiteral("again2.csv"));
    long runs = 0;
    for (; seconds > 0 ? clock.elapsed() < seconds * 1000LL : runs < 600; ++runs)
    {
        const QByteArray bytes = mutated(files.at(int(random() % quint32(files.size()))), random);
        writeAll(in, bytes);
        TTrovlaneWorklist worklist;
        worklist.newTray(0, 16);
        worklist.sample(3, 3)->acquire = true;
        worklist.sample(3, 3)->sampleID = QStringLiteral("before");
        const int result = worklist.readCsv(in);
        ASSERT_TRUE(result == 0 || result == 2 || result == -1) << result;
        if (result == -1)
        {
            // Nothing of the file was taken.
            EXPECT_EQ(worklist.tray()->rows, 8);
            EXPECT_EQ(worklist.sample(3, 3)->sampleID, QStringLiteral("before"));
            continue;
        }
        const int rows = worklist.tray()->rows;
        ASSERT_TRUE(rows == 8 || rows == 16) << rows;
        // What was read is written and read again as the same worklist.
        ASSERT_EQ(worklist.writeCsv(again), 0) << worklist.errorText.toStdString();
        TTrovlaneWorklist reread;
        reread.newTray(0, 16);
        ASSERT_NE(reread.readCsv(again), -1);
        EXPECT_EQ(reread.tray()->rows, rows) << bytes.toStdString();
        ASSERT_EQ(reread.writeCsv(again2), 0);
        ASSERT_EQ(readAll(again), readAll(again2)) << bytes.toStdString();
        if (HasFailure())
            break;
    }
    RecordProperty("files", int(runs));
    std::printf("%ld mutated files read (seed %u)\n", runs, seed);
}
