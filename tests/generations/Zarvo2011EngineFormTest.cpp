// The 2011 engine base's channel names and calibration-voltage record.
#include "generations/2011/CZarvoEngineForm2011.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the channel names, high-voltage flags, keywords and session log that the test engine
// gives. The naming tests go through a subclass that sets the configuration directly and never
// calls Initialize, while the others attach a simulated driver first and end with Shutdown. The
// flags make a round trip: one engine sets them and writes them as keywords, and a second engine
// takes them from the parsed file in BeginReadFCS.
struct Engine : CTestAssayEngine
{
    // The second value is a bit mask with bit n for channel n: 0xFF has all eight in use, 0xFE
    // leaves out channel 0.
    void Set(short configuration, int channelsInUse)
    {
        m_shInstrumentType = configuration;
        m_nChannelsToUse = channelsInUse;
    }
};

// Result and name of every channel 0-7 of a configuration, e.g. "0:NIR 0:GRN ... 1:".
std::string Names(short configuration, int size = 8, int inUse = 0xFF)
{
    Engine engine;
    engine.Set(configuration, inUse);
    std::string out;
    for (int channel = 0; channel < 8; ++channel)
    {
        // The filler exposes a call that reports success without writing, as "0:untouched". The
        // real buffer is 16 bytes whatever the engine is told, so a size passed in must not exceed
        // 16.
        char buffer[16] = "untouched";
        const int result = engine.GetChannelName(channel, buffer, size);
        out += std::to_string(result) + ":" + (result == 0 ? buffer : "") + " ";
    }
    // Each entry ends in a space; dropping the last one lets the expected strings end without it.
    out.pop_back();
    return out;
}
} // namespace

