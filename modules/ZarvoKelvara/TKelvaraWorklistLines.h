// Where the worklist report's lines go: the first page's detail band and its continuation pages.
#pragma once

#include <vector>

namespace Kelvara
{
constexpr double kFirstLine = 50;
constexpr double kLineStep = 17;
constexpr double kContinuationTop = 135;

// The band of each line (0 the detail band, k the k-th continuation page): the tube lines first, then the
// well lines, a page given up only after a well line.
std::vector<int> WorklistLineBands(int tubeLines, int wellLines, double pageLengthMm);
} // namespace Kelvara
