// Ten-nearest lists in the PM1/PM2 plane through a k-d tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrowin {

constexpr int kNeighbours = 10;

// For each row i, entries [i * 10, i * 10 + 10): i itself, then the nearest other rows by Euclidean distance
// in the PM1/PM2 plane, ties by index (-1 where fewer rows exist). The rows are shared among up to threads
// threads; the lists do not depend on how many.
std::vector<int32_t> TenNearest(const float* const* rows, std::size_t m, int threads);

} // namespace ferrowin
