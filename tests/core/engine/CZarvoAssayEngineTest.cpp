#include "engine/CZarvoAssayEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>


namespace
{
struct EngineTest : ::testing::Test
{
    void TearDown() override { CZarvoLibraryContext::Instance().Reset(); }
};

// Records what the tick hands to the engine.
class RecordingEngine : public CTestAssayEngine
{
public:
    long lastCount = -1;
    int calls = 0;
    int failWith = 0;
    int ProcessRAWData(short*, long count) override
    {
        ++calls;
        lastCount = count;
        return failWith;
    }
};
} // namespace

TEST_F(EngineTest, InstrumentTypeFollowsTheChannelCount)
{
    struct Case
    {
        int channels;
        bool sideScatter;
        short type;
        int detectionChannels;
    } cases[] = {{3, false, 1, 4}, {4, false, 2, 4}, {5, false, 4, 5}, {6, true, 5, 6},
                 {6, false, 6, 6}, {8, false, 7, 8}, {14, false, 9, 14}, {7, false, 0, 7}};
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(c.channels);
        driver.Run().SetSideScatter(c.sideScatter);
        CTestAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0) << c.channels;
        EXPECT_EQ(engine.GetInstrumentType(), c.type) << c.channels;
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetNumChannels(), c.detectionChannels) << c.channels;
        engine.Shutdown();
    }
}

TEST_F(EngineTest, InitializeWithoutDriverFailsShutDown)
{
    CTestAssayEngine engine;
    EXPECT_EQ(engine.Initialize(nullptr), 1);
    EXPECT_EQ(engine.GetEventDetectionEngine(), nullptr);
    EXPECT_EQ(engine.GetActiveEventRepository(), nullptr);
    EXPECT_TRUE(CZarvoLibraryContext::Instance().GetEngines().empty());
}

TEST_F(EngineTest, FailedPrepareLeavesNothingBehindAndShutdownIsRepeatable)
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine&) { return 1; };
    EXPECT_EQ(engine.Initialize(&driver), 1);
    EXPECT_EQ(engine.GetEventDetectionEngine(), nullptr);
    EXPECT_EQ(engine.GetProtocolEngine(), nullptr);
    EXPECT_TRUE(CZarvoLibraryContext::Instance().GetEngines().empty());
    EXPECT_EQ(engine.Shutdown(), 0);
    EXPECT_EQ(engine.Shutdown(), 0);
}

TEST_F(EngineTest, SetActiveEventRepositoryRefusesNull)
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* before = engine.GetActiveEventRepository();
    EXPECT_EQ(engine.SetActiveEventRepository(nullptr), 1);
    EXPECT_EQ(engine.GetActiveEventRepository(), before);
}

TEST_F(EngineTest, EventParametersAreFilledByName)
{
    CTestInstrumentDriver driver(4, 40000, 16);
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        r->Create(8, false);
        const char* names[] = {"FS-P", "FS-PL", "FL1-P", "SS-P", "TIME", "FL2-W", "FL3-A", "OTHER"};
        for (int i = 0; i < 8; ++i)
            r->SetParameterName(i, "long", names[i], false, false);
        return 0;
    };
    ASSERT_EQ(engine.Initialize(&driver), 0);
    float peaks[4] = {10, 20, 30, 800};
    float levels[4] = {1, 2, 3, 4};
    float row[8] = {-1, -1, -1, -1, -1, -1, -1, -7};
    engine.SetEventParameters(peaks, levels, 4, 55, 66, 1.5f, row);
    EXPECT_FLOAT_EQ(row[0], 100);  // 800 x 0.125 with 16-bit samples
    EXPECT_FLOAT_EQ(row[1], 4);    // levels are never scaled
    EXPECT_FLOAT_EQ(row[2], 3.75f);
    EXPECT_FLOAT_EQ(row[3], 1.25f);
    EXPECT_FLOAT_EQ(row[4], 1.5f);
    EXPECT_FLOAT_EQ(row[5], 55);
    EXPECT_FLOAT_EQ(row[6], 66);
    EXPECT_FLOAT_EQ(row[7], -7); // unknown names stay untouched
}

TEST_F(EngineTest, ChannelNamesByInstrumentType)
{
    struct Case
    {
        int driverChannels;
        int channel;
        int result;
        const char* name;
    } cases[] = {{14, 2, 0, "RED-X"}, {14, 13, 0, "FSC"}, {14, 14, 1, ""}, {8, 0, 0, "NIR2"},
                 {6, 4, 1, ""},       {3, 0, 1, ""},      {3, 3, 0, "FSC"}, {4, 0, 0, "GRN"}};
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(c.driverChannels);
        CTestAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        char buffer[16] = "untouched";
        EXPECT_EQ(engine.GetChannelName(c.channel, buffer, sizeof buffer), c.result);
        if (c.result == 0)
        {
            EXPECT_STREQ(buffer, c.name);
        }
        char small[5] = "abcd";
        EXPECT_EQ(engine.GetChannelName(c.channel, small, 5), 0);
        EXPECT_STREQ(small, "abcd");
        engine.Shutdown();
    }
}

