/*
 * Checks how TDotBuffer keeps a bounded list of dots, oldest at Head and newest at Tail, linked by
 * Next. The global operator new and delete are replaced for the whole test program, so that one
 * test can compare the allocation count before and after many AddDot calls. The tests overfill the
 * buffer and then read what is left by walking the list.
 */
#include "plot/UDotBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// Atomic because operator new may run on several threads at once.
std::atomic<long> g_allocations{0};
}

// Counts every allocation of this test program.
void* operator new(std::size_t n)
{
    ++g_allocations;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
// The vector allocates through the counted operator new, so call this outside a stretch whose
// allocations are being measured.
std::vector<int> Xs(const TDotBuffer& buffer)
{
    std::vector<int> xs;
    for (const TDotBuffer::TDotNode* node = buffer.Head(); node; node = node->Next)
        xs.push_back(node->X);
    return xs;
}
} // namespace

TEST(DotBuffer, KeepsTheNewestDotsOfItsCapacity)
{
    auto buffer = std::make_unique<TDotBuffer>();
    EXPECT_EQ(buffer->Capacity(), 5000);
    EXPECT_EQ(buffer->Head(), nullptr);
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(buffer->AddDot(i, -i, 7), nullptr);
    // Dot 5001 is the first to exceed the capacity, so AddDot hands back the dot with X 0 and Head
    // moves on to 1.
    const TDotBuffer::TDotNode* dropped = buffer->AddDot(5000, -5000, 9);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->X, 0) << "readable until the next drop";
    EXPECT_EQ(buffer->Count(), 5000);
    EXPECT_EQ(buffer->Head()->X, 1);
    EXPECT_EQ(buffer->Tail()->X, 5000);
    EXPECT_EQ(buffer->Tail()->Color, 9);
}

TEST(DotBuffer, CapacityIsLimitedAndKeepsTheNewest)
{
    struct Case
    {
        int requested, capacity;
    };
    // Requests are clamped to 1..5000. With 7000 dots every case overflows: capacity 100 must
    // leave 6900 to 6999.
    const Case cases[] = {{6000, 5000}, {100, 100}, {1, 1}, {0, 1}, {-5, 1}};
    auto buffer = std::make_unique<TDotBuffer>();
    for (const Case& c : cases)
    {
        buffer->SetCapacity(c.requested);
        EXPECT_EQ(buffer->Capacity(), c.capacity) << c.requested;
        EXPECT_EQ(buffer->Count(), 0) << c.requested;
        for (int i = 0; i < 7000; ++i)
            buffer->AddDot(i, 0, 0);
        const std::vector<int> xs = Xs(*buffer);
        ASSERT_EQ(int(xs.size()), c.capacity) << c.requested;
        EXPECT_EQ(xs.front(), 7000 - c.capacity) << c.requested;
        EXPECT_EQ(xs.back(), 6999) << c.requested;
    }
}

TEST(DotBuffer, ClearKeepsTheMemoryAndAddingNeverAllocates)
{
    auto buffer = std::make_unique<TDotBuffer>();
    buffer->SetCapacity(100);
    for (int i = 0; i < 150; ++i)
        buffer->AddDot(i, i, i);
    const TDotBuffer::TDotNode* firstNode = buffer->Tail();
    // Taken after the set-up allocations; from here to the comparison nothing may allocate, not
    // even a passing check.
    const long before = g_allocations.load();
    buffer->Clear();
    EXPECT_EQ(buffer->Count(), 0);
    EXPECT_EQ(buffer->Head(), nullptr);
    EXPECT_EQ(buffer->Tail(), nullptr);
    for (int i = 0; i < 100000; ++i)
        buffer->AddDot(i, i, i);
    EXPECT_EQ(g_allocations.load(), before);
    // The nodes are the buffer's own: every one lies inside the object.
    const auto* begin = reinterpret_cast<const char*>(buffer.get());
    const auto* end = begin + sizeof(TDotBuffer);
    for (const TDotBuffer::TDotNode* node = buffer->Head(); node; node = node->Next)
        ASSERT_TRUE(reinterpret_cast<const char*>(node) >= begin && reinterpret_cast<const char*>(node) < end);
    EXPECT_TRUE(reinterpret_cast<const char*>(firstNode) >= begin);
    EXPECT_EQ(Xs(*buffer).size(), 100u);
}
