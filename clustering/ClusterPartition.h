// The record of one clustering level and the measures taken on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ferrowin {

struct Partition
{
    int clusterCount = 0;
    std::size_t patternCount = 0;
    std::vector<int> labels;       // cluster number of each row
    std::vector<int> populations;  // population of each row, empty until assigned
    std::vector<std::array<float, 3>> centres;
    std::vector<int> sizes;
    std::vector<float> fractions;
    std::vector<int> ranking;
    float bounds[3][2] = {};
    std::vector<std::vector<int>> links;
    std::vector<float> isim;
    std::vector<float> fsVar;
    std::vector<float> fsPm1Var;
    std::vector<float> pm1Pm2Var;
    int mergeCount = 0;
};

void FreePartition(Partition* partition);
struct PartitionRelease
{
    void operator()(Partition* partition) const { FreePartition(partition); }
};
using PartitionPtr = std::unique_ptr<Partition, PartitionRelease>;

PartitionPtr AllocatePartition(std::size_t rows, int dimensions, int clusters);

// Fills a record of c clusters from the ring column of level c (ring: ten labels per row).
void ComputerClusterCenters(std::size_t m, int dimensions, const float* const* rows, int c, const int32_t* ring,
                            Partition& partition);
void ComputeISim(Partition& partition, const float* const* rows);
// Four-population record of the given population numbers; sets the module's two scores.
PartitionPtr ComputeStatistics(std::size_t m, int dimensions, const float* const* rows, int clusters,
                               const int* populations);

// Mutual-neighbour scores of all cluster pairs, counted in one pass over the ten-nearest lists:
// entry [i * c + j] counts rows u of i and v of j with v among u's ten nearest and u among v's.
std::vector<int> MutualNeighbourCounts(const Partition& partition, const int32_t* tenNearest);
int ComputeMergeKNNMetric(int i, int j, const Partition& partition, const std::vector<int>& mutualCounts);
double ComputeMergeISim(int i, int j, const Partition& partition, const float* const* rows);
double EuclideanDistance(int i, int j, int dimensions, const std::vector<std::array<float, 3>>& centres,
                         const float* weights);
double HintDistance(const std::array<float, 3>& centre, const float* hint);

} // namespace ferrowin
