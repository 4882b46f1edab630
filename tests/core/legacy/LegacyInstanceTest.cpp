// The claim of the one instrument-driving process, its buffer pool and the library-wide traces, through
// the exported functions of Zarvo30.h where the library has them.
#include "Zarvo30.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "platform/ZarvoIpc.h"
#include "protocols/ZarvoWorklistLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoLegacyInstance;

namespace
{
// Looked up afresh on each call, since a release or a reset can take the pool away; null means
// that no pool exists, and the tests rely on that.
CAcqBuffMgr* Pool()
{
    return CZarvoLibraryContext::Instance().GetBufferPool();
}

int g_deleted = 0;
// Only the addresses of these integers are used, as driver pointers for AddDriver. DeleteDummy
// counts its calls and frees nothing, so static storage is enough.
int g_dummyDrivers[4];
void DeleteDummy(void*)
{
    ++g_deleted;
}

class LegacyInstanceTest : public ::testing::Test
{
protected:
    // The library context is one object for the whole process. Resetting it before and after each
    // test keeps a claim or pool left by an aborted test out of the next one.
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        g_deleted = 0;
    }
    void TearDown() override { CZarvoLibraryContext::Instance().Reset(); }
};

// Another holder of the instance name: another legacy process, or a current build that has started.
bool OtherHolderCanTake()
{
    // The marker is local, so a name it takes is given back on return. The probe therefore changes
    // nothing for the next table row, which may need to claim the name itself.
    CZarvoInstanceMarker other(QString::fromLatin1(ZarvoLegacy::kInstanceName));
    return other.Acquire();
}

struct ClaimCase
{
    const char* name;
    // An ASSERT that fails inside a step leaves only that lambda; the checks after it in the loop
    // still run and report the row's name.
    std::function<void()> steps;
    bool claimed;       // this process holds the instance afterwards
    bool pool;          // a pool exists afterwards
    int deleted;        // drivers destroyed
};

TEST_F(LegacyInstanceTest, ClaimReleaseAndDestroyLeaveTheInstanceAsTheTableSays)
{
    auto& instance = CZarvoLegacyInstance::Instance();
    const std::vector<ClaimCase> cases = {
        {"one claim", [] { EXPECT_TRUE(ClaimInstrumentDriver()); }, true, true, 0},
        {"a second claim fails and keeps the first",
         [] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             // Comparing the pointer, not just its presence, shows that the refused claim did not
             // replace the pool with a new one.
             CAcqBuffMgr* first = Pool();
             EXPECT_FALSE(ClaimInstrumentDriver());
             EXPECT_EQ(Pool(), first);
         },
         true, true, 0},
        {"a claim while another holds the name fails and makes no pool",
         [] {
             // This marker lives until the end of the lambda, so the name is free again when the
             // loop probes it, as the row's unclaimed state demands.
             CZarvoInstanceMarker other(QString::fromLatin1(ZarvoLegacy::kInstanceName));
             ASSERT_TRUE(other.Acquire());
             EXPECT_FALSE(ClaimInstrumentDriver());
         },
         false, false, 0},
        {"release without a claim does nothing", [] { CZarvoLegacyInstance::Instance().Release(); }, false, false,
         0},
        {"a null handle without drivers releases pool and claim",
         [] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             DestroyZarvoInstrumentDriverTivan(0);
         },
         false, false, 0},
        {"a null handle with a driver alive frees nothing",
         [&instance] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             instance.AddDriver(&g_dummyDrivers[0], DeleteDummy);
             DestroyZarvoInstrumentDriverTivan(0);
         },
         true, true, 0},
        {"destroying one of two drivers keeps pool and claim",
         [&instance] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             const intptr_t first = instance.AddDriver(&g_dummyDrivers[0], DeleteDummy);
             instance.AddDriver(&g_dummyDrivers[1], DeleteDummy);
             DestroyZarvoInstrumentDriverTivan(first);
             // The handle was used up by the call before. One driver is still registered, so a
             // second deletion would show as a count of 2 instead of 1.
             DestroyZarvoInstrumentDriverTivan(first); // stale: nothing
         },
         true, true, 1},
        {"the last driver takes pool and claim with it",
         [&instance] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             const intptr_t first = instance.AddDriver(&g_dummyDrivers[0], DeleteDummy);
             const intptr_t second = instance.AddDriver(&g_dummyDrivers[1], DeleteDummy);
             // Destroyed in the reverse order of registration: the first call leaves one driver
             // and must keep the pool, the second leaves none and ends the claim.
             DestroyZarvoInstrumentDriverTivan(second);
             DestroyZarvoInstrumentDriverTivan(first);
         },
         false, false, 2},
        {"a handle never handed out frees nothing",
         [] {
             ASSERT_TRUE(ClaimInstrumentDriver());
             // No driver is registered here, just as in the null handle row that releases
             // everything. An unknown handle other than 0 must not be treated like 0.
             DestroyZarvoInstrumentDriverTivan(987654);
         },
         true, true, 0},
    };
    for (const ClaimCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row needs its own reset of context and
        // counter.
        CZarvoLibraryContext::Instance().Reset();
        g_deleted = 0;
        c.steps();
        EXPECT_EQ(instance.IsClaimed(), c.claimed);
        EXPECT_EQ(Pool() != nullptr, c.pool);
        EXPECT_EQ(g_deleted, c.deleted);
        // The name is held exactly while this process holds the claim.
        EXPECT_EQ(OtherHolderCanTake(), !c.claimed);
    }
}

