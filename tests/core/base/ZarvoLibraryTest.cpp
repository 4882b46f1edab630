/*
 * Calls the library's start-up, version, application and message loop functions and looks at the
 * process-wide CZarvoLibraryContext behind them. Start-up claims a marker that one holder at a
 * time can have and makes the buffer pool; termination gives both up. The Qt calls work on a
 * reference to an application object, the host's or one the library made, and hold an instance id
 * from creation to exit. This state outlives a single test, so the fixture resets the context
 * after each one. Cases that need a process without an application object, or a second process,
 * run a helper program.
 */
#include "base/ZarvoLibrary.h"
#include "check/CZarvoCheckHistoryFormat.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "drivers/tube/ZarvoTivanHardware.h"
#include "base/CZarvoHandleRegistry.h"
#include "drivers/IZarvoAcquisitionSink.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSingleApplication.h"
#include "platform/ZarvoTestHelperProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <unistd.h>

namespace
{
struct LibraryTest : ::testing::Test
{
    // GoogleTest runs this even after a failed ASSERT, so a test that stops half way, or ends with
    // the library started, leaves no claim or pool to the next one.
    void TearDown() override { CZarvoLibraryContext::Instance().Reset(); }
};
} // namespace

TEST_F(LibraryTest, StartUpMakesAPoolOfEightyNumberedBuffers)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetNumBuffers(), 80);
    EXPECT_EQ(pool->GetBufferSize(), 50000);
    EXPECT_EQ(pool->GetNumFreeBuffers(), 80);
    EXPECT_FALSE(pool->IsConsumerActive(0));
    EXPECT_FALSE(pool->IsConsumerActive(1));
    // Buffers carry their serial number in their first sample; the pool hands out all but the one it
    // keeps in reserve, the newest.
    std::set<short> serials;
    // Buffers taken here are not given back, so the free count falls from 80 to 1 and the pool
    // then answers null. The set drops duplicates, so 79 entries between 1 and 79 prove that no
    // serial is missing or used twice.
    while (CAcqBuffer* buffer = pool->GetFreeBuffer())
        serials.insert(buffer->GetData()[0]);
    EXPECT_EQ(serials.size(), 79u);
    EXPECT_EQ(*serials.begin(), 1);
    EXPECT_EQ(*serials.rbegin(), 79);
    EXPECT_EQ(pool->GetNumFreeBuffers(), 1);
    TerminateZarvo13();
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
}

TEST_F(LibraryTest, SecondStartUpInTheSameProcessFailsAndKeepsThePool)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    EXPECT_FALSE(InitZarvo13());
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), pool);
    TerminateZarvo13();
    EXPECT_TRUE(InitZarvo13());
}

TEST_F(LibraryTest, StartUpFailsWhileAnotherHolderHasTheMarkerUntilTerminate)
{
    // The name has to be the one InitZarvo13 claims, otherwise the start-up below would succeed.
    auto other = std::make_unique<CZarvoInstanceMarker>("mumlpyeq01");
    ASSERT_TRUE(other->Acquire());
    EXPECT_FALSE(InitZarvo13());
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    other.reset(); // the other program ends
    EXPECT_FALSE(InitZarvo13()); // this process still holds its failed claim
    // A failed start-up has to be ended as well: this drops the claim, although no pool was made,
    // and the next try can succeed.
    TerminateZarvo13();
    EXPECT_TRUE(InitZarvo13());
}

TEST_F(LibraryTest, TerminateWithoutStartUpIsHarmless)
{
    TerminateZarvo13();
    TerminateZarvo13();
    EXPECT_TRUE(InitZarvo13());
}

TEST_F(LibraryTest, RawDataGenerationSwitchIsOffUntilEnabled)
{
    EXPECT_FALSE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
    // The return value is the new state of the switch, not a success code, so switching off gives
    // false.
    EXPECT_TRUE(EnableRAWDataFileGeneration(true));
    EXPECT_TRUE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
    EXPECT_FALSE(EnableRAWDataFileGeneration(false));
    EXPECT_FALSE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
}

