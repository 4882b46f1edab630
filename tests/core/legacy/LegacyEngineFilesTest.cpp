// The engine's files: the raw-data part files and what the acquisition tick writes to them, the log block
// a data file holds, and the session's opening entries.
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using ZarvoLegacy::CZarvoRawDataFile;

namespace
{
QByteArray Contents(const QString& path)
{
    // A file that cannot be opened gives a marker text, so a missing part does not pass for an
    // empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(LegacyRawDataFileTest, PartsAreNumberedFromTheDataFilesNameAndAnEmptyLastPartIsDropped)
{
    QTemporaryDir dir;
    const std::string base = dir.filePath("Run").toStdString();
    struct Case
    {
        std::string name;
        std::string part; // the first part's name
    };
    // Only the ".fcs" ending goes, in upper or lower case; the part number is put before what is
    // left of the extension, as in Run.abc.fcs to Run_1.abc.RAW.
    for (const Case& c : {Case{base + ".fcs", base + "_1.RAW"}, Case{base + ".FCS", base + "_1.RAW"},
                          Case{base + ".abc.fcs", base + "_1.abc.RAW"}})
    {
        CZarvoRawDataFile writer;
        writer.SetFileName(c.name);
        EXPECT_EQ(writer.PartFileName(), c.part) << c.name;
        EXPECT_NE(writer.GetFile(), nullptr) << c.name;
        writer.Close();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.part))) << c.name; // empty: dropped
    }

    CZarvoRawDataFile writer;
    writer.SetFileName(base + ".abc.fcs");
    // The samples are stored low byte first: 0x0102 becomes 02 01, and -2, which is 0xFFFE,
    // becomes FE FF.
    const short samples[] = {0x0102, -2};
    ASSERT_TRUE(writer.Write(samples, 2));
    writer.NextFile();
    EXPECT_EQ(writer.PartFileName(), base + "_2.abc.RAW");
    ASSERT_TRUE(writer.Write(samples, 1));
    // The number stays 2 and the sample just written is lost, so the part ends up with only the -2
    // written next.
    writer.RestartFile(); // detection started over: the part is truncated
    ASSERT_TRUE(writer.Write(samples + 1, 1));
    // A new name on a writer in use moves on to the next number instead of going back to 1, and
    // leaves part 2 complete on the disk.
    writer.SetFileName(base); // no ".fcs": the whole name, the extension kept
    EXPECT_EQ(writer.PartFileName(), base + "_3.abc.RAW");
    writer.Close();
    EXPECT_FALSE(writer.Write(samples, 1));
    EXPECT_EQ(Contents(QString::fromStdString(base + "_1.abc.RAW")), QByteArray("\x02\x01\xfe\xff", 4));
    EXPECT_EQ(Contents(QString::fromStdString(base + "_2.abc.RAW")), QByteArray("\xfe\xff", 2));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base + "_3.abc.RAW")));
}

class CPlainEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Plain";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "PLN";
        return 0;
    }
    int GetVersion(std::string& version) const override
    {
        version = "3.0.0.0";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
};

class LegacyEngineFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    CZarvoManualClock m_clock{1000, 1700000000}; // 14-Nov-2023 22:13:20 UTC
};

