// Population assignment: which clusters of the target level are debris, live, apoptotic or dead.
#pragma once

#include "ClusterModule.h"
#include "ClusterPartition.h"

namespace ferrowin {

enum Population { kDebris = 0, kLive = 1, kApoptotic = 2, kDead = 3 };

// Measures level c of the ring and gives each of the m rows its population (the record's populations).
PartitionPtr GetPartition(std::size_t m, int dimensions, const float* const* rows, int c, const int32_t* ring,
                          const int32_t* tenNearest, const ClusterHints& hints);

} // namespace ferrowin
