// Work shared in slices: each slice is done once, whole, under its own number, and the slices tile the
// range in order, whichever thread takes them.
#include "kit/TParallelSlices.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Runs a callback over ranges cut into slices and records, per slice number, how often it was
// called and with which bounds. The records are then walked in number order to show that the
// slices join up from start to end.
TEST(ParallelSlices, EachSliceIsDoneOnceWholeUnderItsNumber)
{
    struct Case
    {
        const char* name;
        long long start;
        long long end;
        int slices;
        int expectedSlices;
    };
    const Case cases[] = {
        {"even", 0, 1000000, 4, 4},
        {"uneven, from an offset", 17, 1000018, 4, 4},
        {"fewer events than slices", 5, 8, 4, 3},
        {"one slice", 0, 10, 1, 1},
        {"no slice asked for", 0, 10, 0, 1},
        {"a last slice left empty", 0, 9, 4, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        constexpr int kMost = 8;
        // The callback may run on several threads, so the counters are atomic. The bounds are
        // plain because each slice writes only its own element.
        std::atomic<int> calls[kMost] = {};
        long long firsts[kMost] = {};
        long long ends[kMost] = {};
        std::atomic<int> outOfRange {0};
        TParallelSlices::run(c.start, c.end, c.slices, [&](int slice, long long first, long long end) {
            if (slice < 0 || slice >= kMost)
            {
                // A bad number is counted instead of used, since it would write outside the
                // arrays.
                ++outOfRange;
                return;
            }
            firsts[slice] = first;
            ends[slice] = end;
            ++calls[slice];
        });
        EXPECT_EQ(outOfRange.load(), 0);
        // The end of the last slice checked: each slice must begin here, so a gap or an overlap
        // fails at once.
        long long at = c.start;
        for (int s = 0; s < kMost; ++s)
        {
            SCOPED_TRACE(s);
            if (s >= c.expectedSlices)
            {
                EXPECT_EQ(calls[s].load(), 0);
                continue;
            }
            // Without exactly one call the recorded bounds say nothing, so the test stops here.
            ASSERT_EQ(calls[s].load(), 1);
            EXPECT_EQ(firsts[s], at);
            EXPECT_GT(ends[s], firsts[s]);
            at = ends[s];
        }
        EXPECT_EQ(at, c.end);
    }
}

TEST(ParallelSlices, AnEmptyRangeDoesNothing)
{
    int calls = 0;
    TParallelSlices::run(10, 10, 4, [&](int, long long, long long) { ++calls; });
    // An end before the start counts as empty too.
    TParallelSlices::run(10, 3, 4, [&](int, long long, long long) { ++calls; });
    EXPECT_EQ(calls, 0);
}
} // namespace