TEST_F(EngineTest, FindProtocolMatchesTheExactName)
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoProtocol* found = reinterpret_cast<CZarvoProtocol*>(1);
    EXPECT_EQ(engine.FindProtocol("Sampling Protocol", found), 0);
    EXPECT_EQ(found, nullptr);
}

// The acquisition tick leaves out the four trailing words of 5-, 6- and 14-channel buffers.
TEST_F(EngineTest, TickPassesSamplesWithoutTheTrailingWords)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    struct Case
    {
        int channels;
        long samples;
        long passed;
        long readings; // frames handed to detection, less its look-ahead of 8
    } cases[] = {{14, 28, 24, 0}, {4, 28, 28, 0}, {14, 1404, 1400, 92}, {4, 1404, 1404, 343}};
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(c.channels);
        RecordingEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CAcqBuffer* b = pool->GetFreeBuffer();
        std::memset(b->GetData(), 0, static_cast<size_t>(c.samples) * sizeof(short));
        b->SetCount(c.samples);
        pool->QueueFilledBuffer(b);
        pool->ProducerStopped();
        CZarvoAssayEngine::DataAcqTimerProc();
        EXPECT_EQ(engine.lastCount, c.passed);
        EXPECT_EQ(pool->GetNumFilledBuffers(), 0);
        EXPECT_EQ(engine.GetActiveEventRepository()->GetNumReadingsProcessed(), c.readings);
        engine.Shutdown();
    }
}

TEST_F(EngineTest, TickWithoutBuffersCallsNothingAndAFailingBufferIsDropped)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    CTestInstrumentDriver driver;
    RecordingEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoAssayEngine::DataAcqTimerProc();
    EXPECT_EQ(engine.calls, 0);

    engine.failWith = 7;
    for (int i = 0; i < 2; ++i)
    {
        CAcqBuffer* b = pool->GetFreeBuffer();
        b->SetCount(40);
        pool->QueueFilledBuffer(b);
    }
    pool->ProducerStopped();
    CZarvoAssayEngine::DataAcqTimerProc(); // fails on the first buffer and ends the tick
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(pool->GetNumFilledBuffers(), 1);
    engine.failWith = 0;
    CZarvoAssayEngine::DataAcqTimerProc(); // the next buffer is not held up by the bad one
    EXPECT_EQ(engine.calls, 2);
    EXPECT_EQ(pool->GetNumFilledBuffers(), 0);
}

// In shared mode a tick that announces events publishes the event count for watching processes.
TEST_F(EngineTest, TickPublishesTheEventCountInSharedMode)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) { return e.GetActiveEventRepository()->Create(4, true); };
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    float* row = nullptr;
    for (int i = 0; i < 3; ++i)
        r->CreateEventA(row);
    ASSERT_EQ(engine.PerformCellularEventUpdate(0, 2), 0); // announce them at the next tick
    CAcqBuffer* b = pool->GetFreeBuffer();
    std::memset(b->GetData(), 0, 400 * sizeof(short));
    b->SetCount(400);
    pool->QueueFilledBuffer(b);
    pool->ProducerStopped();
    CZarvoAssayEngine::DataAcqTimerProc();

    CZarvoSharedSegment watcher(QStringLiteral("ZarvoLastEventCount"));
    ASSERT_TRUE(watcher.Attach(true));
    qint32 count = -1;
    std::memcpy(&count, watcher.Data(), sizeof count);
    EXPECT_EQ(count, 3);
    engine.Shutdown();
}

TEST_F(EngineTest, AcquisitionProtocolIsFoundAmongTheServicedOnes)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CTestInstrumentDriver driver;
    CZarvoProtocol clean("Quick Clean Protocol");
    CZarvoProtocol adjust("Adjust Settings Protocol");
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_EQ(engine.FindServicedAcquisitionProtocol(), nullptr);
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&clean, 0), 0);
    EXPECT_EQ(engine.FindServicedAcquisitionProtocol(), nullptr);
    clock.Advance(50); // protocols with equal run times would hide each other
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&adjust, 0), 0);
    EXPECT_EQ(engine.FindServicedAcquisitionProtocol(), &adjust);
    ASSERT_EQ(engine.GetProtocolEngine()->AbortProtocol(&adjust), 0);
    EXPECT_EQ(engine.FindServicedAcquisitionProtocol(), nullptr);
    engine.Shutdown();
    ZarvoClock::SetSource(nullptr);
}