TEST_F(LibraryTest, VersionIsWrittenOnlyThroughTheGivenPointers)
{
    struct Case
    {
        bool major, minor, release, build;
    };
    const Case cases[] = {{false, false, false, false}, {true, true, true, true}, {true, false, true, false},
                          {false, true, false, true}};
    for (const Case& c : cases)
    {
        // 0xBEEF differs from each version part, so a slot the call left alone is told from one it
        // wrote. With major and release given, the array has to end as 3, 0xBEEF, 1, 0xBEEF.
        uint16_t v[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
        EXPECT_EQ(GetZarvoDLLVersion(c.major ? &v[0] : nullptr, c.minor ? &v[1] : nullptr,
                                     c.release ? &v[2] : nullptr, c.build ? &v[3] : nullptr),
                  0);
        EXPECT_EQ(v[0], c.major ? 3 : 0xBEEF);
        EXPECT_EQ(v[1], c.minor ? 1 : 0xBEEF);
        EXPECT_EQ(v[2], c.release ? 1 : 0xBEEF);
        EXPECT_EQ(v[3], c.build ? 3 : 0xBEEF);
    }
}

TEST_F(LibraryTest, HostContextKeepsAFullSixtyFourBitAddress)
{
    // This number needs 47 bits; kept in a 32-bit integer it would shrink to 0x12345678. It is
    // only compared, never followed.
    void* host = reinterpret_cast<void*>(uintptr_t(0x7FFE12345678ull));
    SetUDAQFormDevicePointer(host);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetHostContext(), reinterpret_cast<intptr_t>(host));
    SetUDAQFormDevicePointer(nullptr);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetHostContext(), 0);
}

// The library's slots live in its context: a reset leaves none of a previous user's behind.
TEST_F(LibraryTest, ResetForgetsTheRecordingTheSinkAndTheBackupNameCallback)
{
    QTemporaryDir root;
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    CZarvoLibraryContext& context = CZarvoLibraryContext::Instance();
    context.SetHostContext(7);
    context.SetCheckBackupNameCallback([](char*, int32_t) { return true; });
    struct NullSink final : IZarvoAcquisitionSink
    {
        void OnAcquisitionStarting() override {}
        void OnRecordingStart() override {}
        void OnBuffersFilled(unsigned) override {}
        void OnAcquisitionFault(const QString&) override {}
    } sink;
    context.SetAcquisitionSink(&sink);
    // The persistence engine makes the library's recording; the reset drops it, not the engine.
    auto persistence = std::make_unique<CZarvoPersistenceEngine>();
    persistence->Initialize(nullptr);
    ASSERT_NE(CZarvoPersistenceEngine::GetRAWDataFile(), nullptr);
    context.Reset();
    EXPECT_EQ(context.GetHostContext(), 0);
    EXPECT_EQ(context.GetCheckBackupNameCallback(), nullptr);
    EXPECT_EQ(CZarvoPersistenceEngine::GetRAWDataFile(), nullptr);
    EXPECT_EQ(context.GetAcquisitionSink(), nullptr);
    EXPECT_EQ(context.UsbLinkSlot(), nullptr);
    // Destroyed after the reset, so the engine also has to end well with its recording already
    // gone, and before the root variable and its folder go.
    persistence.reset();
    qunsetenv("ZARVO_ROOT");
}