TEST_F(LegacyInstanceTest, AClaimAfterReleaseGetsAFreshPoolHandedOutNewestFirst)
{
    ASSERT_TRUE(ClaimInstrumentDriver());
    CAcqBuffer* taken = Pool()->GetFreeBuffer();
    ASSERT_NE(taken, nullptr);
    // The first pool is left with a buffer in its filled queue. If the second claim got the same
    // pool back, the filled count below would be 1, not 0.
    Pool()->QueueFilledBuffer(taken);
    CZarvoLegacyInstance::Instance().Release();
    EXPECT_EQ(Pool(), nullptr);

    ASSERT_TRUE(ClaimInstrumentDriver());
    CAcqBuffMgr* pool = Pool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetNumBuffers(), 80);
    EXPECT_EQ(pool->GetNumFilledBuffers(), 0);
    EXPECT_EQ(pool->GetBufferSize(), 50000);
    // Every buffer is handed out, the one made last first; buffer k's first sample is k.
    std::vector<int> first;
    // No buffer is given back, so the loop ends when the pool is empty and returns null, after 80
    // rounds.
    while (CAcqBuffer* buffer = pool->GetFreeBuffer())
    {
        EXPECT_EQ(buffer->GetCapacity(), 50000);
        first.push_back(buffer->GetData()[0]);
    }
    // Fatal on a mismatch, because front and back of an empty vector are undefined.
    ASSERT_EQ(first.size(), 80u);
    EXPECT_EQ(first.front(), 80);
    EXPECT_EQ(first.back(), 1);
    // The ends of the list alone would not reveal a buffer handed out twice; 80 distinct first
    // samples do.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 80u);
}

TEST_F(LegacyInstanceTest, TheLegacyPoolHandsOutTheNewestFilledBufferAtOnce)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CAcqBuffMgr* pool = Pool();
    ASSERT_NE(pool, nullptr);
    CAcqBuffer* older = pool->GetFreeBuffer();
    CAcqBuffer* newer = pool->GetFreeBuffer();
    pool->QueueFilledBuffer(older);
    EXPECT_EQ(pool->GetNextFilledBuffer(0), older);
    // The newer buffer is queued while the older one is still held, and must come out as soon as
    // the older one is released.
    pool->QueueFilledBuffer(newer);
    pool->ReleaseBuffer(older, 0);
    EXPECT_EQ(pool->GetNextFilledBuffer(0), newer);
}

TEST_F(LegacyInstanceTest, InitProcessBufferKeepsAPoolThatExists)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CAcqBuffMgr* pool = Pool();
    CAcqBuffer* held = pool->GetFreeBuffer();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(InitProcessBuffer(), 0);
    EXPECT_EQ(Pool(), pool);
    // 80 buffers less the one still held. A pool rebuilt by the second call would show 80 free.
    EXPECT_EQ(pool->GetNumFreeBuffers(), 79);
}

std::vector<std::pair<int, std::string>> g_logged;
void Logged(int level, const char* text)
{
    // The text is copied, so the checks do not depend on the logger's buffer after the call-back
    // returns.
    g_logged.emplace_back(level, text);
}

TEST_F(LegacyInstanceTest, WorklistMessagesReachOnlyARegisteredCallbackCutAt511)
{
    g_logged.clear();
    // No call-back is registered yet, so this message is dropped; the count of 2 below covers it
    // and the one sent after the call-back is withdrawn.
    LogWorklistMessage(4, "*** STATUS: %s", "nobody hears");
    ZarvoTivan96_RegisterLogWorklistMessageCallback(Logged);
    // 600 characters, well over the limit, so that 511 must be what remains.
    const std::string long_text(600, 'x');
    LogWorklistMessage(4, "*** STATUS: %s", "Loading Sample...");
    LogWorklistMessage(1, "%s", long_text.c_str());
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
    LogWorklistMessage(2, "after");
    ASSERT_EQ(g_logged.size(), 2u);
    EXPECT_EQ(g_logged[0], std::make_pair(4, std::string("*** STATUS: Loading Sample...")));
    EXPECT_EQ(g_logged[1].first, 1);
    EXPECT_EQ(g_logged[1].second, std::string(511, 'x'));
}

intptr_t g_host = 0;
std::string g_trayText;
void TrayStatus(intptr_t host, const char* text)
{
    g_host = host;
    g_trayText = text;
}

TEST_F(LegacyInstanceTest, HostCallBacksGetTheHostContextFirst)
{
    int context = 0;
    // Only the address counts: it comes back to the call-back as an integer, ahead of the text.
    SetUDAQFormDevicePointer(&context);
    ZarvoLoadDriver_RegisterShowTrayStatusCallback(TrayStatus);
    ZarvoDriverCallbacks::ShowTrayStatus("Tray HOLD OFF state.");
    EXPECT_EQ(g_host, reinterpret_cast<intptr_t>(&context));
    EXPECT_EQ(g_trayText, "Tray HOLD OFF state.");
    EXPECT_TRUE(EnableRAWDataFileGeneration(true));
    EXPECT_TRUE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
}

TEST_F(LegacyInstanceTest, TheExecutableFolderHasNoTrailingSlash)
{
    const std::unique_ptr<char[]> folder = ZarvoLegacy::GetExecutableFolder();
    ASSERT_NE(folder, nullptr);
    const std::string text = folder.get();
    EXPECT_EQ(QString::fromStdString(text), QCoreApplication::applicationDirPath());
    // Fatal when empty, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '/');
}
} // namespace