TEST_F(LegacyEngineFilesTest, TheTickWritesEachPlayedBlockToTheOpenPartWhileGenerationIsOn)
{
    ASSERT_EQ(ZarvoLegacy::InitProcessBuffer(), 0);
    QTemporaryDir dir;
    const QString recording = dir.filePath("r.raw");
    std::vector<short> samples(size_t(ZarvoLegacy::CZarvoDetachedPlayback::kBlockSamples));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(i % 4000);
    {
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    }
    ZarvoLegacy::CZarvoInstrumentDriverDetached instrument;
    // After the driver: its construction empties the shared file name.
    ZarvoLegacy::CZarvoRunDriverDetached::SetPlaybackFileName(recording.toStdString());
    instrument.Initialize();
    // Declared after the instrument, the engine is destroyed before it and does not outlive the
    // driver it was given.
    CPlainEngine engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // The writer belongs to the list shared by the engines, not to this engine. The pointer is
    // borrowed and ends with ReleaseRawDataFile, which comes after the engine's shutdown.
    CZarvoRawDataFile* writer = ZarvoLegacy::CZarvoLegacyEngineList::Instance().rawDataFile.get();
    ASSERT_NE(writer, nullptr); // made by the persistence engine
    writer->SetFileName(dir.filePath("Run.fcs").toStdString());
    const QString part = dir.filePath("Run_1.RAW");

    struct Case
    {
        bool generation;
        qint64 bytes; // in the part after one played block
    };
    // The case without generation runs first. Enabling detection restarts the part on each pass,
    // so the second size is one block and not a sum.
    for (const Case& c : {Case{false, 0}, Case{true, qint64(samples.size() * 2)}})
    {
        CZarvoLibraryContext::Instance().SetRAWDataFileGeneration(c.generation);
        instrument.GetRunDriver()->EnableEventDetection(engine.GetEventDetectionEngine());
        m_clock.Advance(ZarvoLegacy::CZarvoDetachedPlayback::kPlaybackPeriodMs + 100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
        instrument.GetRunDriver()->DisableEventDetection();
        // QFileInfo gives 0 for a missing file too, so the first case shows only that no bytes
        // were written.
        EXPECT_EQ(QFileInfo(part).size(), c.bytes) << c.generation;
    }
    EXPECT_EQ(Contents(part), QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2)));
    // Enabling detection again starts the part over.
    instrument.GetRunDriver()->EnableEventDetection(engine.GetEventDetectionEngine());
    EXPECT_EQ(QFileInfo(part).size(), 0);
    instrument.GetRunDriver()->DisableEventDetection();
    EXPECT_EQ(engine.Shutdown(), 0);
    ZarvoLegacy::CZarvoPersistenceEngine::ReleaseRawDataFile();
    EXPECT_FALSE(QFile::exists(part)); // closed empty: dropped
}

// A data file's first bytes as a session writes them, with the log block at the end.
QByteArray DataFile(const QByteArray& log, bool withEnd)
{
    // The text begins at 10 + 48 = 58. "/ZRV$BEGINLOG/" has 14 characters, so the first offset
    // field is at 72; the second starts 36 characters into the text, at 94. A change to these
    // strings has to be made in the numbers below as well.
    QByteArray text = withEnd ? "/ZRV$BEGINLOG/0000000000/ZRV$ENDLOG/0000000000/$PAR/1/" : "/ZRV$BEGINLOG/0000000000/$PAR/1/";
    QByteArray file = QByteArray("FCS3.0    ") + QByteArray(48, ' ') + text + QByteArray(200, 'x');
    const int begin = file.size();
    file += log;
    const int end = file.size();
    // Both fields are ten characters wide, and padding the number to that width keeps every later
    // byte in place. With both keywords the text has 54 bytes, so the log begins at 58 + 54 + 200
    // = 312, and the field holds seven blanks and 312.
    file.replace(58 + 14, 10, QByteArray::number(begin).rightJustified(10, ' '));
    if (withEnd)
    {
        // These bytes lie past the end offset, which is one after the log's last byte; a reader
        // that went on to the end of the file would take them for log text.
        file += "trailing bytes after the log";
        file.replace(58 + 36, 10, QByteArray::number(end).rightJustified(10, ' '));
    }
    return file;
}

