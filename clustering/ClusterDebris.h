// Debris detection on forward scatter: the sparse low end of the FS histogram and very low FS are debris.
#pragma once

#include <cstddef>
#include <vector>

namespace ferrowin {

constexpr int kDebrisMark = 0;
constexpr int kClusterMark = -1;
// A wider FS range is refused rather than given a histogram of that many bins.
constexpr std::size_t kMaxHistogramBins = 100000;

// One mark per row: kDebrisMark or kClusterMark. Rows with a non-finite value among their first three are
// debris and stay out of the bounds. Throws std::bad_alloc for a histogram beyond kMaxHistogramBins.
std::vector<int> FindDebries(const float* const* rows, std::size_t n, int threshold, double fraction);

bool RowIsFinite(const float* row);

} // namespace ferrowin
