// The check build's exported functions, through libMerivolta.so and its public header only.
#include "Merivolta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each test works on the library only through handles and C functions, with its files in a
// temporary directory. A test that creates an engine shuts it down itself, and TearDown then
// destroys the driver beneath it.
struct MerivoltaLibrary : ::testing::Test
{
    QTemporaryDir root;
    ZarvoHandle driver = 0;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        // The call-back belongs to the library and not to an engine, so it would carry over from
        // one test to the next. It is cleared both here and in TearDown.
        ZarvoCheck_RegisterGetCSVBackupFileNameCallback(nullptr, 0);
    }
    void TearDown() override
    {
        // Zero when no driver was made or when the test has already destroyed it, so a driver is
        // never destroyed twice.
        if (driver)
            DestroyZarvoInstrumentDriverTivan(driver);
        ZarvoCheck_RegisterGetCSVBackupFileNameCallback(nullptr, 0);
        qunsetenv("ZARVO_ROOT");
    }
    // The driver handle is kept for TearDown, while the engine's goes to the caller. A second call
    // overwrites the driver handle, so the first driver must be destroyed before it.
    ZarvoHandle Engine()
    {
        driver = CreateZarvoInstrumentDriverDetached();
        return driver ? CreateZarvoCheckAssayEngine(driver) : 0;
    }
    // Has to run before Engine(), so that the engine finds the file already there. The file is
    // closed on return, which puts the text on disk.
    void WriteHistory(const QByteArray& text)
    {
        QDir(root.path()).mkpath("Log");
        QFile file(root.path() + "/Log/ZarvoCheckLog.csv");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// The host value is the address of the test's vector, passed through the library as an integer.
// Both texts are copied into a string, so the pointers need to hold only during the call.
void Collect(intptr_t host, const char* date, const char* lot)
{
    reinterpret_cast<std::vector<std::string>*>(host)->push_back(std::string(date) + "|" + lot);
}

// A plain function pointer can't carry state, so the answer and the number of calls live in
// statics. Each case must reset them.
bool s_answer = false;
int s_asked = 0;
bool Answer(char* name, int32_t size)
{
    ++s_asked;
    EXPECT_EQ(size, 1024);
    EXPECT_EQ(name[0], '\0');
    return s_answer;
}
} // namespace

// Handles the library never gave out, or of another kind, give the error result and touch nothing.
TEST_F(MerivoltaLibrary, BadHandlesGiveErrorResults)
{
    // Not zero, yet never given out: the library has to look handles up, because following this
    // one as a pointer would crash.
    const ZarvoHandle bogus = 0x1234;
    bool refused = true;
    int32_t a = 0, b = 0, c = 0, d = 0;
    char text[16] = {};
    CheckRunStatistics statistics{};
    for (ZarvoHandle h : {ZarvoHandle(0), bogus})
    {
        EXPECT_EQ(ZarvoCheckAssayEngine_GetHistoryCSVFile(h, &refused), 0);
        EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(h, h), 1);
        EXPECT_EQ(ZarvoCheckAssayEngine_SetBeadLotNumber(h, "L"), -1);
        EXPECT_EQ(ZarvoCheckAssayEngine_GetNumChannelsSupported(h), -1);
        EXPECT_EQ(ZarvoCheckAssayEngine_UpdateChannelsToUse(h, 13, 0xC0), -1);
        EXPECT_EQ(ZarvoCheckAssayEngine_ExportServiceLog(h, "/tmp/x.zip"), -1);
        // Returns nothing, so the test is only that the call comes back.
        ZarvoCheckAssayEngine_StartingNextReplicate(h, 2);
        EXPECT_EQ(ZarvoCheckCSVFile_GetNumRuns(h), -1);
        EXPECT_EQ(ZarvoCheckCSVFile_GetRunInfo(h, 0, text, 16, text, 16), -1);
        EXPECT_EQ(ZarvoCheckCSVFile_GetRunStatistics(h, 0, &statistics, text, 16), -1);
        EXPECT_EQ(ZarvoCheckCSVFile_PopulateHistoryList(h, 0, Collect), -1);
        EXPECT_EQ(ZarvoCheckCSVFile_GetTrendGraphInfo(h, 0, &a, &b, &c, &d), -1);
        EXPECT_EQ(ZarvoCheckCSVFile_Copy(h, "/tmp/x.csv"), -1);
        EXPECT_EQ(ZarvoWorklist_UpdateCheckProperties(h, h), -1);
    }
    // Still at its starting value, so a bad handle leaves the out parameter unwritten.
    EXPECT_TRUE(refused);
    // SetUp registered null, so this result is the call-back just registered and not the previous
    // one.
    EXPECT_EQ(ZarvoCheck_RegisterGetCSVBackupFileNameCallback(Answer, 7), Answer);
}