TEST_F(LegacyEngineFilesTest, TheLogBlockOfADataFileBecomesTheLogAndIsCountedByType)
{
    const QByteArray log = "01-Jan-2020 10:00:00  ACTION : Loaded \r\n01-Jan-2020 10:00:01  WARNING : Low \r\n"
                           "01-Jan-2020 10:00:02  ERROR : Clog \r\n01-Jan-2020 10:00:03  WARNING : Again \r\n";
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray file;
        QByteArray expected; // the log afterwards
        int warnings;
    };
    // This entry is written during the extraction, so it has the manual clock's time, while
    // entries read from a file keep their own from 2020.
    const QByteArray none = "14-Nov-2023 22:13:20  STATUS : File opened for Analysis does not contain any "
                            "previous Event Log. \r\n";
    // The last case puts zeros back at 72, the begin field, and leaves the end offset as it is: a
    // begin of 0 counts as no log.
    const Case cases[] = {
        {"both offsets", DataFile(log, true), log, 2},
        {"no end: to the file's end", DataFile(log, false), log, 2},
        {"no log keyword", QByteArray("FCS3.0    ") + QByteArray(48, ' ') + "/$PAR/1/" + log, none, 0},
        {"block never written", QByteArray(DataFile(log, true)).replace(72, 10, "0000000000"), none, 0},
    };
    for (const Case& c : cases)
    {
        const QString path = dir.filePath("d.fcs");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        CPlainEngine engine;
        ASSERT_EQ(engine.ResetLogFile(), 0);
        // This entry must be gone afterwards: the extracted block, or the note that there is none,
        // replaces the log.
        engine.AddLogEntry(1, "Earlier");
        EXPECT_EQ(engine.ExtractLog(path.toStdString()), 0) << c.name;
        std::string all;
        engine.GetAllLogEntries(15, all);
        EXPECT_EQ(all, c.expected.toStdString()) << c.name;
        EXPECT_EQ(engine.GetNumLogEntriesBySeverity(4), c.warnings) << c.name;
        // Severity 1 counts the ACTION entries, of which the block has one. The STATUS note of the
        // other cases is not counted, and zero warnings marks those cases.
        EXPECT_EQ(engine.GetNumLogEntriesBySeverity(1), c.warnings ? 1 : 0) << c.name;
    }
    CPlainEngine engine;
    EXPECT_EQ(engine.ExtractLog(dir.filePath("missing.fcs").toStdString()), 1);
}

TEST_F(LegacyEngineFilesTest, ASessionStartsWithTheUserAndTheAssay)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("AccessRights")));
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    std::string login, full;
    CPlainEngine::GetCurrentUserInfo(login, full);
    struct Case
    {
        const char* marker; // created before the session, none for ""
        bool analysis;
        const char* rights;
    };
    CPlainEngine engine;
    ASSERT_EQ(engine.ResetLogFile(), 0);
    std::string expected;
    const std::string time = "14-Nov-2023 22:13:20  STATUS : ";
    // The markers stay in the folder, so the cases build on each other: the third finds
    // Operator.txt and Supervisor.txt, and the higher right wins. In the reverse order
    // Administrator would hide the rest.
    for (const Case& c : {Case{"", false, "None"}, Case{"Operator.txt", true, "User"},
                          Case{"Supervisor.txt", true, "Supervisor"}, Case{"Administrator.txt", false, "Administrator"}})
    {
        if (*c.marker)
        {
            QFile marker(root.filePath(QStringLiteral("AccessRights/") + QLatin1String(c.marker)));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(engine.LogSessionInfo(c.analysis), 0);
        // A session that finds earlier entries starts with a bare line feed, so its first line
        // follows an empty one; the first session has none.
        expected += (expected.empty() ? "" : "\n") + time +
                    (c.analysis ? "Analysis Session Started" : "Acquisition Session Started") + " \r\n";
        expected += time + "User: " + login + ", Fullname: " + full + ", Access Rights: " + c.rights + " \r\n";
        expected += time + "Assay Name: Plain, Version: 3.0.0.0 \r\n";
    }
    qunsetenv("ZARVO_ROOT");
    std::string all;
    engine.GetAllLogEntries(15, all);
    EXPECT_EQ(all, expected);
    std::string stored;
    engine.GetUserLoginName(stored);
    EXPECT_EQ(stored, login);
    engine.GetUserFullName(stored);
    EXPECT_EQ(stored, full);
}
} // namespace
