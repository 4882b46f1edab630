// Bottom-up clustering with Ward's criterion down to one cluster, keeping the last ten levels.
#pragma once

#include "ClusterModule.h"
#include "ClusterPartition.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrowin {

// Ten labels per row: column (k - 1) mod 10 holds the row's label at the level of k clusters, for k from 10
// down to 1; a label is 1 + the smallest row index of the cluster. Reports progress to the module's
// call-back; throws ClusterCancelled when it asks to stop.
std::vector<int32_t> BuildLevels(const float* const* rows, std::size_t m);

// Clusters of the level that is assigned to populations: 6 from 1250 events to cluster, else 4.
int TargetClusters(std::size_t m);

// The m rows clustered and assigned to populations at the target level.
PartitionPtr ClusterPatterns(const float* const* rows, std::size_t m, int target, const ClusterHints& hints);

} // namespace ferrowin
