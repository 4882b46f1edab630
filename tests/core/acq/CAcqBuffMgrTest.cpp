#include "acq/CAcqBuffMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
CAcqBuffer* produce(CAcqBuffMgr& pool, short tag, long count = 10)
{
    CAcqBuffer* buffer = pool.GetFreeBuffer();
    if (!buffer)
        return nullptr;
    buffer->GetData()[0] = tag;
    buffer->SetCount(count);
    pool.QueueFilledBuffer(buffer);
    return buffer;
}

struct PoolTest : ::testing::Test
{
    CAcqBuffMgr pool{50000};
    void SetUp() override { pool.AddBuffers(80); }
};
} // namespace

TEST_F(PoolTest, FreshPoolNumbersItsBuffersAndKeepsOneInReserve)
{
    std::set<short> serials;
    int taken = 0;
    while (CAcqBuffer* b = pool.GetFreeBuffer())
    {
        serials.insert(b->GetData()[0]);
        EXPECT_EQ(b->GetCapacity(), 50000);
        ++taken;
    }
    // The buffer kept in reserve is the last one created.
    EXPECT_EQ(taken, 79);
    EXPECT_EQ(serials.size(), 79u);
    EXPECT_EQ(*serials.begin(), 1);
    EXPECT_EQ(*serials.rbegin(), 79);
}

TEST_F(PoolTest, NewestBufferWaitsUntilAnotherIsQueuedOrTheProducerStops)
{
    pool.SetConsumerActive(0, true);
    CAcqBuffer* first = produce(pool, 101);
    EXPECT_EQ(pool.GetNextFilledBuffer(0), nullptr);
    CAcqBuffer* second = produce(pool, 102);
    EXPECT_EQ(pool.GetNextFilledBuffer(0), first);
    pool.ReleaseBuffer(first, 0);
    EXPECT_EQ(pool.GetNextFilledBuffer(0), nullptr);

    // End of acquisition: the last buffer must not be lost.
    pool.ProducerStopped();
    EXPECT_EQ(pool.GetNextFilledBuffer(0), second);
    pool.ReleaseBuffer(second, 0);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 0);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 80);
}

TEST_F(PoolTest, ConsumersGetBuffersOldestFirst)
{
    pool.SetConsumerActive(0, true);
    for (short tag = 1; tag <= 5; ++tag)
        produce(pool, tag);
    pool.ProducerStopped();
    for (short tag = 1; tag <= 5; ++tag)
    {
        CAcqBuffer* b = pool.GetNextFilledBuffer(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetData()[0], tag);
        pool.ReleaseBuffer(b, 0);
    }
    EXPECT_EQ(pool.GetNextFilledBuffer(0), nullptr);
}

// With both consumers active a buffer is freed only after both have released it, whichever goes first.
class BothConsumers : public PoolTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BothConsumers, BufferIsFreedAfterTheSecondRelease)
{
    const int firstConsumer = GetParam();
    const int secondConsumer = 1 - firstConsumer;
    pool.SetConsumerActive(0, true);
    pool.SetConsumerActive(1, true);
    CAcqBuffer* a = produce(pool, 1);
    produce(pool, 2);
    ASSERT_EQ(pool.GetNextFilledBuffer(firstConsumer), a);
    pool.ReleaseBuffer(a, firstConsumer);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 2);
    EXPECT_EQ(pool.GetNextFilledBuffer(firstConsumer), nullptr);
    ASSERT_EQ(pool.GetNextFilledBuffer(secondConsumer), a);
    pool.ReleaseBuffer(a, secondConsumer);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 1);
}
INSTANTIATE_TEST_SUITE_P(EitherOrder, BothConsumers, ::testing::Values(0, 1));

TEST_F(PoolTest, OnlyActiveConsumerFreesAtOnce)
{
    pool.SetConsumerActive(0, true);
    CAcqBuffer* a = produce(pool, 1);
    produce(pool, 2);
    pool.ReleaseBuffer(pool.GetNextFilledBuffer(0), 0);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 1);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 79);
    (void)a;
}

