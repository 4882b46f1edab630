// The legacy worklist reader on seeded mutations of sound files (bytes flipped, counts made huge or
// negative, cuts, insertions): every file gives 0 or 1, under the sanitizers never a crash, overrun or huge
// allocation. A mutated file that reads must have a whole tray.
#include "legacy/gen25/CZarvoWorklistFile25.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <random>
#include <string>

using namespace ZarvoLegacy;

namespace
{
// Runs a writer and returns the bytes of the file it left; the command must write to the same name
// in dir. The checks are EXPECTs because a function that returns a value cannot use ASSERT. If the
// file could not be opened, the result is empty.
QByteArray Seed(const QTemporaryDir& dir, const char* name, const std::string& command)
{
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Works on a copy, so the seed stays sound for later runs, while the generator is shared and moves
// on. The loop stops once nothing is left, since a position cannot be drawn from an empty array.
QByteArray Mutate(QByteArray bytes, std::mt19937& random)
{
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e)
    {
        const int at = int(random() % quint32(bytes.size()));
        switch (random() % 5)
        {
        case 0:
            bytes[at] = char(random());
            break;
        case 1:
            // The four bytes must fit: in a file of 10 bytes, position 6 is overwritten and
            // position 7 is left alone.
            if (at + 4 <= bytes.size())
            {
                // Counts that are negative, at either end of the 32-bit range, just above the
                // 4,096 that the tests allow for a text, or merely large.
                const qint32 values[] = {-1, 0x7fffffff, int(0x80000000), 4097, 1 << 20};
                qToLittleEndian<qint32>(values[random() % 5], bytes.data() + at);
            }
            break;
        case 2:
            // Position 0 empties the file, which is a case of its own for the reader.
            bytes.truncate(at);
            break;
        case 3:
            // Inserts 0 to 8 copies of one byte. Here, as in the removal below, a length of 0
            // changes nothing, so a mutated file can equal its seed.
            bytes.insert(at, QByteArray(int(random() % 9), char(random())));
            break;
        default:
            bytes.remove(at, int(random() % 9));
            break;
        }
    }
    return bytes;
}
} // namespace

