// The plate step tables the builds of the 2011 and older generations share: the apoptosis-enzyme
// adjust-settings table, which the other plate builds start from, and the 2011 plate sampling table.
#pragma once

#include "runner/ZarvoStepTable.h"

namespace ZarvoStepTables
{
// 13 steps; step 1 sets the raw-data rate given (20000 or 40000 Hz).
ZarvoStepTable::Steps DrevanePlateAdjustSettings(int rawDataRate);
// 12 steps (step 7 acquires); step 1 sets the raw-data rate given (20000 or 40000 Hz).
ZarvoStepTable::Steps PlateSampling(int rawDataRate);
} // namespace ZarvoStepTables