TEST(EngineForm2011, ChannelNamesByConfiguration)
{
    struct Row
    {
        short configuration;
        const char* names;
    };
    // Configuration 6 has a gap: channel 4 gives 1 but channel 5 is still FSC, so a caller cannot
    // stop at the first failure. The unlisted configuration 9 gets the same names as 1.
    const Row rows[] = {
        {7, "0:NIR2 0:RED2 0:NIR 0:GRN 0:RED 0:YEL 0:SSC 0:FSC"},
        {6, "0:NIR 0:GRN 0:RED 0:YEL 1: 0:FSC 1: 1:"},
        {5, "0:NIR 0:GRN 0:RED 0:YEL 0:SSC 0:FSC 1: 1:"},
        {4, "0:GRN 0:RED 0:YEL 0:SSC 0:FSC 1: 1: 1:"},
        {3, "0:SSC 0:RED 0:YEL 0:FSC 1: 1: 1: 1:"},
        {2, "0:GRN 0:RED 0:YEL 0:FSC 1: 1: 1: 1:"},
        {1, "1: 0:RED 0:YEL 0:FSC 1: 1: 1: 1:"},
        {9, "1: 0:RED 0:YEL 0:FSC 1: 1: 1: 1:"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Names(row.configuration), row.names) << row.configuration;
}

TEST(EngineForm2011, ChannelsNotInUseAndSmallBuffers)
{
    // Configuration 7 withholds the names of channels not in use: success with an empty buffer.
    EXPECT_EQ(Names(7, 5, 0xFE), "0: 0:RED2 0:NIR 0:GRN 0:RED 0:YEL 0:SSC 0:FSC");
    // Five bytes hold "NIR2"; four do not and nothing is written.
    Engine engine;
    engine.Set(7, 0xFF);
    char buffer[8] = "keep";
    // A buffer that is too small or null gives 6, which differs from the 1 of a channel without a
    // name.
    EXPECT_EQ(engine.GetChannelName(0, buffer, 4), 6);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(engine.GetChannelName(0, nullptr, 8), 6);
    engine.Set(6, 0xFF);
    EXPECT_EQ(engine.GetChannelName(4, buffer, 8), 1);
}

TEST(EngineForm2011, HighCalibrationVoltageIsTheEnginesOwnRecord)
{
    CTestInstrumentDriver driver(8, 40000, 16);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The range starts at -1 on purpose: a number below the first PMT is answered with false.
    for (int pmt = -1; pmt <= 7; ++pmt)
        EXPECT_FALSE(engine.IsHighCalibrationVoltageSet(pmt)) << pmt;
    // PMT 6 answers with PMT 4's flag here, while PMT 7 does not follow it.
    engine.ResetPMTVoltage(4, true);
    EXPECT_TRUE(engine.IsHighCalibrationVoltageSet(4));
    EXPECT_TRUE(engine.IsHighCalibrationVoltageSet(6));
    EXPECT_FALSE(engine.IsHighCalibrationVoltageSet(7));
    // PMT 2 is set before PMT 4 is cleared, so the checks below show that the clearing reaches PMT
    // 6 and leaves PMT 2 alone.
    engine.ResetPMTVoltage(2, true);
    engine.ResetPMTVoltage(4, false);
    EXPECT_TRUE(engine.IsHighCalibrationVoltageSet(2));
    EXPECT_FALSE(engine.IsHighCalibrationVoltageSet(6));
    engine.Shutdown();
}

TEST(EngineForm2011, KeywordsNameTheCytometerAndThePmtsOnHighVoltage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.fcs");
    CTestInstrumentDriver driver(8, 40000, 16);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    engine.ResetPMTVoltage(4, true);
    QString version;
    engine.GetVersion(version);
    const QByteArray bytes = WrittenKeywords(engine, path);
    EXPECT_TRUE(bytes.contains("/$CYT/Zarvo Tivan(tm), Fennoxar " + version.toLatin1() + "/")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("HIGHGAIN"));
    EXPECT_FALSE(bytes.contains("LASERACTIVATIONMASK"));
    // The keywords count PMTs from one and the engine from zero, so the flag set for PMT 4 appears
    // under PMT5.
    EXPECT_TRUE(bytes.contains("/ZRV$PMT1USEHIGHVOLTAGE/0/ZRV$PMT2USEHIGHVOLTAGE/0/ZRV$PMT3USEHIGHVOLTAGE/0/"
                               "ZRV$PMT4USEHIGHVOLTAGE/0/ZRV$PMT5USEHIGHVOLTAGE/1/ZRV$PMT6USEHIGHVOLTAGE/0/"));
    engine.SetAutomationMode(true);
    // Written to a second file so that k.fcs keeps the first keywords for the read-back below.
    EXPECT_TRUE(WrittenKeywords(engine, dir.filePath("a.fcs")).contains("/$CYT/Zarvo Tivan(tm), ZarvoLink Automation Server "));
    engine.Shutdown();

    // Read back by another engine: PMT 4 high. A data set without the keywords leaves the flags alone.
    CTestInstrumentDriver driver2(8, 40000, 16);
    CTestAssayEngine reader;
    ASSERT_EQ(reader.Initialize(&driver2), 0);
    // Set before reading so that the file's 0 for this PMT has something to clear; a reader that
    // only added flags would fail.
    reader.ResetPMTVoltage(2, true);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    // The data set has to be parsed before this call, which takes the flags from its keywords.
    reader.BeginReadFCS(&file);
    EXPECT_TRUE(reader.IsHighCalibrationVoltageSet(4));
    EXPECT_FALSE(reader.IsHighCalibrationVoltageSet(2));
    file.close();

    QFile bare(dir.filePath("bare.fcs"));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write(Target(1));
    bare.close();
    CZarvoFCSFile other;
    ASSERT_EQ(other.Open(bare.fileName(), ZarvoRead), 0);
    ASSERT_EQ(other.ParseDataset(0), 0);
    reader.BeginReadFCS(&other);
    EXPECT_TRUE(reader.IsHighCalibrationVoltageSet(4));
    reader.Shutdown();
}

// The session log of the 2011 builds names an append to a session that holds data sets as such, and an
// append to an empty one as a creation.
TEST(EngineForm2011, SessionLogNamesAppends)
{
    QTemporaryDir dir;
    CTestInstrumentDriver driver(4, 40000, 12);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    // Creates a session with or without a data set, closes it under its name, reopens it for
    // appending and takes the log while it is open. The append session is then closed without
    // changes.
    const auto logAfterAppend = [&](const QString& path, bool withDataset) {
        const QByteArray name = QFile::encodeName(path);
        CZarvoFCSSession* session = nullptr;
        EXPECT_EQ(files->OpenFCSSession(name.constData(), ZarvoCreate, session, false, false), 0);
        if (withDataset) {
            EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
        }
        EXPECT_EQ(files->CloseFCSSession(session, name.constData()), 0);
        EXPECT_EQ(files->OpenFCSSession(name.constData(), ZarvoAppend, session, false, false), 0);
        QString log;
        engine.GetAllLogEntries(0xF, log);
        files->CloseFCSSessionWithoutChanges(session);
        return log;
    };
    const QString full = dir.filePath("full.fcs");
    const QString log = logAfterAppend(full, true);
    EXPECT_TRUE(log.contains("Data File Appended: " + full)) << log.toStdString();
    EXPECT_FALSE(log.contains("Data File Opened: " + full));
    // Both runs share one engine, so the checks include the file's path to keep the entries of one
    // run from passing for the other's.
    const QString empty = dir.filePath("empty.fcs");
    const QString emptyLog = logAfterAppend(empty, false);
    EXPECT_FALSE(emptyLog.contains("Data File Appended: " + empty)) << emptyLog.toStdString();
    EXPECT_TRUE(emptyLog.contains("Data File Created: " + empty));
    engine.Shutdown();
}
