// Values an integer detector repeats exactly: a dim channel's peaks take only a few count steps, and every
// row of one step lies at distance zero from the others along it. The nearest neighbours of a row then never
// cross to the next step, so one population breaks into stripes that the mutual-neighbour rules keep apart.
#pragma once

#include <cstddef>
#include <vector>

namespace ferrowin {

// The first three values of the m rows, row after row, with each value that two or more rows share spread
// over its count step: in linear units, from half way to the next lower value present to half way to the
// next higher one, the j-th row holding it (in row order) at the fraction (j * 0.618... + 0.5) mod 1 of that
// width. The lowest and the highest value present stay as they are (a floor or a saturated detector), as do
// values no other row shares: rows of a continuous channel keep their values.
std::vector<float> SpreadCountSteps(const float* const* rows, std::size_t m);

} // namespace ferrowin