TEST_F(PoolTest, SwitchingAConsumerOffFreesBuffersThatOnlyWaitedForIt)
{
    pool.SetConsumerActive(0, true);
    pool.SetConsumerActive(1, true);
    CAcqBuffer* a = produce(pool, 1);
    produce(pool, 2);
    pool.ReleaseBuffer(a, 0);
    pool.SetConsumerActive(1, false);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 1);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 79);
}

TEST_F(PoolTest, QueueingABufferNotTakenFromThePoolIsIgnored)
{
    CAcqBuffer foreign(100, 999);
    pool.QueueFilledBuffer(&foreign);
    pool.QueueFilledBuffer(nullptr);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 0);

    CAcqBuffer* b = produce(pool, 1);
    pool.QueueFilledBuffer(b); // already queued
    EXPECT_EQ(pool.GetNumFilledBuffers(), 1);
}

TEST_F(PoolTest, ResetReclaimsQueuedBuffersButNotOneAProducerStillFills)
{
    pool.SetConsumerActive(0, true);
    produce(pool, 1);
    produce(pool, 2);
    CAcqBuffer* held = pool.GetFreeBuffer();
    ASSERT_NE(held, nullptr);
    pool.ResetAllBuffers();
    EXPECT_EQ(pool.GetNumFilledBuffers(), 0);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 79);

    // The producer can never be handed its own buffer a second time.
    std::set<CAcqBuffer*> handedOut;
    while (CAcqBuffer* b = pool.GetFreeBuffer())
        handedOut.insert(b);
    EXPECT_EQ(handedOut.count(held), 0u);
    for (CAcqBuffer* b : handedOut)
        pool.ReleaseBuffer(b, 0);

    // Its samples predate the reset: queueing drops them and the buffer comes back free.
    held->SetCount(5);
    pool.QueueFilledBuffer(held);
    EXPECT_EQ(pool.GetNumFilledBuffers(), 0);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 80);
}

TEST_F(PoolTest, ProducerGivingBackItsBufferReturnsItOnce)
{
    CAcqBuffer* held = pool.GetFreeBuffer();
    pool.ReleaseBuffer(held, 0);
    pool.ReleaseBuffer(held, 1);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 80);
}

TEST(AcqBuffer, CountIsClampedToTheCapacity)
{
    CAcqBuffer b(100, 1);
    b.SetCount(1000);
    EXPECT_EQ(b.GetCount(), 100);
    b.SetCount(-4);
    EXPECT_EQ(b.GetCount(), 0);
}

// A producer thread (the card call-back) and a consumer on another thread must not lose or duplicate
// buffers.
TEST_F(PoolTest, ProducerAndConsumerOnTwoThreadsLoseNothing)
{
    pool.SetConsumerActive(0, true);
    constexpr int kBuffers = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        int produced = 0;
        while (produced < kBuffers)
        {
            CAcqBuffer* b = pool.GetFreeBuffer();
            if (!b)
            {
                std::this_thread::yield();
                continue;
            }
            b->GetData()[0] = static_cast<short>(produced & 0x7fff);
            b->SetCount(1);
            pool.QueueFilledBuffer(b);
            ++produced;
        }
        pool.ProducerStopped();
        done = true;
    });
    int consumed = 0;
    int expected = 0;
    bool inOrder = true;
    while (consumed < kBuffers)
    {
        CAcqBuffer* b = pool.GetNextFilledBuffer(0);
        if (!b)
        {
            if (done && pool.GetNumFilledBuffers() == 0)
                break;
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && b->GetData()[0] == static_cast<short>(expected & 0x7fff);
        ++expected;
        pool.ReleaseBuffer(b, 0);
        ++consumed;
    }
    producer.join();
    EXPECT_EQ(consumed, kBuffers);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(pool.GetNumFreeBuffers(), 80);
}
