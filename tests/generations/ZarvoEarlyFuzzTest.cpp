// Mutated data sets through the early repository's reader and the early FCS 2.0 export: each gives a
// result or an error, never a fault, a hang or a pool sized by a damaged count (this program also runs
// under the sanitizers).
#include "generations/early/CZarvoEventRepositoryEarly.h"

#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordWriter.h"

#include "EarlyTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "GenerationTestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Writes one good data set, damages a fresh copy of it in each round and feeds that to the early
// reader or the FCS 2.0 export. A round passes when the file is refused on opening, when the call
// returns one of its known codes or when it throws CZarvoFileException. Both tests draw their
// damage from one generator with a fixed seed.
CFuzzEdits& Edits()
{
    // The seed makes a run repeatable, but the generator is shared, so the damage a test sees
    // depends on which tests ran before it in the same process.
    static CFuzzEdits edits(0xea71u);
    return edits;
}

QByteArray Mutated(const QByteArray& bytes)
{
    return Edits().Mutated(bytes, 6, "/0123456789 -,x", "/9 ", true);
}

bool Save(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    // Comparing the count with the size makes a short write a failure too.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

QByteArray Source(const QString& path)
{
    CZarvoEventRepositoryEarly r(false);
    EXPECT_EQ(r.Create(3, false), 0);
    r.SetParameterName(0, "Forward Scatter", "FS-P", false, false);
    r.SetParameterName(1, "Green", "FL1-PL", false, false);
    r.SetParameterName(2, "Time", "TimeMax", false, false);
    for (int e = 0; e < 20; ++e)
    {
        float* row = nullptr;
        r.CreateEventA(row);
        row[0] = float(e * 100);
        row[1] = float(e) * 0.2f;
        row[2] = float(e) * 7.5f;
    }
    EXPECT_EQ(early_test::WriteEventsDataset(path, r, {{"$NEXTDATA", "         0"}, {"$SMNO", "4"}}), 0);
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}
} // namespace

TEST(EarlyFuzz, MutatedDataSetsAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.fcs");
    const QByteArray good = Source(path);
    for (int round = 0; round < 400; ++round)
    {
        const QByteArray bytes = Mutated(good);
        ASSERT_TRUE(Save(path, bytes));
        // A new repository in each round keeps what one damaged file left behind out of the next.
        CZarvoEventRepositoryEarly r(false);
        ASSERT_EQ(r.Create(3, false), 0);
        CZarvoFCSFile file;
        if (static_cast<CZarvoFile&>(file).Open(path, ZarvoRead) != 0)
            continue;
        try
        {
            // Another type of exception is not caught below and fails the test. The 12 in the size
            // check is one event: three parameters of four bytes.
            const int result = r.ReadEventsFCS(&file);
            EXPECT_TRUE(result == 0 || result == 1);
            // No count of the file can ask for more room than the file's bytes hold.
            EXPECT_LE(qint64(r.GetNumEvents()) * 12, bytes.size());
        }
        catch (const CZarvoFileException&)
        {
        }
    }
}

TEST(EarlyFuzz, MutatedDataSetsAreExportedOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.fcs");
    const QByteArray good = Source(path);
    for (int round = 0; round < 300; ++round)
    {
        const QByteArray bytes = Mutated(good);
        ASSERT_TRUE(Save(path, bytes));
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0 || file.GetNumDatasets() < 1)
            continue;
        // Each round has its own base name, because an export refuses to replace an existing file.
        const QString base = dir.filePath(QString("x%1").arg(round));
        try
        {
            const int result = file.ExportFCS20(0, base, -1);
            EXPECT_TRUE(result == 0 || result == 1 || result == 6);
        }
        catch (const CZarvoFileException&)
        {
        }
        // The damage can change the sample number, so the exported file is found by pattern. The
        // source, a.fcs, does not match it.
        for (const QFileInfo& info : QDir(dir.path()).entryInfoList({"x*.FCS"}))
        {
            // Exports are read-only, and some platforms will not remove such a file until it is
            // writable.
            QFile::setPermissions(info.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(info.filePath());
        }
    }
}
