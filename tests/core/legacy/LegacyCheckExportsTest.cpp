// The instrument check's rows of the exported interface: the history log's handle forgotten at its close, the
// readers' buffers, the history list, and the sequencer's stop, pause and abort.
#include "Zarvo30.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoCheckCSVFile;
using ZarvoLegacy::ZarvoCheckLayout;
using ZarvoLegacy::ZarvoCheckRun;

namespace
{
// The callback is a plain function pointer and can't carry test state, so its calls are gathered
// in this global, which SetUp empties for the next test.
std::vector<std::string> g_listed;
void OnRun(intptr_t value, const char* date, const char* lot)
{
    g_listed.push_back(std::to_string(value) + " " + date + " " + lot);
}

// Gives a test a root directory of its own, a manual clock, an initialised driver and a check
// engine built on that driver. Tests that need a history log call WriteLog before opening it.
class LegacyCheckExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // OpenHistoryCSVFile takes no path: the log is found through this variable, so it must
        // name the directory WriteLog fills. It is set before the context is reset and the driver
        // created.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        driver = CreateZarvoInstrumentDriverDetached();
        // A failed ASSERT here skips the test body but not TearDown, which then gets the handles
        // at their initial 0.
        ASSERT_NE(driver, 0);
        ZarvoInstrumentDriverTivan_Initialize(driver);
        engine = CreateZarvoCheckAssayEngineKemwa(driver);
        ASSERT_NE(engine, 0);
        g_listed.clear();
    }
    void TearDown() override
    {
        // The engine was created on the driver, so it goes first.
        ShutdownZarvoAssayEngine(engine);
        DestroyZarvoInstrumentDriverTivan(driver);
        CZarvoLibraryContext::Instance().Reset();
        // The clock source is a member of this fixture; left registered, it would dangle once the
        // fixture is destroyed.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    // A log of two runs, the lots given.
    void WriteLog(const char* first, const char* second)
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Log")));
        // Both header lines need their line end added here, while the FormatRow text is appended
        // as it comes.
        std::string text = ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" + ZarvoCheckLayout::Plain().ColumnHeader() +
                           "\r\n";
        for (const char* lot : {first, second})
        {
            ZarvoCheckRun run;
            run.date = "05-MAR-2005";
            run.lot = lot;
            run.expiration = "2027-01";
            run.version = "2.5.1.3";
            run.gain = 8;
            text += CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::Plain(), run);
        }
        // The file is closed, and its buffer flushed, when this local goes out of scope, so the
        // log is complete on return.
        QFile file(dir.filePath("Log/ZarvoCheckLog.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    QTemporaryDir dir;
    CZarvoManualClock m_clock{1000, 1700000000};
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
};

TEST_F(LegacyCheckExportsTest, AClosedLogsHandleIsForgotten)
{
    WriteLog("A", "B");
    const ZarvoHandle log = ZarvoCheckAssayEngine_OpenHistoryCSVFile(engine);
    ASSERT_NE(log, 0);
    EXPECT_EQ(ZarvoCheckCSVFile_GetNumRuns(log), 2);
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, log), 0);
    // The first close forgets the handle, so the second reports 1, while the readers below answer
    // -1.
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, log), 1);
    EXPECT_EQ(ZarvoCheckCSVFile_GetNumRuns(log), -1);
    EXPECT_EQ(ZarvoCheckCSVFile_Copy(log, dir.filePath("copy.csv").toLocal8Bit().constData()), -1);
    EXPECT_EQ(ZarvoCheckCSVFile_PopulateHistoryList(log, 7, &OnRun), -1);
    // The refused copy must not leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("copy.csv")));
    EXPECT_EQ(ZarvoAssayEngine_AppendCSVDataset(engine, log), -1);
}

TEST_F(LegacyCheckExportsTest, TextsAreCopiedOnlyIntoBuffersLongerThanThem)
{
    WriteLog("LOT-1", "X");
    const ZarvoHandle log = ZarvoCheckAssayEngine_OpenHistoryCSVFile(engine);
    ASSERT_NE(log, 0);
    char date[32], lot[32];
    struct Case
    {
        int dateSize, lotSize, result;
    };
    // A size must include the terminating null: "05-MAR-2005" has 11 characters and needs 12,
    // "LOT-1" has 5 and needs 6. In the third case the date would fit but the lot doesn't, and the
    // date buffer must still be untouched.
    for (const Case& c : {Case{12, 6, 0}, Case{11, 6, 1}, Case{12, 5, 1}, Case{0, 0, 1}})
    {
        // The filler shows whether a refused call wrote anything.
        std::memset(date, '#', sizeof date);
        std::memset(lot, '#', sizeof lot);
        EXPECT_EQ(ZarvoCheckCSVFile_GetRunInfo(log, 0, date, c.dateSize, lot, c.lotSize), c.result) << c.dateSize;
        if (c.result == 0)
        {
            EXPECT_STREQ(date, "05-MAR-2005");
            EXPECT_STREQ(lot, "LOT-1");
        }
        else
            EXPECT_EQ(date[0], '#');
    }
    // Runs count from 0, so with two runs index 2 is the first one out of range.
    EXPECT_EQ(ZarvoCheckCSVFile_GetRunInfo(log, 2, date, 32, lot, 32), 6);
    ZarvoCheckRunStatistics s{};
    char expiry[8];
    EXPECT_EQ(ZarvoCheckCSVFile_GetRunStatistics(log, 1, &s, expiry, sizeof expiry), 0);
    EXPECT_STREQ(expiry, "2027-01");
    EXPECT_EQ(s.fscGain, 8);
    // "2027-01" fills 7 bytes before its null, so 8 is enough and 7 is refused.
    EXPECT_EQ(ZarvoCheckCSVFile_GetRunStatistics(log, 1, &s, expiry, 7), 1);
    EXPECT_FLOAT_EQ(ZarvoCheckQuarnelCSVFile_GetLogVersion(log), 2.513f);
    // The 7 is handed back unchanged to the callback, the runs come in file order, and the result
    // is their count.
    EXPECT_EQ(ZarvoCheckCSVFile_PopulateHistoryList(log, 7, &OnRun), 2);
    EXPECT_EQ(g_listed, (std::vector<std::string>{"7 05-MAR-2005 LOT-1", "7 05-MAR-2005 X"}));
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, log), 0);
}

TEST_F(LegacyCheckExportsTest, TheSequencerStopsAndAbortsButSaysItCannotPause)
{
    ZarvoHandle sequencer = 0;
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Zarvo Sequencer", &sequencer), 0);
    ASSERT_NE(sequencer, 0);
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(engine), 3); // not running: the protocol engine has none
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, sequencer, 0), 0);
    EXPECT_NE(ZarvoAssayEngine_PauseSequencerProtocol(engine), 0);
    // The refused pause leaves the protocol running.
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), 1);
    EXPECT_EQ(ZarvoAssayEngine_StopSequencerProtocol(engine), 0);
    EXPECT_EQ(ZarvoAssayEngine_AbortSequencerProtocol(engine), 0);
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), 0);
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(99999), -1);
    // Creation signals failure with handle 0, unlike the calls that return -1 for an unknown
    // engine.
    EXPECT_EQ(CreateZarvoCheckAssayEngineTivan(99999), 0);
}
} // namespace
