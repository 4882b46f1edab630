// The stages of the clustering library: debris step, levels, measures and population rules.
#include "ClusterCountSteps.h"
#include "ClusterDebris.h"
#include "ClusterModule.h"
#include "ClusterNeighbours.h"
#include "ClusterPartition.h"
#include "ClusterPatterns.h"
#include "ClusterPopulations.h"
#include "ClusterSamples.h"
#include "FerrowinCluster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace ferrowin;

namespace {

// Rows given as FS, PM1, PM2 triples.
struct Rows
{
    std::vector<std::array<float, 3>> values;
    std::vector<const float*> pointers;

    void Add(float fs, float pm1, float pm2) { values.push_back({fs, pm1, pm2}); }
    const float* const* Get()
    {
        pointers.clear();
        for (const auto& v : values)
            pointers.push_back(v.data());
        return pointers.data();
    }
    std::size_t Size() const { return values.size(); }
};

class ModuleReset : public ::testing::Test
{
protected:
    void SetUp() override { Module() = ClusterModule(); }
    void TearDown() override { Module() = ClusterModule(); }
};

// ---- debris step --------------------------------------------------------------------------------------

struct DebrisCase
{
    const char* name;
    std::vector<float> fs;
    std::vector<int> marks;
};

std::vector<float> Repeat(float value, int count)
{
    return std::vector<float>(count, value);
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<int> Marks(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> all;
    for (const auto& [mark, count] : runs)
        all.insert(all.end(), count, mark);
    return all;
}

// A sparse low end: one event in bin 0, two in each of bins 1 to 5, then dense cells at FS 3.
std::vector<float> SparseLowEnd(int cells)
{
    std::vector<float> fs{1.30f};
    for (int k = 1; k <= 5; ++k)
        fs.insert(fs.end(), 2, 1.30f + 0.1f * k + 0.05f);
    return Join({fs, Repeat(3.0f, cells)});
}

class DebrisTable : public ::testing::TestWithParam<DebrisCase>
{
};

TEST_P(DebrisTable, MarksTheSparseLowEndAndVeryLowForwardScatter)
{
    const DebrisCase& c = GetParam();
    Rows rows;
    for (float fs : c.fs)
        rows.Add(fs, 0.5f, 1.5f);
    EXPECT_EQ(FindDebries(rows.Get(), rows.Size(), 10, 0.1), c.marks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebrisTable,
    ::testing::Values(
        // One bin: debris only below 2.0 (bin 0 lies within the run limit) or below 1.25.
        DebrisCase{"OneBinBelow2", Repeat(1.8f, 30), Marks({{0, 30}})},
        DebrisCase{"OneBinAbove2", Repeat(2.5f, 30), Marks({{-1, 30}})},
        DebrisCase{"OneBinBelow125", Repeat(1.0f, 30), Marks({{0, 30}})},
        // The lowest bin below 2.0 is debris however dense.
        DebrisCase{"DenseLowestBin", Join({Repeat(1.5f, 100), Repeat(3.0f, 100)}), Marks({{0, 100}, {-1, 100}})},
        // FS of 2.0 or more is never debris, however sparse its bin.
        DebrisCase{"SparseAbove2", Join({{2.0f, 2.15f, 2.25f}, Repeat(3.0f, 100)}), Marks({{-1, 103}})},
        // N = 50 allows 5 events: the run stops after bin 3 (it then holds 6).
        DebrisCase{"AllowanceOf5", SparseLowEnd(39), Marks({{0, 7}, {-1, 4}, {-1, 39}})},
        // N = 100 allows 10: bins 1 to 5 join.
        DebrisCase{"AllowanceOf10", SparseLowEnd(89), Marks({{0, 11}, {-1, 89}})}),
    [](const ::testing::TestParamInfo<DebrisCase>& info) { return std::string(info.param.name); });

TEST(ClusterDebris, RowsWithNonFiniteValuesAreDebrisAndLeaveTheBounds)
{
    Rows rows;
    rows.Add(-INFINITY, 0.5f, 1.5f);
    rows.Add(1.6f, NAN, 1.5f);
    rows.Add(2.5f, 0.5f, INFINITY);
    for (int i = 0; i < 20; ++i)
        rows.Add(1.6f, 0.5f, 1.5f);
    rows.Add(3.0f, 0.5f, 1.5f);
    // Had -inf been the minimum, 1.6 would not lie in bin 0.
    std::vector<int> marks = FindDebries(rows.Get(), rows.Size(), 10, 0.1);
    EXPECT_EQ(marks, Marks({{0, 3}, {0, 20}, {-1, 1}}));
}

TEST(ClusterDebris, AForwardScatterRangeBeyondTheHistogramLimitIsRefused)
{
    Rows rows;
    rows.Add(1.5f, 0.5f, 1.5f);
    rows.Add(10001.5f, 0.5f, 1.5f);
    EXPECT_THROW(FindDebries(rows.Get(), rows.Size(), 10, 0.1), std::bad_alloc);
}

// ---- count steps ---------------------------------------------------------------------------------------

TEST(ClusterCountSteps, SharedValuesSpreadOverTheirStepOthersStay)
{
    // PM1 at the counts 1, 2 (three rows), 3 (two rows) and 5 of a detector with one count per unit; FS
    // continuous; PM2 one value for all (nothing below or above it to spread towards).
    const float counts[] = {2, 1, 2, 3, 5, 2, 3};
    Rows rows;
    for (std::size_t i = 0; i < std::size(counts); ++i)
        rows.Add(2.5f + 0.01f * static_cast<float>(i), std::log10(counts[i]), 2.0f);
    const std::vector<float> spread = SpreadCountSteps(rows.Get(), rows.Size());
    ASSERT_EQ(spread.size(), 3 * rows.Size());
    std::vector<double> twos, threes;
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        EXPECT_EQ(spread[3 * i], rows.values[i][0]) << "a value no other row shares stays, row " << i;
        EXPECT_EQ(spread[3 * i + 2], 2.0f) << "the only value is the lowest and highest, row " << i;
        const double linear = std::pow(10.0, spread[3 * i + 1]);
        if (counts[i] == 2)
            twos.push_back(linear);
        else if (counts[i] == 3)
            threes.push_back(linear);
        else
            EXPECT_EQ(spread[3 * i + 1], rows.values[i][1]) << "the lowest and highest stay, row " << i;
    }
    // Count 2 covers 1.5 to 2.5 and count 3 covers 2.5 to 4, the first row of each at the middle.
    EXPECT_NEAR(twos[0], 2.0, 1e-5);
    EXPECT_NEAR(threes[0], 3.25, 1e-5);
    for (double v : twos)
        EXPECT_TRUE(v >= 1.5 - 1e-5 && v <= 2.5 + 1e-5) << v;
    for (double v : threes)
        EXPECT_TRUE(v >= 2.5 - 1e-5 && v <= 4.0 + 1e-5) << v;
    EXPECT_EQ(std::set<double>(twos.begin(), twos.end()).size(), twos.size()) << "no two rows of a step meet";
}

// ---- levels ------------------------------------------------------------------------------------------

Rows TenSpreadRows()
{
    // Distinct pairwise distances: positions on a curve.
    Rows rows;
    for (int i = 0; i < 10; ++i)
        rows.Add(3.0f + 0.13f * i * i / 10.0f, 0.5f + 0.071f * i, 1.5f + 0.037f * (i % 3));
    return rows;
}

TEST_F(ModuleReset, TenRowsFillTheRingFromOwnClustersToOne)
{
    Rows rows = TenSpreadRows();
    std::vector<int32_t> ring = BuildLevels(rows.Get(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ring[i * 10 + 9], i + 1);
        EXPECT_EQ(ring[i * 10 + 0], 1);
    }
    for (int k = 1; k <= 10; ++k) {
        std::set<int32_t> labels;
        for (int i = 0; i < 10; ++i) {
            int32_t label = ring[i * 10 + k - 1];
            labels.insert(label);
            // A cluster is labelled by its smallest row.
            EXPECT_LE(label, i + 1);
            EXPECT_EQ(ring[(label - 1) * 10 + k - 1], label);
        }
        EXPECT_EQ(static_cast<int>(labels.size()), k);
    }
}

TEST_F(ModuleReset, IdenticalRowsMergeFirstUnderTheLowerNumber)
{
    Rows rows = TenSpreadRows();
    rows.values[7] = rows.values[3];
    std::vector<int32_t> ring = BuildLevels(rows.Get(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ring[i * 10 + 8], i == 7 ? 4 : i + 1) << "row " << i;
}

std::vector<std::pair<int, int>> g_progress;
int g_stopAt = -1;
int RecordProgress(int remaining, int total)
{
    g_progress.emplace_back(remaining, total);
    return remaining == g_stopAt ? 1 : 0;
}

struct ProgressCase
{
    int m;
    std::vector<std::pair<int, int>> calls;
};

class ProgressTable : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(ProgressTable, ReportsTheFirstMergeThenEveryTenthLevel)
{
    const ProgressCase& c = GetParam();
    Module() = ClusterModule();
    Module().progress = RecordProgress;
    g_progress.clear();
    g_stopAt = -1;
    Rows rows;
    for (int i = 0; i < c.m; ++i)
        rows.Add(3.0f + 0.01f * i, 0.5f + 0.003f * (i * 7 % 11), 1.5f);
    BuildLevels(rows.Get(), rows.Size());
    EXPECT_EQ(g_progress, c.calls);
    Module() = ClusterModule();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTable,
                         ::testing::Values(ProgressCase{10, {{9, 10}}}, ProgressCase{11, {{10, 11}}},
                                           ProgressCase{21, {{20, 21}, {10, 21}}},
                                           ProgressCase{35, {{34, 35}, {30, 35}, {20, 35}, {10, 35}}}));

TEST_F(ModuleReset, AStopAtAnyProgressCallCancels)
{
    Rows rows;
    for (int i = 0; i < 35; ++i)
        rows.Add(3.0f + 0.01f * i, 0.5f + 0.003f * (i * 7 % 11), 1.5f);
    for (int stop : {34, 20, 10}) {
        Module().progress = RecordProgress;
        g_progress.clear();
        g_stopAt = stop;
        EXPECT_THROW(BuildLevels(rows.Get(), rows.Size()), ClusterCancelled) << stop;
        EXPECT_EQ(g_progress.back().first, stop);
    }
    g_stopAt = -1;
}

// ---- measures ------------------------------------------------------------------------------------------

struct ScoreCase
{
    const char* name;
    std::vector<int> populations;
    float spread;  // FS offset of alternate rows: the FS/PM1 spread is spread^2 / 4 around the centre
    float liveScore;
    float compactnessScore;
};

class ScoreTable : public ::testing::TestWithParam<ScoreCase>
{
};

TEST_P(ScoreTable, ScoresFollowTheLiveShareAndTheSpread)
{
    const ScoreCase& c = GetParam();
    Rows rows;
    for (std::size_t i = 0; i < c.populations.size(); ++i)
        rows.Add(3.0f + (i % 2 ? c.spread : 0.0f), 0.5f, 1.5f);
    ComputeStatistics(rows.Size(), 3, rows.Get(), 4, c.populations.data()).reset();
    EXPECT_NEAR(Module().liveScore, c.liveScore, 5e-4);
    EXPECT_NEAR(Module().compactnessScore, c.compactnessScore, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTable,
    ::testing::Values(ScoreCase{"NoLiveNoSpread", std::vector<int>(8, 3), 0.0f, 0.049f, 0.99921f},
                      ScoreCase{"AllLiveNoSpread", std::vector<int>(8, 1), 0.0f, 0.99921f, 0.99921f},
                      ScoreCase{"WideSpread", std::vector<int>(8, 2), 2.2f, 0.049f, 0.08198f},
                      ScoreCase{"DebrisSpreadIgnored", std::vector<int>(8, 0), 2.2f, 0.049f, 0.99921f}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleReset, AnEmptyPopulationHasCentreZeroAndNoSpread)
{
    Rows rows;
    std::vector<int> populations;
    for (int i = 0; i < 6; ++i) {
        rows.Add(3.0f + 0.1f * i, 0.5f, 1.5f);
        populations.push_back(i % 2 ? 1 : 3);
    }
    PartitionPtr p = ComputeStatistics(rows.Size(), 3, rows.Get(), 4, populations.data());
    for (int k : {0, 2}) {
        EXPECT_EQ(p->sizes[k], 0);
        EXPECT_EQ(p->centres[k], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(p->isim[k], 0.0f);
        EXPECT_EQ(p->fsVar[k], 0.0f);
        EXPECT_EQ(p->fsPm1Var[k], 0.0f);
        EXPECT_EQ(p->pm1Pm2Var[k], 0.0f);
    }
    EXPECT_FLOAT_EQ(p->centres[1][0], 3.3f);
}

TEST(ClusterMeasures, DisjointClustersHaveNoMutualNeighbours)
{
    Rows rows;
    for (int i = 0; i < 30; ++i)
        rows.Add(3.0f, 0.5f + 0.01f * i, i < 15 ? 1.5f : 3.5f);
    std::vector<int32_t> near = TenNearest(rows.Get(), rows.Size(), 1);
    PartitionPtr p = AllocatePartition(rows.Size(), 3, 2);
    for (std::size_t i = 0; i < rows.Size(); ++i)
        p->labels[i] = i < 15 ? 0 : 1;
    std::vector<int> counts = MutualNeighbourCounts(*p, near.data());
    EXPECT_EQ(ComputeMergeKNNMetric(0, 1, *p, counts), 0);
    // Move the second group next to the first: they now share neighbours.
    for (int i = 15; i < 30; ++i)
        rows.values[i][2] = 1.52f;
    near = TenNearest(rows.Get(), rows.Size(), 1);
    counts = MutualNeighbourCounts(*p, near.data());
    EXPECT_GT(ComputeMergeKNNMetric(0, 1, *p, counts), 0);
    EXPECT_EQ(ComputeMergeKNNMetric(0, 1, *p, counts), ComputeMergeKNNMetric(1, 0, *p, counts));
}

TEST(ClusterMeasures, TenNearestStartWithTheRowThenCloserThenLowerIndex)
{
    Rows rows;
    for (int i = 0; i < 40; ++i)
        rows.Add(3.0f, static_cast<float>(i % 20), 0.0f);  // every position twice
    std::vector<int32_t> near = TenNearest(rows.Get(), rows.Size(), 1);
    // Row 5 (position 5): itself, its twin 25, then 4, 6, 24, 26, 3, 7, 23.
    std::vector<int32_t> row5(near.begin() + 50, near.begin() + 60);
    EXPECT_EQ(row5, (std::vector<int32_t>{5, 25, 4, 6, 24, 26, 3, 7, 23, 27}));
}

// ---- population rules ------------------------------------------------------------------------------------

struct Cluster
{
    float fs, pm1, pm2;
};

// Clusters of 20 rows each along a short line in the PM1/PM2 plane; the ring's level holds them in order.
class Level
{
public:
    explicit Level(std::vector<Cluster> clusters, float step = 0.004f) : m_clusters(std::move(clusters))
    {
        for (std::size_t k = 0; k < m_clusters.size(); ++k) {
            for (int r = 0; r < 20; ++r) {
                float offset = step * (r - 9.5f);
                m_rows.Add(m_clusters[k].fs, m_clusters[k].pm1 + offset, m_clusters[k].pm2);
            }
        }
    }

    Rows& rows() { return m_rows; }

    // Population of every row.
    std::vector<int> RowPopulations(const float* debrisHint = nullptr, const float* liveHint = nullptr)
    {
        std::size_t m = m_rows.Size();
        int c = static_cast<int>(m_clusters.size());
        std::vector<int32_t> ring(m * 10, 0);
        for (std::size_t i = 0; i < m; ++i)
            ring[i * 10 + (c - 1)] = static_cast<int32_t>((i / 20) * 20 + 1);
        const float* const* rows = m_rows.Get();
        std::vector<int32_t> near = TenNearest(rows, m, 1);
        ClusterHints hints;
        hints.entries[0] = reinterpret_cast<intptr_t>(debrisHint);
        hints.entries[1] = reinterpret_cast<intptr_t>(liveHint);
        return GetPartition(m, 3, rows, c, ring.data(), near.data(), hints)->populations;
    }

    // One population per cluster, or -1 when its rows differ.
    std::vector<int> Populations(const float* debrisHint = nullptr, const float* liveHint = nullptr)
    {
        std::vector<int> rows = RowPopulations(debrisHint, liveHint);
        std::vector<int> perCluster;
        for (std::size_t k = 0; k < m_clusters.size(); ++k) {
            int first = rows[k * 20];
            for (int r = 1; r < 20; ++r) {
                if (rows[k * 20 + r] != first)
                    first = -1;
            }
            perCluster.push_back(first);
        }
        return perCluster;
    }

private:
    std::vector<Cluster> m_clusters;
    Rows m_rows;
};

const Cluster kLive{3.0f, 0.5f, 1.5f};
const Cluster kApoptotic{3.0f, 1.2f, 1.5f};
const Cluster kDead{3.0f, 2.2f, 1.0f};

struct RuleCase
{
    const char* name;
    std::vector<Cluster> clusters;
    std::vector<int> populations;
    float step = 0.004f;  // spacing of a cluster's rows on PM1
};

class RuleTable : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(RuleTable, NamesThePopulationOfEachCluster)
{
    Module() = ClusterModule();
    Level level(GetParam().clusters, GetParam().step);
    EXPECT_EQ(level.Populations(), GetParam().populations);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTable,
    ::testing::Values(
        // The two apoptotic clusters touch and link, so one apoptotic and one dead cluster are named.
        RuleCase{"LiveApoptoticDead", {kLive, kApoptotic, {3.0f, 1.28f, 1.5f}, kDead}, {1, 2, 2, 3}},
        // The first-ranked cluster is debris (low FS): the first unflagged one in rank order is main.
        RuleCase{"FlaggedMainReplaced", {{1.5f, 0.3f, 1.8f}, kLive, kApoptotic, kDead}, {0, 1, 2, 3}},
        RuleCase{"AllFlagged",
                 {{1.5f, 0.3f, 1.8f}, {1.6f, 0.5f, 1.5f}, {1.7f, 1.0f, 1.0f}, {1.8f, 1.2f, 0.8f}},
                 {0, 0, 0, 0}},
        // Main brighter than 1.65 on PM1: nobody is live.
        RuleCase{"BrightMainNoLive",
                 {{3.0f, 1.8f, 3.0f}, {3.0f, 2.0f, 2.5f}, {3.0f, 2.5f, 2.0f}, {3.0f, 3.0f, 1.5f}},
                 {3, 3, 3, 3}},
        // Three unstruck clusters beyond the merge count: no apoptotic, all dead.
        RuleCase{"ThreeUnstruckAllDead", {kLive, {3.0f, 2.0f, 2.0f}, {3.0f, 2.5f, 1.5f}, kDead}, {1, 3, 3, 3}},
        // A single remaining candidate is dead, never apoptotic.
        RuleCase{"OneCandidateDead",
                 {kLive, {1.5f, 0.6f, 1.2f}, {1.6f, 0.8f, 1.0f}, kDead},
                 {1, 0, 0, 3}},
        // Touching clusters 0.4 apart: equal FS centres give slope 10000, which meets the slope condition, so
        // the neighbour joins live; lower on FS the slope is small and negative, no link, and with three
        // clusters left unstruck all are dead.
        RuleCase{"EqualFsJoinsLive", {kLive, {3.0f, 0.9f, 1.5f}, {3.0f, 1.6f, 1.5f}, kDead}, {1, 1, 2, 3}, 0.02f},
        RuleCase{"ShallowSlopeStaysApart", {kLive, {2.5f, 0.9f, 1.5f}, {3.0f, 1.6f, 1.5f}, kDead}, {1, 3, 3, 3},
                 0.02f}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

struct HintCase
{
    const char* name;
    bool debris;
    float distance;
    int population;  // of the apoptotic cluster
};

class HintTable : public ::testing::TestWithParam<HintCase>
{
};

TEST_P(HintTable, HintPointsActWithin0_2)
{
    Module() = ClusterModule();
    const HintCase& c = GetParam();
    Level level({kLive, kApoptotic, kDead, {3.0f, 2.6f, 0.6f}});
    float hint[2] = {kApoptotic.pm1 + c.distance, kApoptotic.pm2};
    std::vector<int> populations = c.debris ? level.Populations(hint, nullptr) : level.Populations(nullptr, hint);
    EXPECT_EQ(populations[1], c.population);
    EXPECT_EQ(populations[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HintTable,
                         ::testing::Values(HintCase{"DebrisInside", true, 0.19f, 0},
                                           HintCase{"DebrisOutside", true, 0.21f, 3},
                                           HintCase{"LiveInside", false, 0.19f, 1},
                                           HintCase{"LiveOutside", false, 0.21f, 3}),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleReset, WithoutLiveRowsTheDebrisLimitIsBelowMinus1_69897)
{
    // All bright: no live rows, so the live centre is (0, 0, 0) and only FS below -1.69897 turns to debris.
    Level level({{3.0f, 1.8f, 3.0f}, {3.0f, 2.0f, 2.5f}, {3.0f, 2.5f, 2.0f}, {3.0f, 3.0f, 1.5f}});
    level.rows().values[20][0] = -1.6f;
    level.rows().values[21][0] = -1.8f;
    std::vector<int> populations = level.RowPopulations();
    std::vector<int> expected(80, 3);
    expected[21] = 0;
    EXPECT_EQ(populations, expected);
}

// ---- the whole call -------------------------------------------------------------------------------------

TEST_F(ModuleReset, LabelsDoNotDependOnTheThreadCount)
{
    ferrowin_test::Sample sample = ferrowin_test::GenerateSample(30000, 9);
    std::vector<std::vector<int>> labels;
    for (int threads : {1, 16}) {
        Module().threadLimit = threads;
        std::vector<int> out(sample.Size(), -1);
        ASSERT_EQ(ClusterFerrowin(sample.Rows(), out.data(), static_cast<int>(sample.Size()), 4, 0, 0, 0, 0,
                                  nullptr, nullptr, nullptr),
                  0);
        labels.push_back(out);
    }
    EXPECT_EQ(labels[0], labels[1]);
    int right = 0;
    for (std::size_t i = 0; i < sample.Size(); ++i)
        right += labels[0][i] == sample.truth[i];
    EXPECT_GE(right, 0.95 * sample.Size());
}

// Live cells a dim integer detector reads at a few counts on PM1: their peaks take one of a few values, and
// the rows of one value are each other's nearest neighbours. The viable share the clustering gives stays
// with the generated one at every size a sample reaches.
TEST_F(ModuleReset, DimCountStepsDoNotSplitTheLivePopulation)
{
    constexpr double kCount = 0.8; // one count: the live cells' PM1 of 0.4 decades (2.5) is some 3 counts
    for (std::size_t n = 2000; n <= 50000; n += 4000) {
        ferrowin_test::Sample sample = ferrowin_test::GenerateSample(n, 17);
        for (std::size_t i = 0; i < n; ++i) {
            float& pm1 = sample.values[i * 6 + 1];
            const double counts = std::max(1.0, std::round(std::pow(10.0, pm1) / kCount));
            pm1 = static_cast<float>(std::log10(counts * kCount));
        }
        std::vector<int> labels(n, -1);
        ASSERT_EQ(ClusterFerrowin(sample.Rows(), labels.data(), static_cast<int>(n), 4, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr),
                  0);
        std::size_t live = 0, cells = 0, trueLive = 0, trueCells = 0;
        for (std::size_t i = 0; i < n; ++i) {
            live += labels[i] == 1;
            cells += labels[i] > 0;
            trueLive += sample.truth[i] == 1;
            trueCells += sample.truth[i] > 0;
        }
        ASSERT_GT(cells, 0u);
        const double viable = 100.0 * static_cast<double>(live) / static_cast<double>(cells);
        const double truth = 100.0 * static_cast<double>(trueLive) / static_cast<double>(trueCells);
        EXPECT_NEAR(viable, truth, 3.0) << n << " events";
    }
}

} // namespace