// The state the layers above keep is part of the context too: one reset clears all of it, and a handle
// handed out afterwards still differs from every earlier one.
TEST_F(LibraryTest, ResetClearsTheCallbackSlotsTheHandlesAndTheCardState)
{
    using Kind = CZarvoHandleRegistry::Kind;
    CZarvoHandleRegistry& handles = CZarvoHandleRegistry::Instance();
    int object = 0;
    const intptr_t before = handles.Add(&object, Kind::Session);
    ZarvoDriverCallbacks::Instance().worklistAbort = [](intptr_t) {};
    ZarvoDriverCallbacks::Instance().logWorklistMessage = [](int, const char*) {};
    ZarvoDriverCallbacks::Instance().getRAWFileName = [](intptr_t, char*) { return true; };
    CZarvoCheckHistoryFormat::SetHistoryHeadings(0x3);
    TivanSetDriverStatus(5);
    TivanSetWatchdogFlag();

    CZarvoLibraryContext::Instance().Reset();

    EXPECT_EQ(ZarvoDriverCallbacks::Instance().worklistAbort, nullptr);
    EXPECT_EQ(ZarvoDriverCallbacks::Instance().logWorklistMessage.load(), nullptr);
    EXPECT_EQ(ZarvoDriverCallbacks::Instance().getRAWFileName.load(), nullptr);
    EXPECT_EQ(CZarvoCheckHistoryFormat::HistoryHeadingsMask(), CZarvoCheckHistoryFormat::kAllChannels);
    EXPECT_EQ(handles.Find(before, Kind::Session), nullptr);
    // Numbering goes on across the reset. If it started over, an old handle still kept by a caller
    // could name a new object.
    EXPECT_GT(handles.Add(&object, Kind::Session), before);
    EXPECT_EQ(TivanGetDriverStatus(), 0);
    EXPECT_FALSE(TivanTestAndClearWatchdogFlag());
}

TEST_F(LibraryTest, DeviceIsOffWithoutTheCard)
{
    TivanResetHardwareLayer();
    EXPECT_EQ(CheckIfTheDeviceIsOn(), 0);
}

