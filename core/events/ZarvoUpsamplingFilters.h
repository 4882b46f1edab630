// The polyphase up-sampling filters and derivative kernels of event detection, one per cut-off preset
// and rate class, generated once from the design parameters in the .cpp.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoUpsamplingFilters
{
constexpr int kTaps = 65;
constexpr int kKernelTaps = 17;

struct FilterSet
{
    int factor;             // up-sampling factor P: 8, 4 or 2
    float steepnessLimit;   // cap of the pulse steepness measure
    float taps[kTaps];      // symmetric, integer-valued; every phase sums to 16384
    float kernel[kKernelTaps]; // antisymmetric, zero centre; slope 1 per up-sampled point for a ramp
};

// preset 0..5 (already reduced), rate60k: the run driver's raw-data rate is exactly 60000.
ZARVO_EXPORT const FilterSet& ForPreset(int preset, bool rate60k);
// The older generation's list (position 0..5): 0 factor 8 cut-off 0.32, 1 and 2 factor 4 0.16 (two
// filters), 3 factor 2 0.08, 4 factor 2 0.04, 5 factor 8 0.16.
ZARVO_EXPORT const FilterSet& ForOlderPosition(int position);
} // namespace ZarvoUpsamplingFilters
