// Step tables the 2011 plate protocols share, as data: the sampling table, the adjust-settings table that
// sets the thresholds before and after adjusting, and the helpers the builds' own tables are made with.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <initializer_list>
#include <vector>

namespace Zarvo2011Steps
{
using Steps = std::vector<CZarvoProtocol::ProtocolStep>;

struct Row
{
    const char* description;
    long ms;
    bool skip; // the host may force the next step
    const char* xml;
};
// Numbered from 1 in the order given.
ZARVO_EXPORT Steps Build(std::initializer_list<Row> rows);
// A step's time by its number (from 1); nothing for a number the table does not have.
ZARVO_EXPORT void SetStepTime(Steps& steps, int number, long ms);

// The plate sampling table (12 steps; step 7 acquires); step 1 sets the raw-data rate given (20000 or
// 40000 Hz).
ZARVO_EXPORT Steps PlateSampling(int rawDataRate);
// The plate adjust-settings table that sets the thresholds before and after adjusting (13 steps; step 6
// adjusts); step 1 sets the raw-data rate given.
ZARVO_EXPORT Steps PlateAdjustSettingsWithThresholds(int rawDataRate);
} // namespace Zarvo2011Steps
