// The apoptosis-enzyme plate adjust-settings table, which the other plate builds of the 2011 and older
// generations start from.
#pragma once

#include "runner/ZarvoStepTable.h"

namespace ZarvoStepTables
{
// 13 steps; step 1 sets the raw-data rate given (20000 or 40000 Hz).
ZarvoStepTable::Steps DrevanePlateAdjustSettings(int rawDataRate);
} // namespace ZarvoStepTables
