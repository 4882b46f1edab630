// The clustering library under failing allocations, hostile input and its memory per event. This program
// replaces the global allocation functions, so it holds no other tests.
#include "ClusterModule.h"
#include "ClusterSamples.h"
#include "FerrowinCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Allocations made while counting carry a header with their size; the n-th of them can be made to fail.
struct Header
{
    std::size_t size;
    // Records whether g_counting was set when the block was made, so Release subtracts just what
    // Allocate added, even if counting was switched on or off in between. The full word also
    // brings the header to 16 bytes.
    std::size_t counted;
};
// Callers get the address right behind the header. A 16-byte header keeps the 16-byte alignment
// malloc gives on common 64-bit platforms; another size would shift every block off it.
static_assert(sizeof(Header) == 16);

// Atomic because the code under test may allocate from several threads at once.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// Numbers start at 1, so -1 matches no allocation and nothing is made to fail.
std::atomic<long> g_failAt{-1};
std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t n)
{
    bool counted = g_counting.load();
    // The number advances only while counting. The test is for equality, so exactly one allocation
    // fails: with g_failAt at 3, the first two succeed, the third throws and the fourth succeeds
    // again. Throwing before malloc leaves nothing to free.
    if (counted && ++g_allocations == g_failAt.load())
        throw std::bad_alloc();
    auto* h = static_cast<Header*>(std::malloc(n + sizeof(Header)));
    if (!h)
        throw std::bad_alloc();
    h->size = n;
    h->counted = counted;
    if (counted) {
        std::size_t now = g_current += n;
        std::size_t peak = g_peak.load();
        // Raises the peak without a lock. A failed exchange reloads peak, and the loop ends once
        // this total is stored or another thread has stored one at least as high. With a peak of
        // 120 and a new total of 150, 150 is stored; a total of 110 changes nothing.
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return h + 1;
}

void Release(void* p)
{
    if (!p)
        return;
    // Steps back from the caller's address to the header, which is where malloc's block begins.
    Header* h = static_cast<Header*>(p) - 1;
    if (h->counted)
        g_current -= h->size;
    std::free(h);
}

} // namespace

// The plain, array and sized forms must all go through Allocate and Release. A block from one of
// these and freed by a default operator would be released at the wrong address. The forms for
// over-aligned types are not replaced and so are not counted.
void* operator new(std::size_t n)
{
    return Allocate(n);
}
void* operator new[](std::size_t n)
{
    return Allocate(n);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

namespace {

std::vector<std::pair<int, std::string>> g_lines;
void Log(int level, const char* text)
{
    // Level 0 lines are dropped, so a test can compare the rest exactly. Storing a line may itself
    // allocate while counting is on; this works after a forced failure because only one allocation
    // fails.
    if (level != 0)
        g_lines.emplace_back(level, text);
}

// Scope guard around a measured call. It resets shared counters, so two must not overlap, and
// buffers that should not be measured have to be allocated before it. g_counting is set last, once
// the counters are at their starting values.
struct Counting
{
    Counting(long failAt = -1)
    {
        g_allocations = 0;
        g_failAt = failAt;
        g_current = 0;
        g_peak = 0;
        g_counting = true;
    }
    ~Counting()
    {
        g_counting = false;
        g_failAt = -1;
    }
};

class ClusterRobustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library's module state outlives a call, so every test starts from a fresh one and
        // leaves a fresh one behind.
        ferrowin::Module() = ferrowin::ClusterModule();
        g_lines.clear();
    }
    void TearDown() override { ferrowin::Module() = ferrowin::ClusterModule(); }
};

TEST_F(ClusterRobustness, AFailedAllocationAnywhereGivesOutOfMemoryAndWritesNothing)
{
    ferrowin_test::Sample sample = ferrowin_test::GenerateSample(2000, 3);
    long total;
    {
        // -7 is no population number, so any label the library writes can be told from an
        // untouched one.
        std::vector<int> labels(sample.Size(), -7);
        Counting counting;
        ASSERT_EQ(ClusterFerrowin(sample.Rows(), labels.data(), static_cast<int>(sample.Size()), 4, 0, 0, 0, 0,
                                  nullptr, nullptr, Log),
                  0);
        // The undisturbed run gives the number of allocations, from which the failure points are
        // taken. A total of 40 gives 1, 2, 3, 10, 20, 39 and 40.
        total = g_allocations.load();
    }
    ASSERT_GT(total, 10);
    for (long failAt : {1L, 2L, 3L, total / 4, total / 2, total - 1, total}) {
        g_lines.clear();
        std::vector<int> labels(sample.Size(), -7);
        float quality[2] = {-5.0f, -5.0f};
        int result;
        {
            // The inner scope ends counting before the expectations run, so their own allocations
            // are neither counted nor made to fail.
            Counting counting(failAt);
            result = ClusterFerrowin(sample.Rows(), labels.data(), static_cast<int>(sample.Size()), 4, 0, 0, 0, 0,
                                     quality, nullptr, Log);
        }
        EXPECT_EQ(result, -1) << failAt;
        EXPECT_EQ(g_lines, (std::vector<std::pair<int, std::string>>{{2, "Out of memory"}})) << failAt;
        EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [](int l) { return l == -7; })) << failAt;
        EXPECT_EQ(quality[0], -5.0f);
    }
}

