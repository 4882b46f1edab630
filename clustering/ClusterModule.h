// Module-wide state of the clustering library: the call-backs of the latest call and the two scores.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrowin {

using ProgressCallback = int (*)(int remaining, int total);
using LogCallback = void (*)(int level, const char* text);

struct ClusterModule
{
    ProgressCallback progress = nullptr;
    LogCallback log = nullptr;
    float liveScore = 0.0f;
    float compactnessScore = 0.0f;
    // Worker threads of the neighbour searches; 0 takes the machine's cores (at most eight).
    int threadLimit = 0;
};

ClusterModule& Module();

// Level 0 trace line; nothing when no log call-back is registered.
void Trace(const char* text);
// Level 2 error line.
void LogError(const char* text);

// Thrown when the progress call-back asks to stop.
struct ClusterCancelled
{
};

// Row values the library reads: forward scatter, PM1, PM2.
constexpr int kDimensions = 3;

// The debris hint (entry 0) and live hint (entry 1) points; entries 2 to 4 are kept, never read.
struct ClusterHints
{
    intptr_t entries[5] = {0, 0, 0, 0, 0};
    const float* Debris() const { return reinterpret_cast<const float*>(entries[0]); }
    const float* Live() const { return reinterpret_cast<const float*>(entries[1]); }
};

} // namespace ferrowin