// The three seeds take turns, so each file version gets about a third of the runs.
TEST(LegacyWorklistFuzz, MutatedFilesGiveZeroOrOne)
{
    QTemporaryDir dir;
    const std::string tool = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-old ";
    const QByteArray seeds[] = {
        Seed(dir, "core.zwl",
             std::string(ZARVO_CORE_WORKLIST_WRITER) + " '" + dir.filePath("core.zwl").toStdString() + "' 11 0 Marlo"),
        Seed(dir, "v3.zwl", tool + "3 '" + dir.filePath("v3.zwl").toStdString() + "' 0 1"),
        Seed(dir, "v4.zwl", tool + "4 '" + dir.filePath("v4.zwl").toStdString() + "' 14 1")};
    // The number of runs can be raised from outside. A value that is not a number gives 0 runs,
    // and the test then fails at its last check because nothing was read.
    const char* env = std::getenv("ZARVO_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 600;
    // The fixed seed makes runs repeatable, but run i depends on the draws of the runs before it,
    // so it is reproduced by starting from the first.
    std::mt19937 random(97);
    const QString path = dir.filePath(QStringLiteral("mutated.zwl"));
    int read = 0;
    for (int i = 0; i < runs; ++i)
    {
        const QByteArray bytes = Mutate(seeds[i % 3], random);
        {
            // The inner block closes the file, and so writes out its bytes, before the reader
            // opens it by path. Truncate keeps the tail of a longer predecessor from surviving.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // A new worklist for each run, so nothing read from one file can carry over to the next.
        CZarvoWorklist w;
        const int result = w.CreateFromFile(path.toStdString());
        ASSERT_TRUE(result == 0 || result == 1) << i;
        if (result == 0)
        {
            ++read;
            CZarvoTray* tray = nullptr;
            w.GetTray(tray);
            ASSERT_NE(tray, nullptr);
            CZarvoWell* well = nullptr;
            // The well in the last row and last column must exist, which a tray cut short would
            // not satisfy. Rows and columns count from 1.
            EXPECT_EQ(tray->GetWell(tray->GetNumRows(), tray->GetNumColumns(), well), 0);
            EXPECT_LE(w.GetSampleGroupName().size(), 4096u);
        }
    }
    // Mutations of spare bytes and texts still read: the sound part of the reader is exercised too.
    EXPECT_GT(read, 0);
}

// The Zarvo25 layouts: the 2004 file with each extension, the shorter 2003 file, each through its reader.
TEST(LegacyWorklistFuzz, MutatedZarvo25FilesGiveZeroOrOne)
{
    QTemporaryDir dir;
    const std::string tool = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-25 ";
    // The seeds and Install work with pointers into this array, so it has to live until the last
    // run is over.
    const CZarvoWorklistFile25 layouts[] = {CZarvoWorklistFile25(EZarvoLegacyForm::Zarvo25),
                                            CZarvoWorklistFile25(EZarvoLegacyForm::Zarvo25_2003)};
    // Pairs the bytes with the reader they need, because the 2003 file has a layout of its own.
    struct Seeded
    {
        const CZarvoWorklistFile* layout;
        QByteArray bytes;
    };
    const Seeded seeds[] = {
        {&layouts[0], Seed(dir, "v3.zwl", tool + "2004 '" + dir.filePath("v3.zwl").toStdString() + "' version=3")},
        {&layouts[0], Seed(dir, "v5.zwl", tool + "2004 '" + dir.filePath("v5.zwl").toStdString() + "' version=5")},
        {&layouts[1], Seed(dir, "o.zwl", tool + "2003 '" + dir.filePath("o.zwl").toStdString() + "' assay=7")}};
    const char* env = std::getenv("ZARVO_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 600;
    std::mt19937 random(113);
    const QString path = dir.filePath(QStringLiteral("mutated.zwl"));
    int read = 0;
    for (int i = 0; i < runs; ++i)
    {
        const Seeded& seed = seeds[i % 3];
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(Mutate(seed.bytes, random));
        }
        // The installed layout is shared state and the seeds alternate between two layouts, so it
        // is set again before each file.
        CZarvoWorklistFile::Install(seed.layout);
        CZarvoWorklist w;
        const int result = w.CreateFromFile(path.toStdString());
        ASSERT_TRUE(result == 0 || result == 1) << i;
        if (result == 0)
        {
            ++read;
            CZarvoTray* tray = nullptr;
            w.GetTray(tray);
            ASSERT_NE(tray, nullptr);
            int row = 0, column = 0;
            // Called to run the lookup on mutated data; any row and column will do.
            w.GetAdjustSettingsWellName(row, column);
            EXPECT_LE(w.GetSettingsFileName().size(), 4096u);
        }
    }
    // Takes the layout out of use before the array goes out of scope, or later tests would read
    // through a dangling pointer.
    CZarvoWorklistFile::Install(nullptr);
    EXPECT_GT(read, 0);
}

// CD3/CD4 worklists whose sample-ID fields carry long and odd "~@" runs, as written and mutated: every file
// gives 0 or 1; one that reads splits each field into an ID and a lot without a separator left in them.
TEST(LegacyWorklistFuzz, OddReagentFieldsOfCd4WorklistsAreSplitSafely)
{
    QTemporaryDir dir;
    // The longest field is "id~@", 2,000 letters, "~@" and 2,000 more, 4,006 bytes in all.
    const std::string longText(2000, 'x'); // two of them stay within a text's 4,096 bytes
    const std::string fields[] = {"~@", "~@~@", "~@~@~@~@", "a~@", "~", "@~", "id~@" + longText + "~@" + longText,
                                  std::string(200, '~') + std::string(200, '@'), "p~@l~@e~@f~@g"};
    std::string wells;
    // Fills the tray column by column, eight wells to a column: index 0 is A01, 7 is H01 and 8 is
    // A02. Even indexes are CD4 wells and odd ones CD8, which the reagent types checked below
    // depend on.
    for (size_t i = 0; i < std::size(fields); ++i)
        wells += std::string(wells.empty() ? "" : ", ") + "\"" + char('A' + i % 8) + "0" + char('1' + i / 8) +
                 "\": {\"id\": \"" + fields[i] + "\", \"reagent\": \"" + (i % 2 ? "CD8" : "CD4") + "\"}";
    const std::string path = dir.filePath(QStringLiteral("odd.zwl")).toStdString();
    // The JSON is passed in single quotes through the shell, so a field containing a quote
    // character would need escaping first.
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-halbrin4 '" + path +
                                "' '{\"wells\": {" + wells + "}}'";
    const QByteArray seed = Seed(dir, "odd.zwl", command);
    ASSERT_FALSE(seed.isEmpty());
    const char* env = std::getenv("ZARVO_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 400;
    std::mt19937 random(41);
    const QString mutated = dir.filePath(QStringLiteral("mutated.zwl"));
    for (int i = 0; i < runs; ++i)
    {
        // The first run reads the file as written, and this one must succeed; the later ones may
        // be refused.
        const QByteArray bytes = i == 0 ? seed : Mutate(seed, random);
        {
            QFile file(mutated);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        CZarvoWorklist worklist;
        const int result = worklist.CreateFromFile(mutated.toStdString());
        ASSERT_TRUE(result == 0 || result == 1) << i;
        if (i == 0) {
            ASSERT_EQ(result, 0);
        }
        if (result != 0)
            continue;
        CZarvoTray* tray = nullptr;
        worklist.GetTray(tray);
        ASSERT_NE(tray, nullptr);
        for (int r = 1; r <= tray->GetNumRows(); ++r)
            for (int c = 1; c <= tray->GetNumColumns(); ++c)
            {
                CZarvoWell* well = nullptr;
                ASSERT_EQ(tray->GetWell(r, c, well), 0);
                std::string id;
                well->GetSampleID(id);
                // A mutation can change the assay name, and the split is then not expected. The
                // expiry date is left out of the check because it may rightly hold further
                // separators.
                if (worklist.GetAssayName() == "Halbrin4")
                {
                    EXPECT_EQ(id.find("~@"), std::string::npos);
                    EXPECT_EQ(well->GetLotno().find("~@"), std::string::npos);
                }
            }
        if (i == 0)
        {
            CZarvoWell* well = nullptr;
            // Row 7 of column 1 is index 6. The first separator ends the ID and the second ends
            // the lot, so each long text arrives whole in its own field.
            tray->GetWell(7, 1, well); // "id~@long~@long"
            std::string id;
            well->GetSampleID(id);
            EXPECT_EQ(id, "id");
            EXPECT_EQ(well->GetLotno(), longText);
            EXPECT_EQ(well->GetExpdate(), longText);
            EXPECT_EQ(well->GetReagentType(), 0);
            tray->GetWell(1, 2, well); // "p~@l~@e~@f~@g": the expiry keeps the rest
            EXPECT_EQ(well->GetLotno(), "l");
            EXPECT_EQ(well->GetExpdate(), "e~@f~@g");
            EXPECT_EQ(well->GetReagentType(), 0);
            // Row 2 of column 1 is index 1, an odd one, so its reagent type is 1 where the CD4
            // wells above give 0.
            tray->GetWell(2, 1, well); // "~@~@", a CD8 well
            well->GetSampleID(id);
            EXPECT_EQ(id, "");
            EXPECT_EQ(well->GetReagentType(), 1);
        }
    }
}
