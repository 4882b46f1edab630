// How long a raw-data step waits for its first block: every generation's protocols hold a collection step
// whose time is up until a whole block has come, so that the baseline step after it has data to measure.
#pragma once

#include <QtGlobal>

namespace ZarvoRawDataWait
{
// Real milliseconds past the step's own (scaled) time. The first block may be late by the host's own
// scheduling, which no time scale shortens; an instrument that sends nothing still ends the step.
constexpr qint64 kLimitMs = 5000;

// True while a collection step whose time is up must wait on for its first whole block.
inline bool Holds(bool wholeBlock, qint64 elapsedMs, qint64 scaledStepMs)
{
    return !wholeBlock && elapsedMs < scaledStepMs + kLimitMs;
}

// What the log says as an ERROR when a baseline step finds no raw data.
inline const char* NoRawDataText()
{
    return "No raw data was collected for the baseline: the baseline was not set.";
}
} // namespace ZarvoRawDataWait