// Peak heap of one call, in bytes per event.
double BytesPerEvent(ferrowin_test::Sample& sample)
{
    std::vector<int> labels(sample.Size(), -7);
    // Declared after the labels, so the caller's output buffer stays out of the peak.
    Counting counting;
    int result = ClusterFerrowin(sample.Rows(), labels.data(), static_cast<int>(sample.Size()), 4, 0, 0, 0, 0,
                                 nullptr, nullptr, nullptr);
    EXPECT_EQ(result, 0);
    // A peak of 6,000,000 bytes over 20,000 events gives 300. The sample must not be empty.
    return static_cast<double>(g_peak.load()) / static_cast<double>(sample.Size());
}

TEST_F(ClusterRobustness, MemoryStaysAFewHundredBytesPerEvent)
{
    ferrowin_test::Sample sample = ferrowin_test::GenerateSample(20000, 4);
    EXPECT_LT(BytesPerEvent(sample), 400.0);

    // Identical rows are the extreme of tied distances. FS 3.0 lies above the debris range, so all
    // 10,000 rows go on to the clustering.
    ferrowin_test::Sample same;
    same.values.assign(10000 * 6, 0.0f);
    same.truth.assign(10000, 1);
    for (std::size_t i = 0; i < 10000; ++i) {
        same.values[i * 6 + 0] = 3.0f;
        same.values[i * 6 + 1] = 0.5f;
        same.values[i * 6 + 2] = 1.5f;
    }
    ferrowin_test::PointRows(same);
    EXPECT_LT(BytesPerEvent(same), 400.0);
}

// Random samples mixing cells with NaN, infinities, huge values, repeated rows, null row pointers and odd
// counts: every call gives a result (0, -1 or -2), writes labels only on success and then only 0 to 3.
TEST_F(ClusterRobustness, HostileSamplesGiveAResultNeverACrash)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(20240611);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1e30f, -1e30f,
                              std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min(), 0.0f, 2.0f, 1.25f};
    for (int round = 0; round < 120; ++round) {
        int n = std::uniform_int_distribution<int>(0, 1500)(rng);
        ferrowin_test::Sample sample = ferrowin_test::GenerateSample(static_cast<std::size_t>(n), rng());
        const double rates[] = {0.0, 0.0005, 0.002, 0.02};
        // The rate applies to each value, not each row: at 0.02, 1,500 rows of six values get
        // about 180 specials. At 0.0 the sample stays as generated.
        double special = rates[rng() % std::size(rates)];
        for (float& v : sample.values) {
            if (std::uniform_real_distribution<double>(0.0, 1.0)(rng) < special)
                v = specials[rng() % std::size(specials)];
        }
        if (n > 20 && rng() % 4 == 0) {
            // A run of repeated rows.
            for (int i = 1; i < n / 2; ++i)
                std::copy_n(&sample.values[0], 6, &sample.values[i * 6]);
        }
        int count = n;
        if (rng() % 10 == 0)
            count = -static_cast<int>(rng() % 100) - 1;
        // The n > 0 test also guards the remainder below against division by zero.
        if (n > 0 && rng() % 10 == 0)
            sample.rows[rng() % n] = nullptr;
        bool nullLabels = rng() % 20 == 0;
        // At least one element, so that an empty sample still has a real label buffer and a null
        // one comes only from nullLabels.
        std::vector<int> labels(std::max(n, 1), -7);
        float quality[2] = {-5.0f, -5.0f};
        // The condition reads as (n > 0 || rng() % 2), so a null row table is passed only in some
        // of the empty rounds.
        int result = ClusterFerrowin(n > 0 || rng() % 2 ? sample.Rows() : nullptr,
                                     nullLabels ? nullptr : labels.data(), count, 4, 0, 0, 0, 0, quality, nullptr,
                                     nullptr);
        ASSERT_TRUE(result == 0 || result == -1 || result == -2) << "round " << round << " gave " << result;

        // Runs over n because count may be negative. With null labels the buffer keeps its -7, so
        // a result of 0 for a non-empty sample would fail here too.
        for (int i = 0; i < n; ++i) {
            if (result == 0)
                ASSERT_TRUE(labels[i] >= 0 && labels[i] <= 3) << "round " << round;
            else
                ASSERT_EQ(labels[i], -7) << "round " << round;
        }
    }
}

TEST_F(ClusterRobustness, TenThousandIdenticalRows)
{
    for (float fs : {3.0f, 1.8f}) {
        // Rows hold three floats here instead of the six in Sample, so the call has only FS, PM1
        // and PM2 to read.
        std::vector<float> values(10000 * 3);
        std::vector<float*> rows(10000);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            values[i * 3 + 0] = fs;
            values[i * 3 + 1] = 0.5f;
            values[i * 3 + 2] = 1.5f;
            rows[i] = &values[i * 3];
        }
        std::vector<int> labels(rows.size(), -7);
        int result = ClusterFerrowin(rows.data(), labels.data(), 10000, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        if (fs < 2.0f) {
            // One bin below 2.0: all debris, nothing left to cluster.
            EXPECT_EQ(result, -2);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [](int l) { return l >= 0 && l <= 3; }));
        }
    }
}

} // namespace