TEST_F(LibraryTest, CurrentFolderCopyIsCompleteEvenForLongPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString deep = root.path();
    // Twelve names of 40 characters and their slashes add 492 characters to the temporary root,
    // while each single name stays short enough for the file system.
    for (int i = 0; i < 12; ++i)
        deep += QLatin1Char('/') + QString(40, QLatin1Char('a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(deep));
    const std::unique_ptr<char[]> copy = CopyCurrentFolderPath();
    // The working directory belongs to the whole process. It goes back before the checks, so a
    // failed one cannot leave later tests in a folder that is about to be deleted.
    QDir::setCurrent(before);
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(std::strlen(copy.get()), 500u);
    EXPECT_EQ(QFile::decodeName(copy.get()), QFileInfo(deep).canonicalFilePath());
}

// The test program is a Qt program: its application object is the host's.

TEST_F(LibraryTest, MessageLoopNeedsAnApplicationObjectHandedOverFirst)
{
    // The test program's application object exists all along, yet the answer is -1: the loop goes
    // by the reference handed to the library, not by the object Qt knows.
    EXPECT_EQ(RunQtMsgLoop(), -1);
    int notAnApplication = 0;
    SetQtAppPtr(&notAnApplication);
    EXPECT_EQ(RunQtMsgLoop(), -1);
    SetQtAppPtr(nullptr);
    EXPECT_EQ(RunQtMsgLoop(), -1);
}

TEST_F(LibraryTest, HostApplicationHandedOverRunsAndSurvivesExit)
{
    QCoreApplication* host = QCoreApplication::instance();
    ASSERT_NE(host, nullptr);
    SetQtAppPtr(host);
    // Queued through a zero timer because exit() has no effect before the loop runs, and without
    // it RunQtMsgLoop would not return.
    QTimer::singleShot(0, host, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(RunQtMsgLoop(), 7);
    EXPECT_EQ(ExitQtApplication(), 0);
    EXPECT_EQ(QCoreApplication::instance(), host);
    EXPECT_EQ(RunQtMsgLoop(), -1);
    EXPECT_EQ(ExitQtApplication(), 0); // nothing held: harmless
}

TEST_F(LibraryTest, CreateQtApplicationUsesTheHostsApplicationAndHoldsTheInstanceId)
{
    QCoreApplication* host = QCoreApplication::instance();
    const intptr_t app = CreateQtApplication("/opt/zarvo/ZarvoSolvanePro");
    EXPECT_EQ(app, reinterpret_cast<intptr_t>(host));
    EXPECT_EQ(CreateQtApplication("/opt/zarvo/ZarvoSolvanePro"), app);
    EXPECT_FALSE(CZarvoLibraryContext::Instance().OwnsQtApplication());
    // The temporary object plays a second program: it sees the id as taken while the library holds
    // it and as free after the exit.
    EXPECT_TRUE(CZarvoSingleApplication(kZarvoApplicationId).isRunning());

    EXPECT_EQ(ExitQtApplication(), 0);
    EXPECT_EQ(QCoreApplication::instance(), host);
    EXPECT_FALSE(CZarvoSingleApplication(kZarvoApplicationId).isRunning());
}

TEST_F(LibraryTest, CreateQtApplicationRefusesWhileAnotherHolderHasTheInstanceId)
{
    QCoreApplication* host = QCoreApplication::instance();
    SetQtAppPtr(host);
    {
        CZarvoSingleApplication other(kZarvoApplicationId);
        EXPECT_EQ(CreateQtApplication(nullptr), -1);
        EXPECT_EQ(QCoreApplication::instance(), host);
        EXPECT_EQ(RunQtMsgLoop(), -1); // the reference is cleared
    }
    EXPECT_EQ(CreateQtApplication(nullptr), reinterpret_cast<intptr_t>(host));
}

TEST_F(LibraryTest, CreateQtApplicationMakesAndDestroysItsOwnApplicationInAProcessWithoutOne)
{
    ASSERT_TRUE(CZarvoTestHelperProcess::Exists("zarvo_qthost_helper")) << "build target zarvo_qthost_helper";
    // A process of its own is needed because Qt allows one application object at a time and the
    // test program already has one.
    CZarvoTestHelperProcess helper("zarvo_qthost_helper", {});
    EXPECT_EQ(helper.NextLine(), "created gui=1 same=1");
    EXPECT_EQ(helper.NextLine(), "loop=5 instance=null");
    EXPECT_TRUE(helper.WaitFinished());
    EXPECT_EQ(helper.ExitCode(), 0);
}

TEST_F(LibraryTest, OnlyOneProgramAtATimeHoldsTheInstanceId)
{
    ASSERT_TRUE(CZarvoTestHelperProcess::Exists("zarvo_qthost_helper")) << "build target zarvo_qthost_helper";
    CZarvoTestHelperProcess first("zarvo_qthost_helper", {"hold"});
    ASSERT_EQ(first.NextLine(), "created gui=1 same=1");
    // Waiting for this line fixes the order; without it the second program could claim the id
    // first.
    ASSERT_EQ(first.NextLine(), "ready");

    // A second program without an application object: its new one is destroyed again.
    CZarvoTestHelperProcess second("zarvo_qthost_helper", {});
    EXPECT_EQ(second.NextLine(), "result=-1 instance=null");
    // This Qt program: refused, and its own application object stays.
    QCoreApplication* host = QCoreApplication::instance();
    EXPECT_EQ(CreateQtApplication(nullptr), -1);
    EXPECT_EQ(QCoreApplication::instance(), host);

    // The message reaches the holder through the instance id and makes it leave its loop. Its end
    // is awaited before the id is claimed here.
    EXPECT_TRUE(CZarvoSingleApplication(kZarvoApplicationId).sendMessage("quit", 5000));
    EXPECT_EQ(first.NextLine(), "loop=5 instance=null");
    EXPECT_TRUE(first.WaitFinished());
    EXPECT_EQ(CreateQtApplication(nullptr), reinterpret_cast<intptr_t>(host));
}