// The policy the engine gives its detection: no refresh without an acquisition protocol, two a second while
// settings are adjusted, five while sampling.
TEST_F(EngineTest, BaselineRefreshPolicyFollowsTheServicedAcquisitionProtocol)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_EQ(engine.GetBaselineRefreshesPerSecond(), 0);
    const struct
    {
        const char* name;
        int perSecond;
    } cases[] = {{"Quick Clean Protocol", 0}, {"Adjust Settings Protocol", 2}, {"Sampling Protocol", 5}};
    for (const auto& c : cases)
    {
        CZarvoProtocol protocol(c.name);
        ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&protocol, 0), 0);
        EXPECT_EQ(engine.GetBaselineRefreshesPerSecond(), c.perSecond) << c.name;
        ASSERT_EQ(engine.GetProtocolEngine()->AbortProtocol(&protocol), 0);
    }
    engine.Shutdown();
    ZarvoClock::SetSource(nullptr);
}

// The marker file counts only in the suite's root folder, and only when it can be read: its contents
// are never looked at.
TEST_F(EngineTest, TalvorinMarkerInTheRootFolderGivesInstrumentType2)
{
    enum Place
    {
        None,
        RootFile,
        EmptyRootFile,
        RootFolderOfThatName,
        UnreadableRootFile,
        CurrentFolderOnly,
    };
    const struct
    {
        const char* what;
        Place place;
        short type;
    } cases[] = {
        {"no marker", None, 1},
        {"marker in the root folder", RootFile, 2},
        {"empty marker", EmptyRootFile, 2},
        {"a folder named like the marker", RootFolderOfThatName, 1},
        {"marker the user cannot read", UnreadableRootFile, 1},
        {"marker only in the process's current folder", CurrentFolderOnly, 1},
    };
    const QString previousFolder = QDir::currentPath();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.place == UnreadableRootFile && geteuid() == 0)
            continue; // root reads every file
        QTemporaryDir root, current;
        ASSERT_TRUE(root.isValid() && current.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        const QString marker = (c.place == CurrentFolderOnly ? current : root).filePath("Talvorin.txt");
        if (c.place == RootFolderOfThatName)
        {
            ASSERT_TRUE(QDir().mkpath(marker));
        }
        else if (c.place != None)
        {
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (c.place != EmptyRootFile)
                file.write("anything\r\n");
            file.close();
            if (c.place == UnreadableRootFile)
            {
                ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
            }
        }
        EXPECT_EQ(CZarvoAssayEngine::DetermineConnectedInstrumentType(), c.type);
        QDir::setCurrent(previousFolder);
        qunsetenv("ZARVO_ROOT");
    }
}

namespace
{
class NamedEngine : public CTestAssayEngine
{
public:
    explicit NamedEngine(const char* name) : m_name(QString::fromLatin1(name)) {}
    int GetName(QString& name) override
    {
        name = m_name;
        return 0;
    }

private:
    QString m_name;
};
} // namespace

TEST(EngineTraits, EnginesKnownByNameAnswerByTheirName)
{
    const struct
    {
        const char* engine;
        const char* worklistAssay;
        bool check;
        const char* hostAssay;
    } cases[] = {{"SolvaneSSc", "Solvane", false, "SolvaneSSc"},
                 {"FerrowinRCS", "Ferrowin", false, "FerrowinRCS"},
                 {"SolvanePlus2.0", "SolvanePlus", false, "SolvanePlus2.0"},
                 {"Wallomir", "SolvanePlus", false, "Wallomir"},
                 {"Sallowmar", "SolvanePro", false, "SolvanePro"},
                 {"Check", "Check", true, "Check"},
                 {"Ferrowin", "Ferrowin", false, "Ferrowin"},
                 {"check", "check", false, "check"},
                 {"CheckZOD", "CheckZOD", false, "CheckZOD"},
                 {"", "", false, ""}};
    for (const auto& c : cases)
    {
        NamedEngine engine(c.engine);
        EXPECT_EQ(engine.GetWorklistAssayName(), QString::fromLatin1(c.worklistAssay)) << c.engine;
        EXPECT_EQ(engine.IsInstrumentCheck(), c.check) << c.engine;
        EXPECT_EQ(engine.GetHostAssayName(), QString::fromLatin1(c.hostAssay)) << c.engine;
        EXPECT_EQ(engine.GetInstrumentCheckEngine(), nullptr) << c.engine;
    }
}