// An engine whose Initialize failed is never handed out.
TEST_F(MerivoltaLibrary, FailedInitializeGivesNoEngine)
{
    EXPECT_EQ(CreateZarvoCheckAssayEngine(0), 0);
    EXPECT_EQ(CreateZarvoCheckAssayEngine(0x1234), 0);
}

TEST_F(MerivoltaLibrary, FreshHistoryOnTheSimulatedInstrument)
{
    const ZarvoHandle engine = Engine();
    ASSERT_NE(engine, 0);
    EXPECT_EQ(ZarvoCheckAssayEngine_GetNumChannelsSupported(engine), 14);
    bool refused = true;
    const ZarvoHandle history = ZarvoCheckAssayEngine_GetHistoryCSVFile(engine, &refused);
    ASSERT_NE(history, 0);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(QFile::exists(root.path() + "/Log/ZarvoCheckLog.csv"));

    std::vector<std::string> runs;
    // No runs is a success with no call to Collect, whereas the trend graph and the copy below
    // give error codes for the same empty file.
    EXPECT_EQ(ZarvoCheckCSVFile_PopulateHistoryList(history, reinterpret_cast<intptr_t>(&runs), Collect), 0);
    EXPECT_TRUE(runs.empty());
    int32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(ZarvoCheckCSVFile_GetTrendGraphInfo(history, 0, &a, &b, &c, &d), 6);
    EXPECT_EQ(ZarvoCheckCSVFile_Copy(history, (root.path() + "/copy.csv").toUtf8().constData()), 4);

    EXPECT_EQ(ZarvoCheckAssayEngine_UpdateChannelsToUse(engine, 13, 0x00C0), 0);
    EXPECT_EQ(ZarvoCheckAssayEngine_SetExpectedParticles(engine, 1000), 0);

    // The host appends the check's row with the handle the engine gave out; the run is readable at once.
    EXPECT_EQ(ZarvoCheckAssayEngine_SetBeadLotNumber(engine, "LOT-7"), 0);
    EXPECT_EQ(ZarvoAssayEngine_AppendCSVDataset(engine, history), 0);
    EXPECT_EQ(ZarvoCheckCSVFile_GetNumRuns(history), 1);
    EXPECT_EQ(ZarvoCheckCSVFile_GetTrendGraphInfo(history, 0, &a, &b, &c, &d), 0);
    // The expected particles set on the engine above come back from the stored row.
    EXPECT_EQ(a, 1000);
    char date[32] = {};
    char lot[16] = {};
    EXPECT_EQ(ZarvoCheckCSVFile_GetRunInfo(history, 0, date, sizeof date, lot, sizeof lot), 0);
    EXPECT_STREQ(lot, "LOT-7");
    // Not a file of this engine: refused without being followed.
    EXPECT_EQ(ZarvoAssayEngine_AppendCSVDataset(engine, history + 8), -1);

    // A wrong file handle gives 1 and leaves the history open, so the next call can still close
    // it.
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, 0), 1);
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, history), 0);
    // Once closed, the history is not opened again on request.
    EXPECT_EQ(ZarvoCheckAssayEngine_GetHistoryCSVFile(engine, &refused), 0);
    // The closed file's handle is refused, not followed.
    EXPECT_EQ(ZarvoCheckCSVFile_GetNumRuns(history), -1);
    // The engine goes first, because TearDown destroys the driver it was created on.
    ShutdownZarvoAssayEngine(engine);
}

// An old history file of another format: without a call-back, or when the operator cancels, the engine runs
// without a history file; with a backup name the old file is kept under it and a new one started.
TEST_F(MerivoltaLibrary, IncompatibleHistoryAsksForABackup)
{
    struct Case
    {
        bool registered;
        bool answer;
        bool refused;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases)
    {
        // Written anew for each case, so every engine starts from the same incompatible file
        // whatever the one before did with it.
        WriteHistory("Some other file\r\nwith, rows\r\n1,2,3\r\n");
        s_answer = c.answer;
        s_asked = 0;
        // Registered before the engine exists, so that it is in place whenever the history file is
        // first opened.
        ZarvoCheck_RegisterGetCSVBackupFileNameCallback(c.registered ? Answer : nullptr, 0);
        const ZarvoHandle engine = Engine();
        ASSERT_NE(engine, 0);
        // Starts as false, so the two refused cases prove that the flag is written.
        bool refused = false;
        const ZarvoHandle history = ZarvoCheckAssayEngine_GetHistoryCSVFile(engine, &refused);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(history == 0, c.refused);
        EXPECT_EQ(s_asked, c.registered ? 1 : 0);
        ShutdownZarvoAssayEngine(engine);
        DestroyZarvoInstrumentDriverTivan(driver);
        // Keeps TearDown from destroying the driver again and leaves the member free for the next
        // case.
        driver = 0;
    }
}
