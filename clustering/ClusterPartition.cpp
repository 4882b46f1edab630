/*
 * Fills and measures the record of one clustering level. AllocatePartition returns a zeroed
 * record, its labels come from a ring column or from given population numbers, and Measure then
 * derives sizes, centres, fractions and bounds from those labels. ComputeISim needs these centres
 * and sizes, and ComputeMergeISim needs the variances it leaves, so the steps must run in that
 * order. ComputeStatistics goes through the first steps in one call and also writes the two module
 * scores.
 */
#include "ClusterPartition.h"

#include "ClusterModule.h"
#include "ClusterNeighbours.h"

#include <cfloat>
#include <cmath>

namespace ferrowin {

namespace {
// At 1e9 in all three dimensions an empty cluster lies above the PM1 ceiling of GetPartition, so
// the merge rules there pass over it.
constexpr float kEmptyCentre = 1e9f;

// Spreads of extreme rows can exceed the float range; they become infinite instead of undefined.
float ToFloat(double v)
{
    // NaN fails both range tests and stays NaN through the cast.
    if (v > FLT_MAX)
        return INFINITY;
    if (v < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(v);
}

// Sizes, sums and bounds of the record's labels; centres of empty clusters get emptyCentre.
void Measure(Partition& p, const float* const* rows, float emptyCentre)
{
    // Sizes are counted up from what the record already holds, so it must be freshly allocated;
    // each label is used as an index and must lie in 0 to clusterCount - 1.
    std::vector<std::array<double, 3>> sums(p.clusterCount, {0.0, 0.0, 0.0});
    for (std::size_t r = 0; r < p.patternCount; ++r) {
        int k = p.labels[r];
        ++p.sizes[k];
        for (int d = 0; d < kDimensions; ++d) {
            float v = rows[r][d];
            sums[k][d] += v;
            // The first row sets both bounds, because the zeros they start with may lie outside
            // the data.
            if (r == 0 || v < p.bounds[d][0])
                p.bounds[d][0] = v;
            if (r == 0 || v > p.bounds[d][1])
                p.bounds[d][1] = v;
        }
    }
    for (int k = 0; k < p.clusterCount; ++k) {
        for (int d = 0; d < kDimensions; ++d)
            p.centres[k][d] = p.sizes[k] > 0 ? ToFloat(sums[k][d] / p.sizes[k]) : emptyCentre;
        p.fractions[k] = static_cast<float>(static_cast<double>(p.sizes[k]) / static_cast<double>(p.patternCount));
    }
}
} // namespace

PartitionPtr AllocatePartition(std::size_t rows, int dimensions, int clusters)
{
    Trace("Enter AllocatePartition()");
    (void)dimensions;
    // The owning pointer takes the record before the vectors are sized, so an allocation that
    // throws below still releases it.
    PartitionPtr p(new Partition);
    p->clusterCount = clusters;
    p->patternCount = rows;
    p->labels.assign(rows, 0);
    p->centres.assign(clusters, {0.0f, 0.0f, 0.0f});
    p->sizes.assign(clusters, 0);
    p->fractions.assign(clusters, 0.0f);
    p->ranking.assign(clusters, 0);
    p->links.assign(clusters, std::vector<int>(clusters, 0));
    p->isim.assign(clusters, 0.0f);
    p->fsVar.assign(clusters, 0.0f);
    p->fsPm1Var.assign(clusters, 0.0f);
    p->pm1Pm2Var.assign(clusters, 0.0f);
    Trace("Exit AllocatePartition()");
    return p;
}

void FreePartition(Partition* partition)
{
    Trace("Enter FreePartition()");
    delete partition;
    Trace("Exit FreePartition()");
}

void ComputerClusterCenters(std::size_t m, int dimensions, const float* const* rows, int c, const int32_t* ring,
                            Partition& p)
{
    Trace("Enter ComputerClusterCenters()");
    (void)dimensions;
    // The level of 4 clusters is read from column 3, the level of 10 from column 9.
    int column = (c - 1) % 10;
    // Clusters are numbered by the first appearance of their label.
    std::vector<std::pair<int32_t, int>> seen;
    // Ring labels are row numbers with gaps, while the record needs indices from 0: labels 1, 1,
    // 3, 1, 3 become 0, 0, 1, 0, 1.
    for (std::size_t r = 0; r < m; ++r) {
        int32_t label = ring[r * 10 + column];
        int number = -1;
        for (const auto& s : seen) {
            if (s.first == label) {
                number = s.second;
                break;
            }
        }
        if (number < 0) {
            number = static_cast<int>(seen.size());
            // A level holds c clusters; anything beyond joins the last rather than writing past the record.
            if (number >= p.clusterCount)
                number = p.clusterCount - 1;
            else
                seen.emplace_back(label, number);
        }
        p.labels[r] = number;
    }
    Measure(p, rows, kEmptyCentre);
    Trace("Exit ComputeClusterCenters()");
}

// Averages the squared deviations from each centre over FS alone, FS with PM1, PM1 with PM2, and
// all three. Two rows with FS 1 and 3 around a centre of 2 give an fsVar of 1.
void ComputeISim(Partition& p, const float* const* rows)
{
    Trace("Enter ComputeISim()");
    std::vector<double> isim(p.clusterCount, 0.0), fs(p.clusterCount, 0.0), fsPm1(p.clusterCount, 0.0),
        pm1Pm2(p.clusterCount, 0.0);
    for (std::size_t r = 0; r < p.patternCount; ++r) {
        int k = p.labels[r];
        double d0 = static_cast<double>(rows[r][0]) - p.centres[k][0];
        double d1 = static_cast<double>(rows[r][1]) - p.centres[k][1];
        double d2 = static_cast<double>(rows[r][2]) - p.centres[k][2];
        fs[k] += d0 * d0;
        fsPm1[k] += d0 * d0 + d1 * d1;
        pm1Pm2[k] += d1 * d1 + d2 * d2;
        isim[k] += d0 * d0 + d1 * d1 + d2 * d2;
    }
    for (int k = 0; k < p.clusterCount; ++k) {
        // An empty cluster divides its zero sums by 1, which gives 0 instead of NaN.
        double n = p.sizes[k] != 0 ? p.sizes[k] : 1.0;
        p.isim[k] = ToFloat(isim[k] / n);
        p.fsVar[k] = ToFloat(fs[k] / n);
        p.fsPm1Var[k] = ToFloat(fsPm1[k] / n);
        p.pm1Pm2Var[k] = ToFloat(pm1Pm2[k] / n);
    }
    Trace("Exit ComputeISim()");
}

PartitionPtr ComputeStatistics(std::size_t m, int dimensions, const float* const* rows, int clusters,
                               const int* populations)
{
    Trace("Enter ComputeStatistics()");
    PartitionPtr p = AllocatePartition(m, dimensions, clusters);
    // Population numbers serve directly as cluster numbers here, so they must lie in 0 to clusters
    // - 1.
    for (std::size_t r = 0; r < m; ++r)
        p->labels[r] = populations[r];
    Measure(*p, rows, 0.0f);
    ComputeISim(*p, rows);

    // Cluster 0 stays out of the spread, however scattered its rows are.
    double spread = 0.0;
    for (int k = 1; k < clusters && k < 4; ++k)
        spread += p->fsPm1Var[k];
    double t = spread > 1.0 ? 1.0 : spread;
    // The floor of 0.05 holds the compactness score at about 0.08 from a spread of 0.95 upwards; a
    // spread of 0 gives about 0.999.
    double c = 1.0 - t > 0.05 ? 1.0 - t : 0.05;
    double liveFraction = clusters > 1 ? p->fractions[1] : 0.0;
    Module().compactnessScore = static_cast<float>(1.0 - std::exp(-3.0 * std::pow(c, 1.5)) + 0.049);
    // A live fraction of 0 scores 0.049, one half about 0.826 and 1 about 0.999.
    Module().liveScore = static_cast<float>(1.0 - std::exp(-3.0 * liveFraction) + 0.049);
    Trace("Exit ComputeStatistics()");
    return p;
}

// A mutual pair is met once from each side, so the table is symmetric: with c = 4, rows in
// clusters 1 and 2 add one to entry 6 and one to entry 9.
std::vector<int> MutualNeighbourCounts(const Partition& p, const int32_t* tenNearest)
{
    int c = p.clusterCount;
    std::vector<int> counts(static_cast<std::size_t>(c) * c, 0);
    for (std::size_t u = 0; u < p.patternCount; ++u) {
        const int32_t* near = tenNearest + u * kNeighbours;
        for (int a = 0; a < kNeighbours; ++a) {
            int32_t v = near[a];
            if (v < 0 || static_cast<std::size_t>(v) == u)
                continue;
            const int32_t* back = tenNearest + static_cast<std::size_t>(v) * kNeighbours;
            bool mutual = false;
            // An empty slot of -1 turns into the largest size_t here and so matches no row.
            for (int b = 0; b < kNeighbours && !mutual; ++b)
                mutual = static_cast<std::size_t>(back[b]) == u;
            if (mutual)
                ++counts[static_cast<std::size_t>(p.labels[u]) * c + p.labels[v]];
        }
    }
    return counts;
}

int ComputeMergeKNNMetric(int i, int j, const Partition& p, const std::vector<int>& mutualCounts)
{
    Trace("Enter ComputeMergeKNNMetric()");
    int count = mutualCounts[static_cast<std::size_t>(i) * p.clusterCount + j];
    Trace("Exit ComputeMergeKNNMetric()");
    return count;
}

double ComputeMergeISim(int i, int j, const Partition& p, const float* const* rows)
{
    Trace("Enter ComputeMergeISim()");
    double ni = p.sizes[i];
    double nj = p.sizes[j];
    double mean[3];
    for (int d = 0; d < kDimensions; ++d)
        mean[d] = (ni * p.centres[i][d] + nj * p.centres[j][d]) / (ni + nj);
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t r = 0; r < p.patternCount; ++r) {
        if (p.labels[r] != i && p.labels[r] != j)
            continue;
        double d1 = rows[r][1] - mean[1];
        double d2 = rows[r][2] - mean[2];
        sum += d1 * d1 + d2 * d2;
        ++count;
    }
    double widening = (count ? sum / static_cast<double>(count) : 0.0) -
                      (static_cast<double>(p.pm1Pm2Var[i]) + static_cast<double>(p.pm1Pm2Var[j]));
    Trace("Exit ComputeMergeISim()");
    return widening;
}

double EuclideanDistance(int i, int j, int dimensions, const std::vector<std::array<float, 3>>& centres,
                         const float* weights)
{
    Trace("Enter EuclideanDistance()");
    double sum = 0.0;
    // A weight of 0 takes a dimension out of the distance altogether.
    for (int d = 0; d < dimensions; ++d) {
        double diff = static_cast<double>(centres[i][d]) - centres[j][d];
        sum += weights[d] * diff * diff;
    }
    Trace("Exit EuclideanDistance()");
    return std::sqrt(sum);
}

double HintDistance(const std::array<float, 3>& centre, const float* hint)
{
    // The hint holds PM1 and PM2 only, so its index runs one behind that of the centre.
    double d1 = static_cast<double>(hint[0]) - centre[1];
    double d2 = static_cast<double>(hint[1]) - centre[2];
    return std::sqrt(d1 * d1 + d2 * d2);
}

} // namespace ferrowin
