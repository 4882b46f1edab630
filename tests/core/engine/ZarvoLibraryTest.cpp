/*
 * Exercises library start-up and termination through one process-wide context: a successful start
 * creates the buffer pool and terminating removes it. Start-up also claims a named instance
 * marker, so it fails while this process or another holder has the claim. The context outlives a
 * single test, which is why the fixture resets it after each one.
 */
#include "engine/ZarvoLibrary.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoIpc.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct LibraryTest : ::testing::Test
{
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
    TerminateZarvo13();
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
}

TEST_F(LibraryTest, SecondStartUpInTheSameProcessFailsAndKeepsThePool)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    EXPECT_FALSE(InitZarvo13());
    // Comparing the pointer, not just testing for null, also catches a failed second start that
    // replaced the pool.
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), pool);
    TerminateZarvo13();
    EXPECT_TRUE(InitZarvo13());
}

TEST_F(LibraryTest, StartUpFailsWhileAnotherHolderHasTheMarkerUntilTerminate)
{
    // Held by pointer so that the claim can be dropped in mid-test by destroying the marker.
    auto other = std::make_unique<CZarvoInstanceMarker>("mumlpyeq01");
    ASSERT_TRUE(other->Acquire());
    EXPECT_FALSE(InitZarvo13());
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    other.reset(); // the other program ends
    EXPECT_FALSE(InitZarvo13()); // this process still holds its failed claim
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
    EXPECT_TRUE(EnableRAWDataFileGeneration(true));
    EXPECT_TRUE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
    // The result is the new state of the switch, not a success code, hence false here.
    EXPECT_FALSE(EnableRAWDataFileGeneration(false));
    EXPECT_FALSE(CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled());
}
